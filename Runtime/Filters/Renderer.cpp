#include "Runtime/Filters/Renderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"

IMPLEMENT_OBJECT_CLASS(Renderer)

Renderer::Renderer(MemoryLabel label, ObjectCreationMode mode)
    : Vezud::Component(label, mode)
{
}

PPtr<Object> Renderer::GetMaterial(int index) const
{
    return index >= 0 && index < GetMaterialCount() ? m_Materials[index] : PPtr<Object>();
}

void Renderer::SetMaterial(PPtr<Object> material, int index)
{
    if (index < 0)
        return;
    if (index >= GetMaterialCount())
        m_Materials.resize(size_t(index) + 1);
    m_Materials[index] = material;
}

void Renderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    (void)subsetIndex;
    (void)channels;
}

void Renderer::RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    for (size_t i = 0; i < count; ++i)
    {
        SetWorldMatrixAndType(instances[i].xform, instances[i].xformType);
        instances[i].renderer->Render(instances[i].subsetIndex, channels);
    }
}

// Only the material slots so far; the other renderer fields come with drawing.
template <class TransferFunction> void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Materials, "m_Materials");
}
IMPLEMENT_OBJECT_SERIALIZE(Renderer)
