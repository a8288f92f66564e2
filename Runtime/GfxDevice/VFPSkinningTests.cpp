/*
 * Tests the skinning kernels in VFP_SkinTable against SkinPlain, byte for byte, on seeded random
 * data. The table is indexed by bone count (1, 2, 4), layout and copied-word count (2, 4). Further
 * tests pin the rounding order with hand-picked matrices, check that blends equal single-bone
 * runs, and check that copied words and tangent w keep their bits. Influences builds the
 * per-vertex influence stream the kernels read, RunKernel runs one kernel into a buffer with
 * trailing guard bytes, and RandomSkin supplies the shared matrices and source vertices. Each
 * kernel's source range is as long as its output, so source vertices have the output's size.
 */
#include "Runtime/GfxDevice/VFPSkinning.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// Rows of VFP_SkinTable as bone counts, also passed to SkinPlain: row 0 is 1 bone, row 1 is 2, row
// 2 is 4.
constexpr int kBones[3] = {1, 2, 4};
// Columns of the table as copied words per vertex: column 0 copies 2, column 1 copies 4.
constexpr int kWords[2] = {2, 4};
// Matrices in RandomSkin; random bone indices are drawn from 0..5 to stay within them.
constexpr int kBoneCount = 6;

// Raw bit pattern of a float, so results are compared exactly: == would treat -0 and 0 as equal
// and a NaN as unequal to itself.
UInt32 Bits(float f)
{
    UInt32 u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Influence records for every vertex: weights then indices (just the index for one bone).
std::vector<UInt32> Influences(int bones, const std::vector<float>& weights, const std::vector<SInt32>& indices)
{
    std::vector<UInt32> records;
    // The vertex count comes from the indices, so weights may be empty for one bone; with more
    // bones, weights must hold at least as many entries as indices.
    const size_t count = indices.size() / bones;
    for (size_t v = 0; v < count; ++v)
    {
        // One bone stores no weight, so its record is a single word.
        if (bones > 1)
            for (int k = 0; k < bones; ++k)
                records.push_back(Bits(weights[v * bones + k]));
        for (int k = 0; k < bones; ++k)
            records.push_back(static_cast<UInt32>(indices[v * bones + k]));
    }
    return records;
}

// Runs kernel (bones, layout, words) over count vertices into a buffer with 16 guard bytes after the output.
std::vector<UInt8> RunKernel(VFP_SkinFunc kernel, SkinLayout layout, int words, const std::vector<Matrix4x4f>& matrices,
                             const std::vector<UInt8>& source, int count, const std::vector<UInt32>& influences)
{
    // Output bytes for count vertices; with count 0 the buffer is only the 16 guard bytes.
    const int size = SkinVertexSize(layout, words) * count;
    // The 0xCD fill marks untouched bytes; the 16 past size must still hold it after the call.
    std::vector<UInt8> out(size + 16, 0xCD);
    // The source end is size bytes past its start, so source must hold count vertices of the
    // output's size.
    kernel(matrices.data(), source.data(), source.data() + size, influences.data(), out.data());
    for (int i = size; i < size + 16; ++i)
        EXPECT_EQ(out[i], 0xCD) << "written past the output at byte " << i;
    // Guards are dropped so callers compare the output alone.
    out.resize(size);
    return out;
}

std::vector<UInt8> RunTable(int bonesRow, SkinLayout layout, int wordsColumn, const std::vector<Matrix4x4f>& matrices,
                            const std::vector<UInt8>& source, int count, const std::vector<UInt32>& influences)
{
    // One column index picks both the kernel and the word count, keeping SkinVertexSize in step
    // with the kernel.
    return RunKernel(VFP_SkinTable[bonesRow][layout][wordsColumn], layout, kWords[wordsColumn], matrices, source, count,
                     influences);
}

// Matrices and source vertices shared by the tests; the fixed seed 29 gives every run the same
// data.
struct RandomSkin
{
    // Tests keep drawing weights and indices from this generator after construction, so their data
    // depends on the order of the draws.
    std::mt19937 random{29};
    std::vector<Matrix4x4f> matrices = std::vector<Matrix4x4f>(kBoneCount);
    std::vector<UInt8> source;

    explicit RandomSkin(int count)
        : source(56 * count)
    {
        std::uniform_real_distribution<float> value(-10.0F, 10.0F);
        for (Matrix4x4f& m : matrices)
            for (float& e : m.m_Data)
                e = value(random);
        // Every 4-byte slot gets a finite float in [-10, 10), copied-word slots included, so
        // copied words carry float bit patterns.
        for (size_t i = 0; i < source.size(); i += 4)
        {
            const float f = value(random);
            std::memcpy(&source[i], &f, 4);
        }
    }
};
} // namespace

TEST(VFPSkinning, EveryKernelMatchesThePlainLoopBitForBit)
{
    const int count = 37;
    RandomSkin skin(count);
    std::uniform_real_distribution<float> weight(0.0F, 1.0F);
    std::uniform_int_distribution<SInt32> bone(0, kBoneCount - 1);
    // For each bone count, fresh weights in [0, 1) and indices in 0..5; weights are not
    // normalised, so each kernel blends raw products.
    for (int b = 0; b < 3; ++b)
    {
        std::vector<float> weights;
        std::vector<SInt32> indices;
        for (int i = 0; i < count * kBones[b]; ++i)
        {
            weights.push_back(weight(skin.random));
            indices.push_back(bone(skin.random));
        }
        const std::vector<UInt32> influences = Influences(kBones[b], weights, indices);
        for (int layout = kSkinP; layout <= kSkinPNT; ++layout)
            for (int w = 0; w < 2; ++w)
            {
                const SkinLayout l = static_cast<SkinLayout>(layout);
                const std::vector<UInt8> fast = RunTable(b, l, w, skin.matrices, skin.source, count, influences);
                std::vector<UInt8> plain(fast.size());
                // SkinPlain takes the actual bone and word counts rather than table indices.
                SkinPlain(kBones[b], l, kWords[w], skin.matrices.data(), skin.source.data(),
                          skin.source.data() + fast.size(), influences.data(), plain.data());
                EXPECT_EQ(fast, plain) << kBones[b] << " bones, layout " << layout << ", " << kWords[w] << " words";
            }
    }
    // Skinning in place reads each vertex before writing it.
    std::vector<float> weights(count * 4, 0.25F);
    // All four influences use bone 3 with weight 0.25.
    std::vector<SInt32> indices(count * 4, 3);
    const std::vector<UInt32> influences = Influences(4, weights, indices);
    const std::vector<UInt8> expected =
        RunKernel(VFP_Skin4PNT4, kSkinPNT, 4, skin.matrices, skin.source, count, influences);
    // A copy of the source's first vertices, passed to the next call as both input and output.
    std::vector<UInt8> inPlace(skin.source.begin(), skin.source.begin() + expected.size());
    VFP_Skin4PNT4(skin.matrices.data(), inPlace.data(), inPlace.data() + inPlace.size(), influences.data(),
                  inPlace.data());
    EXPECT_EQ(inPlace, expected);
}

TEST(VFPSkinning, EachStepRoundsOnItsOwnInTheFixedOrder)
{
    // 1 + 2^-12, whose square 1 + 2^-11 + 2^-24 is not exact in float.
    const float x = 1.0F + 1.0F / 4096.0F;
    // One zeroed 56-byte vertex; setPosition changes only x and y, so z and every other field stay
    // 0.
    std::vector<UInt8> source(56, 0);
    auto setPosition = [&](float px, float py)
    {
        std::memcpy(&source[0], &px, 4);
        std::memcpy(&source[4], &py, 4);
    };
    struct Case
    {
        const char* what;
        std::vector<Matrix4x4f> matrices;
        std::vector<float> weights;
        std::vector<SInt32> indices;
        float px, py;
        UInt32 expected; // bits of the position's x
    };
    Matrix4x4f fma, order, blendFma0, blendFma1;
    // A fused multiply-add gives x*x - 1 = 2^-11 + 2^-24; rounded products give 2^-11.
    fma.m_Data[0] = x;
    fma.m_Data[12] = -1.0F;
    // The translation starts the sum: 1e8 - 1e8 + 1 is 1; adding it last gives 0.
    order.m_Data[0] = -1.0F;
    order.m_Data[4] = 1.0F;
    order.m_Data[12] = 1e8F;
    // Bone 0 moves the zero position to x with weight x, and bone 1 moves it to -1 with weight 1.
    // The blend is therefore x*x - 1, which is 2^-11 only when the weight product is rounded
    // before the add.
    blendFma0.m_Data[12] = x;
    blendFma1.m_Data[12] = -1.0F;
    // Left to right, 1e8 + 1 - 1e8 + 1 is 1; pairwise or reversed sums give 0.
    std::vector<Matrix4x4f> sum(4);
    const float translations[4] = {1e8F, 1.0F, -1e8F, 1.0F};
    for (int k = 0; k < 4; ++k)
        sum[k].m_Data[12] = translations[k];
    const Case cases[] = {
        {"fused position", {fma}, {}, {0}, x, 0.0F, 0x3A000000u},
        {"translation first", {order}, {}, {0}, 1e8F, 1.0F, Bits(1.0F)},
        {"fused 2-bone blend", {blendFma0, blendFma1}, {x, 1.0F}, {0, 1}, 0.0F, 0.0F, 0x3A000000u},
        {"4-bone blend order", sum, {1.0F, 1.0F, 1.0F, 1.0F}, {0, 1, 2, 3}, 0.0F, 0.0F, Bits(1.0F)},
    };
    for (const Case& c : cases)
    {
        setPosition(c.px, c.py);
        const int bones = static_cast<int>(c.indices.size());
        // Table row from bone count: 1 gives 0, 2 gives 1, 4 gives 2.
        const int row = bones == 4 ? 2 : bones - 1;
        const std::vector<UInt32> influences = Influences(bones, c.weights, c.indices);
        for (int layout = kSkinP; layout <= kSkinPNT; ++layout)
        {
            const SkinLayout l = static_cast<SkinLayout>(layout);
            // One vertex, word column 0 (2 words), matching the 2 passed to SkinPlain; only the
            // first float, position x, is checked.
            const std::vector<UInt8> out = RunTable(row, l, 0, c.matrices, source, 1, influences);
            std::vector<UInt8> plain(out.size());
            SkinPlain(bones, l, 2, c.matrices.data(), source.data(), source.data() + out.size(), influences.data(),
                      plain.data());
            UInt32 got, reference;
            std::memcpy(&got, out.data(), 4);
            std::memcpy(&reference, plain.data(), 4);
            EXPECT_EQ(got, c.expected) << c.what << ", layout " << layout;
            // The plain loop must also give the stated bits, so both paths keep the same order of
            // steps.
            EXPECT_EQ(reference, c.expected) << c.what << " (plain), layout " << layout;
        }
    }
}

TEST(VFPSkinning, BlendsEqualTheMatchingSingleBone)
{
    const int count = 5;
    RandomSkin skin(count);
    // Every element is doubled, translation included, so the 1-bone run on these must equal a
    // 2-bone run with weights 1 and 1 on the same bone.
    std::vector<Matrix4x4f> doubled = skin.matrices;
    for (Matrix4x4f& m : doubled)
        for (float& e : m.m_Data)
            e *= 2.0F;
    struct Case
    {
        const char* what;
        float w0, w1;
        SInt32 i1;
        const std::vector<Matrix4x4f>* single; // the matrices the 1-bone kernel gets for bone 2
    };
    // Weights are used as stored: 1 and 1 double the translation as well as the linear part.
    const Case cases[] = {
        {"weights 1 and 0", 1.0F, 0.0F, 4, &skin.matrices},
        {"one bone at 0.5 and 0.5", 0.5F, 0.5F, 2, &skin.matrices},
        {"one bone at 1 and 1", 1.0F, 1.0F, 2, &doubled},
    };
    // Weights 1 and 0 give 1*r2 + 0*r4 = r2 exactly for a finite r4; 0.5 and 0.5 on bone 2 give
    // 0.5*r2 + 0.5*r2 = r2.
    for (const Case& c : cases)
    {
        std::vector<float> weights;
        std::vector<SInt32> indices;
        for (int v = 0; v < count; ++v)
        {
            weights.insert(weights.end(), {c.w0, c.w1});
            // Bone 2 always takes the first slot; the second is bone 4 or bone 2 again.
            indices.insert(indices.end(), {2, c.i1});
        }
        const std::vector<UInt32> two = Influences(2, weights, indices);
        // One-bone records are a bare index each, all bone 2.
        const std::vector<UInt32> one(count, 2u);
        for (int layout = kSkinP; layout <= kSkinPNT; ++layout)
            for (int w = 0; w < 2; ++w)
            {
                const SkinLayout l = static_cast<SkinLayout>(layout);
                // The 2-bone run always uses the original matrices; only the 1-bone run switches
                // to c.single.
                EXPECT_EQ(RunTable(1, l, w, skin.matrices, skin.source, count, two),
                          RunTable(0, l, w, *c.single, skin.source, count, one))
                    << c.what << ", layout " << layout << ", " << kWords[w] << " words";
            }
    }
}

TEST(VFPSkinning, CopiedWordsAndTangentWKeepTheirBitsAndCountZeroWritesNothing)
{
    // Position, normal, four words, tangent.
    UInt32 vertex[14] = {};
    // Arbitrary 32-bit patterns for the four copied-word slots.
    const UInt32 words[4] = {0x7F800001u, 0xFFFFFFFFu, 0x00000001u, 0x3F800000u};
    std::memcpy(&vertex[6], words, sizeof(words));
    const float tangent[3] = {1.0F, 0.0F, 0.0F};
    std::memcpy(&vertex[10], tangent, sizeof(tangent));
    vertex[13] = Bits(-1.0F);
    // One vertex of 14 words: position 0..2, normal 3..5, words 6..9, tangent 10..13.
    std::vector<UInt8> source(reinterpret_cast<UInt8*>(vertex), reinterpret_cast<UInt8*>(vertex) + sizeof(vertex));
    std::vector<Matrix4x4f> matrices(1);
    // Scale -3 on x maps the tangent (1, 0, 0) to (-3, 0, 0).
    matrices[0].SetScale(Vector3f(-3.0F, 2.0F, 2.0F));
    // Four quarters of bone 0 sum as -0.75, -1.5, -2.25, -3, each exact, so t[0] is exactly -3.
    const std::vector<UInt32> influences = Influences(4, {0.25F, 0.25F, 0.25F, 0.25F}, {0, 0, 0, 0});

    // Row 2 (4 bones), PNT, column 1 (4 words); in the output, words start at 24, the tangent at
    // 40 and tangent w at 52.
    std::vector<UInt8> out = RunTable(2, kSkinPNT, 1, matrices, source, 1, influences);
    EXPECT_EQ(std::memcmp(out.data() + 24, words, sizeof(words)), 0);
    float t[4];
    std::memcpy(t, out.data() + 40, sizeof(t));
    EXPECT_EQ(t[0], -3.0F);
    EXPECT_EQ(Bits(t[3]), Bits(-1.0F));
    // A different tangent w pattern, written back into the source and checked bit for bit at byte
    // 52.
    vertex[13] = 0x7F800001u;
    std::memcpy(source.data(), vertex, sizeof(vertex));
    out = RunTable(2, kSkinPNT, 1, matrices, source, 1, influences);
    EXPECT_EQ(std::memcmp(out.data() + 52, &vertex[13], 4), 0);

    // RunKernel() checks the guard bytes; with count 0 they are all the output there is.
    for (int b = 0; b < 3; ++b)
        for (int layout = kSkinP; layout <= kSkinPNT; ++layout)
            for (int w = 0; w < 2; ++w)
                EXPECT_TRUE(RunTable(b, static_cast<SkinLayout>(layout), w, matrices, source, 0, influences).empty());
}
