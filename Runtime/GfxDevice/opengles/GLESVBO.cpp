/*
 * Keeps one mesh's vertices as an interleaved client copy and, unless the VBO runs in
 * client-memory mode, mirrors that copy into a GL array buffer. UpdateVertexData builds the copy
 * and the per-channel pointers or offsets, and Upload pushes it to GL. DrawVBO and
 * DrawCustomIndexed both end in DrawInternal, which either binds a cached vertex array object or
 * sets up the arrays before a 16-bit indexed draw. The client copy outlives the GL objects, so
 * Recreate can rebuild the buffer after a context loss. MapVertexStream and UnmapVertexStream edit
 * that copy and re-upload it whole.
 */
#include "Runtime/GfxDevice/opengles/GLESVBO.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kAllocationSource = "Runtime/GfxDevice/opengles/GLESVBO";

// The capability flag alone is not enough: any of the three extension pointers may be null when
// the driver lacks it.
bool VertexArrayObjectsAvailable()
{
    const GLESFunctions& gl = GLES();
    return GetGraphicsCaps().hasVertexArrayObject && gl.BindVertexArrayOES && gl.GenVertexArraysOES &&
           gl.DeleteVertexArraysOES;
}

void CountUpload(int bytes)
{
    if (GfxDevice* device = GfxDeviceInstance())
        device->GetFrameStats().AddBufferUpload(bytes);
}
} // namespace

bool GLESVBO::VAOKey::operator<(const VAOKey& other) const
{
    // Orders keys by their raw bytes, so two keys share one array object only when every byte of
    // the assignment and the missing mask matches.
    return std::memcmp(this, &other, sizeof(VAOKey)) < 0;
}

GLESVBO::~GLESVBO()
{
    Cleanup();
}

void GLESVBO::Cleanup()
{
    if (m_VertexBuffer != 0)
    {
        GLES().DeleteBuffers(1, &m_VertexBuffer);
        m_VertexBuffer = 0;
    }
    if (m_VertexData != nullptr)
    {
        VEZUD_FREE(kMemVertexData, m_VertexData);
        m_VertexData = nullptr;
    }
    m_VertexSize = 0;
    DeleteVertexArrayObjects();
}

void GLESVBO::DeleteVertexArrayObjects()
{
    if (m_VAOs.empty())
        return;
    const GLESFunctions& gl = GLES();
    // When the extension functions are unavailable, the names are only dropped from the map, with
    // no GL call.
    if (VertexArrayObjectsAvailable())
    {
        gl.BindVertexArrayOES(0);
        for (const auto& entry : m_VAOs)
            gl.DeleteVertexArraysOES(1, &entry.second);
    }
    m_VAOs.clear();
}

UInt32 GLESVBO::AvailableChannels() const
{
    return m_VertexSize > 0 ? m_ChannelMask : 0;
}

void GLESVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    int stride = 0;
    // The stride is the sum of the present channels' sizes, so the copy has no gaps whatever the
    // source stride.
    for (int i = 0; i < kShaderChannelCount; ++i)
        if (buffer.channel[i] != nullptr)
            stride += kShaderChannelSizes[i];
    const int vertexCount = buffer.vertexCount > 0 ? buffer.vertexCount : 0;
    const SInt64 size64 = SInt64(stride) * vertexCount;
    // Anything over 0x7FFFFFFF bytes becomes -1, which frees the old copy and takes the error path
    // below. A size of 0 frees and clears without an error, and a size equal to the current one
    // reuses the block.
    const int size = size64 <= 0x7FFFFFFF ? static_cast<int>(size64) : -1;
    if (size < 0 || size != m_VertexSize)
    {
        if (m_VertexData != nullptr)
            VEZUD_FREE(kMemVertexData, m_VertexData);
        m_VertexData = nullptr;
        m_VertexSize = 0;
        if (size > 0)
            m_VertexData = static_cast<UInt8*>(AllocateWithLabel(
                size, 32, kMemVertexData, kAllocateOptionReturnNullIfOutOfMemory, kAllocationSource, __LINE__));
        if (size != 0 && m_VertexData == nullptr)
        {
            ErrorString(
                Format("Could not allocate %d vertices of %d bytes for a vertex buffer", vertexCount, stride).c_str());
            m_Buffer = VertexBufferData();
            m_ChannelMask = 0;
            m_Stride = 0;
            DeleteVertexArrayObjects();
            return;
        }
        m_VertexSize = size;
    }

    // Interleave: per vertex, each present channel in channel order. A source already laid out so (one stream of
    // exactly these channels) is copied in one run.
    const UInt8* base = nullptr;
    // The source counts as packed when its stride equals the summed size and each present channel
    // starts right where the previous one ends in the same memory. A packed source is copied in
    // one run; otherwise each vertex is gathered channel by channel.
    bool packed = buffer.stride == stride;
    int packedOffset = 0;
    for (int i = 0; i < kShaderChannelCount && packed; ++i)
    {
        if (buffer.channel[i] == nullptr)
            continue;
        const UInt8* at = static_cast<const UInt8*>(buffer.channel[i]);
        if (base == nullptr)
            base = at;
        packed = at == base + packedOffset;
        packedOffset += kShaderChannelSizes[i];
    }
    UInt8* out = m_VertexData;
    int interleaved = vertexCount;
    if (packed && base != nullptr && size > 0)
    {
        std::memcpy(out, base, size_t(size));
        interleaved = 0;
    }
    for (int v = 0; v < interleaved; ++v)
        for (int i = 0; i < kShaderChannelCount; ++i)
        {
            if (buffer.channel[i] == nullptr)
                continue;
            // A source stride of 0 means each channel is its own tight array, advancing by its own
            // size per vertex.
            const int step = buffer.stride != 0 ? buffer.stride : kShaderChannelSizes[i];
            std::memcpy(out, static_cast<const UInt8*>(buffer.channel[i]) + size_t(step) * v, kShaderChannelSizes[i]);
            out += kShaderChannelSizes[i];
        }

    // Pointers for drawing: into the client copy in client-memory mode, else offsets into the GL buffer.
    m_Buffer = buffer;
    m_Buffer.stride = stride;
    m_Buffer.vertexCount = vertexCount;
    // m_Offsets keeps each channel's byte offset within a vertex, so the client copy can still be
    // drawn or mapped when no GL buffer exists.
    m_ChannelMask = 0;
    size_t offset = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (buffer.channel[i] == nullptr)
            continue;
        m_ChannelMask |= 1u << i;
        m_Offsets[i] = offset;
        m_Buffer.channel[i] = m_StreamMode == kStreamModeClientMemory ? static_cast<void*>(m_VertexData + offset)
                                                                      : reinterpret_cast<void*>(offset);
        offset += kShaderChannelSizes[i];
    }
    m_Stride = stride;

    // In client-memory mode no GL buffer is made. A GenBuffers that yields 0 leaves draws reading
    // the client copy.
    if (m_VertexBuffer == 0)
    {
        if (m_StreamMode == kStreamModeClientMemory)
            return;
        GLES().GenBuffers(1, &m_VertexBuffer);
        if (m_VertexBuffer == 0)
            return;
    }
    Upload();
    // Cached array objects captured the previous layout and pointers, so they are dropped after
    // every upload.
    DeleteVertexArrayObjects();
}

void GLESVBO::Upload()
{
    const GLESFunctions& gl = GLES();
    gl.BindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, m_VertexSize, m_VertexData, GL_STATIC_DRAW);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    CountUpload(m_VertexSize);
}

void GLESVBO::DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount, bool strip,
                      UInt32 triangleCount, UInt32 firstVertex, UInt32 vertexCount, UInt32 missingChannels)
{
    (void)firstVertex;
    if (m_Indices.indices == nullptr)
        return;
    // Sub-mesh records come from mesh data: never read past the index data.
    if ((firstIndexByte & 1) != 0 || UInt64(firstIndexByte / 2) + indexCount > UInt64(m_Indices.count))
    {
        ErrorString(Format("Indices %u..%u lie outside the %d indices of the vertex buffer", firstIndexByte / 2,
                           firstIndexByte / 2 + indexCount, m_Indices.count)
                        .c_str());
        return;
    }
    const UInt16* indices =
        reinterpret_cast<const UInt16*>(static_cast<const UInt8*>(m_Indices.indices) + firstIndexByte);
    DrawInternal(channels, indices, indexCount, strip, triangleCount, vertexCount, missingChannels);
}

void GLESVBO::DrawCustomIndexed(const ChannelAssigns& channels, const UInt16* indices, UInt32 indexCount, bool strip,
                                UInt32 triangleCount, UInt32 firstVertex, UInt32 vertexCount, UInt32 missingChannels)
{
    (void)firstVertex;
    if (indices == nullptr)
        return;
    DrawInternal(channels, indices, indexCount, strip, triangleCount, vertexCount, missingChannels);
}

void GLESVBO::DrawInternal(const ChannelAssigns& channels, const UInt16* indices, UInt32 indexCount, bool strip,
                           UInt32 triangleCount, UInt32 vertexCount, UInt32 missingChannels)
{
    GfxDevice* device = GfxDeviceInstance();
    if (device == nullptr || m_VertexSize == 0)
        return;
    const GLESFunctions& gl = GLES();
    const UInt32 savedMask = GetClientArrayMask();
    bool boundVAO = false;
    bool setUp = true;
    // Array objects are used only with a GL buffer, when no texture-coordinate generation is
    // emulated, and when the assignment allows them.
    if (m_VertexBuffer != 0 && VertexArrayObjectsAvailable() && !device->IsAnyTexGenEmulated() &&
        channels.allowsVertexArrayObject)
    {
        // The key holds the whole assignment: two passes reading the same channels may feed other arrays.
        const VAOKey key{channels, missingChannels};
        auto it = m_VAOs.find(key);
        if (it != m_VAOs.end())
        {
            gl.BindVertexArrayOES(it->second);
            setUp = false;
            boundVAO = true;
        }
        else
        {
            gl.BindVertexArrayOES(0);
            GLuint vao = 0;
            gl.GenVertexArraysOES(1, &vao);
            if (vao != 0)
            {
                m_VAOs.emplace(key, vao);
                // A new array object starts with every client array disabled, so the tracked
                // client array mask is zeroed to match before the setup below fills it.
                SetClientArrayMask(0);
                gl.BindVertexArrayOES(vao);
                boundVAO = true;
            }
        }
    }
    if (setUp)
    {
        // Without a GL buffer (none could be made, or it went with the context) the client copy is drawn.
        void* pointers[kShaderChannelCount];
        for (int i = 0; i < kShaderChannelCount; ++i)
            pointers[i] = m_VertexBuffer != 0 ? m_Buffer.channel[i] : m_VertexData + m_Offsets[i];
        gl.BindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
        SetupVertexArraysGLES(channels, pointers, m_Stride, AvailableChannels(), missingChannels);
    }
    device->ApplyTextureMatrices();

    const UInt64 start = GetDrawTicks();
    gl.DrawElements(strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, indices);
    const UInt64 ticks = GetDrawTicks() - start;
    const int primitives = strip ? (indexCount >= 2 ? int(indexCount) - 2 : 0) : int(indexCount / 3);
    device->GetFrameStats().AddDrawCall(triangleCount, vertexCount, primitives, ticks);

    // Unbinding returns to the default array state, whose arrays the array object left untouched,
    // so the mask saved before the draw is put back.
    if (boundVAO)
    {
        gl.BindVertexArrayOES(0);
        SetClientArrayMask(savedMask);
    }
}

void GLESVBO::Recreate()
{
    if (m_StreamMode != kStreamModeClientMemory && m_VertexSize > 0)
    {
        // The old name is not deleted, only forgotten. The client copy is uploaded into a new
        // buffer, and if GenBuffers gives 0, IsVertexBufferLost keeps reporting the loss.
        m_VertexBuffer = 0;
        GLES().GenBuffers(1, &m_VertexBuffer);
        if (m_VertexBuffer != 0)
            Upload();
    }
    m_VAOs.clear(); // their names died with the context
}

bool GLESVBO::MapVertexStream(VertexBufferData& outData)
{
    if (m_VertexData == nullptr)
        return false;
    // The buffer stays bound until UnmapVertexStream, whose BufferData writes to whatever array
    // buffer is bound. Map and Unmap must therefore pair with no other array-buffer binding
    // between them.
    if (m_VertexBuffer != 0)
        GLES().BindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
    outData = m_Buffer;
    for (int i = 0; i < kShaderChannelCount; ++i)
        outData.channel[i] = (m_ChannelMask & (1u << i)) ? m_VertexData + m_Offsets[i] : nullptr;
    m_Mapped = true;
    return true;
}

void GLESVBO::UnmapVertexStream()
{
    m_Mapped = false;
    if (m_VertexBuffer == 0)
        return;
    const GLESFunctions& gl = GLES();
    gl.BufferData(GL_ARRAY_BUFFER, m_VertexSize, m_VertexData, GL_STATIC_DRAW);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    CountUpload(m_VertexSize);
}

bool GLESVBO::IsVertexBufferLost() const
{
    // True only for a VBO that is not in client-memory mode and has no GL name, as after a context
    // loss or a failed GenBuffers, until Recreate succeeds.
    return m_VertexBuffer == 0 && m_StreamMode != kStreamModeClientMemory;
}
