// The 2- and 4-bone position-normal skinning kernels against a plain scalar skinning loop written here.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/GfxDevice/VFPSkinning.h"
#include "Runtime/Math/Matrix4x4.h"
#include "bench/BenchRatio.h"

namespace
{
// Times the 2- and 4-bone VFP kernels against ScalarSkinPN over one shared data set, built by
// Data() from a fixed seed so every benchmark and run sees the same bones, vertices and influence
// records. Each timed pass skins all 10,000 vertices from source into destination. ClobberMemory
// then keeps those writes from being dropped, and throughput is reported in vertices. The ratio
// entries pair each kernel with the scalar loop of the same bone count.
constexpr int kVertexCount = 10000;
// Bone indices are drawn from 0 to kBoneCount - 1, so every index in a record is valid in bones.
constexpr int kBoneCount = 32;
// Position, normal, one set of texture coordinates.
constexpr int kStride = 12 + 12 + 8;

struct SkinData
{
    std::vector<Matrix4x4f> bones = std::vector<Matrix4x4f>(kBoneCount);
    std::vector<UInt8> source = std::vector<UInt8>(kVertexCount * kStride);
    std::vector<UInt8> destination = std::vector<UInt8>(kVertexCount * kStride);
    // {w0, w1, i0, i1} and {w0..w3, i0..i3} per vertex.
    std::vector<UInt32> influences2, influences4;
    SkinData()
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(-2.0F, 2.0F);
        std::uniform_real_distribution<float> weight(0.0F, 1.0F);
        std::uniform_int_distribution<UInt32> bone(0, kBoneCount - 1);
        for (Matrix4x4f& m : bones)
            for (float& e : m.m_Data)
                e = value(random);
        // Fills every 4-byte slot with a float in [-2, 2), UV bytes included; the 32-byte stride
        // is a multiple of 4, so no float straddles two vertices.
        for (size_t i = 0; i < source.size(); i += 4)
        {
            const float f = value(random);
            std::memcpy(&source[i], &f, 4);
        }
        // Both record sets take turns drawing from one generator, giving 4 UInt32 per vertex in
        // influences2 and 8 in influences4.
        for (int v = 0; v < kVertexCount; ++v)
        {
            AddRecord(influences2, 2, random, weight, bone);
            AddRecord(influences4, 4, random, weight, bone);
        }
    }
    // Appends the weights as raw float bits, then the indices, 2 * bones UInt32 per call; each
    // weight is drawn on its own in [0, 1), so they are not scaled to sum to one.
    template <class Random, class Weight, class Bone>
    static void AddRecord(std::vector<UInt32>& records, int bones, Random& random, Weight& weight, Bone& bone)
    {
        for (int k = 0; k < bones; ++k)
        {
            const float w = weight(random);
            UInt32 bits;
            std::memcpy(&bits, &w, 4);
            records.push_back(bits);
        }
        for (int k = 0; k < bones; ++k)
            records.push_back(bone(random));
    }
};

// Function-local static: each benchmark makes the first call before its timed loop, so setup stays
// out of the timings.
SkinData& Data()
{
    static SkinData data;
    return data;
}

// The straightforward loop: blend the 3x4 part element by element, then apply it.
template <int Bones> void ScalarSkinPN(const SkinData& d, const std::vector<UInt32>& influences, UInt8* out)
{
    const UInt8* in = d.source.data();
    const UInt32* record = influences.data();
    // The record pointer steps 2 * Bones UInt32 per vertex, matching the layout AddRecord writes.
    for (int v = 0; v < kVertexCount; ++v, in += kStride, out += kStride, record += 2 * Bones)
    {
        float w[Bones];
        std::memcpy(w, record, sizeof(w));
        const float* m[Bones];
        for (int k = 0; k < Bones; ++k)
            m[k] = d.bones[record[Bones + k]].m_Data;
        float b[16];
        // Only the twelve elements the transform reads are blended; 3, 7, 11 and 15 are skipped
        // and left unset in b.
        for (int e : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14})
        {
            float s = m[0][e] * w[0];
            for (int k = 1; k < Bones; ++k)
                s = s + m[k][e] * w[k];
            b[e] = s;
        }
        float f[6], r[6];
        std::memcpy(f, in, sizeof(f));
        for (int i = 0; i < 3; ++i)
        {
            // Position adds the translation in b[12..14]; for i = 0, x = b[12] + b[0] * px + b[4]
            // * py + b[8] * pz, and the brackets fix the order of additions.
            r[i] = ((b[12 + i] + b[i] * f[0]) + b[4 + i] * f[1]) + b[8 + i] * f[2];
            // The normal uses only the 3x3 part, so translation does not move it.
            r[3 + i] = (b[i] * f[3] + b[4 + i] * f[4]) + b[8 + i] * f[5];
        }
        std::memcpy(out, r, sizeof(r));
        // The 8 UV bytes after position and normal pass through unchanged.
        std::memcpy(out + 24, in + 24, 8);
    }
}

void VFPSkin2PN2(benchmark::State& state)
{
    SkinData& d = Data();
    for (auto _ : state)
    {
        VFP_Skin2PN2(d.bones.data(), d.source.data(), d.source.data() + d.source.size(), d.influences2.data(),
                     d.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(VFPSkin2PN2);

void ScalarSkin2PN2(benchmark::State& state)
{
    SkinData& d = Data();
    for (auto _ : state)
    {
        ScalarSkinPN<2>(d, d.influences2, d.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(ScalarSkin2PN2);

void VFPSkin4PN2(benchmark::State& state)
{
    SkinData& d = Data();
    for (auto _ : state)
    {
        VFP_Skin4PN2(d.bones.data(), d.source.data(), d.source.data() + d.source.size(), d.influences4.data(),
                     d.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(VFPSkin4PN2);

void ScalarSkin4PN2(benchmark::State& state)
{
    SkinData& d = Data();
    for (auto _ : state)
    {
        ScalarSkinPN<4>(d, d.influences4, d.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(ScalarSkin4PN2);

VEZUD_BENCH_RATIO("VFP_Skin2PN2 time over a scalar skinning loop (10,000 vertices)", "VFPSkin2PN2", "ScalarSkin2PN2",
                  1.0, true);
VEZUD_BENCH_RATIO("VFP_Skin4PN2 time over a scalar skinning loop (10,000 vertices)", "VFPSkin4PN2", "ScalarSkin4PN2",
                  1.0, true);
} // namespace
