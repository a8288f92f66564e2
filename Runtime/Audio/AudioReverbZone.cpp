/*
 * Places a 3D reverb object from the sound system at the zone's game object and feeds it a
 * preset's or the zone's own properties. AddToManager links the zone into the manager's list and
 * calls Init, which makes the reverb if needed, activates it and places it. The manager's Update
 * then calls UpdateReverb each frame so the reverb follows the transform. RemoveFromManager only
 * unlinks and deactivates, keeping the handle for reuse. Cleanup, also run by the destructor,
 * releases the handle.
 */
#include "Runtime/Audio/AudioReverbZone.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbPresets.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_OBJECT_CLASS(AudioReverbZone)

AudioReverbZone::AudioReverbZone(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_Node(this)
{
}

AudioReverbZone::~AudioReverbZone()
{
    // Unlinks before releasing so the manager's list never holds a zone without a live reverb.
    m_Node.RemoveFromList();
    Cleanup();
}

template <class TransferFunction> void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_MinDistance);
    TRANSFER(m_MaxDistance);
    TRANSFER(m_ReverbPreset);
    TRANSFER(m_Room);
    TRANSFER(m_RoomHF);
    TRANSFER(m_RoomLF);
    TRANSFER(m_DecayTime);
    TRANSFER(m_DecayHFRatio);
    TRANSFER(m_Reflections);
    TRANSFER(m_ReflectionsDelay);
    TRANSFER(m_Reverb);
    TRANSFER(m_ReverbDelay);
    TRANSFER(m_HFReference);
    TRANSFER(m_LFReference);
    TRANSFER(m_RoomRolloffFactor);
    TRANSFER(m_Diffusion);
    TRANSFER(m_Density);
}
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbZone)

Audio::ReverbProperties GetReverbProperties(const AudioReverbZone& zone, int preset)
{
    // A preset in 0 to 26 is returned whole; any other number, such as 27, starts from row 0 and
    // takes every listed field from the zone. m_RoomRolloffFactor is not used, and any field not
    // copied keeps row 0's value.
    if (preset >= 0 && preset < kReverbPresetCount)
        return GetReverbPreset(preset);
    Audio::ReverbProperties properties = GetReverbPreset(0);
    properties.room = zone.m_Room;
    properties.roomHF = zone.m_RoomHF;
    properties.roomLF = zone.m_RoomLF;
    properties.decayTime = zone.m_DecayTime;
    properties.decayHFRatio = zone.m_DecayHFRatio;
    properties.reflections = zone.m_Reflections;
    properties.reflectionsDelay = zone.m_ReflectionsDelay;
    properties.reverb = zone.m_Reverb;
    properties.reverbDelay = zone.m_ReverbDelay;
    properties.hfReference = zone.m_HFReference;
    properties.lfReference = zone.m_LFReference;
    properties.diffusion = zone.m_Diffusion;
    properties.density = zone.m_Density;
    return properties;
}

void AudioReverbZone::Init()
{
    AudioManager* manager = GetAudioManagerPtr();
    // Creates only once: a kept handle is reused on a second Init, and without a manager or sound
    // system nothing is made.
    if (m_ReverbHandle == nullptr && manager != nullptr && manager->GetSoundSystem() != nullptr)
    {
        const Audio::Result result = manager->GetSoundSystem()->createReverb(&m_ReverbHandle);
        if (result != Audio::kOK)
        {
            LogMessageWithLocation(AudioResultText(result), 0, "Runtime/Audio/AudioReverbZone", 102, LogMode::kError, 0,
                                   0);
            // A failed creation leaves no handle, so the later calls skip the zone until the next
            // Init.
            m_ReverbHandle = nullptr;
        }
    }
    if (m_ReverbHandle != nullptr)
        m_ReverbHandle->setActive(true);
    UpdateReverb();
}

void AudioReverbZone::UpdateReverb()
{
    if (m_ReverbHandle == nullptr)
        return;
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    // Only an exact Transform component is used; with no game object or transform the reverb sits
    // at the origin.
    Transform* transform = gameObject != nullptr
                               ? static_cast<Transform*>(gameObject->QueryComponentExact(Transform::GetClassIDStatic()))
                               : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const Audio::Vector at{position.x, position.y, position.z};
    // The reverb is heard fully within m_MinDistance and fades out towards m_MaxDistance.
    m_ReverbHandle->set3DAttributes(&at, m_MinDistance, m_MaxDistance);
    const Audio::ReverbProperties properties = GetReverbProperties(*this, m_ReverbPreset);
    m_ReverbHandle->setProperties(&properties);
}

void AudioReverbZone::Cleanup()
{
    if (m_ReverbHandle != nullptr)
        m_ReverbHandle->release();
    // The pointer is cleared even with no handle, so a second Cleanup does nothing.
    m_ReverbHandle = nullptr;
}

void AudioReverbZone::AddToManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddReverbZone(*this);
    Init();
}

void AudioReverbZone::RemoveFromManager()
{
    m_Node.RemoveFromList();
    // The handle is kept, so a later AddToManager reactivates the same reverb instead of making a
    // new one.
    if (m_ReverbHandle != nullptr)
        m_ReverbHandle->setActive(false);
}

void AudioReverbZone::Update()
{
    UpdateReverb();
}
