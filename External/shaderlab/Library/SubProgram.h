#pragma once

#include <list>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

class GpuProgram;
class ShaderErrors;

namespace ShaderLab
{
// One variant of a pass's GPU program: the device's program made from its text (null when the device refuses
// it, always on this device), its parameter sets (one shared by the four variant slots, or one each) and the
// vertex channels it reads.
class SubProgram
{
public:
    enum
    {
        kVariantSlotCount = 4
    };

    // Errors of the device's program creation go to errors.
    SubProgram(const char* programText, ShaderErrors& errors);
    // Around a program made elsewhere (the subprogram takes it; null allowed).
    explicit SubProgram(GpuProgram* gpuProgram);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Four fresh parameter sets (slot i -> set i) when perVariant, else one for all slots.
    void ResizeParameterSets(bool perVariant);

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    GpuProgramParameters& GetParameters(int slot) { return *m_Slots[slot]; }
    const GpuProgramParameters& GetParameters(int slot) const { return *m_Slots[slot]; }
    int GetParameterSetCount() const { return static_cast<int>(m_ParameterSets.size()); }
    ChannelAssigns& GetChannels() { return m_Channels; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }

private:
    std::list<GpuProgramParameters> m_ParameterSets; // stable addresses for the slots
    GpuProgramParameters* m_Slots[kVariantSlotCount] = {};
    ChannelAssigns m_Channels;
    GpuProgram* m_GpuProgram = nullptr;
};
} // namespace ShaderLab
