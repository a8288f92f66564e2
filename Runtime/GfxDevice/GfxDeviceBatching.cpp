// Static and dynamic batching on the device.
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/VFPTransformBatch.h"
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
enum
{
    kScaleVector = 40 // "vezud_Scale" among the built-in vectors
};

// State of the one static batch open between BeginStaticBatching and EndStaticBatching. It is a
// file-wide singleton, so only one static batch can be built at a time, and each Begin resets
// every counter.
struct StaticBatchState
{
    UInt64 startTicks = 0;
    ChannelAssigns channels;
    UInt32 indexCount = 0;
    UInt32 vertexCount = 0;
    UInt32 meshCount = 0;
    bool strip = false;
    // minVertex and maxVertex bound the half-open vertex range [minVertex, maxVertex) that the
    // draw covers. minVertex starts at the all-ones sentinel so the first mesh always lowers it.
    UInt32 minVertex = 0xFFFFFFFFu;
    UInt32 maxVertex = 0;
    bool active = false;
    // Allocated on the first BeginStaticBatching with room for kStaticBatchIndexCapacity indices,
    // then overwritten by every later batch.
    UInt16* indices = nullptr; // kept for the process
} s_Static;

// State of the open dynamic batch: the chunk pointers handed out by the dynamic buffer and the
// running counts. vertexCount sets both the next write position and the offset added to each new
// mesh's indices.
struct DynamicBatchState
{
    UInt64 startTicks = 0;
    ChannelAssigns channels;
    UInt32 channelMask = 0;
    UInt32 maxVertices = 0;
    UInt32 maxIndices = 0;
    bool strip = false;
    UInt8* vertexWrite = nullptr;
    UInt16* indexWrite = nullptr;
    // From GetChannelStride(channelMask); the test's position, normal and uv give 32-byte
    // vertices.
    int stride = 0;
    UInt32 vertexCount = 0;
    UInt32 indexCount = 0;
    UInt32 meshCount = 0;
    // False when the buffer refused the chunk. DynamicBatchMesh then drops every mesh, and
    // EndDynamicBatching skips release and draw but still records the stats.
    bool gotChunk = false;
    bool active = false;
} s_Dynamic;

// Indices a strip join adds: two degenerate ones before the mesh and one pad after an odd count.
UInt32 StripIndexCount(bool strip, UInt32 written, UInt32 count)
{
    if (!strip)
        return count;
    // Mirrors AppendIndices so capacity can be checked before writing. In the test, the first
    // strip mesh of 3 takes 3 + 0 + 1 = 4 and the second mesh of 4 takes 4 + 2 + 0 = 6. An empty
    // mesh adds nothing, even to a strip.
    return count == 0 ? 0 : count + (written != 0 ? 2 : 0) + (count & 1);
}

// Appends count indices (each plus offset) after written ones; strips joined by degenerate triangles and
// padded to an even count so the next mesh keeps its winding. Answers the new count.
UInt32 AppendIndices(UInt16* out, UInt32 written, const UInt16* in, UInt32 count, int offset, bool strip)
{
    // An empty mesh leaves the buffer untouched, so no bridge indices are written for it either.
    if (count == 0)
        return written;
    // Joining strips repeats the last written index and then the new mesh's first shifted index,
    // which makes zero-area triangles that bridge the two strips. A list needs no bridge.
    if (strip && written != 0)
    {
        out[written] = out[written - 1];
        out[written + 1] = static_cast<UInt16>(in[0] + offset);
        written += 2;
    }
    // With no offset the source indices go across in one copy; otherwise each is shifted and cast
    // back to 16 bits.
    if (offset == 0)
        std::memcpy(out + written, in, count * sizeof(UInt16));
    else
        for (UInt32 i = 0; i < count; ++i)
            out[written + i] = static_cast<UInt16>(in[i] + offset);
    written += count;
    // An odd-length strip gets its last index repeated once, so the next mesh starts on an even
    // position and keeps its winding; for example {0,1,2} becomes {0,1,2,2}.
    if (strip && (count & 1))
    {
        out[written] = out[written - 1];
        ++written;
    }
    return written;
}

// The source channels of the batch's mask lie interleaved with one stride, in channel order, the normal 12
// bytes after the position and the copied channels one after another: the kernels take them.
bool KernelLayout(const VertexBufferData& v, UInt32 mask, int* copyWords)
{
    // The kernels need interleaved input with a position. A zero stride (separate arrays) or a
    // missing position sends the mesh to the plain path.
    if (v.stride == 0 || !(mask & (1u << kShaderChannelVertex)) || v.channel[kShaderChannelVertex] == nullptr)
        return false;
    const UInt8* position = static_cast<const UInt8*>(v.channel[kShaderChannelVertex]);
    // If the batch takes normals, they must sit right after the three position floats of the same
    // vertex.
    if ((mask & (1u << kShaderChannelNormal)) && v.channel[kShaderChannelNormal] != position + 12)
        return false;
    // next walks the expected address of each copied channel. The loop requires the masked
    // channels from colour to the second texcoord to follow one another without gaps, and each
    // adds its size in 4-byte words to copyWords, which picks the kernel column.
    const UInt8* next = position + 12 + ((mask & (1u << kShaderChannelNormal)) ? 12 : 0);
    int words = 0;
    for (int ch = kShaderChannelColor; ch <= kShaderChannelTexCoord1; ++ch)
    {
        if (!(mask & (1u << ch)))
            continue;
        if (v.channel[ch] != next)
            return false;
        next += kShaderChannelSizes[ch];
        words += kShaderChannelSizes[ch] / 4;
    }
    // Tangents are only handled by the kernel row that also transforms normals, so a mask with
    // tangents but no normal falls back to the plain path.
    if ((mask & (1u << kShaderChannelTangent)) && !(mask & (1u << kShaderChannelNormal)))
        return false;
    *copyWords = words;
    return true;
}

// The plain path: vertex by vertex, each channel from its own pointer.
void TransformVerticesPlain(const Matrix4x4f& matrix, const VertexBufferData& v, UInt32 mask, UInt32 first,
                            UInt32 count, UInt8* out)
{
    // Output is packed in channel order, each channel taking its own size, whatever the source
    // layout. With a zero stride each channel is read as a tight array of its own size.
    const float* m = matrix.GetPtr();
    for (UInt32 i = first; i < first + count; ++i)
        for (int ch = 0; ch < kShaderChannelCount; ++ch)
        {
            if (!(mask & (1u << ch)))
                continue;
            const int step = v.stride != 0 ? v.stride : kShaderChannelSizes[ch];
            const UInt8* in = static_cast<const UInt8*>(v.channel[ch]) + size_t(step) * i;
            float in3[3], out3[3];
            // Positions get the full matrix including translation; normals and tangent xyz get
            // only its direction part; every other channel is copied byte for byte.
            switch (ch)
            {
            case kShaderChannelVertex:
                std::memcpy(in3, in, 12);
                TransformPositionVFP(m, in3, out3);
                std::memcpy(out, out3, 12);
                break;
            case kShaderChannelNormal:
                std::memcpy(in3, in, 12);
                TransformDirectionVFP(m, in3, out3);
                std::memcpy(out, out3, 12);
                break;
            case kShaderChannelTangent:
                std::memcpy(in3, in, 12);
                TransformDirectionVFP(m, in3, out3);
                std::memcpy(out, out3, 12);
                std::memcpy(out + 12, in + 12, 4); // w as a word
                break;
            default:
                std::memcpy(out, in, kShaderChannelSizes[ch]);
                break;
            }
            out += kShaderChannelSizes[ch];
        }
}
} // namespace

// Only the w component of the built-in vector at kScaleVector carries the value, and x, y and z
// are zeroed; the test reads it back from slot 40.
void GfxDevice::SetBuiltinScale(float value)
{
    m_BuiltinParamValues.vectors[kScaleVector] = Vector4f(0.0F, 0.0F, 0.0F, value);
}

void GfxDevice::BeginStaticBatching(const ChannelAssigns& channels, bool strip)
{
    // The index buffer is allocated only once, 16-byte aligned, and is not freed here.
    if (s_Static.indices == nullptr)
        s_Static.indices = static_cast<UInt16*>(
            VEZUD_MALLOC_ALIGNED(kMemBatchedGeometry, kStaticBatchIndexCapacity * sizeof(UInt16), 16));
    s_Static.startTicks = GetDrawTicks();
    s_Static.channels = channels;
    // Every count and the vertex range restart, so meshes from an earlier batch never leak into
    // this one.
    s_Static.indexCount = s_Static.vertexCount = s_Static.meshCount = 0;
    s_Static.minVertex = 0xFFFFFFFFu;
    s_Static.maxVertex = 0;
    s_Static.strip = strip;
    s_Static.active = true;
}

void GfxDevice::StaticBatchMesh(UInt32 firstVertex, UInt32 vertexCount, const UInt16* indices, UInt32 firstIndexByte,
                                UInt32 indexCount)
{
    // Meshes outside Begin/End, or without indices, are ignored without a message.
    if (!s_Static.active || indices == nullptr)
        return;
    // Capacity is checked with the strip bridge and padding included and before anything is
    // written. A mesh that would overflow is refused whole, and the batch built so far stays
    // drawable.
    if (s_Static.indexCount + StripIndexCount(s_Static.strip, s_Static.indexCount, indexCount) >
        UInt32(kStaticBatchIndexCapacity))
    {
        ErrorString(Format("A static batch holds at most %d indices: a mesh of %u indices is left out",
                           kStaticBatchIndexCapacity, indexCount));
        return;
    }
    // Static indices keep their own values (offset 0), so only the covered vertex range is
    // tracked. For example, meshes at [10,13) and [4,8) give [4,13), which is 9 vertices.
    s_Static.vertexCount += vertexCount;
    if (firstVertex < s_Static.minVertex)
        s_Static.minVertex = firstVertex;
    if (firstVertex + vertexCount > s_Static.maxVertex)
        s_Static.maxVertex = firstVertex + vertexCount;
    // firstIndexByte is a byte offset into the index data, hence the byte-pointer arithmetic
    // before the pointer is read as 16-bit indices.
    const UInt16* source = reinterpret_cast<const UInt16*>(reinterpret_cast<const UInt8*>(indices) + firstIndexByte);
    s_Static.indexCount = AppendIndices(s_Static.indices, s_Static.indexCount, source, indexCount, 0, s_Static.strip);
    ++s_Static.meshCount;
}

void GfxDevice::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int triangleCount)
{
    if (!s_Static.active)
        return;
    // Set before the draw so the whole batch uses this one transform.
    SetWorldMatrixAndType(matrix, transformType);
    // With no mesh added, minVertex still holds the sentinel, so the draw gets first vertex 0 and
    // a count of 0.
    const UInt32 first = s_Static.minVertex == 0xFFFFFFFFu ? 0 : s_Static.minVertex;
    vbo.DrawCustomIndexed(s_Static.channels, s_Static.indices, s_Static.indexCount, s_Static.strip, triangleCount,
                          first, s_Static.maxVertex > first ? s_Static.maxVertex - first : 0, 0);
    // Strips count indexCount - 2 triangles, bridges included, so the test's 10 joined indices
    // report 8; lists count indexCount / 3. The time recorded is the ticks since Begin.
    const int triangles =
        s_Static.strip ? (s_Static.indexCount >= 2 ? int(s_Static.indexCount) - 2 : 0) : int(s_Static.indexCount / 3);
    m_Stats.AddBatch(s_Static.meshCount, triangles, s_Static.vertexCount, GetDrawTicks() - s_Static.startTicks);
    // Clearing active turns later StaticBatchMesh and EndStaticBatching calls into no-ops until
    // the next Begin.
    s_Static.active = false;
}

void GfxDevice::BeginDynamicBatching(const ChannelAssigns& channels, UInt32 channelMask, UInt32 maxVertices,
                                     UInt32 maxIndices, bool strip)
{
    s_Dynamic.startTicks = GetDrawTicks();
    s_Dynamic.channels = channels;
    s_Dynamic.channelMask = channelMask;
    s_Dynamic.maxVertices = maxVertices;
    s_Dynamic.maxIndices = maxIndices;
    s_Dynamic.strip = strip;
    s_Dynamic.vertexCount = s_Dynamic.indexCount = s_Dynamic.meshCount = 0;
    s_Dynamic.stride = GetChannelStride(channelMask);
    void* vertices = nullptr;
    void* indices = nullptr;
    // The chunk is requested at the full maxVertices and maxIndices up front. DynamicBatchMesh
    // writes into it directly, and EndDynamicBatching hands back the counts actually used.
    s_Dynamic.gotChunk = GetDynamicVBO().GetChunk(
        channelMask, maxVertices, maxIndices,
        strip ? DynamicVBO::kDrawIndexedTriangleStrip : DynamicVBO::kDrawIndexedTriangles, &vertices, &indices);
    s_Dynamic.vertexWrite = static_cast<UInt8*>(vertices);
    s_Dynamic.indexWrite = static_cast<UInt16*>(indices);
    // active is set even without a chunk, so End still runs and records stats.
    s_Dynamic.active = true;
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, UInt32 firstVertex,
                                 UInt32 vertexCount, const UInt16* indices, UInt32 firstIndexByte, UInt32 indexCount)
{
    if (!s_Dynamic.active || !s_Dynamic.gotChunk || indices == nullptr)
        return;
    const UInt32 mask = s_Dynamic.channelMask;
    // Every channel in the batch mask must exist in the source. A mesh lacking one is refused with
    // a message before anything is written.
    for (int ch = 0; ch < kShaderChannelCount; ++ch)
        if ((mask & (1u << ch)) && vertices.channel[ch] == nullptr)
        {
            ErrorString(Format("A dynamically batched mesh lacks channel %d of the batch", ch));
            return;
        }
    // Both limits are checked with the strip bridge and padding counted, so a refused mesh leaves
    // indices and vertices untouched.
    if (s_Dynamic.vertexCount + vertexCount > s_Dynamic.maxVertices ||
        s_Dynamic.indexCount + StripIndexCount(s_Dynamic.strip, s_Dynamic.indexCount, indexCount) >
            s_Dynamic.maxIndices)
    {
        ErrorString(Format("A dynamic batch of %u vertices and %u indices has no room for a mesh of %u and %u",
                           s_Dynamic.maxVertices, s_Dynamic.maxIndices, vertexCount, indexCount));
        return;
    }
    const UInt16* source = reinterpret_cast<const UInt16*>(reinterpret_cast<const UInt8*>(indices) + firstIndexByte);
    // Subtracting firstVertex and adding the vertices already written rebases the source indices
    // into the chunk. In the test, the second mesh comes after 3 vertices and gets offset 3,
    // turning {0,1,2,3} into {3,4,5,6}.
    const int offset = int(s_Dynamic.vertexCount) - int(firstVertex);
    s_Dynamic.indexCount =
        AppendIndices(s_Dynamic.indexWrite, s_Dynamic.indexCount, source, indexCount, offset, s_Dynamic.strip);

    // vertexCount still holds the count before this mesh, so the index offset and the write
    // position refer to the same slot. It is raised only at the end.
    UInt8* out = s_Dynamic.vertexWrite + size_t(s_Dynamic.vertexCount) * s_Dynamic.stride;
    int copyWords = 0;
    if (KernelLayout(vertices, mask, &copyWords))
    {
        // On the kernel path, the position and tangent pointers start at firstVertex, the end
        // pointer lies vertexCount strides further, and copy points at the first channel after
        // position and normal.
        const int stride = vertices.stride;
        const UInt8* position =
            static_cast<const UInt8*>(vertices.channel[kShaderChannelVertex]) + size_t(stride) * firstVertex;
        const UInt8* copy = position + 12 + ((mask & (1u << kShaderChannelNormal)) ? 12 : 0);
        const bool normal = (mask & (1u << kShaderChannelNormal)) != 0;
        const bool tangent = (mask & (1u << kShaderChannelTangent)) != 0;
        const float* tangents =
            tangent
                ? reinterpret_cast<const float*>(static_cast<const UInt8*>(vertices.channel[kShaderChannelTangent]) +
                                                 size_t(stride) * firstVertex)
                : nullptr;
        // The row picks which of position, normal and tangent are transformed; the column,
        // copyWords, says how many words follow unchanged.
        const int row = tangent ? kTransformBatchPNT : (normal ? kTransformBatchPN : kTransformBatchP);
        VFP_TransformBatchTable[row][copyWords](reinterpret_cast<const float*>(position),
                                                reinterpret_cast<const float*>(position + size_t(stride) * vertexCount),
                                                reinterpret_cast<const UInt32*>(copy), &matrix, out, stride, tangents);
    }
    else
        TransformVerticesPlain(matrix, vertices, mask, firstVertex, vertexCount, out);
    s_Dynamic.vertexCount += vertexCount;
    ++s_Dynamic.meshCount;
}

void GfxDevice::EndDynamicBatching(int transformType, int triangleCount)
{
    if (!s_Dynamic.active)
        return;
    // The chunk is released with the counts actually written before drawing, so the draw covers
    // only this batch.
    DynamicVBO& dynamic = GetDynamicVBO();
    if (s_Dynamic.gotChunk)
        dynamic.ReleaseChunk(s_Dynamic.vertexCount, s_Dynamic.indexCount);
    // The vertices were moved to world space while batching, so the world matrix is identity and
    // only the transform type is passed on.
    SetWorldMatrixAndType(Matrix4x4f(), transformType);
    if (s_Dynamic.gotChunk)
        dynamic.DrawChunk(s_Dynamic.channels, triangleCount);
    const int triangles = s_Dynamic.strip ? (s_Dynamic.indexCount >= 2 ? int(s_Dynamic.indexCount) - 2 : 0)
                                          : int(s_Dynamic.indexCount / 3);
    m_Stats.AddBatch(s_Dynamic.meshCount, triangles, s_Dynamic.vertexCount, GetDrawTicks() - s_Dynamic.startTicks);
    s_Dynamic.active = false;
}
