// The matrix and batch vertex-transform kernels against plain scalar loops written here.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/GfxDevice/VFPTransformBatch.h"
#include "Runtime/Math/Matrix4x4.h"
#include "bench/BenchRatio.h"

namespace
{
constexpr int kMatrixCount = 1024;
constexpr int kVertexCount = 4096;
// Position, normal, colour, uv0, uv1, tangent.
constexpr int kStride = 12 + 12 + 4 + 8 + 8 + 16;

struct KernelData
{
    std::vector<Matrix4x4f> a, b, out;
    std::vector<UInt8> vertices;
    std::vector<UInt8> transformed;
    Matrix4x4f matrix;
    KernelData()
        : a(kMatrixCount)
        , b(kMatrixCount)
        , out(kMatrixCount)
        , vertices(kVertexCount * kStride)
        , transformed(kVertexCount * 60)
    {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> value(-2.0F, 2.0F);
        for (int i = 0; i < kMatrixCount; ++i)
            for (int k = 0; k < 16; ++k)
            {
                a[i].m_Data[k] = value(random);
                b[i].m_Data[k] = value(random);
            }
        for (size_t i = 0; i + 4 <= vertices.size(); i += 4)
        {
            const float f = value(random);
            std::memcpy(&vertices[i], &f, 4);
        }
        for (float& e : matrix.m_Data)
            e = value(random);
    }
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

void VFPMatrixMultiply(benchmark::State& state)
{
    KernelData& d = Data();
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrixCount; ++i)
            VFP_Matrix4x4Multiply(&d.a[i], &d.b[i], &d.out[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(VFPMatrixMultiply);

void ScalarMatrixMultiply(benchmark::State& state)
{
    KernelData& d = Data();
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrixCount; ++i)
        {
            const float* a = d.a[i].m_Data;
            const float* b = d.b[i].m_Data;
            float* out = d.out[i].m_Data;
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    out[4 * c + r] = ((a[r] * b[4 * c] + a[4 + r] * b[4 * c + 1]) + a[8 + r] * b[4 * c + 2]) +
                                     a[12 + r] * b[4 * c + 3];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(ScalarMatrixMultiply);

void VFPTransformBatchPN1(benchmark::State& state)
{
    KernelData& d = Data();
    for (auto _ : state)
    {
        VFP_TransformBatchPN1(d.Positions(), d.End(), d.Colors(), &d.matrix, d.transformed.data(), kStride);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(VFPTransformBatchPN1);

void ScalarTransformPN1(benchmark::State& state)
{
    KernelData& d = Data();
    for (auto _ : state)
    {
        const float* m = d.matrix.m_Data;
        const UInt8* in = d.vertices.data();
        float* out = reinterpret_cast<float*>(d.transformed.data());
        for (int v = 0; v < kVertexCount; ++v, in += kStride, out += 7)
        {
            float f[6];
            std::memcpy(f, in, sizeof(f));
            for (int i = 0; i < 3; ++i)
            {
                out[i] = ((m[12 + i] + m[i] * f[0]) + m[4 + i] * f[1]) + m[8 + i] * f[2];
                out[3 + i] = (m[i] * f[3] + m[4 + i] * f[4]) + m[8 + i] * f[5];
            }
            std::memcpy(out + 6, in + 24, 4);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(ScalarTransformPN1);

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

void ScalarTransformPNT5(benchmark::State& state)
{
    KernelData& d = Data();
    for (auto _ : state)
    {
        const float* m = d.matrix.m_Data;
        const UInt8* in = d.vertices.data();
        float* out = reinterpret_cast<float*>(d.transformed.data());
        for (int v = 0; v < kVertexCount; ++v, in += kStride, out += 15)
        {
            float f[6], t[3];
            std::memcpy(f, in, sizeof(f));
            std::memcpy(t, in + 44, sizeof(t));
            for (int i = 0; i < 3; ++i)
            {
                out[i] = ((m[12 + i] + m[i] * f[0]) + m[4 + i] * f[1]) + m[8 + i] * f[2];
                out[3 + i] = (m[i] * f[3] + m[4 + i] * f[4]) + m[8 + i] * f[5];
                out[11 + i] = (m[i] * t[0] + m[4 + i] * t[1]) + m[8 + i] * t[2];
            }
            std::memcpy(out + 6, in + 24, 20);
            std::memcpy(out + 14, in + 56, 4);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(ScalarTransformPNT5);

VEZUD_BENCH_RATIO("VFP_Matrix4x4Multiply speed-up over a scalar loop (1,024 products)", "VFPMatrixMultiply",
                  "ScalarMatrixMultiply", 1.5, false);
VEZUD_BENCH_RATIO("VFP_TransformBatchPN1 speed-up over a scalar loop (4,096 vertices)", "VFPTransformBatchPN1",
                  "ScalarTransformPN1", 1.0, false);
VEZUD_BENCH_RATIO("VFP_TransformBatchPNT5 speed-up over a scalar loop (4,096 vertices)", "VFPTransformBatchPNT5",
                  "ScalarTransformPNT5", 1.0, false);
} // namespace
