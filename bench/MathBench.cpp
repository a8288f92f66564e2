// The Matrix4x4 product kernel against the engine's plain product (its reference), and the point transform
// against a plain loop over float[16] arrays.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "bench/BenchRatio.h"

namespace
{
// Each benchmark walks all 1,024 a/b/out triples, which keeps the data in memory rather than in
// one repeated register set.
constexpr int kMatrixCount = 1024;
constexpr int kPointCount = 4096;

struct MathData
{
    std::vector<Matrix4x4f> a, b, out;
    std::vector<Vector3f> points, transformed;
    MathData()
        : a(kMatrixCount)
        , b(kMatrixCount)
        , out(kMatrixCount)
        , points(kPointCount)
        , transformed(kPointCount)
    {
        // Fixed seed 5, so every run multiplies and transforms the same values, all drawn from
        // [-2, 2).
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(-2.0F, 2.0F);
        for (int i = 0; i < kMatrixCount; ++i)
            for (int k = 0; k < 16; ++k)
            {
                // All 16 entries of both matrices are filled, so no term of the product is known
                // to be zero or one.
                a[i].m_Data[k] = value(random);
                b[i].m_Data[k] = value(random);
            }
        for (Vector3f& p : points)
            p = Vector3f(value(random), value(random), value(random));
    }
};

MathData& Data()
{
    static MathData data;
    return data;
}

void Matrix4x4Multiply(benchmark::State& state)
{
    MathData& d = Data();
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrixCount; ++i)
            MultiplyMatrices4x4_VFP(d.a[i].m_Data, d.b[i].m_Data, d.out[i].m_Data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(Matrix4x4Multiply);

// The engine's plain product, the kernel's reference.
void PlainMultiply(benchmark::State& state)
{
    MathData& d = Data();
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrixCount; ++i)
            MultiplyMatrices4x4Plain(d.a[i].m_Data, d.b[i].m_Data, d.out[i].m_Data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(PlainMultiply);

void Matrix4x4TransformPoint(benchmark::State& state)
{
    MathData& d = Data();
    // One matrix transforms every point, in both point benchmarks.
    const Matrix4x4f& m = d.a[0];
    for (auto _ : state)
    {
        for (int i = 0; i < kPointCount; ++i)
            d.transformed[i] = m.MultiplyPoint3(d.points[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(Matrix4x4TransformPoint);

void PlainFloat16TransformPoint(benchmark::State& state)
{
    MathData& d = Data();
    const float* m = d.a[0].m_Data;
    for (auto _ : state)
    {
        for (int i = 0; i < kPointCount; ++i)
        {
            // Treats Vector3f as three contiguous floats starting at x, both for reading the point
            // and for writing the result.
            const float* p = &d.points[i].x;
            float* o = &d.transformed[i].x;
            // Column-major: column j sits at m[4j..4j+2] and the translation at m[12..14], with no
            // w divide. For example, the point (1, 0, 0) gives (m[12] + m[0], m[13] + m[1], m[14]
            // + m[2]).
            o[0] = m[12] + m[0] * p[0] + m[4] * p[1] + m[8] * p[2];
            o[1] = m[13] + m[1] * p[0] + m[5] * p[1] + m[9] * p[2];
            o[2] = m[14] + m[2] * p[0] + m[6] * p[1] + m[10] * p[2];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(PlainFloat16TransformPoint);

// Both pairs compare the engine path against the plain loop on the same Data() arrays, so the
// input is identical.
VEZUD_BENCH_RATIO("Matrix4x4 multiply / MultiplyMatrices4x4Plain (1,024 products)", "Matrix4x4Multiply",
                  "PlainMultiply", 1.1, true);
VEZUD_BENCH_RATIO("Matrix4x4 TransformPoint / plain float[16] loop (4,096 points)", "Matrix4x4TransformPoint",
                  "PlainFloat16TransformPoint", 1.1, true);
} // namespace
