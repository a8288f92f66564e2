#pragma once

#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/Types.h"

// One sub-mesh: where its indices lie in the index data and which vertices they use.
struct SubMesh
{
    UInt32 firstByte = 0;
    UInt32 indexCount = 0;
    int isTriStrip = 0;
    UInt32 triangleCount = 0;
    UInt32 firstVertex = 0;
    UInt32 vertexCount = 0;
    AABB localAABB;
};

// What drawing reads of a mesh so far: its sub-mesh records and its shared vertex buffer with the channels the
// buffer holds. Loading, the channels and the buffer's making come with the mesh class.
class Mesh
{
public:
    int GetSubMeshCount() const { return static_cast<int>(m_SubMeshes.size()); }
    const SubMesh& GetSubMeshFast(int index) const { return m_SubMeshes[index]; }
    void SetSubMeshes(const SubMesh* subMeshes, int count) { m_SubMeshes.assign(subMeshes, subMeshes + count); }

    // The buffer for drawing the channels wanted, and in outMissing those wanted that the mesh lacks; null when
    // the mesh has no buffer.
    VBO* GetSharedVBO(UInt32 wantedChannels, UInt32& outMissing) const
    {
        outMissing = wantedChannels & ~m_ChannelMask;
        return m_SharedVBO;
    }
    void SetSharedVBO(VBO* vbo, UInt32 channelMask)
    {
        m_SharedVBO = vbo;
        m_ChannelMask = channelMask;
    }

private:
    std::vector<SubMesh, STLAllocator<SubMesh, kMemGeometry>> m_SubMeshes;
    VBO* m_SharedVBO = nullptr;
    UInt32 m_ChannelMask = 0;
};
