#pragma once

#include <vector>

#include "Platform/Audio/Audio.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

enum AudioRolloffMode
{
    kRolloffLogarithmic = 0,
    kRolloffLinear = 1,
    kRolloffCustom = 2,
};

// A sound emitter: its clip and properties, each setter storing the value and pushing it at once to the main
// channel and every one-shot channel. Playback here is the narrow part the audio manager drives: play (now or
// scheduled), pause, resume and stop of the main channel, and pausing the one-shots.
class AudioSource : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour, 82, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioSource(MemoryLabel label, ObjectCreationMode mode);
    ~AudioSource() override;

    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;

    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    bool GetMute() const { return m_Mute; }
    void SetMute(bool mute);
    int GetPriority() const { return m_Priority; }
    void SetPriority(int priority);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetDopplerLevel(float level);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);
    float GetPan() const { return m_Pan; }
    void SetPan(float pan);
    bool GetBypassEffects() const { return m_BypassEffects; }
    void SetBypassEffects(bool bypass);
    void SetConeInsideAngle(float angle);
    void SetConeOutsideAngle(float angle);
    void SetConeOutsideVolume(float volume);
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    AudioRolloffMode GetRolloffMode() const { return AudioRolloffMode(m_RolloffMode); }
    void SetRolloffMode(AudioRolloffMode mode) { m_RolloffMode = mode; }
    AnimationCurve& GetCustomRolloffCurve() { return m_RolloffCustomCurve; }
    AnimationCurve& GetPanLevelCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetSpreadCurve() { return m_SpreadCustomCurve; }
    AudioClip* GetAudioClip() const { return m_AudioClip; }
    void SetAudioClip(AudioClip* clip) { m_AudioClip = clip; }

    void ApplyParameters();

    // Playback, as the audio manager uses it.
    Audio::Channel GetChannel() const { return m_Channel; }
    bool GetPausedFlag() const { return m_Paused; }
    bool IsPlaying() const;
    // Resumes a paused main channel, else plays the clip on a new one; a delay above 0 (seconds) starts it
    // that many output samples after the next update's clock reading.
    void Play(double delay);
    void Pause();
    void Stop(bool stopOneShots);
    void PauseOneShots();
    void UnpauseOneShots();
    // Stops and lets go of every channel (before the sound system closes).
    void Cleanup();
    void AssignChannelGroups();
    // The source a channel was made for; null for none and for a one-shot's channel.
    static AudioSource* GetFromChannel(const Audio::Channel& channel);

    struct OneShot
    {
        Audio::Channel channel;
        float volumeScale = 1.0f;
        PPtr<AudioClip> clip;
    };
    std::vector<OneShot>& GetOneShots() { return m_OneShots; }

    ListNode<AudioSource>& GetPlayNode() { return m_PlayNode; }
    ListNode<AudioSource>& GetScheduleNode() { return m_ScheduleNode; }
    UInt64 GetScheduledDelay() const { return m_ScheduledDelay; }
    void SetScheduledDelay(UInt64 delay) { m_ScheduledDelay = delay; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }

private:
    void SetDefaults();

    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_RolloffCustomCurve;
    float m_ConeInsideAngle = 360.0f;
    float m_ConeOutsideAngle = 360.0f;
    float m_ConeOutsideVolume = 1.0f;
    int m_Priority = 128;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    float m_Pan = 0.0f;
    float m_Pitch = 1.0f;
    float m_Volume = 1.0f;
    int m_RolloffMode = kRolloffLogarithmic;
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_BypassEffects = false;
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake = true;

    Audio::Channel m_Channel;
    bool m_Paused = true;
    std::vector<OneShot> m_OneShots;
    ListNode<AudioSource> m_PlayNode;
    ListNode<AudioSource> m_ScheduleNode;
    UInt64 m_ScheduledDelay = 0;
    Vector3f m_LastPosition;
    [[maybe_unused]] int m_VelocityUpdateMode = 0; // read by the velocity updates of playback
};

// Each 3D channel's distance gain; until distance rolloff exists every channel is at full level.
float AudioSourceRolloffCallback(void* channelUserData, float distance);
