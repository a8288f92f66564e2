/*
 * Tests the batch transform kernels. Each of the 18 entries in VFP_TransformBatchTable must match
 * TransformBatchPlain byte for byte on seeded random data, and a named entry point must match its
 * table slot. Two hand-built matrices pin the rounding order of the position sum. One PNT vertex
 * with five words is checked field by field, including that nothing is written past it, and counts
 * 0 and 1 are checked for output size. Source lays out 64-byte interleaved vertices, and
 * OutputSize gives each row's packed output size.
 */
#include "Runtime/GfxDevice/VFPTransformBatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Float bit pattern, for exact comparisons.
UInt32 Bits(float f)
{
    UInt32 u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Inverse of Bits.
float FromBits(UInt32 u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Packed bytes per vertex; for example, PNT with 5 words is 12 + 12 + 20 + 16 = 60.
int OutputSize(int row, int words)
{
    return 12 + (row >= kTransformBatchPN ? 12 : 0) + 4 * words + (row == kTransformBatchPNT ? 16 : 0);
}

// Interleaved source: position, normal, five words, tangent (stride 64, a few bytes of slack at the end).
struct Source
{
    // Position at 0..11, normal at 12..23, five words at 24..43, tangent at 44..59, then 4 bytes
    // of slack.
    static constexpr int kStride = 64;
    std::vector<UInt8> bytes;
    // Bytes start zeroed, so fields a test doesn't set are 0.
    explicit Source(int count)
        : bytes(count * kStride)
    {
    }
    float* Position(int i) { return reinterpret_cast<float*>(&bytes[i * kStride]); }
    UInt32* Words(int i) { return reinterpret_cast<UInt32*>(&bytes[i * kStride + 24]); }
    float* Tangent(int i) { return reinterpret_cast<float*>(&bytes[i * kStride + 44]); }
    // One past the last of count vertices; the kernels stop there.
    const float* End(int count) { return reinterpret_cast<const float*>(bytes.data() + count * kStride); }
};

void RunKernel(int row, int words, Source& source, int count, const Matrix4x4f& m, void* out)
{
    // Always passes words and tangent, which the kernels of rows that don't use them never read.
    VFP_TransformBatchTable[row][words](source.Position(0), source.End(count), source.Words(0), &m, out,
                                        Source::kStride, source.Tangent(0));
}
} // namespace

TEST(VFPTransformBatch, EveryKernelMatchesThePlainLoopBitForBit)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-100.0F, 100.0F);
    const int count = 37;
    Source source(count);
    for (int i = 0; i < count; ++i)
    {
        // Indices 0..5 fill the position and the normal that follows it.
        for (int k = 0; k < 6; ++k)
            source.Position(i)[k] = value(random);
        for (int k = 0; k < 5; ++k)
            source.Words(i)[k] = static_cast<UInt32>(random());
        for (int k = 0; k < 4; ++k)
            source.Tangent(i)[k] = value(random);
    }
    Matrix4x4f m;
    for (float& e : m.m_Data)
        e = value(random);

    for (int row = 0; row < 3; ++row)
        for (int words = 0; words <= 5; ++words)
        {
            // memcmp over the whole output compares bytes, so NaN patterns must match too.
            const size_t size = OutputSize(row, words) * count;
            std::vector<UInt8> fast(size), plain(size);
            RunKernel(row, words, source, count, m, fast.data());
            TransformBatchPlain(row >= kTransformBatchPN, row == kTransformBatchPNT, words, source.Position(0),
                                source.End(count), source.Words(0), &m, plain.data(), Source::kStride,
                                source.Tangent(0));
            EXPECT_EQ(std::memcmp(fast.data(), plain.data(), size), 0) << "row " << row << " words " << words;
        }

    // The named entry points are the table's kernels.
    std::vector<UInt8> named(OutputSize(2, 5) * count), fromTable(OutputSize(2, 5) * count);
    VFP_TransformBatchPNT5(source.Position(0), source.End(count), source.Words(0), &m, named.data(), Source::kStride,
                           source.Tangent(0));
    RunKernel(2, 5, source, count, m, fromTable.data());
    EXPECT_EQ(named, fromTable);
}

TEST(VFPTransformBatch, PositionsRoundEachStepInTheFixedOrder)
{
    Source source(1);
    // Fused multiply-add detector: x*x - 1 with x = 1 + 2^-12 is exactly 2^-11 when the product is rounded.
    Matrix4x4f fma;
    const float x = 1.0F + 1.0F / 4096.0F;
    fma.m_Data[0] = x;
    fma.m_Data[12] = -1.0F;
    source.Position(0)[0] = x;
    float out[3];
    // Null copy source, since P0 copies no words; out holds exactly P0's 12 bytes.
    VFP_TransformBatchP0(source.Position(0), source.End(1), nullptr, &fma, out, Source::kStride);
    EXPECT_EQ(Bits(out[0]), 0x3A000000u);

    // The translation starts the sum: 1e8 + -1e8 + 1 is 1; adding it last would give 0.
    Matrix4x4f order;
    order.m_Data[0] = -1.0F;
    order.m_Data[4] = 1.0F;
    order.m_Data[12] = 1e8F;
    source.Position(0)[0] = 1e8F;
    source.Position(0)[1] = 1.0F;
    source.Position(0)[2] = 0.0F;
    VFP_TransformBatchP0(source.Position(0), source.End(1), nullptr, &order, out, Source::kStride);
    // ((1e8 + -1*1e8) + 1*1) + 0*z gives 1.
    EXPECT_EQ(out[0], 1.0F);
    float plain[3];
    TransformBatchPlain(false, false, 0, source.Position(0), source.End(1), nullptr, &order, plain, Source::kStride,
                        nullptr);
    EXPECT_EQ(plain[0], 1.0F);
}

TEST(VFPTransformBatch, ProjectiveRowIgnoredNormalsScaledWordsAndTangentWCopied)
{
    Source source(1);
    float* p = source.Position(0);
    p[0] = 1.0F, p[1] = 2.0F, p[2] = 3.0F; // position
    p[3] = 0.0F, p[4] = 0.6F, p[5] = 0.8F; // unit normal
    const UInt32 words[5] = {0x7F800001u, 0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u};
    std::memcpy(source.Words(0), words, sizeof(words));
    float* t = source.Tangent(0);
    t[0] = 1.0F, t[1] = 0.0F, t[2] = 0.0F;
    const UInt32 signallingNaN = 0x7F800001u;
    std::memcpy(&t[3], &signallingNaN, 4);

    Matrix4x4f m;
    m.SetScale(Vector3f(2.0F, 2.0F, 2.0F));
    m.m_Data[12] = 10.0F;
    // Projective-row entries; no output may show them.
    m.m_Data[3] = 5.0F; // projective row other than (0, 0, 0, 1)
    m.m_Data[7] = 6.0F;
    m.m_Data[15] = 9.0F;

    UInt8 out[60 + 8];
    std::memset(out, 0xCD, sizeof(out));
    VFP_TransformBatchPNT5(source.Position(0), source.End(1), source.Words(0), &m, out, Source::kStride,
                           source.Tangent(0));
    float f[15];
    std::memcpy(f, out, sizeof(f));
    // x = 10 + 2*1 = 12, y = 2*2 = 4, z = 2*3 = 6, with the translation set only on x.
    EXPECT_EQ(f[0], 12.0F);
    EXPECT_EQ(f[1], 4.0F);
    EXPECT_EQ(f[2], 6.0F);
    // A unit normal times scale 2, not renormalised; a float tolerance is used because 0.6 and 0.8
    // are inexact.
    EXPECT_FLOAT_EQ(std::sqrt(f[3] * f[3] + f[4] * f[4] + f[5] * f[5]), 2.0F);
    // Five words between the normal and the tangent, in source order, bit for bit.
    EXPECT_EQ(std::memcmp(out + 24, words, sizeof(words)), 0);
    // f[11] is tangent x at byte 44: 1 scaled by 2.
    EXPECT_EQ(FromBits(Bits(f[11])), 2.0F);
    UInt32 w;
    // Tangent w at byte 56 must keep the signalling NaN bits.
    std::memcpy(&w, out + 56, 4);
    EXPECT_EQ(w, signallingNaN);
    for (int i = 60; i < 68; ++i)
        EXPECT_EQ(out[i], 0xCD) << "written past the vertex at " << i;
}

TEST(VFPTransformBatch, CountZeroWritesNothingAndCountOneOneVertex)
{
    // Two zeroed vertices; the matrix keeps its default value.
    Source source(2);
    Matrix4x4f m;
    for (int row = 0; row < 3; ++row)
        for (int words = 0; words <= 5; ++words)
        {
            UInt8 out[2 * 60];
            std::memset(out, 0xAB, sizeof(out));
            // Count 0 makes End(0) equal Position(0), so nothing is processed.
            RunKernel(row, words, source, 0, m, out);
            for (UInt8 b : out)
                ASSERT_EQ(b, 0xAB) << "row " << row << " words " << words;
            RunKernel(row, words, source, 1, m, out);
            // After count 1, every byte past one vertex's output must still hold 0xAB.
            const int size = OutputSize(row, words);
            for (int i = size; i < int(sizeof(out)); ++i)
                ASSERT_EQ(out[i], 0xAB) << "row " << row << " words " << words << " byte " << i;
        }
}
