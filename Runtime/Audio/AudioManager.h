// The project's audio settings and the owner of the sound system: start-up from the settings, the registries of
// sources, listeners and reverb zones, the per-frame and fixed-step updates, scheduled starts and the pause of
// all audio. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "Platform/Audio/Audio.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioSource;
class AudioClip;
class AudioListener;
class AudioReverbZone;
class ScriptingSampleBuffers;
namespace Vezud
{
class GameObject;
}

// A sound-system result code in words; "Unknown error." outside the table.
const char* AudioResultText(int result);

enum AudioVelocityUpdateMode
{
    kVelocityUpdateModeAuto = 0,
    kVelocityUpdateModeFixed = 1,
    kVelocityUpdateModeDynamic = 2,
};

// The partial data of a download that a sound may be made from while it arrives.
class AudioDownload
{
public:
    virtual ~AudioDownload() = default;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual const UInt8* GetPartialData() const = 0;
    virtual size_t GetPartialSize() const = 0;
    virtual float GetProgress() const = 0;
    // The clip made from the download, if any.
    virtual AudioClip* GetAudioClip() const = 0;
};

// The sound system's file callbacks over a download: the name handed to open is the download.
Audio::Result WWWFileOpen(const char* name, int unicode, unsigned int* fileSize, void** handle, void** userData);
Audio::Result WWWFileClose(void* handle, void* userData);
Audio::Result WWWFileRead(void* handle, void* buffer, unsigned int byteCount, unsigned int* bytesRead, void* userData);
Audio::Result WWWFileSeek(void* handle, unsigned int position, void* userData);

class AudioManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager, 11, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioManager(MemoryLabel label, ObjectCreationMode mode);
    ~AudioManager() override;

    void OnAfterLoad(int mode) override;

    Audio::System* GetSoundSystem() const { return m_System; }
    Audio::ChannelGroup* GetMasterGroup() const { return m_MasterGroup; }
    Audio::ChannelGroup* GetBypassGroup() const { return m_BypassGroup; }
    bool InitSoundSystem();
    bool InitNormal();
    void CloseSoundSystem();
    void ReloadSounds();
    static Audio::Result SystemCallback(Audio::System* system, Audio::SystemCallbackType type, void* data1,
                                        void* data2);

    // Sounds and channels; null without a system or on a failure, which is kept as the last error.
    Audio::Sound* CreateSound(const char* nameOrData, Audio::CreateSoundExInfo info, Audio::Mode mode,
                              bool useHardwareDecoder);
    Audio::Sound* CreateSoundFromWWW(AudioDownload* download, bool threeD, int soundType, int format, int frequency,
                                     int channels, bool stream);
    Audio::Sound* CreateSoundFromQueue(AudioClip* clip, bool threeD);
    Audio::Channel PlaySound(Audio::Sound* sound, bool paused);

    // The player loop's calls.
    void Update();
    void FixedUpdate();
    void ProcessScheduledSources();
    void SetPause(bool pause);
    bool IsPaused() const { return m_IsPaused; }

    // Registries.
    void AddAudioListener(AudioListener& listener);
    void RemoveAudioListener(AudioListener& listener);
    // The listener added last, null for none.
    AudioListener* GetAudioListener() const;
    void AddSource(AudioSource& source);
    void RemoveSource(AudioSource& source);
    void ScheduleSource(AudioSource& source, UInt32 delayLow, UInt32 delayHigh);
    void AddReverbZone(AudioReverbZone& zone);
    void UpdateListener(const Audio::Vector& position, const Audio::Vector& velocity, const Audio::Vector& up,
                        const Audio::Vector& forward);
    static AudioVelocityUpdateMode GetAutomaticUpdateMode(Vezud::GameObject& gameObject);
    // Settles an automatic mode on first use; true when `step` is the one that updates the velocity.
    static bool IsVelocityUpdateStep(int& mode, Vezud::GameObject* gameObject, AudioVelocityUpdateMode step);

    ListHead<AudioSource>& GetPlayingSources() { return m_Sources; }
    ListHead<AudioSource>& GetPausedSources() { return m_PausedSources; }
    ListHead<AudioSource>& GetScheduledSources() { return m_ScheduledSources; }

    const std::string& GetLastErrorText() const { return m_LastErrorText; }
    int GetLastErrorCode() const { return m_LastErrorCode; }
    int GetActiveSpeakerMode() const { return m_ActiveSpeakerMode; }
    ScriptingSampleBuffers* GetScriptingSampleBuffers() const { return m_ScriptBuffers.get(); }

    // The player setting that decides the audio category; set by the player settings when they load.
    static void SetOverrideIPodMusic(bool overrideMusic);

    float m_Volume = 1.0f;
    float m_RolloffScale = 1.0f;
    float m_SpeedOfSound = 347.0f;
    float m_DopplerFactor = 1.0f;
    int m_DefaultSpeakerMode = Audio::kSpeakerModeStereo;
    int m_DSPBufferSize = 0;

private:
    bool Fail(Audio::Result result, const char* message, UInt32 mode);
    void KeepError(Audio::Result result);

    float m_AppliedVolume = 1.0f;
    bool m_IsPaused = false;
    ListHead<AudioSource> m_Sources;
    ListHead<AudioSource> m_PausedSources;
    ListHead<AudioListener> m_Listeners;
    ListHead<AudioSource> m_ScheduledSources;
    ListHead<AudioReverbZone> m_ReverbZones;
    Audio::System* m_System = nullptr;
    Audio::ChannelGroup* m_MasterGroup = nullptr;
    Audio::ChannelGroup* m_BypassGroup = nullptr;
    int m_ActiveSpeakerMode = Audio::kSpeakerModeStereo;
    unsigned int m_DriverCaps = 0;
    int m_DriverSpeakerMode = Audio::kSpeakerModeStereo;
    std::string m_LastErrorText;
    int m_LastErrorCode = 0;
    std::unique_ptr<ScriptingSampleBuffers> m_ScriptBuffers;
    double m_LastAdvance = -1.0;
};

// The manager at its context index; null when there is none.
AudioManager* GetAudioManagerPtr();

// The player loop's and the pause's calls: each does nothing without a manager.
void AudioManagerFixedUpdate();
void AudioManagerUpdate();
// True pauses every playing source, false resumes them.
void AudioManagerSetPause(bool paused);
