/*
 * Plays an audio clip, or a custom filter as a generator, on one main channel plus any number of
 * one-shot channels. Each channel's user data leads back to the source: the main channel holds the
 * source pointer, and a one-shot holds its record pointer with the low bit set. Channels go into a
 * dry or a wet channel group under the manager's master group, and the game object's filter DSPs
 * hang on the wet group. Every setter stores its value and mirrors it to all channels. Update and
 * FixedUpdate move the channels in 3D with the object's position and velocity. CalculateRolloff
 * gives the distance gain the sound system asks for through AudioSourceRolloffCallback.
 */
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// A curve with a single key at time 0, so it reads as that value everywhere.
AnimationCurve ConstantCurve(float value)
{
    AnimationCurve curve;
    curve.AddKey(AnimationCurve::Keyframe(0.0f, value));
    return curve;
}

// An empty curve gets its default; a single key's value stays within [0, 1]; longer curves are left alone.
void CheckCurve(AnimationCurve& curve, float defaultValue)
{
    // An empty curve gets one key at time 0.
    if (curve.GetKeyCount() == 0)
        curve.AddKey(AnimationCurve::Keyframe(0.0f, defaultValue));
    else if (curve.GetKeyCount() == 1)
    {
        curve.GetKey(0).value = std::clamp(curve.GetKey(0).value, 0.0f, 1.0f);
        curve.InvalidateCache();
    }
}

// The location and the line numbers passed with it appear in the logged messages.
const char* const kLocation = "Runtime/Audio/AudioSource";
// Components derived from this class ID are handled through the custom filter hooks.
constexpr int kMonoBehaviourID = 114;

// A failed call of the sound system: its text as an error at the line, and the step goes on.
void Check(Audio::Result result, int line)
{
    // Errors are only logged, so a failed step does not stop the method that called it.
    if (result != Audio::kOK)
        LogMessageWithLocation(AudioResultText(result), 0, kLocation, line, LogMode::kError, 0, 0);
}

Transform* TransformOf(Vezud::GameObject* gameObject)
{
    // Only an exact Transform component is returned; a null game object gives null.
    return gameObject != nullptr
               ? static_cast<Transform*>(gameObject->QueryComponentExact(Transform::GetClassIDStatic()))
               : nullptr;
}

// A curve read at a normalized distance: a single key's value, else the curve within its key range.
float ReadDistanceCurve(const AnimationCurve& curve, float t)
{
    // With several keys the input is clamped to the key range first. For example, keys at 0 and 1
    // with t = 1.5 read the curve at 1.
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    const std::pair<float, float> range = curve.GetRange();
    return curve.Evaluate(std::clamp(t, range.first, range.second));
}

// When a component is added to the game object, the filters are gathered again so that a new
// filter lands on the wet group.
void OnDidAddComponent(Object* receiver, int, MessagePayload&)
{
    static_cast<AudioSource*>(receiver)->ApplyFilters();
}
} // namespace

// Gain in [0, 1] by rolloff mode. In linear mode with min 1, max 500 and distance 250.5, the gain
// is (500 - 250.5) / 499 = 0.5. In custom mode the curve is read at distance / max. In logarithmic
// mode the gain is min / distance, with the part beyond min stretched by the manager's rolloff
// scale. For example, min 1, scale 2 and distance 5 give 1 + 2 * 4 = 9, so the gain is 1/9. Any
// unknown mode gives 1.
float CalculateRolloff(AudioSource& source, float distance)
{
    const float minDistance = source.GetMinDistance(), maxDistance = source.GetMaxDistance();
    float gain;
    switch (source.GetRolloffMode())
    {
    case kRolloffLinear:
        // A zero or inverted span would divide by zero or flip the fade, so the source plays at
        // full level.
        if (maxDistance - minDistance <= 0.0f)
            return 1.0f;
        gain = (maxDistance - distance) / (maxDistance - minDistance);
        break;
    case kRolloffCustom:
        // Written as a negated comparison so a NaN maximum also gives full level.
        if (!(maxDistance > 0.0f))
            return 1.0f;
        gain = source.GetCustomRolloffCurve().Evaluate(distance / maxDistance);
        break;
    case kRolloffLogarithmic:
    {
        AudioManager* manager = GetAudioManagerPtr();
        const float scale = manager != nullptr ? manager->m_RolloffScale : 1.0f;
        if (minDistance < distance && scale != 1.0f)
            distance = minDistance + scale * (distance - minDistance);
        // The floor avoids dividing by zero at distance 0; inside min the ratio exceeds 1 and the
        // final clamp makes it 1.
        gain = minDistance / std::max(distance, 0.000001f);
        break;
    }
    default:
        return 1.0f;
    }
    return std::clamp(gain, 0.0f, 1.0f);
}

float AudioSourceRolloffCallback(void* channelUserData, float distance)
{
    AudioSource* source = AudioSource::GetFromUserData(channelUserData);
    // A channel whose user data no longer leads to a source is silenced with gain 0.
    return source != nullptr ? CalculateRolloff(*source, distance) : 0.0f;
}

IMPLEMENT_OBJECT_CLASS(AudioSource)

AudioSource::AudioSource(MemoryLabel label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode)
    , m_PlayNode(this)
    , m_ScheduleNode(this)
{
    // The curves set here are overwritten by anything Transfer loads.
    SetDefaults();
    m_PanLevelCustomCurve = ConstantCurve(1.0f);
    m_SpreadCustomCurve = ConstantCurve(0.0f);
    ApplyParameters();
}

AudioSource::~AudioSource()
{
    // Channels stop before their groups are released, and the source is unlinked from the
    // manager's play and schedule lists.
    StopChannels();
    ReleaseChannelGroups();
    m_PlayNode.RemoveFromList();
    m_ScheduleNode.RemoveFromList();
}

void AudioSource::InitializeClass()
{
    RegisterMessageHandler(GetClassIDStatic(), kDidAddComponent, &OnDidAddComponent, kComponentMessageParameter);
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
    // The stream is told this layout is version 3.
    transfer.SetVersion(3);
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", 0x800);
    // Each run of bool fields is followed by Align, so the next fields start at an aligned offset.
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
    // The rolloff enum is stored as a 32-bit integer.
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
    // This keeps max strictly above min, so the linear rolloff span is never zero after a load.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + 0.000001f);
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        // An empty rolloff curve becomes a straight fade from 1 at distance 0 to 0 at max
        // distance.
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
    // The curves are emptied so that CheckConsistency refills them: a two-key fade for rolloff, a
    // constant 1 for pan level and a constant 0 for spread.
    SetDefaults();
    m_RolloffCustomCurve = AnimationCurve();
    m_PanLevelCustomCurve = AnimationCurve();
    m_SpreadCustomCurve = AnimationCurve();
    CheckConsistency();
}

void AudioSource::OnAfterLoad(int mode)
{
    // Channel groups are made only for an active object, but the stored values are always pushed
    // to whatever channels exist.
    const bool active = IsGameObjectActive();
    if (active)
        AssignChannelGroups();
    ApplyParameters();
    // For the load modes in this mask, the last position is set from the transform so that the
    // first velocity estimate in BeginUpdateStep does not span from a stale position.
    if (active && (mode & (0x1 | 0x4 | 0x8)))
        if (Transform* transform = TransformOf(GetGameObjectPtr()))
            m_LastPosition = transform->GetPosition();
    Super::OnAfterLoad(mode);
}

// Setters: the value, then the main channel and every one-shot.

void AudioSource::SetVolume(float volume)
{
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    // Each one-shot plays at the source volume times its own scale; for example, 0.8 * 0.5 = 0.4.
    m_Channel.setVolume(m_Volume);
    for (OneShot* shot : m_OneShots)
        shot->channel.setVolume(m_Volume * shot->volumeScale);
}

void AudioSource::SetPitch(float pitch)
{
    // Pitch is not clamped here; the channel frequency becomes pitch times the clip's rate, so 1.5
    // at 44100 Hz gives 66150 Hz. Channels without a clip keep their frequency.
    m_Pitch = pitch;
    if (AudioClip* clip = m_AudioClip)
        m_Channel.setFrequency(m_Pitch * float(clip->GetFrequency()));
    for (OneShot* shot : m_OneShots)
        if (AudioClip* clip = shot->clip)
            shot->channel.setFrequency(m_Pitch * float(clip->GetFrequency()));
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    m_Channel.setMode(loop ? Audio::kLoopNormal : Audio::kLoopOff);
    // One-shots never loop, whatever the source's setting.
    for (OneShot* shot : m_OneShots)
        shot->channel.setMode(Audio::kLoopOff);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    m_Channel.setMute(mute);
    for (OneShot* shot : m_OneShots)
        shot->channel.setMute(mute);
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::clamp(priority, 0, 255);
    m_Channel.setPriority(m_Priority);
    for (OneShot* shot : m_OneShots)
        shot->channel.setPriority(m_Priority);
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
    m_Channel.set3DDopplerLevel(m_DopplerLevel);
    for (OneShot* shot : m_OneShots)
        shot->channel.set3DDopplerLevel(m_DopplerLevel);
}

void AudioSource::SetMinDistance(float distance)
{
    // Max distance is not raised here; SetMaxDistance and CheckConsistency keep max at or above
    // min.
    m_MinDistance = std::max(distance, 0.0f);
    m_Channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
    for (OneShot* shot : m_OneShots)
        shot->channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
}

void AudioSource::SetMaxDistance(float distance)
{
    // Max may equal min here; the linear rolloff then plays at full level.
    m_MaxDistance = std::max(distance, m_MinDistance);
    m_Channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
    for (OneShot* shot : m_OneShots)
        shot->channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
}

void AudioSource::SetPan(float pan)
{
    m_Pan = std::clamp(pan, -1.0f, 1.0f);
    m_Channel.setPan(m_Pan);
    for (OneShot* shot : m_OneShots)
        shot->channel.setPan(m_Pan);
}

void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    // Bypassing sends channels to the dry group, which holds no filter DSPs. Otherwise they go to
    // the wet group, where ApplyFilters puts them.
    Audio::ChannelGroup* target = m_BypassEffects ? m_DryGroup : m_WetGroup;
    auto regroup = [&](Audio::Channel& channel)
    {
        Audio::ChannelGroup* current = nullptr;
        // A channel is skipped when the target group is missing, when its current group can't be
        // read, or when it is already in the target.
        if (target == nullptr || channel.getChannelGroup(&current) != Audio::kOK || current == target)
            return;
        Check(channel.setChannelGroup(target), 309);
    };
    regroup(m_Channel);
    for (OneShot* shot : m_OneShots)
        regroup(shot->channel);
}

void AudioSource::SetConeInsideAngle(float angle)
{
    m_ConeInsideAngle = angle;
    m_Channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
    for (OneShot* shot : m_OneShots)
        shot->channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
}

void AudioSource::SetConeOutsideAngle(float angle)
{
    m_ConeOutsideAngle = angle;
    m_Channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
    for (OneShot* shot : m_OneShots)
        shot->channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
}

void AudioSource::SetConeOutsideVolume(float volume)
{
    m_ConeOutsideVolume = std::clamp(volume, 0.0f, 1.0f);
    m_Channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
    for (OneShot* shot : m_OneShots)
        shot->channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
}

void AudioSource::ApplyParameters()
{
    // Sends every stored value through its setter, so the clamps also fix the stored fields and
    // every channel, one-shots included, gets the full state.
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
    // A clip's 3D flag picks the main channel's 3D or 2D mode.
    if (clip != nullptr && !m_Channel.isNull())
        m_Channel.setMode(clip->Is3D() ? Audio::k3D : Audio::k2D);
}

// Playback ---------------------------------------------------------------------------------------------------

void AudioSource::SetAudioClip(AudioClip* clip)
{
    // The same clip, compared by instance ID with 0 for null, leaves playback alone. A new clip
    // first stops the old one's channels.
    if (m_AudioClip.GetInstanceID() == (clip != nullptr ? clip->GetInstanceID() : 0))
        return;
    Stop();
    m_AudioClip = clip;
}

void AudioSource::AddToManager()
{
    // Play on awake starts only once, for an enabled source on an active object that isn't already
    // playing.
    if (m_PlayOnAwake && !IsPlaying() && GetEnabled() && IsGameObjectActive())
        Play(0);
}

void AudioSource::RemoveFromManager()
{
    Stop();
}

void AudioSource::Deactivate(int mode)
{
    // A level load's deactivation of the objects it replaces leaves the sound going.
    if (mode == 1)
        return;
    Super::Deactivate(mode);
    // Groups are released after the base deactivation; Play and PlayOneShot make them again
    // through AssignChannelGroups.
    ReleaseChannelGroups();
}

void AudioSource::AssignChannelGroups()
{
    // Needs both the sound system and the master group. Missing groups are created, each failure
    // is logged, and both are attached under master. Only the dry group's parent is checked to see
    // whether that has been done.
    AudioManager* manager = GetAudioManagerPtr();
    Audio::System* system = manager != nullptr ? manager->GetSoundSystem() : nullptr;
    Audio::ChannelGroup* master = manager != nullptr ? manager->GetMasterGroup() : nullptr;
    if (system == nullptr || master == nullptr)
        return;
    if (m_DryGroup == nullptr)
        Check(system->createChannelGroup("Dry Group", &m_DryGroup), 232);
    if (m_WetGroup == nullptr)
        Check(system->createChannelGroup("Wet Group", &m_WetGroup), 238);
    Audio::ChannelGroup* parent = nullptr;
    if (m_DryGroup == nullptr || m_WetGroup == nullptr ||
        (m_DryGroup->getParentGroup(&parent) == Audio::kOK && parent == master))
        return;
    Check(master->addGroup(m_DryGroup), 262);
    Check(master->addGroup(m_WetGroup), 264);
}

void AudioSource::ReleaseChannelGroups()
{
    // The pointers are cleared even when a release fails, so the next AssignChannelGroups makes
    // new groups.
    if (m_DryGroup != nullptr)
        Check(m_DryGroup->release(), 281);
    m_DryGroup = nullptr;
    if (m_WetGroup != nullptr)
        Check(m_WetGroup->release(), 287);
    m_WetGroup = nullptr;
}

// Walks the components in order and appends each DSP it finds to the vector without clearing it.
// Filter components always get or create their DSP; create applies only to script components
// through the hooks. Returns whether the vector holds any DSP.
bool AudioSource::GetFilterDSPs(std::vector<Audio::DSP*>& dsps, bool create)
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    const AudioCustomFilterHooks* hooks = GetAudioCustomFilterHooks();
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Vezud::Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        Audio::DSP* dsp = nullptr;
        if (component->IsDerivedFrom(AudioFilter::GetClassIDStatic()))
            dsp = static_cast<AudioFilter*>(component)->GetOrCreateDSP();
        if (dsp == nullptr && component->IsDerivedFrom(kMonoBehaviourID) && hooks != nullptr)
            dsp = hooks->getDSP(*static_cast<Behaviour*>(component), create);
        if (dsp != nullptr)
            dsps.push_back(dsp);
    }
    return !dsps.empty();
}

void AudioSource::ApplyFilters()
{
    // Without a wet group there is nowhere to attach filters. Each DSP is detached from wherever
    // it sits and added to the wet group. The generator DSP is skipped because it is the channel's
    // own source.
    if (m_WetGroup == nullptr)
        return;
    std::vector<Audio::DSP*> dsps;
    GetFilterDSPs(dsps, true);
    for (Audio::DSP* dsp : dsps)
    {
        if (dsp == m_GeneratorDSP)
            continue;
        Check(dsp->remove(), 1212);
        Check(m_WetGroup->addDSP(dsp), 1214);
    }
}

void AudioSource::Play(UInt64 delay)
{
    // A disabled source or inactive object only warns. A missing sound system, or a clip not ready
    // to play, returns silently.
    if (!GetEnabled() || !IsGameObjectActive())
    {
        LogMessageWithLocation("Can not play a disabled audio source", 0, kLocation, 318, LogMode::kWarning,
                               GetInstanceID(), 0);
        return;
    }
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetSoundSystem() == nullptr)
        return;
    AssignChannelGroups();
    AudioClip* clip = m_AudioClip;
    if (clip != nullptr && !clip->ReadyToPlay())
        return;
    bool paused = false;
    if (!m_Channel.isNull())
    {
        // A channel paused by the sound system is resumed in place with fresh parameters instead
        // of being restarted.
        if (m_Channel.getPaused(&paused) == Audio::kOK && paused)
        {
            ApplyParameters();
            m_Channel.setPaused(false);
            manager->AddSource(*this);
            return;
        }
        Stop();
    }
    // A clip makes its own channel. Without one, the first filter DSP must carry a custom filter
    // in its user data and is played as the generator.
    if (clip != nullptr)
        m_Channel = clip->CreateChannel();
    else
    {
        std::vector<Audio::DSP*> dsps;
        if (!GetFilterDSPs(dsps, true))
            return;
        void* user = nullptr;
        dsps[0]->getUserData(&user);
        if (user == nullptr)
        {
            Vezud::GameObject* gameObject = GetGameObjectPtr();
            LogStringWithLocation(std::string("Only custom filters can be played. Please add a custom filter or an "
                                              "audioclip to the audiosource (") +
                                      (gameObject != nullptr ? gameObject->GetName() : std::string()) + ").",
                                  0, kLocation, 371, LogMode::kWarning, 0, 0);
            return;
        }
        static_cast<AudioCustomFilter*>(user)->SetGeneratorSource(this);
        m_GeneratorDSP = dsps[0];
        m_GeneratorDSP->remove();
        // The generator starts paused, and its channel is always 3D.
        Check(manager->GetSoundSystem()->playDSP(Audio::kChannelFree, m_GeneratorDSP, true, &m_Channel), 366);
        Check(m_Channel.setMode(Audio::k3D), 368);
    }
    if (m_Channel.isNull())
        return;
    ApplyFilters();
    // From here on, the rolloff callback and GetFromChannel find this source through the channel.
    m_Channel.setUserData(this);
    SetBypassEffects(m_BypassEffects);
    ApplyParameters();
    // Position and velocity are set before the channel starts. m_StepUpdated is then cleared so
    // this call does not advance m_LastPosition.
    BeginUpdateStep();
    UpdateChannel3D(m_Channel);
    m_StepUpdated = false;
    m_Channel.setPosition(0, Audio::kTimeUnitPCM);
    // The 64-bit delay goes to the manager as low and high 32-bit halves; 0x100000005 gives 5 and
    // 1.
    manager->ScheduleSource(*this, UInt32(delay), UInt32(delay >> 32));
    m_Paused = false;
}

UInt64 AudioSource::ScriptDelayToOutputSamples(UInt64 delay, int outputRate)
{
    // Scales a delay counted at 44100 Hz to the output rate, so 44100 at 48000 Hz gives 48000; a
    // zero delay stays 0.
    return delay == 0 ? 0 : UInt64(double(delay) * (double(outputRate) / 44100.0));
}

void AudioSource::StopChannels()
{
    m_Channel.stop();
    // The handle is replaced with a null one, so later calls on m_Channel see isNull.
    m_Channel = Audio::Channel();
    for (OneShot* shot : m_OneShots)
    {
        shot->channel.setUserData(nullptr); // nothing finds the record through its channel once it is gone
        shot->channel.stop();
        delete shot;
    }
    m_OneShots.clear();
    if (m_GeneratorDSP != nullptr)
    {
        void* user = nullptr;
        m_GeneratorDSP->getUserData(&user);
        m_GeneratorDSP->remove();
        if (user != nullptr)
            static_cast<AudioCustomFilter*>(user)->SetGeneratorSource(nullptr);
        m_GeneratorDSP = nullptr;
    }
}

void AudioSource::Stop()
{
    StopChannels();
    std::vector<Audio::DSP*> dsps;
    // Passing false keeps script filters from creating DSPs just to detach them; filter components
    // still get or create theirs.
    GetFilterDSPs(dsps, false);
    for (Audio::DSP* dsp : dsps)
        Check(dsp->remove(), 505);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveSource(*this);
}

void AudioSource::Pause()
{
    // Only the main channel pauses; one-shots use PauseOneShots.
    m_Paused = true;
    m_Channel.setPaused(true);
}

void AudioSource::PauseOneShots()
{
    for (OneShot* shot : m_OneShots)
        shot->channel.setPaused(true);
}

void AudioSource::UnpauseOneShots()
{
    for (OneShot* shot : m_OneShots)
        shot->channel.setPaused(false);
}

bool AudioSource::IsPlaying() const
{
    // A null channel, or one whose paused state can't be read, counts as not playing. Without a
    // Pause call an answering channel counts as playing; after Pause it must be playing and not
    // paused.
    if (m_Channel.isNull())
        return false;
    bool playing = false, paused = false;
    m_Channel.isPlaying(&playing);
    if (m_Channel.getPaused(&paused) != Audio::kOK)
        return false;
    if (!m_Paused)
        return true;
    return playing && !paused;
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    if (!GetEnabled() || !IsGameObjectActive())
    {
        LogMessageWithLocation("Can not play a disabled audio source", 0, kLocation, 1248, LogMode::kWarning,
                               GetInstanceID(), 0);
        return;
    }
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetSoundSystem() == nullptr)
        return;
    AssignChannelGroups();
    // A record whose channel could not be made is deleted before anything refers to it.
    OneShot* shot = new OneShot();
    shot->channel = clip.CreateChannel();
    ApplyFilters();
    if (shot->channel.isNull())
    {
        delete shot;
        return;
    }
    // Tags the record pointer with the low bit, so a record at 0x1000 stores 0x1001;
    // GetFromUserData masks the bit off again.
    shot->channel.setUserData(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(shot) | 1));
    shot->clip = &clip;
    shot->volumeScale = volumeScale;
    shot->source = this;
    Transform* transform = TransformOf(GetGameObjectPtr());
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const Audio::Vector at{position.x, position.y, position.z};
    // The one-shot starts at the object's position with no velocity; later steps in UpdateChannels
    // set both.
    shot->channel.set3DAttributes(&at, nullptr);
    m_OneShots.push_back(shot);
    // Runs after the push so the new one-shot also gets every setting before it is unpaused.
    ApplyParameters();
    shot->channel.setPaused(false);
    manager->AddSource(*this);
}

void AudioSource::Cleanup()
{
    // Stops first so no channel uses the filters, then cleans each filter component or script
    // filter through the hooks, and releases the groups last.
    Stop();
    if (Vezud::GameObject* gameObject = GetGameObjectPtr())
    {
        const AudioCustomFilterHooks* hooks = GetAudioCustomFilterHooks();
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Vezud::Component* component = gameObject->GetComponentPtrAtIndex(i);
            if (component == nullptr)
                continue;
            if (component->IsDerivedFrom(AudioFilter::GetClassIDStatic()))
                static_cast<AudioFilter*>(component)->Cleanup();
            else if (component->IsDerivedFrom(kMonoBehaviourID) && hooks != nullptr && hooks->cleanup != nullptr)
                hooks->cleanup(*static_cast<Behaviour*>(component));
        }
    }
    ReleaseChannelGroups();
}

AudioSource* AudioSource::GetFromUserData(void* user)
{
    if (user == nullptr)
        return nullptr;
    const uintptr_t value = reinterpret_cast<uintptr_t>(user);
    // A set low bit marks a one-shot record, whose owner is returned.
    if (value & 1)
        return reinterpret_cast<OneShot*>(value & ~uintptr_t(1))->source;
    return static_cast<AudioSource*>(user);
}

AudioSource* AudioSource::GetFromChannel(const Audio::Channel& channel)
{
    void* user = nullptr;
    if (channel.getUserData(&user) != Audio::kOK)
        return nullptr;
    return GetFromUserData(user);
}

// 3D -----------------------------------------------------------------------------------------------------------

void AudioSource::Update()
{
    // Dynamic mode moves the channels on the regular update step and fixed mode on the fixed step,
    // as the manager decides for this game object.
    if (AudioManager::IsVelocityUpdateStep(m_VelocityUpdateMode, GetGameObjectPtr(), kVelocityUpdateModeDynamic))
        UpdateChannels();
}

void AudioSource::FixedUpdate()
{
    if (AudioManager::IsVelocityUpdateStep(m_VelocityUpdateMode, GetGameObjectPtr(), kVelocityUpdateModeFixed))
        UpdateChannels();
}

void AudioSource::BeginUpdateStep()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = TransformOf(gameObject);
    // A Rigidbody's velocity is used when present. Otherwise the velocity is the movement since
    // m_LastPosition times the inverse frame time; 0.5 units at 60 frames per second gives 30
    // units per second.
    m_StepPosition = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    m_StepUpdated = false;
    Rigidbody* body = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody>() : nullptr;
    if (body != nullptr)
    {
        m_StepVelocity = body->GetVelocity();
        return;
    }
    TimeManager* time = GetTimeManagerPtr();
    const float inverse = time != nullptr ? time->GetInvDeltaTime() : 1.0f;
    m_StepVelocity = (m_StepPosition - m_LastPosition) * inverse;
}

bool AudioSource::UpdateChannel3D(Audio::Channel& channel)
{
    bool playing = false;
    // Returns false only for a null channel or an invalid handle, which UpdateChannels takes to
    // mean the channel is gone.
    if (channel.isNull() || channel.isPlaying(&playing) == Audio::kErrInvalidHandle)
        return false;
    const Audio::Vector position{m_StepPosition.x, m_StepPosition.y, m_StepPosition.z};
    const Audio::Vector velocity{m_StepVelocity.x, m_StepVelocity.y, m_StepVelocity.z};
    channel.set3DAttributes(&position, &velocity);
    m_StepUpdated = true;
    AudioManager* manager = GetAudioManagerPtr();
    AudioListener* listener = manager != nullptr ? manager->GetAudioListener() : nullptr;
    if (listener == nullptr)
        return true;
    // t is the listener distance as a fraction of max distance: 250 units at max 500 gives 0.5. A
    // spread value of 0.25 there becomes 90 degrees.
    const float t = Magnitude(m_StepPosition - listener->GetLastPosition()) / m_MaxDistance;
    channel.set3DPanLevel(ReadDistanceCurve(m_PanLevelCustomCurve, t));
    if (m_AudioClip.Get() != nullptr)
        channel.set3DSpread(ReadDistanceCurve(m_SpreadCustomCurve, t) * 360.0f);
    return true;
}

void AudioSource::UpdateChannels()
{
    if (!GetEnabled() || !IsGameObjectActive())
        return;
    BeginUpdateStep();
    // The index advances only past a kept one-shot, so erasing does not skip the next one. A
    // one-shot whose query fails keeps playing = true and is judged by UpdateChannel3D.
    for (size_t i = 0; i < m_OneShots.size();)
    {
        OneShot* shot = m_OneShots[i];
        bool playing = true;
        shot->channel.isPlaying(&playing);
        if (playing && UpdateChannel3D(shot->channel))
        {
            ++i;
            continue;
        }
        // The user data is cleared before the record is freed so no callback reaches a deleted
        // record.
        shot->channel.setUserData(nullptr);
        shot->channel.stop();
        delete shot;
        m_OneShots.erase(m_OneShots.begin() + std::ptrdiff_t(i));
    }
    if (!m_Channel.isNull())
    {
        bool paused = false;
        const Audio::Result result = m_Channel.getPaused(&paused);
        // A main channel with an invalid handle is dropped to null; a paused one keeps its
        // position.
        if (result == Audio::kErrInvalidHandle)
            m_Channel = Audio::Channel();
        else if (!paused)
            UpdateChannel3D(m_Channel);
    }
    // The last position advances only when some channel took this step's position, so the next
    // velocity is measured from the last position applied.
    if (m_StepUpdated)
        m_LastPosition = m_StepPosition;
    m_StepUpdated = false;
}
