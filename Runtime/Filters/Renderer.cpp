#include "Runtime/Filters/Renderer.h"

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

// Only the material slots so far; the other renderer fields come with drawing.
template <class TransferFunction> void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Materials, "m_Materials");
}
IMPLEMENT_OBJECT_SERIALIZE(Renderer)
