// A 60,000-vertex mesh (position, normal, UV, three sub-meshes) read from its stored bytes, after-loaded and
// uploaded by its shared vertex buffer, against a copy of the same bytes and one glBufferData each for its
// vertices and indices. For reference: 300 small meshes drawn through the mesh renderer's batching against one
// glDrawElements each. Each iteration ends with glFinish. For reference: a 20,000-vertex mesh (position, normal, UV)
// read from its compressed bytes against the same mesh read from its raw bytes, without the device.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"
#include "Testing/PlayerClasses.h"
#include "bench/BenchRatio.h"

namespace
{
// 300 columns by 200 rows, matching the grid built in MeshScene.
constexpr UInt32 kVertices = 60000;
constexpr int kSmallMeshes = 300;

// Built once by Scene() and shared by the four device benchmarks; every member below is filled
// only if the context is valid.
struct MeshScene
{
    HeadlessGL context{64, 64};
    GfxDevice* device = nullptr;
    // The stored mesh's serialised bytes; copy has the same size and is the target of the memcpy
    // baseline.
    SerializeBuffer bytes;
    std::vector<UInt8> copy;
    // Two GL buffer names, index 0 for vertices and index 1 for indices, used only by
    // MemcpyAndTwoBufferData.
    GLuint buffers[2] = {};
    UInt32 vertexBytes = 0;
    UInt32 indexBytes = 0;
    const UInt8* vertexData = nullptr;
    const UInt8* indexData = nullptr;
    // The mesh built in code. Its serialised form is read back in the timed loop, and its own
    // vertex and index data feed the glBufferData baseline.
    Mesh* stored = nullptr;
    // The small meshes, their renderers and their draws.
    std::vector<Mesh*> small;
    std::vector<MeshRenderer*> renderers;
    std::vector<BatchInstanceData> instances;
    std::vector<GLuint> smallBuffers;
    ChannelAssigns channels;

    MeshScene()
    {
        if (!context.IsValid())
        {
            std::fprintf(stderr, "no GL context: %s\n", context.GetError().c_str());
            return;
        }
        RegisterPlayerClassesOnce();
        device = CreateGfxDeviceGLES();
        SetGfxDeviceInstance(device);
        // Viewport matches the 64 x 64 context.
        device->SetViewport(0, 0, 64, 64);

        // A grid of 300 x 200 vertices in three bands of triangles.
        std::vector<Vector3f> positions(kVertices), normals(kVertices, Vector3f(0, 0, 1));
        std::vector<Vector2f> uvs(kVertices);
        for (UInt32 i = 0; i < kVertices; ++i)
        {
            // Vertex i sits at column i % 300 and row i / 300, scaled into [0, 1); for example, i
            // = 301 lands at (1/300, 1/200, 0). Its UV equals its x and y.
            positions[i] = Vector3f(float(i % 300) / 300.0F, float(i / 300) / 200.0F, 0);
            uvs[i] = Vector2f(positions[i].x, positions[i].y);
        }
        stored = ProduceObject<Mesh>();
        stored->SetVertices(positions.data(), kVertices);
        stored->SetNormals(normals.data(), kVertices);
        stored->SetUv(0, uvs.data(), kVertices);
        stored->SetSubMeshCount(3);
        for (UInt32 band = 0; band < 3; ++band)
        {
            std::vector<UInt32> triangles;
            // Band b covers rows 66b to 66b + 65, so band 0 is rows 0-65, band 1 is rows 66-131
            // and band 2 is rows 132-197; the row + 1 < 200 test keeps c and d inside the grid.
            for (UInt32 row = band * 66; row < band * 66 + 66 && row + 1 < 200; ++row)
                for (UInt32 column = 0; column + 1 < 300; ++column)
                {
                    // Each quad becomes two triangles, a b c and c b d; at row 0, column 0 that is
                    // 0, 1, 300 and 300, 1, 301.
                    const UInt32 a = row * 300 + column, b = a + 1, c = a + 300, d = c + 1;
                    triangles.insert(triangles.end(), {a, b, c, c, b, d});
                }
            stored->SetTriangles(triangles.data(), UInt32(triangles.size()), band, false);
        }
        // Serialised once at set-up; copy is sized to the written bytes so the memcpy moves
        // exactly as much as the read consumes.
        WriteObjectToBuffer(*stored, bytes);
        copy.resize(bytes.size());
        // Sizes and pointers into the stored mesh's own buffers; they are read by the baseline for
        // as long as stored lives, which is until the destructor.
        vertexBytes = stored->GetVertexData().GetDataSize();
        indexBytes = UInt32(stored->GetIndexBuffer().size());
        vertexData = stored->GetVertexData().GetDataPointer();
        indexData = stored->GetIndexBuffer().data();
        GLES().GenBuffers(2, buffers);

        // Small meshes: 24 vertices with positions and normals, at 300 places.
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        for (int k = 0; k < kSmallMeshes; ++k)
        {
            std::vector<Vector3f> p(24), n(24, Vector3f(0, 0, 1));
            std::vector<UInt32> t;
            for (UInt32 i = 0; i < 24; ++i)
                p[i] = Vector3f(float(i % 4) * 0.001F, float(i / 4) * 0.001F, 0);
            for (UInt32 i = 0; i + 5 < 24; i += 4)
                t.insert(t.end(), {i, i + 1, i + 4, i + 4, i + 1, i + 5});
            Mesh* mesh = ProduceObject<Mesh>();
            mesh->SetVertices(p.data(), 24);
            mesh->SetNormals(n.data(), 24);
            mesh->SetTriangles(t.data(), UInt32(t.size()), 0, false);
            MeshRenderer* renderer = ProduceObject<MeshRenderer>();
            renderer->SetSharedMesh(mesh);
            BatchInstanceData instance;
            // The meshes are laid out on a 20-wide grid: x = k % 20 / 10 - 1 and y = k / 20 / 8 -
            // 1, so k = 21 sits at (-0.9, -0.875).
            instance.xform.SetTranslate(Vector3f(float(k % 20) / 10.0F - 1.0F, float(k / 20) / 8.0F - 1.0F, 0));
            instance.renderer = renderer;
            instance.xformType = 1;
            instances.push_back(instance);
            small.push_back(mesh);
            renderers.push_back(renderer);
        }
        // One GL buffer per small mesh holds its vertex data, uploaded once here for the plain
        // draw path.
        smallBuffers.resize(kSmallMeshes);
        GLES().GenBuffers(kSmallMeshes, smallBuffers.data());
        for (int k = 0; k < kSmallMeshes; ++k)
        {
            GLES().BindBuffer(GL_ARRAY_BUFFER, smallBuffers[size_t(k)]);
            GLES().BufferData(GL_ARRAY_BUFFER, small[size_t(k)]->GetVertexData().GetDataSize(),
                              small[size_t(k)]->GetVertexData().GetDataPointer(), GL_STATIC_DRAW);
        }
        // Unbound so that later device calls start with no array buffer bound.
        GLES().BindBuffer(GL_ARRAY_BUFFER, 0);
    }
    // GL buffers are deleted while the device and context still exist; renderers are destroyed
    // before the meshes they share, and the device goes last.
    ~MeshScene()
    {
        if (device == nullptr)
            return;
        GLES().DeleteBuffers(2, buffers);
        GLES().DeleteBuffers(kSmallMeshes, smallBuffers.data());
        for (MeshRenderer* renderer : renderers)
            Object::DestroyLocked(renderer);
        for (Mesh* mesh : small)
            Object::DestroyLocked(mesh);
        Object::DestroyLocked(stored);
        SetGfxDeviceInstance(nullptr);
        VezudDelete(device, kMemRenderer);
    }
};

MeshScene& Scene()
{
    // Constructed before scene, so the device's start-up runs under the capture.
    static LogCapture quiet; // the device's start-up lines
    static MeshScene scene;
    return scene;
}

void MeshReadAfterLoadAndUpload(benchmark::State& state)
{
    MeshScene& s = Scene();
    if (s.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state)
    {
        // A fresh mesh each iteration. The read fills it, OnAfterLoad runs its after-load work
        // including the upload, and Finish waits for the GL work so the upload falls inside the
        // timing.
        Mesh mesh(kMemBaseObject, kCreateObjectDefault);
        ReadObjectFromBuffer(mesh, s.bytes.data(), s.bytes.size());
        mesh.OnAfterLoad(0);
        GLES().Finish();
    }
    // Both this benchmark and its baseline report the serialised size as bytes processed, so their
    // throughputs compare directly.
    state.SetBytesProcessed(state.iterations() * int64_t(s.bytes.size()));
}
BENCHMARK(MeshReadAfterLoadAndUpload)->Unit(benchmark::kMillisecond);

void MemcpyAndTwoBufferData(benchmark::State& state)
{
    MeshScene& s = Scene();
    if (s.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    const GLESFunctions& gl = GLES();
    for (auto _ : state)
    {
        // Copies the whole serialised blob, then uploads vertices and indices as two separate
        // buffers, unbinding each target afterwards.
        std::memcpy(s.copy.data(), s.bytes.data(), s.bytes.size());
        benchmark::DoNotOptimize(s.copy.data());
        gl.BindBuffer(GL_ARRAY_BUFFER, s.buffers[0]);
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.vertexBytes), s.vertexData, GL_STATIC_DRAW);
        gl.BindBuffer(GL_ARRAY_BUFFER, 0);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.buffers[1]);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(s.indexBytes), s.indexData, GL_STATIC_DRAW);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gl.Finish();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(s.bytes.size()));
}
BENCHMARK(MemcpyAndTwoBufferData)->Unit(benchmark::kMillisecond);

void SmallMeshesThroughRenderMultiple(benchmark::State& state)
{
    MeshScene& s = Scene();
    if (s.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state)
    {
        // Called on the first renderer with all 300 instances in one call.
        s.instances[0].renderer->RenderMultiple(s.instances.data(), s.instances.size(), s.channels);
        GLES().Finish();
    }
    state.SetItemsProcessed(state.iterations() * kSmallMeshes);
}
BENCHMARK(SmallMeshesThroughRenderMultiple)->Unit(benchmark::kMillisecond);

void SmallMeshesOneDrawElementsEach(benchmark::State& state)
{
    MeshScene& s = Scene();
    if (s.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    const GLESFunctions& gl = GLES();
    for (auto _ : state)
    {
        // Fixed-function client arrays. For each mesh the loop loads its translation into the
        // modelview matrix, binds its buffer, reads positions at offset 0 and normals at byte 12
        // (after three position floats), and draws with 16-bit indices from client memory.
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.EnableClientState(GL_NORMAL_ARRAY);
        gl.MatrixMode(GL_MODELVIEW);
        for (int k = 0; k < kSmallMeshes; ++k)
        {
            const Mesh& mesh = *s.small[size_t(k)];
            // The stride comes from the mesh's own vertex size, so it follows whatever layout the
            // mesh chose for position plus normal.
            const GLsizei stride = GLsizei(mesh.GetVertexData().GetVertexSize());
            gl.LoadMatrixf(s.instances[size_t(k)].xform.GetPtr());
            gl.BindBuffer(GL_ARRAY_BUFFER, s.smallBuffers[size_t(k)]);
            gl.VertexPointer(3, GL_FLOAT, stride, nullptr);
            gl.NormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(12));
            gl.DrawElements(GL_TRIANGLES, GLsizei(mesh.GetIndexCount()), GL_UNSIGNED_SHORT,
                            mesh.GetIndexBuffer().data());
        }
        gl.BindBuffer(GL_ARRAY_BUFFER, 0);
        // Hands the vertex array state back to the device after the direct GL calls.
        s.device->DisableVertexArrays();
        gl.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kSmallMeshes);
}
BENCHMARK(SmallMeshesOneDrawElementsEach)->Unit(benchmark::kMillisecond);

// A 20,000-vertex grid stored raw and at compression level 1.
struct StoredGrid
{
    SerializeBuffer raw;
    SerializeBuffer compressed;
    StoredGrid()
    {
        RegisterPlayerClassesOnce();
        // 200 columns by 100 rows. z = 0.1xy makes the surface curved, and (-0.1y, -0.1x, 1) is
        // its unnormalised normal, so positions and normals vary from vertex to vertex.
        constexpr UInt32 kGridVertices = 20000;
        std::vector<Vector3f> positions(kGridVertices), normals(kGridVertices);
        std::vector<Vector2f> uvs(kGridVertices);
        std::vector<UInt32> triangles;
        for (UInt32 i = 0; i < kGridVertices; ++i)
        {
            const float x = float(i % 200) / 200.0F, y = float(i / 200) / 100.0F;
            positions[i] = Vector3f(x, y, 0.1F * x * y);
            normals[i] = Normalize(Vector3f(-0.1F * y, -0.1F * x, 1));
            uvs[i] = Vector2f(x, y);
        }
        // 99 rows by 199 columns of quads at 6 indices each, which is 118,206 indices.
        for (UInt32 row = 0; row + 1 < 100; ++row)
            for (UInt32 column = 0; column + 1 < 200; ++column)
            {
                const UInt32 a = row * 200 + column, b = a + 1, c = a + 200, d = c + 1;
                triangles.insert(triangles.end(), {a, b, c, c, b, d});
            }
        Mesh mesh(kMemBaseObject, kCreateObjectDefault);
        mesh.SetVertices(positions.data(), kGridVertices);
        mesh.SetNormals(normals.data(), kGridVertices);
        mesh.SetUv(0, uvs.data(), kGridVertices);
        mesh.SetTriangles(triangles.data(), UInt32(triangles.size()), 0, false);
        WriteObjectToBuffer(mesh, raw);
        // The same mesh is written twice; compression level 1 is set only between the writes, so
        // raw and compressed differ only in that setting.
        mesh.SetMeshCompression(1);
        WriteObjectToBuffer(mesh, compressed);
    }
};

StoredGrid& Grid()
{
    static StoredGrid grid;
    return grid;
}

// A fresh mesh per iteration, with no device work. DoNotOptimize on the vertex pointer keeps the
// read from being discarded.
void ReadMesh(benchmark::State& state, const SerializeBuffer& bytes)
{
    for (auto _ : state)
    {
        Mesh mesh(kMemBaseObject, kCreateObjectDefault);
        ReadObjectFromBuffer(mesh, bytes.data(), bytes.size());
        benchmark::DoNotOptimize(mesh.GetVertexData().GetDataPointer());
    }
}

void CompressedMeshRead(benchmark::State& state)
{
    ReadMesh(state, Grid().compressed);
}
BENCHMARK(CompressedMeshRead)->Unit(benchmark::kMicrosecond);

void RawMeshRead(benchmark::State& state)
{
    ReadMesh(state, Grid().raw);
}
BENCHMARK(RawMeshRead)->Unit(benchmark::kMicrosecond);

// Both sides are timed in CPU time, since neither uses UseRealTime, although glFinish ends each of
// their iterations.
VEZUD_BENCH_RATIO("60,000-vertex mesh read, after-loaded and uploaded, vs memcpy and two glBufferData",
                  "MeshReadAfterLoadAndUpload", "MemcpyAndTwoBufferData", 1.5, true);
VEZUD_BENCH_REFERENCE("300 small meshes through RenderMultiple vs one glDrawElements each",
                      "SmallMeshesThroughRenderMultiple", "SmallMeshesOneDrawElementsEach");
VEZUD_BENCH_REFERENCE("20,000-vertex mesh read from compressed bytes vs from raw bytes", "CompressedMeshRead",
                      "RawMeshRead");
} // namespace
