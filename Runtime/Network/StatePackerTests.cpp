/*
 * Tests the delta packer through its wire format. Each test writes fields with one packer, checks
 * the bits used or the change bits on the stream, then reads them back with a second packer over
 * the same stream. In delta mode the writer's and the reader's buffers are compared, since both
 * sides must build the same base for the next update. A base is reused by passing a buffer's data
 * and size to a later packer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Network/StatePacker.h"

namespace
{
// One delta update of a single float: writes against the base, answers the change bit on the wire, and makes the
// new buffer the base.
bool SendFloat(float value, float threshold, std::vector<UInt8>& base)
{
    Net::BitStream stream;
    std::vector<UInt8> buffer;
    StatePacker packer(stream, &buffer, base.data(), base.size(), false);
    packer.SerializeFloat(value, threshold);
    bool bit = false;
    // The change bit is the first bit a delta float writes, so one bit read from the start of this
    // stream is it.
    EXPECT_TRUE(stream.ReadBit(bit));
    EXPECT_EQ(bit, packer.HasChanged());
    base = buffer;
    return bit;
}

TEST(StatePacker, FloatThresholdSendsOnlyOnceTheDistanceFromTheLastSentValueReachesIt)
{
    // The empty base reads as 0.
    std::vector<UInt8> base;
    // The base stays at the last sent value while the change bit is clear, so 0.3, 0.6 and 0.9 are
    // each measured against 0; 1.2 is the first one 1.0 or more away.
    EXPECT_FALSE(SendFloat(0.3f, 1.0f, base));
    EXPECT_FALSE(SendFloat(0.6f, 1.0f, base));
    EXPECT_FALSE(SendFloat(0.9f, 1.0f, base));
    EXPECT_TRUE(SendFloat(1.2f, 1.0f, base)); // the fourth move
    float stored = 0;
    // The base holds the float's raw bytes first, so memcpy reads back the value now stored.
    std::memcpy(&stored, base.data(), sizeof(stored));
    EXPECT_FLOAT_EQ(stored, 1.2f);

    // -1 marks every float changed, even an equal one.
    EXPECT_TRUE(SendFloat(1.2f, -1.0f, base));
}

TEST(StatePacker, EmptyBaseZeroFloatIsUnchangedAndReadsAsZero)
{
    Net::BitStream stream;
    std::vector<UInt8> sent;
    float zero = 0.0f, value = 2.5f;
    UInt32 count = 7;
    {
        StatePacker writer(stream, &sent, nullptr, 0, false);
        writer.SerializeFloat(zero, 0.01f);
        writer.SerializeFloat(value, 0.01f);
        writer.SerializeInt(count);
        EXPECT_TRUE(writer.HasChanged());
    }
    // 67 bits: the zero float matches the empty base's zero and costs only its change bit, while
    // 2.5 and 7 each take a change bit plus 32 bits.
    EXPECT_EQ(stream.GetBitsUsed(), 1u + 33u + 33u);
    std::vector<UInt8> received;
    float a = 9, b = 9;
    UInt32 c = 0;
    // The reader also starts from an empty base, so the unchanged first float comes back as 0 and
    // overwrites the 9 in a.
    StatePacker reader(stream, &received, nullptr, 0, true);
    reader.SerializeFloat(a, 0.01f);
    reader.SerializeFloat(b, 0.01f);
    reader.SerializeInt(c);
    EXPECT_TRUE(reader.IsOk());
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 2.5f);
    EXPECT_EQ(c, 7u);
    EXPECT_EQ(received, sent); // both sides hold the same base
}

TEST(StatePacker, ShortMessageClearsOkAndKeepsWhatWasRead)
{
    // Writer sends a changed byte (9 bits) and an unchanged one (1 bit): 10 bits. Reader expects a third field.
    Net::BitStream stream;
    std::vector<UInt8> sent;
    UInt8 first = 5, second = 0;
    StatePacker writer(stream, &sent, nullptr, 0, false);
    writer.SerializeByte(first);
    writer.SerializeByte(second);
    ASSERT_EQ(stream.GetBitsUsed(), 10u);

    std::vector<UInt8> received;
    UInt8 a = 0, b = 1;
    UInt32 c = 77;
    StatePacker reader(stream, &received, nullptr, 0, true);
    reader.SerializeByte(a);
    reader.SerializeByte(b);
    // Both bytes fit in the 10 bits written, so the reader is still fine here.
    EXPECT_TRUE(reader.IsOk());
    reader.SerializeInt(c); // a change bit is missing
    // This read fails too, and b keeps the 0 it already held and c keeps 77, so a failed read
    // leaves its field untouched.
    reader.SerializeByte(b);
    EXPECT_FALSE(reader.IsOk());
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 77u);
}

TEST(StatePacker, PlainAndDeltaRoundTripEveryFieldKind)
{
    // The same fields run once without a base and once in delta mode against a null base, where
    // every nonzero value counts as changed.
    for (bool delta : {false, true})
    {
        SCOPED_TRACE(delta ? "delta" : "plain");
        Net::BitStream stream;
        std::vector<UInt8> sent, received;
        bool flag = true;
        UInt8 byte = 200;
        SInt32 number = -3;
        Vector3f vector(1, 2, 3);
        Quaternionf rotation(0, 0.6f, 0, 0.8f);
        NetworkViewID id = NetworkViewID::Scene(12, 3);
        UInt8 block[3] = {1, 2, 3};
        {
            // Both packers share one stream; the reader must consume exactly the bits the writer
            // added.
            StatePacker writer = delta ? StatePacker(stream, &sent, nullptr, 0, false) : StatePacker(stream, false);
            writer.SerializeBool(flag);
            writer.SerializeByte(byte);
            writer.SerializeInt(number);
            writer.SerializeVector3(vector, 0.001f);
            writer.SerializeQuaternion(rotation, 0.001f);
            writer.SerializeViewID(id);
            writer.SerializeBytes(block, sizeof(block));
            EXPECT_TRUE(writer.HasChanged());
        }
        bool flag2 = false;
        UInt8 byte2 = 0;
        SInt32 number2 = 0;
        Vector3f vector2(0, 0, 0);
        Quaternionf rotation2(0, 0, 0, 1);
        NetworkViewID id2;
        UInt8 block2[3] = {};
        StatePacker reader = delta ? StatePacker(stream, &received, nullptr, 0, true) : StatePacker(stream, true);
        reader.SerializeBool(flag2);
        reader.SerializeByte(byte2);
        reader.SerializeInt(number2);
        reader.SerializeVector3(vector2, 0.001f);
        reader.SerializeQuaternion(rotation2, 0.001f);
        reader.SerializeViewID(id2);
        reader.SerializeBytes(block2, sizeof(block2));
        EXPECT_TRUE(reader.IsOk());
        EXPECT_EQ(stream.GetUnreadBits(), 0u);
        EXPECT_TRUE(flag2);
        EXPECT_EQ(byte2, 200);
        EXPECT_EQ(number2, -3);
        EXPECT_EQ(vector2, vector);
        EXPECT_EQ(rotation2.y, 0.6f);
        EXPECT_EQ(id2, id);
        EXPECT_EQ(std::vector<UInt8>(block2, block2 + 3), (std::vector<UInt8>{1, 2, 3}));
        // In plain mode neither packer touches its buffer, so both stay empty and this still
        // holds.
        EXPECT_EQ(received, sent);
    }
}

TEST(StatePacker, UnchangedDeltaSendsOnlyChangeBitsAndReaderTakesTheBase)
{
    Net::BitStream first;
    std::vector<UInt8> base, receivedBase;
    Vector3f position(4, 5, 6);
    NetworkViewID id = NetworkViewID::Allocated(60);
    bool flag = true;
    {
        // The first exchange only builds matching bases: base on the writer side, receivedBase on
        // the reader side.
        StatePacker writer(first, &base, nullptr, 0, false);
        writer.SerializeVector3(position, 0.00001f);
        writer.SerializeViewID(id);
        writer.SerializeBool(flag);
    }
    {
        Vector3f p;
        NetworkViewID i;
        bool f = false;
        StatePacker reader(first, &receivedBase, nullptr, 0, true);
        reader.SerializeVector3(p, 0.00001f);
        reader.SerializeViewID(i);
        reader.SerializeBool(f);
    }
    Net::BitStream second;
    std::vector<UInt8> next;
    // The values are the same as in the base, so no field changes.
    StatePacker writer(second, &next, base.data(), base.size(), false);
    writer.SerializeVector3(position, 0.00001f);
    writer.SerializeViewID(id);
    writer.SerializeBool(flag);
    EXPECT_FALSE(writer.HasChanged());
    EXPECT_EQ(second.GetBitsUsed(), 5u); // three floats, the view ID, the bool's own bit
    // The rebuilt base equals the old one because every value was taken unchanged.
    EXPECT_EQ(next, base);

    Vector3f p(0, 0, 0);
    NetworkViewID i;
    bool f = false;
    std::vector<UInt8> received;
    // The stream carries only change bits, so p, i and f all take their values from receivedBase.
    StatePacker reader(second, &received, receivedBase.data(), receivedBase.size(), true);
    reader.SerializeVector3(p, 0.00001f);
    reader.SerializeViewID(i);
    reader.SerializeBool(f);
    EXPECT_TRUE(reader.IsOk());
    EXPECT_EQ(p, position);
    EXPECT_EQ(i, id);
    EXPECT_TRUE(f);
}
} // namespace
