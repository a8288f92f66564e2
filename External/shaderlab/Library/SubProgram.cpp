/*
 * Wraps one device GPU program together with the parameter sets of its variant slots and its
 * vertex channels; the subprogram owns the program and deletes it on destruction.
 */
#include "External/shaderlab/Library/SubProgram.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"

namespace ShaderLab
{
SubProgram::SubProgram(const char* programText, ShaderErrors& errors)
{
    ResizeParameterSets(false);
    // Without a graphics device no program is created and m_GpuProgram stays null.
    if (GfxDevice* device = GfxDeviceInstance())
        m_GpuProgram = device->CreateGpuProgram(programText, errors);
}

SubProgram::SubProgram(GpuProgram* gpuProgram)
    : m_GpuProgram(gpuProgram)
{
    ResizeParameterSets(false);
}

SubProgram::~SubProgram()
{
    delete m_GpuProgram;
}

void SubProgram::ResizeParameterSets(bool perVariant)
{
    // Clearing destroys the old sets, so references from earlier GetParameters calls no longer
    // hold; the list keeps each new set at a fixed address for the slots to point at.
    m_ParameterSets.clear();
    const int count = perVariant ? kVariantSlotCount : 1;
    for (int i = 0; i < count; ++i)
        m_ParameterSets.emplace_back();
    auto it = m_ParameterSets.begin();
    for (int slot = 0; slot < kVariantSlotCount; ++slot)
    {
        m_Slots[slot] = &*it;
        // Unless perVariant, the iterator never advances, so all four slots share the one set.
        if (perVariant)
            ++it;
    }
}
} // namespace ShaderLab
