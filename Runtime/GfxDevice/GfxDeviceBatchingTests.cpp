/*
 * Tests batching against recorded output. A recording vertex buffer keeps what a static batch
 * draws, and a fixture helper reads back the index data left in the streamed buffer after a
 * dynamic batch. The static test checks strip joins, the drawn vertex range, frame stats and the
 * index capacity. The dynamic test checks index rebasing, that the kernel and plain transform
 * paths write the same world-space vertices, and refusal when the batch is full. A last test
 * checks the slot written by SetBuiltinScale.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Testing/GfxDeviceFixtures.h"

namespace
{
// A vertex buffer that keeps the custom-indexed draws it gets.
class RecordingVBO : public VBO
{
public:
    // Filled by DrawCustomIndexed with a copy of the index data, since the device reuses its
    // static index buffer for the next batch.
    std::vector<UInt16> indices;
    bool strip = false;
    UInt32 firstVertex = 0, vertexCount = 0;

    // These overrides do nothing or answer false or zero; only the custom-indexed draw is
    // recorded.
    void UpdateVertexData(const VertexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, UInt32, UInt32, bool, UInt32, UInt32, UInt32, UInt32) override {}
    void DrawCustomIndexed(const ChannelAssigns&, const UInt16* data, UInt32 count, bool isStrip, UInt32, UInt32 first,
                           UInt32 vertices, UInt32) override
    {
        indices.assign(data, data + count);
        strip = isStrip;
        firstVertex = first;
        vertexCount = vertices;
    }
    void Recreate() override {}
    bool MapVertexStream(VertexBufferData&) override { return false; }
    void UnmapVertexStream() override {}
    bool IsVertexBufferLost() const override { return false; }
    int GetVertexSize() const override { return 0; }
};

// Channel assignment binding only the position.
ChannelAssigns PositionOnly()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    return channels;
}

class RecordedBatching : public RecordedDeviceInstance
{
protected:
    // The indices the streamed buffer holds now.
    std::vector<UInt16> StreamedIndices(int count)
    {
        // Takes a tiny fresh chunk and reads count indices from its start, expecting the streamed
        // buffer to hand back the memory that still holds the last batch. Releasing with zero
        // counts gives the chunk back unused.
        void* vertices = nullptr;
        void* indices = nullptr;
        DynamicVBO& dynamic = device->GetDynamicVBO();
        EXPECT_TRUE(dynamic.GetChunk(1, 1, 1, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
        std::vector<UInt16> out(static_cast<UInt16*>(indices), static_cast<UInt16*>(indices) + count);
        dynamic.ReleaseChunk(0, 0);
        return out;
    }
};
} // namespace

TEST_F(RecordedBatching, StaticStripsJoinWithDegenerateIndicesAndPadding)
{
    const UInt16 first[] = {0, 1, 2};
    const UInt16 second[] = {0, 1, 2, 3};
    RecordingVBO vbo;
    // A strip batch of two meshes: the 3 indices are padded to 4, then the second mesh is bridged
    // by {2, 0}, giving 10 indices.
    device->BeginStaticBatching(PositionOnly(), true);
    device->StaticBatchMesh(10, 3, first, 0, 3);
    device->StaticBatchMesh(4, 4, second, 0, 4);
    device->EndStaticBatching(vbo, Matrix4x4f(), 0, 4);
    EXPECT_EQ(vbo.indices, (std::vector<UInt16>{0, 1, 2, 2, 2, 0, 0, 1, 2, 3}));
    EXPECT_TRUE(vbo.strip);
    // The range starts at the lower of the two first vertices, 10 and 4.
    EXPECT_EQ(vbo.firstVertex, 4u);
    EXPECT_EQ(vbo.vertexCount, 9u); // [4, 13)
    const GfxDeviceStats& stats = device->GetFrameStats();
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.batchedCalls, 2);
    // 8 triangles is 10 - 2, bridges included. 7 vertices is 3 + 4 summed per mesh, not the
    // 9-vertex range.
    EXPECT_EQ(stats.batchedTriangles, 8);
    EXPECT_EQ(stats.batchedVertices, 7);

    // Lists are copied; a mesh past the 12,288 indices is left out with a message.
    std::vector<UInt16> big(GfxDevice::GetStaticBatchIndexCapacity() - 3, 0);
    // 3 + (capacity - 3) fills the list batch exactly, so the third mesh is the one refused. The
    // message pins the capacity at 12288.
    device->BeginStaticBatching(PositionOnly(), false);
    device->StaticBatchMesh(0, 3, first, 0, 3);
    device->StaticBatchMesh(0, 1, big.data(), 0, UInt32(big.size()));
    device->StaticBatchMesh(0, 3, first, 0, 3);
    EXPECT_TRUE(log.Contains("A static batch holds at most 12288 indices"));
    log.Clear();
    device->EndStaticBatching(vbo, Matrix4x4f(), 0, 1);
    // Only the first two meshes are drawn, and they exactly fill the buffer.
    EXPECT_EQ(vbo.indices.size(), size_t(GfxDevice::GetStaticBatchIndexCapacity()));
}

TEST_F(RecordedBatching, DynamicStripsOffsetTheSecondMeshAndVerticesMoveToTheWorld)
{
    // Interleaved source (the kernels' path): position, normal, uv.
    struct Vertex
    {
        float p[3], n[3], uv[2];
    };
    const Vertex interleaved[4] = {{{0, 0, 0}, {0, 0, 1}, {0.5F, 0.25F}},
                                   {{1, 0, 0}, {0, 0, 1}, {1, 0}},
                                   {{0, 1, 0}, {0, 0, 1}, {0, 1}},
                                   {{1, 1, 0}, {0, 0, 1}, {1, 1}}};
    VertexBufferData source;
    // Pointers into one array of structs with a 32-byte stride, so the channels lie interleaved in
    // the layout the kernels accept.
    source.channel[kShaderChannelVertex] = const_cast<float*>(interleaved[0].p);
    source.channel[kShaderChannelNormal] = const_cast<float*>(interleaved[0].n);
    source.channel[kShaderChannelTexCoord0] = const_cast<float*>(interleaved[0].uv);
    source.stride = sizeof(Vertex);
    source.vertexCount = 4;
    // The same vertices in separate arrays (the plain path).
    std::vector<float> positions, normals, uvs;
    for (const Vertex& v : interleaved)
    {
        positions.insert(positions.end(), v.p, v.p + 3);
        normals.insert(normals.end(), v.n, v.n + 3);
        uvs.insert(uvs.end(), v.uv, v.uv + 2);
    }
    // Separate arrays cannot match the interleaved kernel layout, so this mesh takes the plain
    // path.
    VertexBufferData separate;
    separate.channel[kShaderChannelVertex] = positions.data();
    separate.channel[kShaderChannelNormal] = normals.data();
    separate.channel[kShaderChannelTexCoord0] = uvs.data();
    separate.vertexCount = 4;

    Matrix4x4f world;
    // A translation of (10, 20, 30) with x scaled by 2: source vertex (1, 0, 0) lands at (12, 20,
    // 30).
    world.SetTranslate(Vector3f(10, 20, 30));
    world.m_Data[0] = 2; // x doubled, also the normal's x column
    const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
    const UInt16 first[] = {0, 1, 2};
    const UInt16 second[] = {0, 1, 2, 3};
    ChannelAssigns channels = PositionOnly();
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    // Room for 16 vertices and 32 indices as a strip. The second mesh's indices are rebased by the
    // 3 vertices of the first.
    device->BeginDynamicBatching(channels, mask, 16, 32, true);
    device->DynamicBatchMesh(world, source, 0, 3, first, 0, 3);
    device->DynamicBatchMesh(world, separate, 0, 4, second, 0, 4);
    // Clearing the recorded calls isolates the single draw issued by EndDynamicBatching.
    gl.Clear();
    device->EndDynamicBatching(0, 4);
    const GLCall draw{"DrawElements", {GL_TRIANGLE_STRIP, 10, GL_UNSIGNED_SHORT}};
    EXPECT_EQ(gl.Named("DrawElements"), GLCalls{draw});
    // The second mesh is joined by {2, 3} and shifted by 3.
    EXPECT_EQ(StreamedIndices(10), (std::vector<UInt16>{0, 1, 2, 2, 2, 3, 3, 4, 5, 6}));
    EXPECT_EQ(device->GetFrameStats().batchedCalls, 2);
    EXPECT_EQ(device->GetFrameStats().drawCalls, 1);

    // Both paths wrote the same world-space vertices: vertex 1 of each mesh at (12, 20, 30), uv kept.
    void* vertices = nullptr;
    void* indices = nullptr;
    // A new chunk with the batch mask is read as the vertex data just written.
    ASSERT_TRUE(device->GetDynamicVBO().GetChunk(mask, 16, 1, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    const float* out = static_cast<const float*>(vertices);
    const int floats = 8; // 32-byte vertices
    // Vertex 1 is the first mesh's second vertex, written by the kernel; vertex 4 is the second
    // mesh's, written by the plain path.
    for (int v : {1, 4})
    {
        EXPECT_EQ(out[v * floats + 0], 12.0F) << v;
        EXPECT_EQ(out[v * floats + 1], 20.0F) << v;
        EXPECT_EQ(out[v * floats + 2], 30.0F) << v;
        EXPECT_EQ(out[v * floats + 5], 1.0F) << v; // normal z, no translation
        EXPECT_EQ(out[v * floats + 6], 1.0F) << v; // uv x
    }
    // Float 6 of vertices 0 and 3 is the uv x of each mesh's first vertex, 0.5.
    EXPECT_EQ(out[0 * floats + 6], 0.5F);
    EXPECT_EQ(out[3 * floats + 6], 0.5F);
    device->GetDynamicVBO().ReleaseChunk(0, 0);

    // No room: refused with a message.
    device->BeginDynamicBatching(channels, mask, 4, 32, false);
    // Only 4 vertices fit: the first 4-vertex mesh fills the batch and the second is refused.
    device->DynamicBatchMesh(world, separate, 0, 4, second, 0, 4);
    device->DynamicBatchMesh(world, separate, 0, 4, second, 0, 4);
    EXPECT_TRUE(log.Contains("has no room for a mesh"));
    log.Clear();
    device->EndDynamicBatching(0, 2);
}

TEST_F(RecordedBatching, BuiltinScale)
{
    device->SetBuiltinScale(2.5F);
    // Slot 40 is the one SetBuiltinScale writes.
    const Vector4f& scale = device->GetBuiltinParamValues().vectors[40];
    EXPECT_EQ(scale.w, 2.5F);
    EXPECT_EQ(scale.x, 0.0F);
}
