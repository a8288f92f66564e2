#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/Transform.h"

namespace
{
AnimationCurve ConstantCurve(float value)
{
    AnimationCurve curve;
    curve.AddKey(AnimationCurve::Keyframe(0.0f, value));
    return curve;
}

// An empty curve gets its default; a single key's value stays within [0, 1]; longer curves are left alone.
void CheckCurve(AnimationCurve& curve, float defaultValue)
{
    if (curve.GetKeyCount() == 0)
        curve.AddKey(AnimationCurve::Keyframe(0.0f, defaultValue));
    else if (curve.GetKeyCount() == 1)
    {
        curve.GetKey(0).value = std::clamp(curve.GetKey(0).value, 0.0f, 1.0f);
        curve.InvalidateCache();
    }
}
} // namespace

float AudioSourceRolloffCallback(void*, float)
{
    return 1.0f;
}

IMPLEMENT_OBJECT_CLASS(AudioSource)

AudioSource::AudioSource(MemoryLabel label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode)
    , m_PlayNode(this)
    , m_ScheduleNode(this)
{
    SetDefaults();
    m_PanLevelCustomCurve = ConstantCurve(1.0f);
    m_SpreadCustomCurve = ConstantCurve(0.0f);
    ApplyParameters();
}

AudioSource::~AudioSource()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveSource(*this);
    Cleanup();
}

void AudioSource::SetDefaults()
{
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Priority = 128;
    m_Pan = 0.0f;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_Loop = m_Mute = m_BypassEffects = false;
    m_PlayOnAwake = true;
    m_ConeInsideAngle = m_ConeOutsideAngle = 360.0f;
    m_ConeOutsideVolume = 1.0f;
}

template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", 0x800);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan, "Pan2D");
    transfer.TransferWithTypeString(m_RolloffMode, "rolloffMode", "SInt32");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

void AudioSource::CheckConsistency()
{
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_Priority = std::clamp(m_Priority, 0, 255);
    m_Pitch = std::clamp(m_Pitch, -3.0f, 3.0f);
    m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + 0.000001f);
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        m_RolloffCustomCurve.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f));
        m_RolloffCustomCurve.AddKey(AnimationCurve::Keyframe(1.0f, 0.0f));
    }
    else
        CheckCurve(m_RolloffCustomCurve, 1.0f);
    CheckCurve(m_PanLevelCustomCurve, 1.0f);
    CheckCurve(m_SpreadCustomCurve, 0.0f);
}

void AudioSource::ResetToDefaults()
{
    SetDefaults();
    m_RolloffCustomCurve = AnimationCurve();
    m_PanLevelCustomCurve = AnimationCurve();
    m_SpreadCustomCurve = AnimationCurve();
    CheckConsistency();
}

void AudioSource::OnAfterLoad(int mode)
{
    const bool active = IsGameObjectActive();
    if (active)
        AssignChannelGroups();
    ApplyParameters();
    if (active && (mode & (0x1 | 0x4 | 0x8)))
    {
        Vezud::GameObject* gameObject = GetGameObjectPtr();
        Transform* transform = static_cast<Transform*>(gameObject->QueryComponentExact(Transform::GetClassIDStatic()));
        if (transform != nullptr)
            m_LastPosition = transform->GetPosition();
    }
    Super::OnAfterLoad(mode);
}

// Setters: the value, then the main channel and every one-shot.

void AudioSource::SetVolume(float volume)
{
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    m_Channel.setVolume(m_Volume);
    for (OneShot& shot : m_OneShots)
        shot.channel.setVolume(m_Volume * shot.volumeScale);
}

void AudioSource::SetPitch(float pitch)
{
    m_Pitch = pitch;
    if (AudioClip* clip = m_AudioClip)
        m_Channel.setFrequency(m_Pitch * float(clip->GetFrequency()));
    for (OneShot& shot : m_OneShots)
        if (AudioClip* clip = shot.clip)
            shot.channel.setFrequency(m_Pitch * float(clip->GetFrequency()));
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    m_Channel.setMode(loop ? Audio::kLoopNormal : Audio::kLoopOff);
    for (OneShot& shot : m_OneShots)
        shot.channel.setMode(Audio::kLoopOff);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    m_Channel.setMute(mute);
    for (OneShot& shot : m_OneShots)
        shot.channel.setMute(mute);
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::clamp(priority, 0, 255);
    m_Channel.setPriority(m_Priority);
    for (OneShot& shot : m_OneShots)
        shot.channel.setPriority(m_Priority);
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
    m_Channel.set3DDopplerLevel(m_DopplerLevel);
    for (OneShot& shot : m_OneShots)
        shot.channel.set3DDopplerLevel(m_DopplerLevel);
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = std::max(distance, 0.0f);
    m_Channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
    for (OneShot& shot : m_OneShots)
        shot.channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
}

void AudioSource::SetMaxDistance(float distance)
{
    m_MaxDistance = std::max(distance, m_MinDistance);
    m_Channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
    for (OneShot& shot : m_OneShots)
        shot.channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
}

void AudioSource::SetPan(float pan)
{
    m_Pan = std::clamp(pan, -1.0f, 1.0f);
    m_Channel.setPan(m_Pan);
    for (OneShot& shot : m_OneShots)
        shot.channel.setPan(m_Pan);
}

void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    AssignChannelGroups();
}

void AudioSource::SetConeInsideAngle(float angle)
{
    m_ConeInsideAngle = angle;
    m_Channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
    for (OneShot& shot : m_OneShots)
        shot.channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
}

void AudioSource::SetConeOutsideAngle(float angle)
{
    m_ConeOutsideAngle = angle;
    m_Channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
    for (OneShot& shot : m_OneShots)
        shot.channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
}

void AudioSource::SetConeOutsideVolume(float volume)
{
    m_ConeOutsideVolume = std::clamp(volume, 0.0f, 1.0f);
    m_Channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
    for (OneShot& shot : m_OneShots)
        shot.channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
}

void AudioSource::ApplyParameters()
{
    SetConeOutsideAngle(m_ConeOutsideAngle);
    SetConeInsideAngle(m_ConeInsideAngle);
    SetConeOutsideVolume(m_ConeOutsideVolume);
    SetBypassEffects(m_BypassEffects);
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    SetPan(m_Pan);
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    AudioClip* clip = m_AudioClip;
    if (clip != nullptr && !m_Channel.isNull())
        m_Channel.setMode(clip->Is3D() ? Audio::k3D : Audio::k2D);
}

// Playback ---------------------------------------------------------------------------------------------------

void AudioSource::AddToManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    manager->AddSource(*this);
    if (m_PlayOnAwake && !IsPlaying())
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveSource(*this);
}

void AudioSource::Update()
{
    bool playing = false;
    if (!m_Channel.isNull() && m_Channel.isPlaying(&playing) != Audio::kOK)
        m_Channel = Audio::Channel();
    m_OneShots.erase(std::remove_if(m_OneShots.begin(), m_OneShots.end(),
                                    [](const OneShot& shot)
                                    {
                                        bool going = false;
                                        return shot.channel.isPlaying(&going) != Audio::kOK;
                                    }),
                     m_OneShots.end());
}

bool AudioSource::IsPlaying() const
{
    bool playing = false;
    return !m_Paused && m_Channel.isPlaying(&playing) == Audio::kOK && playing;
}

void AudioSource::Play(double delay)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetSoundSystem() == nullptr)
        return;
    bool paused = false;
    if (!m_Channel.isNull() && m_Channel.getPaused(&paused) == Audio::kOK && paused)
    {
        m_Paused = false;
        m_Channel.setPaused(false);
        manager->AddSource(*this);
        return;
    }
    AudioClip* clip = m_AudioClip;
    if (clip == nullptr || !clip->ReadyToPlay())
        return;
    m_Channel.stop();
    m_Channel = clip->CreateChannel();
    if (m_Channel.isNull())
        return;
    m_Channel.setUserData(this);
    AssignChannelGroups();
    ApplyParameters();
    m_Paused = false;
    if (delay > 0.0)
    {
        int rate = 0;
        manager->GetSoundSystem()->getSoftwareFormat(&rate, nullptr, nullptr);
        const UInt64 samples = UInt64(delay * double(rate));
        manager->ScheduleSource(*this, UInt32(samples), UInt32(samples >> 32));
        return;
    }
    m_Channel.setPaused(false);
    manager->AddSource(*this);
}

void AudioSource::Pause()
{
    m_Paused = true;
    m_Channel.setPaused(true);
}

void AudioSource::Stop(bool stopOneShots)
{
    m_Channel.stop();
    m_Channel = Audio::Channel();
    m_Paused = true;
    if (stopOneShots)
    {
        for (OneShot& shot : m_OneShots)
            shot.channel.stop();
        m_OneShots.clear();
    }
}

void AudioSource::PauseOneShots()
{
    for (OneShot& shot : m_OneShots)
        shot.channel.setPaused(true);
}

void AudioSource::UnpauseOneShots()
{
    for (OneShot& shot : m_OneShots)
        shot.channel.setPaused(false);
}

void AudioSource::Cleanup()
{
    Stop(true);
}

void AudioSource::AssignChannelGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    Audio::ChannelGroup* group = manager != nullptr ? manager->GetMasterGroup() : nullptr;
    if (group == nullptr)
        return;
    m_Channel.setChannelGroup(group);
    for (OneShot& shot : m_OneShots)
        shot.channel.setChannelGroup(group);
}

AudioSource* AudioSource::GetFromChannel(const Audio::Channel& channel)
{
    void* user = nullptr;
    if (channel.getUserData(&user) != Audio::kOK || user == nullptr || (reinterpret_cast<uintptr_t>(user) & 1))
        return nullptr;
    return static_cast<AudioSource*>(user);
}
