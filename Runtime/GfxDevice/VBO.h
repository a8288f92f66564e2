#pragma once

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/Types.h"

// A mesh's vertex buffer, on the device's list while it lives (GfxDevice::CreateVBO .. DeleteVBO).
class VBO : public ListNode<VBO>
{
public:
    enum
    {
        kStreamModeClientMemory = 1 // keep the vertices in client memory only
    };

    VBO()
        : ListNode<VBO>(this)
    {
    }
    virtual ~VBO() = default;
    VBO(const VBO&) = delete;
    VBO& operator=(const VBO&) = delete;

    virtual void UpdateVertexData(const VertexBufferData& buffer) = 0;
    virtual void UpdateIndexData(const IndexBufferData& buffer) { m_Indices = buffer; }
    // Draws indexCount indices from the index data at firstIndexByte; nothing without index data.
    virtual void DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount, bool strip,
                         UInt32 triangleCount, UInt32 firstVertex, UInt32 vertexCount, UInt32 missingChannels) = 0;
    // The same with the caller's indices.
    virtual void DrawCustomIndexed(const ChannelAssigns& channels, const UInt16* indices, UInt32 indexCount, bool strip,
                                   UInt32 triangleCount, UInt32 firstVertex, UInt32 vertexCount,
                                   UInt32 missingChannels) = 0;
    virtual void Recreate() = 0;
    // The vertex data to write into (pointers into the client copy); UnmapVertexStream uploads it.
    virtual bool MapVertexStream(VertexBufferData& outData) = 0;
    virtual bool IsIndexBufferLost() const { return false; }
    virtual void UnmapVertexStream() = 0;
    virtual bool IsVertexBufferLost() const = 0;
    virtual bool IsMapped() const { return m_Mapped; }
    virtual void SetVertexStreamMode(int mode) { m_StreamMode = mode; }
    virtual void MarkFlag() { m_Flag = true; }
    virtual int GetVertexSize() const = 0;

    int GetStride() const { return m_Stride; }
    int GetVertexStreamMode() const { return m_StreamMode; }
    const IndexBufferData& GetIndexData() const { return m_Indices; }

protected:
    int m_Stride = 0;
    bool m_Mapped = false;
    bool m_Flag = false;
    int m_StreamMode = 0;
    IndexBufferData m_Indices;
};

// The device's streamed-geometry buffer, refilled many times a frame: GetChunk lends room for interleaved
// vertices (and 16-bit indices), ReleaseChunk says how much was written, DrawChunk draws it.
class DynamicVBO
{
public:
    enum RenderMode
    {
        kDrawIndexedTriangles = 0,
        kDrawTriangleStrip = 1, // no indices
        kDrawQuads = 2,         // no indices; four vertices a quad
        kDrawIndexedTriangleStrip = 3
    };

    DynamicVBO() = default;
    virtual ~DynamicVBO() = default;
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // False when the room cannot be had; the caller then skips its draw.
    virtual bool GetChunk(UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, RenderMode mode,
                          void** outVertices, void** outIndices) = 0;
    virtual void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) = 0;
    virtual void DrawChunk(const ChannelAssigns& channels, UInt32 triangleCount) = 0;
    virtual void Recreate() {}

    bool IsChunkLent() const { return m_LendsChunk; }

protected:
    UInt32 m_LastChunkShaderChannelMask = 0;
    UInt32 m_LastChunkStride = 0;
    UInt32 m_LastChunkVertices = 0;
    UInt32 m_LastChunkIndices = 0;
    int m_Reserved = 0;
    bool m_LendsChunk = false;
};
