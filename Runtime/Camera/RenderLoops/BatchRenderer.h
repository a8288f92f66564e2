#pragma once

#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Filters/Renderer.h"

// Collects consecutive renderers of one pass and draws them together: a group of one through its own render
// operation, more through the renderer's batch path.
class BatchRenderer
{
public:
    // A pass other than the current one flushes first. Renderers that cannot be batched (not batchable, no
    // vertex array, or coordinate generation fed from vertices) are drawn at once.
    void Add(Renderer* renderer, int subsetIndex, const ChannelAssigns& channels, const Matrix4x4f& xform,
             int xformType);
    void Flush();

    size_t GetPendingCount() const { return m_Instances.size(); }

private:
    ChannelAssigns m_Channels;
    bool m_HasChannels = false;
    std::vector<BatchInstanceData, STLAllocator<BatchInstanceData, kMemRenderer>> m_Instances;
};
