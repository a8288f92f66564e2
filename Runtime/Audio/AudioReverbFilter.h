#pragma once

#include "Runtime/Audio/AudioFilter.h"

// The SFX reverb as a filter component: one of the 27 presets, or its own values with preset 27.
class AudioReverbFilter : public AudioFilter
{
    DECLARE_OBJECT_CLASS(AudioReverbFilter, AudioFilter, 164, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioReverbFilter(MemoryLabel label, ObjectCreationMode mode);

    void ResetToDefaults() override;
    void CheckConsistency() override;
    // A preset's values over the members, then every parameter into the unit.
    void Update() override;

    float m_DryLevel = 0;
    float m_Room = 0;
    float m_RoomHF = 0;
    float m_RoomRolloff = 10;
    float m_DecayTime = 1;
    float m_DecayHFRatio = 0.5f;
    float m_ReflectionsLevel = -10000;
    float m_ReflectionsDelay = 0;
    float m_ReverbLevel = 0;
    float m_ReverbDelay = 0.04f;
    float m_Diffusion = 100;
    float m_Density = 100;
    float m_HFReference = 5000;
    float m_RoomLF = 0;
    float m_LFReference = 250;
    int m_ReverbPreset = 27;
};
