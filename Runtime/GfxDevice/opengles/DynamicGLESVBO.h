#pragma once

#include "Runtime/GfxDevice/VBO.h"

// The streamed-geometry buffer in client memory. Its buffers only grow; the quad index table (16,380 quads)
// is made on the first quad draw, and a chunk with more quads is drawn in pieces of at most that many.
class DynamicGLESVBO : public DynamicVBO
{
public:
    enum
    {
        kInitialVertexBytes = 32768,
        kInitialIndexBytes = 8096,
        kMaxQuads = 16380
    };

    DynamicGLESVBO();
    ~DynamicGLESVBO() override;

    bool GetChunk(UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, RenderMode mode, void** outVertices,
                  void** outIndices) override;
    void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels, UInt32 triangleCount) override;

    size_t GetVertexCapacity() const { return m_VertexCapacity; }
    size_t GetIndexCapacity() const { return m_IndexCapacity; }

private:
    void* m_Channels[kShaderChannelCount] = {};
    UInt16* m_QuadIndices = nullptr;
    UInt8* m_VertexBuffer = nullptr;
    size_t m_VertexCapacity = 0;
    UInt16* m_IndexBuffer = nullptr;
    size_t m_IndexCapacity = 0;
    RenderMode m_Mode = kDrawIndexedTriangles;
    // What the lent chunk may hold.
    size_t m_LentVertexBytes = 0;
    size_t m_LentIndices = 0;
};
