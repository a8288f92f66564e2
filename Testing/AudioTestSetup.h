#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Audio/Audio.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Testing/SceneTestSetup.h"

// A mono 440 Hz tone at half amplitude, encoded by libsndfile in the given format (SF_FORMAT_...).
inline std::vector<UInt8> EncodeTone(int format, int frames, int rate = 44100)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vezud-tone-" + std::to_string(::getpid()) + "-" + std::to_string(format)))
                                 .string();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return {};
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] = float(0.5 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate));
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    std::ifstream in(path, std::ios::binary);
    std::vector<UInt8> bytes((std::istreambuf_iterator<char>(in)), {});
    std::remove(path.c_str());
    return bytes;
}

// The engine with an audio manager in its context, started on a stepped output (no driver unless a WAV file is
// named), and torn down with the sound system.
class AudioEngineTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        if (HasFatalFailure())
            return;
        UseOutput(Audio::kOutputNoSoundNRT);
    }
    void TearDown() override
    {
        ManagerContext::Instance().SetManager(ManagerContext::kAudioManager, nullptr);
        if (m_Manager != nullptr)
            Object::DestroyLocked(m_Manager);
        m_Manager = nullptr;
        Audio::SetDefaultOutputConfig({});
        SceneTest::TearDown();
    }

    static void UseOutput(Audio::OutputType output, const std::string& wavPath = "", uint64_t clockStart = 0)
    {
        Audio::OutputConfig config;
        config.output = output;
        config.wavPath = wavPath;
        config.clockStart = clockStart;
        Audio::SetDefaultOutputConfig(config);
    }

    // A manager with the settings the test gave, started as loading does.
    AudioManager& StartManager(int speakerMode = 2, int dspBufferSize = 0)
    {
        m_Manager = ProduceObject<AudioManager>();
        m_Manager->ResetToDefaults();
        m_Manager->m_DefaultSpeakerMode = speakerMode;
        m_Manager->m_DSPBufferSize = dspBufferSize;
        ManagerContext::Instance().SetManager(ManagerContext::kAudioManager, m_Manager);
        m_Manager->OnAfterLoad(0);
        return *m_Manager;
    }

    // A clip of encoded bytes, loaded as reading would.
    static AudioClip* MakeClip(const std::vector<UInt8>& bytes, int type, int stream, bool threeD = false)
    {
        AudioClip* clip = ProduceObject<AudioClip>();
        clip->SetAudioData(bytes, type, 0, threeD, stream);
        clip->OnAfterLoad(0);
        return clip;
    }

    AudioManager* m_Manager = nullptr;
};
