/*
 * Checks the packed form of a rotation curve: key times kept as hundredths, the per-key rotation
 * header and component fields, the slope block and wrap modes, and the refusal of damaged records
 * by Validate and Decode. Each test builds a QuaternionCurve, encodes it into a
 * CompressedAnimationCurve, inspects the packed members (m_Data, m_BitSize, m_NumItems, m_Start,
 * m_Range) directly, then decodes back and compares. Rotations makes a record of identical keys,
 * and Bits reads raw bit fields out of a packed byte vector.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"

namespace
{
typedef KeyframeTpl<Quaternionf> QuatKey;

// One key per given time, every key holding the same value; the header test checks that this path
// comes back from Decode.
QuaternionCurve Rotations(std::initializer_list<float> times, Quaternionf value = Quaternionf(0, 0, 0, 1))
{
    QuaternionCurve record;
    record.path = "Root/Arm";
    for (float t : times)
        record.curve.AddKey(QuatKey(t, value));
    return record;
}

// Reads count bits starting at bit first, least significant bit of each byte first, and puts the
// i-th bit read at bit i of the result; e.g. a single byte 0x05 read from bit 0 for 3 bits gives
// 5.
UInt32 Bits(const std::vector<UInt8>& data, int first, int count)
{
    UInt32 value = 0;
    for (int i = 0; i < count; ++i)
        value |= UInt32((data[size_t(first + i) / 8] >> ((first + i) % 8)) & 1) << i;
    return value;
}
} // namespace

TEST(CompressedAnimationCurve, KeyTimesAreDeltaCodedHundredths)
{
    CompressedAnimationCurve compressed;
    compressed.Encode(Rotations({0.0F, 0.5F, 1.0F}));
    EXPECT_EQ(compressed.m_Times.m_BitSize, 6);
    EXPECT_EQ(compressed.m_Times.m_Data, (std::vector<UInt8>{0x80, 0x2C, 0x03}));

    // Expected decodes: times come back truncated to hundredths (1.239 gives 1.23, a first time of
    // 0.0299 gives 0.02), and a negative first time comes back as 0 with the one-second gaps kept,
    // so -1, 0, 1 decode as 0, 1, 2.
    struct Case
    {
        std::vector<float> times;
        std::vector<float> decoded;
    } cases[] = {
        {{0.0F, 0.5F, 1.0F}, {0.0F, 0.5F, 1.0F}},
        {{0.0F, 1.239F}, {0.0F, 1.23F}},
        {{0.0299F, 0.5F}, {0.02F, 0.5F}},
        {{-1.0F, 0.0F, 1.0F}, {0.0F, 1.0F, 2.0F}},
    };
    // The one object is encoded again for every case, so the count and time checks hold only if
    // each Encode replaces the record before it.
    for (const Case& c : cases)
    {
        QuaternionCurve record;
        for (float t : c.times)
            record.curve.AddKey(QuatKey(t, Quaternionf(0, 0, 0, 1)));
        compressed.Encode(record);
        QuaternionCurve decoded;
        ASSERT_TRUE(compressed.Decode(decoded));
        ASSERT_EQ(decoded.curve.GetKeyCount(), int(c.decoded.size()));
        for (size_t k = 0; k < c.decoded.size(); ++k)
            EXPECT_FLOAT_EQ(decoded.curve.GetKey(int(k)).time, c.decoded[k]) << c.times[k];
    }

    // A single key has no gap between times to store, so the time stream has width 0 and no bytes.
    compressed.Encode(Rotations({0.0F}));
    EXPECT_EQ(compressed.m_Times.m_BitSize, 0);
    EXPECT_TRUE(compressed.m_Times.m_Data.empty());
}

TEST(CompressedAnimationCurve, RotationsKeepTheirLargestComponentInTheHeader)
{
    CompressedAnimationCurve compressed;
    compressed.Encode(Rotations({0.0F}, Quaternionf(0, 0, 0, 1)));
    const std::vector<UInt8>& data = compressed.m_Values.m_Data;
    ASSERT_EQ(data.size(), 4u);
    // The first 3 bits name the largest component, here w at index 3; the next three fields, 9, 10
    // and 10 bits wide, hold the remaining components in order.
    EXPECT_EQ(Bits(data, 0, 3), 3u);
    // Zero lands on the middle code of each width: 255 of 511, then 511 of 1023.
    EXPECT_EQ(Bits(data, 3, 9), 255u);
    EXPECT_EQ(Bits(data, 12, 10), 511u);
    EXPECT_EQ(Bits(data, 22, 10), 511u);
    QuaternionCurve decoded;
    ASSERT_TRUE(compressed.Decode(decoded));
    const Quaternionf q = decoded.curve.GetKey(0).value;
    // The expectations match a code c of n bits decoding as 2c/(2^n - 1) - 1: 2·255/511 - 1 ≈
    // -0.001957 for x and 2·511/1023 - 1 ≈ -0.0009775 for y and z, with w just below 1.
    EXPECT_NEAR(q.x, -0.001957F, 1e-6F);
    EXPECT_NEAR(q.y, -0.0009775F, 1e-6F);
    EXPECT_NEAR(q.z, -0.0009775F, 1e-6F);
    EXPECT_NEAR(q.w, 0.999997F, 1e-6F);
    EXPECT_EQ(decoded.path, "Root/Arm");

    compressed.Encode(Rotations({0.0F}, Quaternionf(0, 0, 0, -1)));
    // A negative largest component adds 4 to the index 3, giving 7, and w decodes negative.
    EXPECT_EQ(Bits(compressed.m_Values.m_Data, 0, 3), 7u);
    ASSERT_TRUE(compressed.Decode(decoded));
    EXPECT_LT(decoded.curve.GetKey(0).value.w, -0.99F);

    compressed.Encode(Rotations({0.0F}, Quaternionf(0.5F, 0.5F, 0.5F, 0.5F)));
    // With all four components equal the first, x, counts as largest, so the index is 0 and y
    // fills the 9-bit field: 0.5 sits at 0.75 of the way from -1 to 1, code 383.
    EXPECT_EQ(Bits(compressed.m_Values.m_Data, 0, 3), 0u);
    EXPECT_EQ(Bits(compressed.m_Values.m_Data, 3, 9), UInt32(511 * 0.75F)); // y with 9 bits
}

TEST(CompressedAnimationCurve, SlopesAndWrapModes)
{
    QuaternionCurve record = Rotations({0.0F, 1.0F});
    record.curve.SetPreInfinity(kWrapModePingPong);
    record.curve.SetPostInfinity(kWrapModeLoop);
    CompressedAnimationCurve compressed;
    compressed.Encode(record);
    // Two keys of four components with in and out slopes equal give one set of 8 items, and a
    // range of 0 because every slope is 0.
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 8u);
    EXPECT_EQ(compressed.m_Slopes.m_Range, 0.0F);
    // Ping-pong is stored as 0 and loop as 1, and Decode puts the same internal values back on the
    // curve.
    EXPECT_EQ(compressed.m_PreInfinity, 0);
    EXPECT_EQ(compressed.m_PostInfinity, 1);
    QuaternionCurve decoded;
    ASSERT_TRUE(compressed.Decode(decoded));
    EXPECT_EQ(decoded.curve.GetKey(1).outSlope.y, 0.0F);
    EXPECT_EQ(decoded.curve.GetPreInfinityInternal(), 0);
    EXPECT_EQ(decoded.curve.GetPostInfinityInternal(), 1);

    // One key with different slopes: in-slopes then out-slopes, each over the whole range in 6 bits.
    record.curve.GetKeys()[1].inSlope = Quaternionf(0, 1, 0, 0);
    record.curve.GetKeys()[1].outSlope = Quaternionf(0, -1, 0, 0);
    compressed.Encode(record);
    // One key whose in and out slopes differ makes both sets stored, 16 items.
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 16u);
    ASSERT_TRUE(compressed.Decode(decoded));
    EXPECT_FLOAT_EQ(decoded.curve.GetKey(1).inSlope.y, 1.0F);
    EXPECT_FLOAT_EQ(decoded.curve.GetKey(1).outSlope.y, -1.0F);
    // Key 0's slope of 0 comes back only approximately: 6 bits over the range from -1 to 1 give
    // steps of 2/63.
    EXPECT_NEAR(decoded.curve.GetKey(0).inSlope.y, 0.0F, 2.0F / 63.0F);

    QuaternionCurve empty;
    compressed.Encode(empty);
    // With no keys the slope bounds keep their starting values, +infinity and -infinity, every
    // stream is empty, and decoding still succeeds with zero keys.
    EXPECT_EQ(compressed.m_Slopes.m_Start, std::numeric_limits<float>::infinity());
    EXPECT_EQ(compressed.m_Slopes.m_Range, -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(compressed.m_Times.m_Data.empty() && compressed.m_Values.m_Data.empty() &&
                compressed.m_Slopes.m_Data.empty());
    ASSERT_TRUE(compressed.Decode(decoded));
    EXPECT_EQ(decoded.curve.GetKeyCount(), 0);
}

TEST(CompressedAnimationCurve, RecordsThatDoNotDescribeWholeKeysAreRefused)
{
    CompressedAnimationCurve good;
    good.Encode(Rotations({0.0F, 0.5F, 1.0F}));
    // An intact record validates with an empty reason; every case then damages its own copy of it.
    ASSERT_EQ(good.Validate(), "");
    struct Case
    {
        void (*damage)(CompressedAnimationCurve&);
        const char* reason;
    } cases[] = {
        {[](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 33; }, "a bit size above 32"},
        {[](CompressedAnimationCurve& c) { c.m_Slopes.m_BitSize = 200; }, "a bit size above 32"},
        {[](CompressedAnimationCurve& c) { c.m_Times.m_Data.push_back(0); }, "key times of another size"},
        {[](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = 0xFFFFFFFF; }, "key times of another size"},
        {[](CompressedAnimationCurve& c) { c.m_Values.m_NumItems = 2; }, "another number of rotations"},
        {[](CompressedAnimationCurve& c) { c.m_Values.m_Data.pop_back(); }, "rotations of another size"},
        {[](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 13; }, "a slope count other than 4 or 8"},
        {[](CompressedAnimationCurve& c) { c.m_Slopes.m_Data.clear(); }, "slopes of another size"},
    };
    for (const Case& c : cases)
    {
        // Copied per case so the damage of one case never carries into the next.
        CompressedAnimationCurve damaged = good;
        c.damage(damaged);
        EXPECT_NE(damaged.Validate().find(c.reason), std::string::npos) << c.reason;
        // The output starts with two keys, so the check below shows that a refused Decode clears
        // the curve.
        QuaternionCurve decoded = Rotations({5.0F, 6.0F});
        EXPECT_FALSE(damaged.Decode(decoded)) << c.reason;
        EXPECT_EQ(decoded.curve.GetKeyCount(), 0) << c.reason;
    }
}
