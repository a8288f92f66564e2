// The batch vertex-transform kernels against the engine's plain loop over the same formulas
// (TransformBatchPlain, the kernels' reference). The matrix product's kernel is timed with the math types
// (bench_core_services).

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/GfxDevice/VFPTransformBatch.h"
#include "Runtime/Math/Matrix4x4.h"
#include "bench/BenchRatio.h"

namespace
{
// 4,096 vertices of 60 bytes (12 + 12 + 4 + 8 + 8 + 16) make a 245,760-byte input; the colour
// starts at byte 24 and the tangent at byte 44 of each vertex.
constexpr int kVertexCount = 4096;
// Position, normal, colour, uv0, uv1, tangent.
constexpr int kStride = 12 + 12 + 4 + 8 + 8 + 16;

struct KernelData
{
    std::vector<UInt8> vertices;
    // Sized 4,096 × 60 bytes, the same as the input, as the kernels' output area.
    std::vector<UInt8> transformed;
    Matrix4x4f matrix;
    KernelData()
        : vertices(kVertexCount * kStride)
        , transformed(kVertexCount * 60)
    {
        // The fixed seed makes the data the same on every run; every 4-byte slot, the colour slots
        // included, gets a float in [-2, 2).
        std::mt19937 random(3);
        std::uniform_real_distribution<float> value(-2.0F, 2.0F);
        // The bound i + 4 <= size writes only whole floats; 245,760 is a multiple of 4, so every
        // byte is filled.
        for (size_t i = 0; i + 4 <= vertices.size(); i += 4)
        {
            const float f = value(random);
            std::memcpy(&vertices[i], &f, 4);
        }
        // The matrix takes the next values from the same generator, after all the vertices.
        for (float& e : matrix.m_Data)
            e = value(random);
    }
    // End is one past the last vertex byte; the position, colour and tangent pointers all address
    // the first vertex, and the kernels step from there by kStride.
    const float* Positions() const { return reinterpret_cast<const float*>(vertices.data()); }
    const float* End() const { return reinterpret_cast<const float*>(vertices.data() + vertices.size()); }
    const UInt32* Colors() const { return reinterpret_cast<const UInt32*>(vertices.data() + 24); }
    const float* Tangents() const { return reinterpret_cast<const float*>(vertices.data() + 44); }
};

KernelData& Data()
{
    static KernelData data;
    return data;
}

void VFPTransformBatchPN1(benchmark::State& state)
{
    KernelData& d = Data();
    for (auto _ : state)
    {
        // ClobberMemory after each batch keeps the writes into transformed from being dropped as
        // unused.
        VFP_TransformBatchPN1(d.Positions(), d.End(), d.Colors(), &d.matrix, d.transformed.data(), kStride);
        benchmark::ClobberMemory();
    }
    // Items are vertices, 4,096 per iteration, so the rate is comparable across all four
    // benchmarks.
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(VFPTransformBatchPN1);

// The engine's plain loop over the same formulas, the kernels' reference.
void PlainTransformPN1(benchmark::State& state)
{
    KernelData& d = Data();
    for (auto _ : state)
    {
        // The arguments select the same variant as the PN1 kernel; with no tangents, the last
        // pointer is null.
        TransformBatchPlain(true, false, 1, d.Positions(), d.End(), d.Colors(), &d.matrix, d.transformed.data(),
                            kStride, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(PlainTransformPN1);

void VFPTransformBatchPNT5(benchmark::State& state)
{
    KernelData& d = Data();
    for (auto _ : state)
    {
        VFP_TransformBatchPNT5(d.Positions(), d.End(), d.Colors(), &d.matrix, d.transformed.data(), kStride,
                               d.Tangents());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(VFPTransformBatchPNT5);

void PlainTransformPNT5(benchmark::State& state)
{
    KernelData& d = Data();
    for (auto _ : state)
    {
        // The variant matching PNT5, with the tangents passed as the kernel receives them.
        TransformBatchPlain(true, true, 5, d.Positions(), d.End(), d.Colors(), &d.matrix, d.transformed.data(), kStride,
                            d.Tangents());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(PlainTransformPNT5);

// One ratio per variant, each pairing a kernel with the plain loop over the same data.
VEZUD_BENCH_RATIO("VFP_TransformBatchPN1 speed-up over TransformBatchPlain (4,096 vertices)", "VFPTransformBatchPN1",
                  "PlainTransformPN1", 1.0, false);
VEZUD_BENCH_RATIO("VFP_TransformBatchPNT5 speed-up over TransformBatchPlain (4,096 vertices)", "VFPTransformBatchPNT5",
                  "PlainTransformPNT5", 1.0, false);
} // namespace
