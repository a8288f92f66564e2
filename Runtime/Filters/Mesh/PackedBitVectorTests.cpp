/*
 * Tests the packed vectors through their serialized bytes and through pack and unpack round trips.
 * The helpers write a value with the binary transfer, read it back only if the whole buffer is
 * consumed without error, and list the field names the type tree records. Hand-traced cases fix
 * the exact byte layout of small integer streams, the quantisation bound for floats, and the
 * quaternion header and component widths. Records that claim more bits than they hold must be
 * refused without writing any output.
 */
#include "Runtime/Filters/Mesh/PackedBitVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

namespace
{
template <class T> SerializeBuffer Write(T& value)
{
    SerializeBuffer buffer;
    MemoryCacheWriter sink(buffer);
    BinaryWriteTransfer transfer;
    transfer.SetWriter(sink);
    transfer.Transfer(value, "value");
    transfer.CompleteWriting();
    return buffer;
}

// Requiring end == buffer.size() makes any mismatch in alignment padding fail the read.
template <class T> bool Read(T& value, const SerializeBuffer& buffer)
{
    MemoryCacheReader source(buffer.data(), buffer.size());
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(source, 0, buffer.size());
    transfer.Transfer(value, "value");
    size_t end = transfer.GetCachedReader().EndReading();
    return !transfer.GetCachedReader().HasError() && end == buffer.size();
}

// The type name followed by each child field name, space-separated, in the order Transfer visits
// them.
template <class T> std::string FieldsOf(T& value)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.Transfer(value, "value");
    std::string names = tree.m_Type;
    for (const TypeTree& child : tree.m_Children)
        names += " " + child.m_Name;
    return names;
}
} // namespace

TEST(PackedBitVector, SerializedFormOfEachKind)
{
    PackedFloatVector floats;
    PackedIntVector ints;
    PackedQuatVector quats;
    // All three kinds share one type name, so only their field lists tell them apart.
    EXPECT_EQ("PackedBitVector m_NumItems m_Range m_Start m_Data m_BitSize", FieldsOf(floats));
    EXPECT_EQ("PackedBitVector m_NumItems m_Data m_BitSize", FieldsOf(ints));
    EXPECT_EQ("PackedBitVector m_NumItems m_Data", FieldsOf(quats));

    // 3 values in 2 bits: count, one data byte padded to 4, the bit size padded to 4.
    const UInt32 values[] = {0, 1, 2};
    ints.PackInts(values, 3);
    SerializeBuffer bytes = Write(ints);
    // 0x24 is 0 in bits 0-1, 1 in bits 2-3 (0x04) and 2 in bits 4-5 (0x20).
    const std::vector<UInt8> expected = {3, 0, 0, 0, 1, 0, 0, 0, 0x24, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(expected, std::vector<UInt8>(bytes.begin(), bytes.end()));
    PackedIntVector back;
    ASSERT_TRUE(Read(back, bytes));
    UInt32 out[3] = {};
    ASSERT_TRUE(back.UnpackInts(out));
    EXPECT_EQ(2U, out[2]);

    const float samples[] = {0.0F, 0.25F, 1.0F};
    // One item per chunk with a 4-byte stride packs the three floats as contiguous items over
    // range 1.
    floats.PackFloats(samples, 1, 4, 3, 16, false);
    PackedFloatVector floatsBack;
    ASSERT_TRUE(Read(floatsBack, Write(floats)));
    EXPECT_EQ(floats.m_Data, floatsBack.m_Data);
    EXPECT_EQ(16, floatsBack.m_BitSize);
    EXPECT_EQ(1.0F, floatsBack.m_Range);
}

TEST(PackedBitVector, IntBitSizes)
{
    struct Case
    {
        std::vector<UInt32> values;
        int bits;
        size_t bytes;
    };
    // Each case gives the values, the expected bit size and the byte count; a lone 0 takes 0 bits
    // and no data yet still unpacks over the prefilled 7s.
    const Case cases[] = {
        {{0, 1, 2}, 2, 1},         {{0}, 0, 0},         {{255}, 8, 1},
        {{0xFFFFFFFFU, 1}, 32, 8}, {{1U << 25}, 26, 4}, {{50, 50, 0}, 6, 3},
    };
    for (const Case& c : cases)
    {
        PackedIntVector vector;
        vector.PackInts(c.values.data(), int(c.values.size()));
        // c.values[0] identifies the failing case.
        EXPECT_EQ(c.bits, vector.m_BitSize) << c.values[0];
        EXPECT_EQ(c.bytes, vector.m_Data.size()) << c.values[0];
        std::vector<UInt32> out(c.values.size(), 7);
        ASSERT_TRUE(vector.UnpackInts(out.data()));
        EXPECT_EQ(c.values, out);
    }
    // Deltas 0, 50, 50 in 6 bits: the stream of key times.
    const UInt32 deltas[] = {0, 50, 50};
    PackedIntVector times;
    times.PackInts(deltas, 3);
    // 50 is 110010: the first 50 at bits 6-11 sets bit 7 (0x80) and bits 10-11 (0x0C), the second
    // at bits 12-17 sets bit 13 (0x20) and bits 16-17 (0x03).
    EXPECT_EQ((std::vector<UInt8>{0x80, 0x2C, 0x03}), times.m_Data);

    const UInt16 indices[] = {7, 65535, 3};
    PackedIntVector shorts;
    shorts.PackInts(indices, 3);
    UInt16 shortOut[3] = {};
    ASSERT_TRUE(shorts.UnpackInts(shortOut));
    // 65535 needs all 16 bits, and the UInt16 overloads round-trip it.
    EXPECT_EQ(65535, shortOut[1]);
}

TEST(PackedBitVector, FloatsQuantiseWithinOneStep)
{
    // Strided chunks: two floats of every three.
    const float data[] = {0.0F, 1.0F, 99.0F, 0.3F, 0.7F, 99.0F, 0.5F, 0.25F, 99.0F};
    PackedFloatVector vector;
    // A 12-byte stride with two items per chunk skips the 99s in both passes, so the range stays 1
    // and 6 items of 8 bits take 6 bytes.
    vector.PackFloats(data, 2, 12, 3, 8, false);
    EXPECT_EQ(6U, vector.m_NumItems);
    EXPECT_EQ(0.0F, vector.m_Start);
    EXPECT_EQ(1.0F, vector.m_Range);
    EXPECT_EQ(6U, vector.m_Data.size());
    float out[9] = {-1, -1, -5, -1, -1, -5, -1, -1, -5};
    ASSERT_TRUE(vector.UnpackFloats(out, 2, 12));
    for (int i = 0; i < 9; ++i)
    {
        if (i % 3 == 2)
        {
            EXPECT_EQ(-5.0F, out[i]) << "left alone";
            continue;
        }
        // Truncation puts each decoded value at or below its input and at most one 8-bit step,
        // 1/255, beneath it.
        EXPECT_LE(out[i], data[i] + 1e-6F) << i;
        EXPECT_GE(out[i], data[i] - 1.0F / 255.0F - 1e-6F) << i;
    }
    // From item 2 on, one chunk.
    float part[2] = {};
    // Item 2 is 0.3, read from bit 16; the 8-byte stride writes the two outputs next to each
    // other.
    ASSERT_TRUE(vector.UnpackFloats(part, 2, 8, 2, 1));
    EXPECT_NEAR(0.3F, part[0], 1.0F / 255.0F);
    // Start 6 plus one chunk of 2 needs 8 items, but only 6 exist.
    EXPECT_FALSE(vector.UnpackFloats(part, 2, 8, 6, 1)) << "past the last item";

    // Equal values: range 0, every value the start.
    const float flat[] = {2.5F, 2.5F, 2.5F};
    // Range 0 encodes every item as code 0, which decodes to the start.
    vector.PackFloats(flat, 1, 4, 3, 8, false);
    EXPECT_EQ(0.0F, vector.m_Range);
    float flatOut[3] = {};
    ASSERT_TRUE(vector.UnpackFloats(flatOut, 1, 4));
    EXPECT_EQ(2.5F, flatOut[2]);

    // Adjusted sizes follow the range; a zero range adjusts to 0 bits and still decodes.
    struct Case
    {
        float high;
        int bits;
    };
    // Base 16 plus ceil(log2(high)); a high of 0 gives range 0, 0 bits and empty data.
    for (const Case& c : {Case{1.0F, 16}, Case{4.0F, 18}, Case{0.25F, 14}, Case{0.0F, 0}})
    {
        const float span[] = {0.0F, c.high};
        vector.PackFloats(span, 2, 8, 1, 16, true);
        EXPECT_EQ(c.bits, vector.m_BitSize) << c.high;
        float spanOut[2] = {-1, -1};
        ASSERT_TRUE(vector.UnpackFloats(spanOut, 2, 8));
        EXPECT_NEAR(c.high, spanOut[1], c.high / 1000.0F + 1e-6F);
    }

    // 32 bits: the largest code is all ones.
    const float wide[] = {-1.0F, 1.0F};
    vector.PackFloats(wide, 1, 4, 2, 32, false);
    // -1 maps to code 0; 1 takes the saturating branch and becomes all ones.
    EXPECT_EQ((std::vector<UInt8>{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), vector.m_Data);
}

TEST(PackedBitVector, Quaternions)
{
    const Quaternionf identity(0, 0, 0, 1);
    PackedQuatVector vector;
    vector.PackQuats(&identity, 1);
    // Header 3, x in 9 bits (255), y and z in 10 bits (511).
    const UInt32 word =
        vector.m_Data[0] | (vector.m_Data[1] << 8) | (vector.m_Data[2] << 16) | (vector.m_Data[3] << 24);
    EXPECT_EQ(3U, word & 7);
    EXPECT_EQ(255U, (word >> 3) & 511);
    EXPECT_EQ(511U, (word >> 12) & 1023);
    EXPECT_EQ(511U, (word >> 22) & 1023);
    Quaternionf out;
    ASSERT_TRUE(vector.UnpackQuats(&out));
    // 255 / 255.5 - 1 and 511 / 511.5 - 1; w is rebuilt from the unit length.
    EXPECT_NEAR(-0.001957F, out.x, 1e-6F);
    EXPECT_NEAR(-0.0009775F, out.y, 1e-6F);
    EXPECT_NEAR(0.999997F, out.w, 1e-6F);

    const Quaternionf negative(0, 0, 0, -1);
    vector.PackQuats(&negative, 1);
    // 7 is index 3 with the sign bit 4.
    EXPECT_EQ(7, vector.m_Data[0] & 7);
    ASSERT_TRUE(vector.UnpackQuats(&out));
    EXPECT_LT(out.w, -0.999F);

    const Quaternionf even(0.5F, 0.5F, 0.5F, 0.5F);
    vector.PackQuats(&even, 1);
    EXPECT_EQ(0, vector.m_Data[0] & 7) << "ties keep x";
    ASSERT_TRUE(vector.UnpackQuats(&out));
    // x was dropped and comes back from the square root of what the other three leave.
    EXPECT_NEAR(0.5F, out.x, 0.01F);
}

TEST(PackedBitVector, RecordsShortOfTheirBitsAreRefused)
{
    PackedIntVector ints;
    ints.m_NumItems = 100;
    ints.m_BitSize = 16;
    // 100 items of 16 bits need 200 bytes, but only 10 are held.
    ints.m_Data.assign(10, 0);
    std::vector<UInt32> out(100, 9);
    EXPECT_FALSE(ints.UnpackInts(out.data()));
    EXPECT_EQ(9U, out[0]) << "nothing written";
    // 40 bits are refused even with no items and so no data needed.
    ints.m_BitSize = 40;
    ints.m_NumItems = 0;
    EXPECT_FALSE(ints.UnpackInts(out.data()));

    PackedFloatVector floats;
    // This needs 4 * 0xFFFFFFFF bytes, counted in 64 bits so it cannot wrap to a small count,
    // while the data is empty.
    floats.m_NumItems = 0xFFFFFFFFU;
    floats.m_BitSize = 32;
    float f = 0;
    EXPECT_FALSE(floats.UnpackFloats(&f, 1, 4, 0, 1));

    PackedQuatVector quats;
    quats.m_NumItems = 2;
    // Two quaternions need 8 bytes, one more than held.
    quats.m_Data.assign(7, 0);
    Quaternionf q[2];
    EXPECT_FALSE(quats.UnpackQuats(q));
}
