#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Audio/Audio.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

class AudioDownload;
class AudioClip;

// What a script-created clip calls in its scripts; the scripting layer installs them.
struct AudioClipScriptHooks
{
    // Remembers the calling thread's scripting domain and looks the clip's two callbacks up.
    void (*setUp)(AudioClip& clip);
    // Fills count floats through the clip's reader callback (at most the reader array's capacity); false when
    // the script raised, and the data is left as it was.
    bool (*read)(AudioClip& clip, float* data, int count);
    void (*setPosition)(AudioClip& clip, int position);
    // The longest read the reader array takes.
    int (*readCapacity)();
};
void SetAudioClipScriptHooks(const AudioClipScriptHooks* hooks);

// The sound asset: a sound file's bytes (in memory or in a resource file), a download, a movie's sample queue or a
// script's samples, and the sound made from them; hands out paused channels and reads and writes samples as floats.
class AudioClip : public NamedObject
{
    DECLARE_OBJECT_CLASS(AudioClip, NamedObject, 83, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioClip(MemoryLabel label, ObjectCreationMode mode);
    ~AudioClip() override;

    void OnAfterLoad(int mode) override;
    void OnAfterLoadThreaded() override;
    int GetMemoryFootprint() const override;

    Audio::Mode CalculateSoundMode() const;
    Audio::CreateSoundExInfo FillCreateInfo() const;
    Audio::Sound* CreateSound();
    bool LoadSound();
    void ReleaseSounds();
    void ReadFormat();
    Audio::Channel CreateChannel();
    bool ReadyToPlay();
    float GetLengthSec() const;
    unsigned GetSampleCount() const;
    void InitScriptClip(const std::string& name, int lengthSamples, int channels, int frequency, bool threeD,
                        bool stream);
    void GetData(float* data, int frameCount, int frameOffset);
    void SetData(const float* data, int frameCount, int frameOffset);
    void ReloadFromDisk();

    unsigned GetFrequency() const { return unsigned(m_Frequency); }
    unsigned GetChannelCount() const { return unsigned(m_Channels); }
    unsigned GetBitsPerSample() const { return unsigned(m_BitsPerSample); }
    int GetType() const { return m_Type; }
    int GetFormat() const { return m_Format; }
    bool Is3D() const { return m_3D; }
    int GetStreamMode() const { return m_Stream; }
    Audio::Sound* GetSound() const { return m_Sound; }
    const std::vector<UInt8>& GetAudioData() const { return m_AudioData; }
    size_t GetStreamInstanceCount() const { return m_StreamInstances.size(); }
    bool StreamsWhileDownloading() const { return m_StreamsWhileDownloading; }
    bool IsScriptCreated() const { return m_ScriptCreated; }
    int GetLoadState() const { return m_LoadState; }

    void SetAudioData(const std::vector<UInt8>& data, int type, int format, bool threeD, int stream)
    {
        m_AudioData = data;
        m_Type = type;
        m_Format = format;
        m_3D = threeD;
        m_Stream = stream;
    }
    void SetUseHardware(bool hardware) { m_UseHardware = hardware; }
    void SetResource(const std::string& path, UInt32 offset, UInt32 size)
    {
        m_ResourcePath = path;
        m_ResourceOffset = offset;
        m_ResourceSize = size;
    }
    // A download feeds the clip; the clip keeps its pointer until destroyed.
    void SetDownload(AudioDownload* download, bool streamWhileDownloading);
    // A movie's samples feed the clip through its queue.
    void SetMovieSource(void* movie);
    // PCM16 bytes for the queue's reader.
    void QueueSamples(const UInt8* data, size_t size);
    // Takes exactly size bytes from the front of the queue; false (nothing taken) when fewer are queued.
    bool TakeQueuedSamples(UInt8* out, size_t size);

    // The scripting side's state (AudioClipScriptHooks).
    void* m_ScriptingDomain = nullptr;
    void* m_ReaderMethod = nullptr;
    void* m_SetPositionMethod = nullptr;

private:
    int m_Frequency = 0;
    int m_Type = 0;
    int m_Format = 0;
    int m_Channels = 0;
    bool m_3D = true;
    bool m_UseHardware = false;
    int m_BitsPerSample = 0;
    std::vector<UInt8> m_AudioData;
    std::vector<UInt8> m_SampleQueue;
    mutable std::mutex m_QueueLock;
    int m_Stream = 0;
    UInt32 m_ResourceOffset = 0;
    UInt32 m_ResourceSize = 0;
    std::string m_ResourcePath;
    bool m_ScriptCreated = false;
    int m_ScriptSampleCount = 0;
    bool m_ScriptStreaming = true;
    AudioDownload* m_Download = nullptr;
    bool m_ExternallyFed = false;
    bool m_StreamsWhileDownloading = false;
    void* m_MovieSource = nullptr;
    Audio::Sound* m_Sound = nullptr;
    int m_LoadState = 3;
    std::vector<std::pair<Audio::Sound*, Audio::Channel>> m_StreamInstances;
};

// The sound system's reader of a queue-fed clip.
Audio::Result QueuedPCMReadCallback(Audio::Sound* sound, void* data, unsigned int byteCount);
// The reader and set-position callbacks of a script-created clip.
Audio::Result ScriptPCMReadCallback(Audio::Sound* sound, void* data, unsigned int byteCount);
Audio::Result ScriptPCMSetPositionCallback(Audio::Sound* sound, int subsound, unsigned int position,
                                           Audio::TimeUnit unit);
