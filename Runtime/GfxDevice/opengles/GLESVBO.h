#pragma once

#include <map>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/VBO.h"

// A mesh's vertex buffer: the vertices interleaved into a client copy and, unless the stream mode keeps them
// in client memory, a GL buffer object. With vertex-array objects available, one per channel set-up.
class GLESVBO : public VBO
{
public:
    GLESVBO() = default;
    ~GLESVBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount, bool strip,
                 UInt32 triangleCount, UInt32 firstVertex, UInt32 vertexCount, UInt32 missingChannels) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, const UInt16* indices, UInt32 indexCount, bool strip,
                           UInt32 triangleCount, UInt32 firstVertex, UInt32 vertexCount,
                           UInt32 missingChannels) override;
    void Recreate() override;
    bool MapVertexStream(VertexBufferData& outData) override;
    void UnmapVertexStream() override;
    bool IsVertexBufferLost() const override;
    int GetVertexSize() const override { return m_VertexSize; }

    // Deletes the GL buffer and the vertex-array objects, frees the client copy.
    void Cleanup();

    unsigned GetGLBuffer() const { return m_VertexBuffer; }
    size_t GetVertexArrayObjectCount() const { return m_VAOs.size(); }

private:
    struct VAOKey
    {
        ChannelAssigns channels;
        UInt32 missingChannels;
        bool operator<(const VAOKey& other) const;
    };

    void DrawInternal(const ChannelAssigns& channels, const UInt16* indices, UInt32 indexCount, bool strip,
                      UInt32 triangleCount, UInt32 vertexCount, UInt32 missingChannels);
    void Upload();
    void DeleteVertexArrayObjects();
    UInt32 AvailableChannels() const;

    VertexBufferData m_Buffer; // channel pointers rewritten for drawing
    UInt32 m_ChannelMask = 0;  // the channels present
    size_t m_Offsets[kShaderChannelCount] = {};
    unsigned m_VertexBuffer = 0;
    int m_VertexSize = 0;
    UInt8* m_VertexData = nullptr;
    std::map<VAOKey, unsigned, std::less<VAOKey>, STLAllocator<std::pair<const VAOKey, unsigned>, kMemVertexData>>
        m_VAOs;
};
