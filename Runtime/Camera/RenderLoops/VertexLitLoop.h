#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/MemoryBlock.h"
#include "Runtime/Camera/RenderLoops/RenderLoopPrivate.h"

// The vertex-lit pipeline over one queue of a render loop: per object its light list and subshader, per
// accepted pass a sort entry, then the sorted entries drawn with consecutive equal states merged.
class VertexLitLoop
{
public:
    enum PassBits
    {
        kPassIndexMask = 0xFF,
        kFirstPassBit = 1 << 16,
        kMultiPassBit = 1 << 17
    };
    struct ObjectEntry
    {
        int lightListOffset;
        int subShaderIndex;
    };
    struct SortEntry
    {
        int objectIndex;
        int passWord;
    };

    explicit VertexLitLoop(RenderLoop& loop);

    void Prepare(RenderObjectList& objects, bool opaque, bool linearColorSpace);
    void Draw();

    const std::vector<SortEntry, STLAllocator<SortEntry, kMemRenderer>>& GetSortEntries() const
    {
        return m_SortEntries;
    }

private:
    RenderLoop& m_Loop;
    RenderObjectList* m_Objects = nullptr;
    std::vector<ObjectEntry, STLAllocator<ObjectEntry, kMemRenderer>> m_ObjectEntries;
    MemoryBlock m_LightLists;
    MemoryBlock m_Scratch;
    std::vector<SortEntry, STLAllocator<SortEntry, kMemRenderer>> m_SortEntries;
    BatchRenderer m_Batcher;
    bool m_SRGB = false;
};
