// Skinning a 20,000-vertex mesh (position, normal, one texture set) through DeformSkinnedMesh against a plain
// per-vertex blend loop written here.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Filters/Deformation/SkinMesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "bench/BenchRatio.h"

namespace
{
constexpr int kVertexCount = 20000;
constexpr int kBoneCount = 32;
// Bytes per vertex: a 12-byte position, a 12-byte normal at offset 12, and 8 texture bytes at
// offset 24. These are the offsets Request passes.
constexpr int kStride = 12 + 12 + 8;

struct DeformData
{
    std::vector<Matrix4x4f> bones = std::vector<Matrix4x4f>(kBoneCount);
    std::vector<UInt8> source = std::vector<UInt8>(kVertexCount * kStride);
    std::vector<UInt8> destination = std::vector<UInt8>(kVertexCount * kStride);
    // {w0, w1, i0, i1} and {w0..w3, i0..i3} per vertex.
    std::vector<UInt32> influences2, influences4;
    DeformData()
    {
        // A fixed seed gives the same bones, vertices and influences on every run.
        std::mt19937 random(9);
        std::uniform_real_distribution<float> value(-2.0F, 2.0F);
        std::uniform_real_distribution<float> weight(0.0F, 1.0F);
        std::uniform_int_distribution<UInt32> bone(0, kBoneCount - 1);
        for (Matrix4x4f& m : bones)
            for (float& e : m.m_Data)
                e = value(random);
        // The whole source buffer, texture bytes included, is filled 4 bytes at a time with random
        // floats: 20,000 * 32 / 4 = 160,000 values.
        for (size_t i = 0; i < source.size(); i += 4)
        {
            const float f = value(random);
            std::memcpy(&source[i], &f, 4);
        }
        // Each vertex appends to both record arrays in turn: 4 words to influences2 and 8 to
        // influences4. Vertex v's record therefore starts at word v * 2 * Bones, the step the
        // plain loop takes.
        for (int v = 0; v < kVertexCount; ++v)
            for (auto* records : {&influences2, &influences4})
            {
                const int count = records == &influences2 ? 2 : 4;
                for (int k = 0; k < count; ++k)
                {
                    // Weights are drawn independently in [0, 1), so they do not sum to 1. Both
                    // paths use the same values.
                    const float w = weight(random);
                    UInt32 bits;
                    // The weight's float bits are stored in a UInt32 word. The plain loop copies
                    // them back out into floats with memcpy.
                    std::memcpy(&bits, &w, 4);
                    records->push_back(bits);
                }
                for (int k = 0; k < count; ++k)
                    records->push_back(bone(random));
            }
    }
    // Fills a request for 2 or 4 bones per vertex over the shared buffers. Both benchmarks write
    // into the same destination.
    SkinningRequest Request(int bonesPerVertex)
    {
        SkinningRequest info;
        info.bonesPerVertex = bonesPerVertex;
        info.influences = bonesPerVertex == 2 ? influences2.data() : influences4.data();
        info.boneCount = kBoneCount;
        info.inVertices = source.data();
        info.outVertices = destination.data();
        info.inStride = info.outStride = kStride;
        info.normalOffset = 12;
        info.copyDataOffset = 24;
        info.copyDataSize = 8;
        info.skinNormals = true;
        info.vertexCount = kVertexCount;
        info.boneMatrices = bones.data();
        return info;
    }
};

DeformData& Data()
{
    static DeformData data;
    return data;
}

// Blend the bones' 3 x 4 parts, move the position and the normal, copy the texture coordinates.
template <int Bones> void PlainBlendLoop(DeformData& d, const std::vector<UInt32>& influences)
{
    const UInt8* in = d.source.data();
    UInt8* out = d.destination.data();
    const UInt32* record = influences.data();
    // record moves 2 * Bones words per vertex: Bones weight words, then Bones bone indices. With
    // Bones = 2, words 0 and 1 are weights and words 2 and 3 are indices.
    for (int v = 0; v < kVertexCount; ++v, in += kStride, out += kStride, record += 2 * Bones)
    {
        float w[Bones];
        std::memcpy(w, record, sizeof(w));
        float b[16];
        // These are the 12 elements read below. b[4 * c + i] is row i of column c, with column 3
        // as the translation; elements 3, 7, 11 and 15 are never used.
        for (int e : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14})
        {
            float s = d.bones[record[Bones]].m_Data[e] * w[0];
            for (int k = 1; k < Bones; ++k)
                s = s + d.bones[record[Bones + k]].m_Data[e] * w[k];
            b[e] = s;
        }
        float f[6], r[6];
        std::memcpy(f, in, sizeof(f));
        for (int i = 0; i < 3; ++i)
        {
            // Position: translation plus the three columns scaled by x, y and z.
            r[i] = ((b[12 + i] + b[i] * f[0]) + b[4 + i] * f[1]) + b[8 + i] * f[2];
            // Normal: the same three columns without the translation.
            r[3 + i] = (b[i] * f[3] + b[4 + i] * f[4]) + b[8 + i] * f[5];
        }
        std::memcpy(out, r, sizeof(r));
        // The 8 texture bytes at offset 24 are copied through unchanged, as copyDataOffset and
        // copyDataSize ask of the engine path.
        std::memcpy(out + 24, in + 24, 8);
    }
}

template <int Bones> void DeformSkinnedMeshPNUV(benchmark::State& state)
{
    DeformData& d = Data();
    const SkinningRequest info = d.Request(Bones);
    for (auto _ : state)
    {
        // ClobberMemory after each call keeps the writes to the destination buffer from being
        // treated as dead.
        benchmark::DoNotOptimize(DeformSkinnedMesh(info));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(DeformSkinnedMeshPNUV<2>)->Name("DeformSkinnedMesh2");
BENCHMARK(DeformSkinnedMeshPNUV<4>)->Name("DeformSkinnedMesh4");

template <int Bones> void PlainBlendPNUV(benchmark::State& state)
{
    DeformData& d = Data();
    // Picks the same influence array that Request selects for this bone count.
    const std::vector<UInt32>& influences = Bones == 2 ? d.influences2 : d.influences4;
    for (auto _ : state)
    {
        PlainBlendLoop<Bones>(d, influences);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(PlainBlendPNUV<2>)->Name("PlainBlendLoop2");
BENCHMARK(PlainBlendPNUV<4>)->Name("PlainBlendLoop4");

VEZUD_BENCH_RATIO("DeformSkinnedMesh over a plain blend loop (20,000 vertices, 2 bones)", "DeformSkinnedMesh2",
                  "PlainBlendLoop2", 1.1, true);
VEZUD_BENCH_RATIO("DeformSkinnedMesh over a plain blend loop (20,000 vertices, 4 bones)", "DeformSkinnedMesh4",
                  "PlainBlendLoop4", 1.1, true);
} // namespace
