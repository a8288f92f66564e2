/*
 * Holds the settings of an SFX reverb filter component and pushes them into its DSP unit. Transfer
 * reads and writes the fields, ResetToDefaults and CheckConsistency set and clamp them, and Update
 * does the work. When a preset is chosen, Update first copies that preset's values over the
 * fields, then writes them in the unit's parameter order. A user preset (27) keeps the fields as
 * they are.
 */
#include "Runtime/Audio/AudioReverbFilter.h"

#include <algorithm>

#include "Runtime/Audio/AudioReverbPresets.h"

IMPLEMENT_OBJECT_CLASS(AudioReverbFilter)

AudioReverbFilter::AudioReverbFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode)
{
    // Selects the kind of DSP unit this filter drives; Update's parameter indices assume the SFX
    // reverb layout.
    m_DSPType = Audio::kDSPTypeSfxReverb;
}

template <class TransferFunction> void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    // The strings are the names the values are stored under, so they must stay as they are for
    // existing data.
    Super::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbFilter)

void AudioReverbFilter::ResetToDefaults()
{
    Super::ResetToDefaults();
    // Level fields are in the unit's millibel-style range where 0 is full level and -10000 is
    // silent.
    m_DryLevel = m_Room = m_RoomHF = 0;
    m_RoomRolloff = 10;
    m_DecayTime = 1;
    m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000;
    m_ReflectionsDelay = 0;
    m_ReverbLevel = 0;
    m_ReverbDelay = 0.04f;
    m_Diffusion = m_Density = 100;
    m_HFReference = 5000;
    m_RoomLF = 0;
    m_LFReference = 250;
    m_ReverbPreset = kReverbPresetUser;
}

void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // Each field is held to the range the unit accepts; a stored value outside it is pulled to the
    // nearest end, for example a decay time of 30 becomes 20.
    m_DryLevel = std::clamp(m_DryLevel, -10000.0f, 0.0f);
    m_Room = std::clamp(m_Room, -10000.0f, 0.0f);
    m_RoomHF = std::clamp(m_RoomHF, -10000.0f, 0.0f);
    m_RoomRolloff = std::clamp(m_RoomRolloff, -10000.0f, 0.0f);
    m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_ReflectionsLevel = std::clamp(m_ReflectionsLevel, -10000.0f, 1000.0f);
    m_ReverbLevel = std::clamp(m_ReverbLevel, -10000.0f, 2000.0f);
    m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = std::clamp(m_Density, 0.0f, 100.0f);
    m_HFReference = std::clamp(m_HFReference, 20.0f, 20000.0f);
    m_RoomLF = std::clamp(m_RoomLF, -10000.0f, 0.0f);
    m_LFReference = std::clamp(m_LFReference, 20.0f, 10000.0f);
}

void AudioReverbFilter::Update()
{
    // Only presets 0 to 26 overwrite the fields; dry level and reflections delay keep the
    // component's values, and preset 27 leaves everything to the user.
    if (m_ReverbPreset >= 0 && m_ReverbPreset < kReverbPresetCount)
    {
        const Audio::ReverbProperties& preset = GetReverbPreset(m_ReverbPreset);
        m_Room = float(preset.room);
        m_RoomHF = float(preset.roomHF);
        m_RoomLF = float(preset.roomLF);
        m_ReflectionsLevel = float(preset.reflections);
        m_ReverbLevel = float(preset.reverb);
        m_DecayTime = preset.decayTime;
        m_DecayHFRatio = preset.decayHFRatio;
        m_ReverbDelay = preset.reverbDelay;
        m_HFReference = preset.hfReference;
        m_LFReference = preset.lfReference;
        m_Diffusion = preset.diffusion;
        m_Density = preset.density;
    }
    if (m_DSP == nullptr)
        return;
    // The order of this array is the unit's parameter index order, so the array must have exactly
    // kSfxReverbParameterCount entries; m_RoomRolloff is not sent.
    const float values[Audio::kSfxReverbParameterCount] = {
        m_DryLevel,    m_Room,        m_RoomHF,    m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel, m_ReflectionsDelay,
        m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density,   m_HFReference,  m_RoomLF,           m_LFReference};
    for (int i = 0; i < Audio::kSfxReverbParameterCount; ++i)
        m_DSP->setParameter(i, values[i]);
}
