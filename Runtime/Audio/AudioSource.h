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

class AudioCustomFilter;

// A sound emitter: its clip on the main channel and any number of one-shots, each on a channel of its own, in
// a dry group (effects bypassed) or a wet group carrying the filters of its game object, heard in 3D from its
// position. Each setter stores the value and pushes it at once to the main channel and every one-shot.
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
    void Deactivate(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;
    void FixedUpdate() override;
    static void InitializeClass();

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
    // Another clip stops the source; the same one leaves it playing.
    void SetAudioClip(AudioClip* clip);

    void ApplyParameters();

    // Playback. Play schedules the main channel delay output samples after the manager's next update (a paused
    // one resumes in place); one-shots start at once.
    Audio::Channel GetChannel() const { return m_Channel; }
    bool GetPausedFlag() const { return m_Paused; }
    bool IsPlaying() const;
    void Play(UInt64 delay = 0);
    // A script's delay, counted at 44,100 Hz, in output samples; 0 stays 0.
    static UInt64 ScriptDelayToOutputSamples(UInt64 delay, int outputRate);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Pause();
    void Stop();
    void PauseOneShots();
    void UnpauseOneShots();
    // Stops and lets go of every channel, group and filter unit (before the sound system closes).
    void Cleanup();
    void AssignChannelGroups();
    void ReleaseChannelGroups();
    Audio::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    Audio::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    // The filter units of the game object in component order; create makes missing script-filter units.
    bool GetFilterDSPs(std::vector<Audio::DSP*>& dsps, bool create);
    // The chain again on the wet group, in component order.
    void ApplyFilters();
    Audio::DSP* GetGeneratorDSP() const { return m_GeneratorDSP; }
    // The source a channel (main or one-shot) belongs to, from its user data; null for none.
    static AudioSource* GetFromChannel(const Audio::Channel& channel);
    static AudioSource* GetFromUserData(void* userData);

    // The channel's 3D state for this update step (position, velocity; pan level and spread against the
    // listener); false when the channel is gone.
    bool UpdateChannel3D(Audio::Channel& channel);
    // One update step: drops ended one-shots and forgets an ended main channel, sending the 3D state.
    void UpdateChannels();

    struct OneShot
    {
        Audio::Channel channel;
        PPtr<AudioClip> clip;
        float volumeScale = 1.0f;
        AudioSource* source = nullptr;
    };
    const std::vector<OneShot*>& GetOneShots() const { return m_OneShots; }

    ListNode<AudioSource>& GetPlayNode() { return m_PlayNode; }
    ListNode<AudioSource>& GetScheduleNode() { return m_ScheduleNode; }
    UInt64 GetScheduledDelay() const { return m_ScheduledDelay; }
    void SetScheduledDelay(UInt64 delay) { m_ScheduledDelay = delay; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }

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

    void BeginUpdateStep();
    void StopChannels();

    std::vector<OneShot*> m_OneShots;
    ListNode<AudioSource> m_PlayNode;
    Audio::Channel m_Channel;
    ListNode<AudioSource> m_ScheduleNode;
    UInt64 m_ScheduledDelay = 0;
    Audio::ChannelGroup* m_DryGroup = nullptr;
    Audio::ChannelGroup* m_WetGroup = nullptr;
    int m_VelocityUpdateMode = 0;
    Vector3f m_LastPosition;
    bool m_Paused = true;
    Audio::DSP* m_GeneratorDSP = nullptr;
    // The update step's motion.
    Vector3f m_StepPosition;
    Vector3f m_StepVelocity;
    bool m_StepUpdated = false;
};

// The sound system's distance gain of a 3D channel: its source's rolloff, 0 for a channel of no source.
float AudioSourceRolloffCallback(void* channelUserData, float distance);
// The source's distance gain at a distance: logarithmic, linear or custom after its rolloff mode, in [0, 1].
float CalculateRolloff(AudioSource& source, float distance);
