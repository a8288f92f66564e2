/*
 * Streams per-draw geometry through growable client-memory buffers. GetChunk lends a vertex area,
 * plus an index area for indexed modes, sized for the caller's maximum. ReleaseChunk records how
 * much was written and points each enabled channel into the interleaved vertex. DrawChunk then
 * hands those pointers to GL with no buffer object bound. The three calls must come in that order
 * for each chunk, and a failed or empty chunk clears the channel mask, so the next DrawChunk
 * returns without drawing. Quads are drawn as triangles through an index table built on first use.
 */
#include "Runtime/GfxDevice/opengles/DynamicGLESVBO.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kAllocationSource = "Runtime/GfxDevice/opengles/GLESVBO";

void* Allocate(size_t bytes, int alignment)
{
    return AllocateWithLabel(bytes, alignment, kMemDynamicGeometry, kAllocateOptionReturnNullIfOutOfMemory,
                             kAllocationSource, __LINE__);
}

bool UsesIndices(DynamicVBO::RenderMode mode)
{
    return mode == DynamicVBO::kDrawIndexedTriangles || mode == DynamicVBO::kDrawIndexedTriangleStrip;
}
} // namespace

DynamicGLESVBO::DynamicGLESVBO()
{
    // A failed first allocation leaves capacity 0, so the next GetChunk asking for any positive
    // size tries the allocation again.
    m_VertexBuffer = static_cast<UInt8*>(Allocate(kInitialVertexBytes, 32));
    m_VertexCapacity = m_VertexBuffer ? kInitialVertexBytes : 0;
    m_IndexBuffer = static_cast<UInt16*>(Allocate(kInitialIndexBytes, 4));
    m_IndexCapacity = m_IndexBuffer ? kInitialIndexBytes : 0;
}

DynamicGLESVBO::~DynamicGLESVBO()
{
    VEZUD_FREE(kMemDynamicGeometry, m_VertexBuffer);
    VEZUD_FREE(kMemDynamicGeometry, m_IndexBuffer);
    VEZUD_FREE(kMemDynamicGeometry, m_QuadIndices);
}

bool DynamicGLESVBO::GetChunk(UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, RenderMode mode,
                              void** outVertices, void** outIndices)
{
    m_LendsChunk = true;
    m_Mode = mode;
    m_LastChunkShaderChannelMask = channelMask;
    m_LastChunkStride = GetChannelStride(channelMask);
    // A maxVertices of zero still reserves room for 8 vertices. For example, a 12-byte stride and
    // 3 vertices give 36 bytes, and since 36 % 8 = 4, 4 more are added for 40.
    size_t vertexBytes = size_t(maxVertices != 0 ? maxVertices : 8) * m_LastChunkStride;
    if (vertexBytes % 8 != 0)
        vertexBytes += 4;
    bool ok = true;
    // Growth frees the old block before allocating, so earlier contents are not kept. A smaller
    // request reuses the larger block, so the buffers never shrink.
    if (vertexBytes > m_VertexCapacity)
    {
        VEZUD_FREE(kMemDynamicGeometry, m_VertexBuffer);
        m_VertexBuffer = static_cast<UInt8*>(Allocate(vertexBytes, 32));
        m_VertexCapacity = m_VertexBuffer ? vertexBytes : 0;
        ok = m_VertexBuffer != nullptr;
    }
    size_t indices = 0;
    // Index room is checked only once the vertex buffer is in place. For non-indexed modes, or
    // zero indices, no index room is lent and m_LentIndices stays 0.
    if (ok && UsesIndices(mode) && maxIndices != 0)
    {
        const size_t indexBytes = size_t(maxIndices) * 2;
        if (indexBytes > m_IndexCapacity)
        {
            VEZUD_FREE(kMemDynamicGeometry, m_IndexBuffer);
            m_IndexBuffer = static_cast<UInt16*>(Allocate(indexBytes, 4));
            m_IndexCapacity = m_IndexBuffer ? indexBytes : 0;
            ok = m_IndexBuffer != nullptr;
        }
        indices = maxIndices;
    }
    if (!ok)
    {
        // Nothing lent: a release and draw of this chunk draw nothing.
        m_LendsChunk = false;
        m_LastChunkShaderChannelMask = 0;
        m_LentVertexBytes = m_LentIndices = 0;
        return false;
    }
    m_LentVertexBytes = vertexBytes;
    m_LentIndices = indices;
    if (outVertices)
        *outVertices = m_VertexBuffer;
    if (outIndices)
        *outIndices = UsesIndices(mode) ? m_IndexBuffer : nullptr;
    return true;
}

void DynamicGLESVBO::ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices)
{
    // The flag is cleared first so that a second release of the same chunk takes the not-lent path
    // and leaves nothing to draw.
    const bool wasLent = m_LendsChunk;
    m_LendsChunk = false;
    if (!wasLent)
    {
        m_LastChunkShaderChannelMask = 0;
        return;
    }
    // Never draw more than was lent.
    const size_t stride = m_LastChunkStride;
    // Both counts are compared with what GetChunk lent. With a 24-byte stride and 2400 lent bytes,
    // releasing 120 vertices clamps to 2400 / 24 = 100. A zero stride skips the vertex check.
    if ((stride != 0 && size_t(actualVertices) * stride > m_LentVertexBytes) ||
        (UsesIndices(m_Mode) && actualIndices > m_LentIndices))
    {
        ErrorString(Format("A streamed chunk was released with %u vertices and %u indices, more than it was lent",
                           actualVertices, actualIndices)
                        .c_str());
        if (stride != 0 && size_t(actualVertices) * stride > m_LentVertexBytes)
            actualVertices = static_cast<UInt32>(m_LentVertexBytes / stride);
        if (actualIndices > m_LentIndices)
            actualIndices = static_cast<UInt32>(m_LentIndices);
    }
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
    // Nothing to draw: clearing the mask makes DrawChunk return early. Indexed modes also need at
    // least one index.
    if (actualVertices == 0 || (UsesIndices(m_Mode) && actualIndices == 0))
    {
        m_LastChunkShaderChannelMask = 0;
        return;
    }
    // Channels sit in channel-index order inside each vertex. Each enabled channel's pointer is
    // therefore the vertex start plus the sizes of the enabled channels before it, and disabled
    // channels get null.
    size_t offset = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (m_LastChunkShaderChannelMask & (1u << i))
        {
            m_Channels[i] = m_VertexBuffer + offset;
            offset += kShaderChannelSizes[i];
        }
        else
            m_Channels[i] = nullptr;
    }
}

void DynamicGLESVBO::DrawChunk(const ChannelAssigns& channels, UInt32 triangleCount)
{
    GfxDevice* device = GfxDeviceInstance();
    if (m_LastChunkShaderChannelMask == 0 || device == nullptr)
        return;
    const GLESFunctions& gl = GLES();
    const UInt32 missing = channels.sourceMask & ~m_LastChunkShaderChannelMask;
    const int stride = static_cast<int>(m_LastChunkStride);
    // Unbinding the array buffer makes GL read the channel pointers as client addresses rather
    // than buffer offsets.
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);

    if (m_Mode == kDrawQuads)
    {
        // The table is built once, filled by FillQuadIndices for kMaxQuads quads, and kept until
        // destruction.
        if (m_QuadIndices == nullptr)
        {
            m_QuadIndices = static_cast<UInt16*>(Allocate(kMaxQuads * 6 * sizeof(UInt16), 4));
            if (m_QuadIndices == nullptr)
            {
                ErrorString("Could not allocate the quad index table");
                return;
            }
            FillQuadIndices(m_QuadIndices, kMaxQuads);
        }
        // Whole quads only, at most the table's count per draw: longer chunks go in pieces.
        const UInt32 quads = m_LastChunkVertices / 4;
        for (UInt32 first = 0; first < quads; first += kMaxQuads)
        {
            // Example: 80000 vertices are 20000 quads, drawn as 16380 and then 3620. Each piece
            // shifts the channel pointers by first * 4 vertices so the same table serves every
            // piece.
            const UInt32 count = quads - first < UInt32(kMaxQuads) ? quads - first : UInt32(kMaxQuads);
            void* pieceChannels[kShaderChannelCount];
            for (int i = 0; i < kShaderChannelCount; ++i)
                pieceChannels[i] =
                    m_Channels[i] ? static_cast<UInt8*>(m_Channels[i]) + size_t(first) * 4 * stride : nullptr;
            SetupVertexArraysGLES(channels, pieceChannels, stride, m_LastChunkShaderChannelMask, missing);
            device->ApplyTextureMatrices();
            const UInt64 start = GetDrawTicks();
            gl.DrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, m_QuadIndices);
            // The caller's triangle and vertex totals are counted once, on the first piece. Later
            // pieces add only their own primitive count of two per quad.
            const UInt32 triangles = first == 0 ? triangleCount : 0;
            const UInt32 vertices = first == 0 ? m_LastChunkVertices : 0;
            device->GetFrameStats().AddDrawCall(triangles, vertices, count * 2, GetDrawTicks() - start);
        }
        return;
    }

    SetupVertexArraysGLES(channels, m_Channels, stride, m_LastChunkShaderChannelMask, missing);
    device->ApplyTextureMatrices();
    const UInt64 start = GetDrawTicks();
    int primitives = 0;
    switch (m_Mode)
    {
    case kDrawIndexedTriangles:
        gl.DrawElements(GL_TRIANGLES, m_LastChunkIndices, GL_UNSIGNED_SHORT, m_IndexBuffer);
        primitives = m_LastChunkIndices / 3;
        break;
    case kDrawTriangleStrip:
        gl.DrawArrays(GL_TRIANGLE_STRIP, 0, m_LastChunkVertices);
        // A strip of n vertices makes n - 2 triangles; fewer than 2 give 0.
        primitives = m_LastChunkVertices >= 2 ? m_LastChunkVertices - 2 : 0;
        break;
    case kDrawIndexedTriangleStrip:
        gl.DrawElements(GL_TRIANGLE_STRIP, m_LastChunkIndices, GL_UNSIGNED_SHORT, m_IndexBuffer);
        primitives = m_LastChunkIndices >= 2 ? m_LastChunkIndices - 2 : 0;
        break;
    default:
        return;
    }
    device->GetFrameStats().AddDrawCall(triangleCount, m_LastChunkVertices, primitives, GetDrawTicks() - start);
}
