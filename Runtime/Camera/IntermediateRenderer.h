#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/SceneRecord.h"

// An extra render item culled with one camera or one frame only; it carries its own scene record and bounds.
class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer(const AABB& worldBounds, int layer);

    // One block each from the "IntermediateRenderer" pool.
    static void* operator new(size_t size);
    static void operator delete(void* pointer);

    void UpdateTransformInfo() override {}
    int GetLayer() const override { return m_Record.layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Object> GetMaterial(int) const override { return m_Material; }
    void SetMaterial(PPtr<Object> material) { m_Material = material; }

    const SceneRecord& GetRecord() const { return m_Record; }
    const AABB& GetWorldBounds() const { return m_TransformInfo.worldAABB; }

private:
    SceneRecord m_Record;
    PPtr<Object> m_Material;
};

// Owned extra render items of a camera or a scene.
typedef std::vector<IntermediateRenderer*, STLAllocator<IntermediateRenderer*, kMemRenderer>> IntermediateRendererList;

// Deletes the items from firstIndex on and shortens the list.
void DeleteIntermediateRenderers(IntermediateRendererList& list, size_t firstIndex = 0);
