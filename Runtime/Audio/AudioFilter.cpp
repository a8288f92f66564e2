/*
 * Manages a built-in filter component's DSP unit. It creates the unit lazily from the subclass's
 * type, bypasses it while the component is disabled or out of the manager, and releases it on
 * Cleanup or destruction.
 */
#include "Runtime/Audio/AudioFilter.h"

#include "Runtime/Audio/AudioManager.h"

IMPLEMENT_OBJECT_CLASS(AudioFilter)

AudioFilter::AudioFilter(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
}

AudioFilter::~AudioFilter()
{
    Cleanup();
}

void AudioFilter::CreateDSP()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (m_DSP != nullptr || m_DSPType == Audio::kDSPTypeNone || manager == nullptr ||
        manager->GetSoundSystem() == nullptr)
        return;
    if (manager->GetSoundSystem()->createDSPByType(Audio::DSPType(m_DSPType), &m_DSP) != Audio::kOK)
    {
        m_DSP = nullptr;
        return;
    }
    // A unit created while the component is disabled starts bypassed.
    m_DSP->setBypass(!GetEnabled());
}

Audio::DSP* AudioFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        CreateDSP();
    return m_DSP;
}

void AudioFilter::Cleanup()
{
    if (m_DSP != nullptr)
        m_DSP->release();
    m_DSP = nullptr;
}

void AudioFilter::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    Update();
}

void AudioFilter::AddToManager()
{
    // Update runs right after creation, so a new unit has its parameters before the bypass is
    // lifted.
    CreateDSP();
    Update();
    if (m_DSP != nullptr)
        m_DSP->setBypass(false);
}

void AudioFilter::RemoveFromManager()
{
    // The unit is only bypassed, not released, so a later AddToManager reuses it.
    if (m_DSP != nullptr)
        m_DSP->setBypass(true);
}
