/*
 * Gives the sound system the listener's position, velocity and orientation on each update step,
 * and places the game object's filter units on the master channel group. Update and FixedUpdate
 * each run DoUpdate only when the velocity update mode picks that step. Velocity is the position
 * change since the last step times the inverse delta time, which is why AddToManager seeds the
 * last position first: otherwise the first step would count the jump from a stale position.
 * ApplyFilters runs on registration and again whenever a component is added.
 */
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr int kMonoBehaviourID = 114;

Transform* TransformOf(Vezud::GameObject* gameObject)
{
    return gameObject != nullptr
               ? static_cast<Transform*>(gameObject->QueryComponentExact(Transform::GetClassIDStatic()))
               : nullptr;
}

Vector3f NormalizeSafe(const Vector3f& v)
{
    const float length = Magnitude(v);
    // A vector no longer than 0.00001 becomes zero rather than being divided by a near-zero
    // length.
    return length > 0.00001f ? v / length : Vector3f(0, 0, 0);
}

// A newly added component may be a filter, so the whole chain is applied again.
void OnDidAddComponent(Object* receiver, int, MessagePayload&)
{
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}
} // namespace

IMPLEMENT_OBJECT_CLASS(AudioListener)

AudioListener::AudioListener(MemoryLabel label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode)
    , m_Node(this)
{
}

AudioListener::~AudioListener()
{
    m_Node.RemoveFromList();
}

void AudioListener::InitializeClass()
{
    RegisterMessageHandler(GetClassIDStatic(), kDidAddComponent, &OnDidAddComponent, kComponentMessageParameter);
}

void AudioListener::Update()
{
    if (AudioManager::IsVelocityUpdateStep(m_VelocityUpdateMode, GetGameObjectPtr(), kVelocityUpdateModeDynamic))
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    if (AudioManager::IsVelocityUpdateStep(m_VelocityUpdateMode, GetGameObjectPtr(), kVelocityUpdateModeFixed))
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    Transform* transform = TransformOf(GetGameObjectPtr());
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    TimeManager* time = GetTimeManagerPtr();
    // For example, moving 0.5 units in a step at 50 steps per second gives 25 units per second.
    // Without a time manager, the raw displacement is used as the velocity.
    const Vector3f velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 1.0f);
    const Vector3f up = NormalizeSafe(transform->TransformDirection(Vector3f(0, 1, 0)));
    const Vector3f forward = NormalizeSafe(transform->TransformDirection(Vector3f(0, 0, 1)));
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->UpdateListener({position.x, position.y, position.z}, {velocity.x, velocity.y, velocity.z},
                                {up.x, up.y, up.z}, {forward.x, forward.y, forward.z});
    // The position is stored after use, so the next step measures from here.
    m_LastPosition = position;
}

void AudioListener::AddToManager()
{
    if (Transform* transform = TransformOf(GetGameObjectPtr()))
        m_LastPosition = transform->GetPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioListener(*this);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(*this);
}

void AudioListener::ApplyFilters()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    AudioManager* manager = GetAudioManagerPtr();
    Audio::ChannelGroup* master = manager != nullptr ? manager->GetMasterGroup() : nullptr;
    if (gameObject == nullptr || master == nullptr)
        return;
    const AudioCustomFilterHooks* hooks = GetAudioCustomFilterHooks();
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Vezud::Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        // A built-in filter creates its own unit, a script behaviour gets one from the hook with
        // create set, and any other component is skipped.
        Audio::DSP* dsp = nullptr;
        if (component->IsDerivedFrom(AudioFilter::GetClassIDStatic()))
            dsp = static_cast<AudioFilter*>(component)->GetOrCreateDSP();
        else if (component->IsDerivedFrom(kMonoBehaviourID) && hooks != nullptr)
            dsp = hooks->getDSP(*static_cast<Behaviour*>(component), true);
        if (dsp == nullptr)
            continue;
        // Each unit is detached before it is added to the master group, so repeated calls move it
        // rather than leave it in two places. A failed remove is logged, and the add still
        // happens.
        const Audio::Result result = dsp->remove();
        if (result != Audio::kOK)
            LogMessageWithLocation(AudioResultText(result), 0, "Runtime/Audio/AudioListener", 144, LogMode::kError, 0,
                                   0);
        master->addDSP(dsp);
    }
}

void AudioListener::CleanupFilters()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Vezud::Component* component = gameObject->GetComponentPtrAtIndex(i);
        // Only built-in filters are released here; script units are left to their own cleanup
        // hook.
        if (component != nullptr && component->IsDerivedFrom(AudioFilter::GetClassIDStatic()))
            static_cast<AudioFilter*>(component)->Cleanup();
    }
}
