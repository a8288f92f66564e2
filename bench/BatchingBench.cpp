// 10,000 small quads a frame dynamically batched through the device, against the same quads transformed by a
// plain loop and drawn with one glDrawElements; one draw call a quad shown for reference. On Mesa's software
// rasterizer, each frame ends with glFinish.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"
#include "bench/BenchRatio.h"

namespace
{
constexpr int kQuads = 10000;
// The framebuffer is 256 × 256 pixels.
constexpr int kSize = 256;

// An interleaved vertex of 16 bytes, position then RGBA; both paths point GL at these fields with
// a stride of sizeof(Vertex).
struct Vertex
{
    float x, y, z;
    UInt8 r, g, b, a;
};

struct Scene
{
    HeadlessGL context{kSize, kSize};
    GfxDevice* device = nullptr;
    Vertex quad[4];
    // Two triangles that share the 1–2 edge cover the corners 0 (0,0), 1 (s,0), 2 (0,s) and 3
    // (s,s).
    UInt16 quadIndices[6] = {0, 1, 2, 2, 1, 3};
    VertexBufferData source;
    std::vector<Matrix4x4f> matrices;
    ChannelAssigns channels;
    UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    // The baseline's buffers.
    std::vector<Vertex> transformed = std::vector<Vertex>(kQuads * 4);
    // Sized for every quad: 40,000 vertices and 60,000 indices.
    std::vector<UInt16> indices = std::vector<UInt16>(kQuads * 6);

    Scene()
    {
        // Without a context the device stays null, and each benchmark then skips with an error.
        if (!context.IsValid())
        {
            std::fprintf(stderr, "no GL context: %s\n", context.GetError().c_str());
            return;
        }
        device = CreateGfxDeviceGLES();
        SetGfxDeviceInstance(device);
        device->SetViewport(0, 0, kSize, kSize);
        // 0.01 in clip space is about 0.01 / 2 × 256 = 1.28 pixels across.
        const float size = 0.01F;
        const float corners[4][2] = {{0, 0}, {size, 0}, {0, size}, {size, size}};
        for (int i = 0; i < 4; ++i)
            quad[i] = Vertex{corners[i][0], corners[i][1], 0, 255, 128, 0, 255};
        // The channels point into quad's interleaved fields, and the stride steps from one vertex
        // to the next.
        source.channel[kShaderChannelVertex] = &quad[0].x;
        source.channel[kShaderChannelColor] = &quad[0].r;
        source.stride = sizeof(Vertex);
        source.vertexCount = 4;
        for (int k = 0; k < kQuads; ++k)
        {
            Matrix4x4f m;
            // The quads form a 100 × 100 grid. Quad 250 sits at column 50, row 2, that is at (-1 +
            // 0.99, -1 + 0.0396) = (-0.01, -0.9604).
            m.SetTranslate(
                Vector3f(-1.0F + 1.98F * float(k % 100) / 100.0F, -1.0F + 1.98F * float(k / 100) / 100.0F, 0));
            matrices.push_back(m);
        }
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
    }
    ~Scene()
    {
        // The device instance is cleared before the device is deleted.
        SetGfxDeviceInstance(nullptr);
        VezudDelete(device, kMemRenderer);
    }
    void Clear()
    {
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearColor, black, 1.0F, 0);
    }
};

Scene& GetScene()
{
    // Constructed before the scene, so it is in place while the device is created; as the static
    // constructed first, it is destroyed after the scene.
    static LogCapture quiet; // the device's start-up lines
    static Scene scene;
    return scene;
}

void DynamicallyBatchedQuads(benchmark::State& state)
{
    Scene& s = GetScene();
    if (s.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state)
    {
        s.Clear();
        // Reserves room for all 40,000 vertices and 60,000 indices. Each quad is then appended
        // with its own matrix, and End is passed 20,000, two per quad.
        s.device->BeginDynamicBatching(s.channels, s.mask, kQuads * 4, kQuads * 6, false);
        for (int k = 0; k < kQuads; ++k)
            s.device->DynamicBatchMesh(s.matrices[k], s.source, 0, 4, s.quadIndices, 0, 6);
        s.device->EndDynamicBatching(0, kQuads * 2);
        // glFinish waits for the rasterizer, so the drawing time falls inside the iteration.
        GLES().Finish();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(DynamicallyBatchedQuads)->Unit(benchmark::kMillisecond);

// The plain loop: each vertex moved by its quad's matrix, indices offset, one draw.
void PlainLoopOneDrawElements(benchmark::State& state)
{
    Scene& s = GetScene();
    if (s.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    const GLESFunctions& gl = GLES();
    for (auto _ : state)
    {
        s.Clear();
        for (int k = 0; k < kQuads; ++k)
        {
            const float* m = s.matrices[k].m_Data;
            for (int i = 0; i < 4; ++i)
            {
                const Vertex& v = s.quad[i];
                Vertex& out = s.transformed[k * 4 + i];
                // Column-major matrix: m[12], m[13] and m[14] hold the translation added to each
                // transformed position.
                out.x = ((m[12] + m[0] * v.x) + m[4] * v.y) + m[8] * v.z;
                out.y = ((m[13] + m[1] * v.x) + m[5] * v.y) + m[9] * v.z;
                out.z = ((m[14] + m[2] * v.x) + m[6] * v.y) + m[10] * v.z;
                out.r = v.r;
                out.g = v.g;
                out.b = v.b;
                out.a = v.a;
            }
            // Indices are offset by 4k to address quad k's vertices; the highest, 4 × 9999 + 3 =
            // 39,999, still fits in UInt16.
            for (int i = 0; i < 6; ++i)
                s.indices[k * 6 + i] = static_cast<UInt16>(s.quadIndices[i] + k * 4);
        }
        // With no array buffer bound, the pointers below are read from client memory.
        gl.BindBuffer(GL_ARRAY_BUFFER, 0);
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.VertexPointer(3, GL_FLOAT, sizeof(Vertex), &s.transformed[0].x);
        gl.EnableClientState(GL_COLOR_ARRAY);
        gl.ColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &s.transformed[0].r);
        gl.DrawElements(GL_TRIANGLES, kQuads * 6, GL_UNSIGNED_SHORT, s.indices.data());
        // Turns off the vertex arrays enabled above through the device.
        s.device->DisableVertexArrays();
        gl.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(PlainLoopOneDrawElements)->Unit(benchmark::kMillisecond);

// One streamed chunk and one draw call a quad.
void OneDrawCallPerQuad(benchmark::State& state)
{
    Scene& s = GetScene();
    if (s.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state)
    {
        s.Clear();
        for (int k = 0; k < kQuads; ++k)
        {
            // Each quad is its own batch of 4 vertices and 6 indices, which makes 10,000 draws a
            // frame.
            s.device->BeginDynamicBatching(s.channels, s.mask, 4, 6, false);
            s.device->DynamicBatchMesh(s.matrices[k], s.source, 0, 4, s.quadIndices, 0, 6);
            s.device->EndDynamicBatching(0, 2);
        }
        GLES().Finish();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(OneDrawCallPerQuad)->Unit(benchmark::kMillisecond);
} // namespace

// Batching may take at most 1.2 times as long as the plain loop.
VEZUD_BENCH_RATIO("10,000 quads dynamically batched / transformed by a plain loop, one glDrawElements",
                  "DynamicallyBatchedQuads", "PlainLoopOneDrawElements", 1.2, true);
// Printed without a target.
VEZUD_BENCH_REFERENCE("10,000 quads, one draw call each / transformed by a plain loop, one glDrawElements",
                      "OneDrawCallPerQuad", "PlainLoopOneDrawElements");
