/*
 * Gives intermediate renderers fixed-size blocks from one lazily created pool, sets up their
 * bounds and scene record, and deletes the tail of a list of them.
 */
#include "Runtime/Camera/IntermediateRenderer.h"

#include <new>

#include "Runtime/Utilities/MemoryPool.h"

namespace
{
MemoryPool& IntermediateRendererPool()
{
    // Each block is sizeof(IntermediateRenderer) bytes, carved from chunks of 64 KB.
    static MemoryPool s_Pool(false, "IntermediateRenderer", int(sizeof(IntermediateRenderer)), 64 * 1024, kMemRenderer);
    return s_Pool;
}
} // namespace

void* IntermediateRenderer::operator new(size_t size)
{
    void* block = IntermediateRendererPool().Allocate(size);
    // A pool failure becomes bad_alloc, because a throwing operator new must not return null.
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void IntermediateRenderer::operator delete(void* pointer)
{
    if (pointer != nullptr)
        IntermediateRendererPool().Deallocate(pointer);
}

IntermediateRenderer::IntermediateRenderer(const AABB& worldBounds, int layer)
    : BaseRenderer(kRendererUnknown)
{
    // Local bounds equal world bounds and both dirty flags are cleared. UpdateTransformInfo is
    // empty, so these bounds are never recomputed.
    m_TransformInfo.worldAABB = worldBounds;
    m_TransformInfo.localAABB = worldBounds;
    m_TransformDirty = false;
    m_BoundsDirty = false;
    m_Record.renderer = this;
    m_Record.layer = layer;
}

void DeleteIntermediateRenderers(IntermediateRendererList& list, size_t firstIndex)
{
    for (size_t i = firstIndex; i < list.size(); ++i)
        delete list[i];
    // Shrinks only when items were deleted; a firstIndex at or past the end leaves the list as it
    // is.
    if (firstIndex < list.size())
        list.resize(firstIndex);
}
