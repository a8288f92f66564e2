#pragma once

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

class Renderer;

// One renderer collected by the batcher: its world matrix, the sub-mesh and the transform type.
struct BatchInstanceData
{
    Matrix4x4f xform;
    Renderer* renderer = nullptr;
    int subsetIndex = 0;
    int xformType = 0;
};

// The abstract base of everything that draws: for now only its material slots.
class Renderer : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(Renderer, Vezud::Component, 25, true)
    DECLARE_OBJECT_SERIALIZE()
public:
    Renderer(MemoryLabel label, ObjectCreationMode mode);

    int GetMaterialCount() const { return static_cast<int>(m_Materials.size()); }
    PPtr<Object> GetMaterial(int index) const;
    // Grows the slot list when the index lies beyond it.
    void SetMaterial(PPtr<Object> material, int index);

    // Draws one sub-mesh with the pass applied; the world matrix is set. Nothing in the base.
    virtual void Render(int subsetIndex, const ChannelAssigns& channels);
    // Draws several renderers of one pass at once; the base draws each through its own render operation.
    virtual void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);
    // 1 when the renderer may be batched with others.
    UInt8 GetBatchable() const { return m_IsBatchable; }
    void SetBatchable(UInt8 batchable) { m_IsBatchable = batchable; }

private:
    UInt8 m_IsBatchable = 0;
    std::vector<PPtr<Object>, STLAllocator<PPtr<Object>, kMemRenderer>> m_Materials;
};
