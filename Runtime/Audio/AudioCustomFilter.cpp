/*
 * Creates and releases the custom DSP unit behind one script behaviour, and routes the mixer's
 * reads into the hooks installed by the scripting layer. CreateDSP makes a bypassed unit whose
 * user data is this filter and records the current scripting domain. Cleanup stops any source
 * playing the unit as its generator before releasing it.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Set by the scripting host. While it is null, reads leave the mixer's buffer untouched.
const AudioCustomFilterHooks* s_Hooks = nullptr;
const char* const kLocation = "Runtime/Audio/AudioCustomFilter";
} // namespace

void SetAudioCustomFilterHooks(const AudioCustomFilterHooks* hooks)
{
    s_Hooks = hooks;
}

const AudioCustomFilterHooks* GetAudioCustomFilterHooks()
{
    return s_Hooks;
}

AudioCustomFilter::AudioCustomFilter(Behaviour& behaviour)
    : m_Behaviour(behaviour)
{
    CreateDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    Cleanup();
}

void AudioCustomFilter::CreateDSP()
{
    // The domain is queried before the early return, so an existing unit's domain is refreshed as
    // well.
    void* domain = s_Hooks != nullptr && s_Hooks->currentDomain != nullptr ? s_Hooks->currentDomain() : nullptr;
    if (m_DSP != nullptr)
    {
        m_ScriptingDomain = domain;
        return;
    }
    AudioManager* manager = GetAudioManagerPtr();
    // With no manager or sound system nothing is made, and m_DSP stays null so GetOrCreateDSP
    // tries again later.
    if (manager == nullptr || manager->GetSoundSystem() == nullptr)
        return;
    Audio::DSPDescription description{};
    description.read = &AudioCustomFilter::ReadCallback;
    description.userdata = this;
    const Audio::Result result = manager->GetSoundSystem()->createDSP(&description, &m_DSP);
    if (result != Audio::kOK)
    {
        LogMessageWithLocation(AudioResultText(result), 0, kLocation, 65, LogMode::kError, 0, 0);
        m_DSP = nullptr;
        return;
    }
    // The unit starts bypassed, so no audio reaches the script until the bypass is cleared.
    m_DSP->setBypass(true);
    m_ScriptingDomain = domain;
}

Audio::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        CreateDSP();
    return m_DSP;
}

void AudioCustomFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    // The generator source is stopped before the release, so it is not left playing a released
    // unit.
    if (m_GeneratorSource != nullptr)
        m_GeneratorSource->Stop();
    const Audio::Result result = m_DSP->release();
    if (result != Audio::kOK)
        LogMessageWithLocation(AudioResultText(result), 0, kLocation, 84, LogMode::kError, 0, 0);
    m_DSP = nullptr;
}

Audio::Result AudioCustomFilter::ReadCallback(Audio::DSPState* state, float*, float* out, unsigned length,
                                              int inChannels, int)
{
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(state->plugindata);
    // A disabled behaviour, a missing hook table or a missing read hook returns success without
    // calling the script.
    if (filter == nullptr || !filter->m_Behaviour.GetEnabled() || s_Hooks == nullptr || s_Hooks->read == nullptr)
        return Audio::kOK;
    // The output holds the input: the script's samples replace it, or it passes on as it came.
    s_Hooks->read(*filter, out, length, inChannels);
    // The hook's result is ignored; the mixer gets kOK whether or not the script filled the block.
    return Audio::kOK;
}
