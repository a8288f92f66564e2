// Audio sources, script filters, preferences and object queries as scripts reach them.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Utilities/UserFolders.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/MonoTestHost/ScriptFrameTest.h"
#include "Testing/TemporaryFolder.h"

namespace
{
// A mixer writing a WAV file under an audio manager, with a native clip of a constant level.
class AudioScriptTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        // The WAV writer becomes the default output before the manager is made and loaded, so the
        // sound system the manager opens writes into m_Wav.
        Audio::OutputConfig config;
        config.output = Audio::kOutputWavWriterNRT;
        config.wavPath = m_Wav;
        Audio::SetDefaultOutputConfig(config);
        m_Manager = ProduceObject<AudioManager>();
        m_Manager->ResetToDefaults();
        m_Previous = ManagerAtIndex(ManagerContext::kAudioManager);
        ManagerContext::Instance().SetManager(ManagerContext::kAudioManager, m_Manager);
        m_Manager->OnAfterLoad(0);
        // The filter log is reset here so the counts a test reads cover only its own playback.
        Call("AudioFilterLog", "Reset");
    }
    void TearDown() override
    {
        // The previous manager goes back into its slot before this one is destroyed, and the
        // default output config is restored last.
        ManagerContext::Instance().SetManager(ManagerContext::kAudioManager, m_Previous);
        Object::DestroyLocked(m_Manager);
        Audio::SetDefaultOutputConfig({});
        ScriptFrameTest::TearDown();
    }

    // A looping clip of 16-bit samples at half level.
    AudioClip* HalfLevelClip()
    {
        // One second of mono 16-bit PCM at 0.5 (44100 frames at 44100 Hz) is written, then read
        // back whole as the clip's bytes.
        const std::string path = m_Folder.Path() + "/half.wav";
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        std::vector<float> samples(44100, 0.5f);
        sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
        sf_close(file);
        std::ifstream in(path, std::ios::binary);
        AudioClip* clip = ProduceObject<AudioClip>();
        clip->SetAudioData(std::vector<UInt8>((std::istreambuf_iterator<char>(in)), {}), Audio::kTypeWAV, 0, false, 0);
        clip->OnAfterLoad(0);
        m_Objects.push_back(clip->GetInstanceID());
        return clip;
    }

    AudioSource* SourceWithScripts(const std::vector<const char*>& scripts, AudioClip* clip)
    {
        Vezud::GameObject* gameObject = MakeGameObject("filtered", scripts, false);
        AudioSource* source = ProduceObject<AudioSource>();
        source->ResetToDefaults();
        // Play on awake is off so nothing sounds before the test calls Play, and looping keeps the
        // one-second clip going through any render length.
        source->SetPlayOnAwake(false);
        source->SetLoop(true);
        source->SetAudioClip(clip);
        gameObject->AddComponentInternal(source);
        gameObject->Activate();
        return source;
    }

    // Plays, renders half a second and reads the left channel back.
    std::vector<float> Render(AudioSource& source)
    {
        source.Play(0);
        m_Manager->Update();
        // advance(0.5) renders half a second, and the sound system is closed before the file is
        // opened so the WAV writer has finished it.
        EXPECT_EQ(m_Manager->GetSoundSystem()->advance(0.5), Audio::kOK);
        m_Manager->CloseSoundSystem();
        SF_INFO info{};
        SNDFILE* file = sf_open(m_Wav.c_str(), SFM_READ, &info);
        EXPECT_NE(file, nullptr);
        if (file == nullptr)
            return {};
        // Frames are read as two interleaved channels, so every even index holds a left sample.
        std::vector<float> frames(size_t(info.frames) * 2), left;
        sf_readf_float(file, frames.data(), info.frames);
        sf_close(file);
        for (size_t i = 0; i < frames.size(); i += 2)
            left.push_back(frames[i]);
        return left;
    }

    TemporaryFolder m_Folder{"vezud-audio-scripts"};
    // m_Folder is declared above m_Wav, so its path exists when this initializer runs; swapping
    // the two members would read an unbuilt folder.
    std::string m_Wav = m_Folder.Path() + "/out.wav";
    AudioManager* m_Manager = nullptr;
    GameManager* m_Previous = nullptr;
};

TEST_F(AudioScriptTest, AnInvertingFilterIsHeardInvertedBlockByBlock)
{
    AudioSource* source = SourceWithScripts({"InvertingFilter"}, HalfLevelClip());
    const std::vector<float> left = Render(*source);
    ASSERT_GT(left.size(), 4096u);
    // The filter negates each block, so the half-level clip comes out at -0.5 both early and well
    // past the first block.
    EXPECT_FLOAT_EQ(left[100], -0.5f);
    EXPECT_FLOAT_EQ(left[3000], -0.5f);
    const std::string seen = CallForString("AudioFilterLog", "Seen");
    EXPECT_EQ(seen.substr(seen.find(' ')), " 2048 2"); // 1024 stereo frames per block
    // At least 20 calls of 1024 frames is 20480 frames, which fits in the 22050 that half a second
    // holds at 44100 Hz.
    EXPECT_GE(std::stoi(seen), 20);
}

TEST_F(AudioScriptTest, AThrowingFilterIsLoggedEachBlockAndTheSoundGoesOn)
{
    AudioSource* source = SourceWithScripts({"ThrowingFilter"}, HalfLevelClip());
    LogCapture log;
    const std::vector<float> left = Render(*source);
    ASSERT_GT(left.size(), 4096u);
    EXPECT_FLOAT_EQ(left[0], 0.5f); // the spoilt block passed on as it came
    EXPECT_FLOAT_EQ(left[3000], 0.5f);
    const int calls = std::stoi(CallForString("AudioFilterLog", "Seen"));
    EXPECT_GE(calls, 20);
    const std::string text = log.Take();
    int logged = 0;
    // Each search restarts one past the last match, so every "filter broke" line counts once; one
    // per call means each failing block was logged.
    for (size_t at = text.find("filter broke"); at != std::string::npos; at = text.find("filter broke", at + 1))
        ++logged;
    EXPECT_EQ(logged, calls);
}

TEST_F(AudioScriptTest, AClipLessSourcePlaysItsScriptFilterAsAThreeDGenerator)
{
    AudioSource* source = SourceWithScripts({"ConstantFilter"}, nullptr);
    // Without a clip, Play runs the script filter as a generator DSP on a 3D channel, and Stop
    // releases that DSP again.
    source->Play(0);
    ASSERT_NE(source->GetGeneratorDSP(), nullptr);
    Audio::Mode mode = 0;
    source->GetChannel().getMode(&mode);
    EXPECT_TRUE(mode & Audio::k3D);
    source->Stop();
    EXPECT_EQ(source->GetGeneratorDSP(), nullptr);

    // A built-in-free chain whose first unit is a script: destroying the script stops the source first.
    source->Play(0);
    ASSERT_FALSE(source->GetChannel().isNull());
    DestroyObjectImmediate(ScriptOf(source->GetGameObjectPtr()));
    // No Stop is called here; the channel is already null straight after the script is destroyed.
    EXPECT_TRUE(source->GetChannel().isNull());
    EXPECT_EQ(source->GetGeneratorDSP(), nullptr);
}

TEST_F(AudioScriptTest, ScriptFiltersComeAfterBuiltInsInComponentOrderAndFollowTheirBehaviour)
{
    AudioSource* source = SourceWithScripts({"InvertingFilter", "ThrowingFilter"}, HalfLevelClip());
    source->Play(0);
    int count = 0;
    source->GetWetGroup()->getNumDSPs(&count);
    // Two script filters give two DSPs in the wet group, and the first component's DSP sits at
    // index 0.
    ASSERT_EQ(count, 2);
    MonoBehaviour* first = ScriptOf(source->GetGameObjectPtr(), 0);
    Audio::DSP* dsp = nullptr;
    source->GetWetGroup()->getDSP(0, &dsp);
    EXPECT_EQ(dsp, first->GetAudioCustomFilterDSP());
    // Starts as true so the check passes only if getBypass overwrites it with false.
    bool bypass = true;
    dsp->getBypass(&bypass);
    EXPECT_FALSE(bypass);
    // Disabling the behaviour shows at once as bypass on its DSP.
    first->SetEnabled(false);
    dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass);
}

TEST_F(AudioScriptTest, SourcesPreferencesLayersAndQueriesFromScripts)
{
    // The preferences store is closed and the user config folder pointed at a temporary folder, so
    // the Preferences probe stores into it.
    PlayerPrefs::CloseStore();
    TemporaryFolder preferences("vezud-audio-prefs");
    SetUserFolderOverride(kUserConfigFolder, preferences.Path());
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("AudioSourceProbe", "Preferences"), "");
    // The store is closed again and the override dropped before the temporary folder goes out of
    // scope, so the later probes do not use it.
    PlayerPrefs::CloseStore();
    SetUserFolderOverride(kUserConfigFolder, "");
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("AudioSourceProbe", "SourceProperties"), "");
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("AudioSourceProbe", "OneShotOfDestroyedObjects"), "");
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("AudioSourceProbe", "CallbacksCombineBeforeInit"), "");
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("AudioSourceProbe", "LayersAndQueries"), "");
}
} // namespace
