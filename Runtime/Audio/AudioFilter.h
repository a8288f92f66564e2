#pragma once

#include "Platform/Audio/Audio.h"
#include "Runtime/BaseClasses/Behaviour.h"

// A built-in filter component: one unit of the sound system's type its subclass names, bypassed while the
// component is disabled. Update pushes the subclass's parameters into the unit.
class AudioFilter : public Behaviour
{
    DECLARE_OBJECT_CLASS(AudioFilter, Behaviour, 181, false)
public:
    AudioFilter(MemoryLabel label, ObjectCreationMode mode);
    ~AudioFilter() override;

    void OnAfterLoad(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Makes the unit unless it exists or the type is none.
    void CreateDSP();
    Audio::DSP* GetDSP() const { return m_DSP; }
    Audio::DSP* GetOrCreateDSP();
    // Releases the unit (before the sound system closes).
    void Cleanup();

protected:
    int m_DSPType = Audio::kDSPTypeNone;
    Audio::DSP* m_DSP = nullptr;
};
