/*
 * Tests the byte-level layouts of the network layer: bit and byte order in BitStream,
 * right-aligned bit fields, the address form, reads past the end, and the string codec and
 * datagram readers, including the error string each malformed datagram gets. Expected bytes are
 * spelled out, so any change to a wire layout shows up here.
 */
#include <gtest/gtest.h>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/Datagram.h"
#include "Platform/Net/NetAddress.h"
#include "Platform/Net/NetTypes.h"
#include "Platform/Net/StringCodec.h"

namespace
{
std::vector<uint8_t> Bytes(const Net::BitStream& stream)
{
    // GetBytesUsed rounds up, so a partly filled last byte is included.
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetBytesUsed());
}

TEST(BitStream, FillsBytesFromTheTopAndWritesNumbersInNetworkOrder)
{
    Net::BitStream stream;
    stream.WriteBit(true);
    stream.WriteBit(false);
    stream.WriteBit(true);
    // Bits 1, 0, 1 fill the top of the first byte: 1010 0000 = 0xA0.
    EXPECT_EQ(Bytes(stream), (std::vector<uint8_t>{0xA0}));
    // Unaligned whole numbers straddle bytes.
    stream.WriteU16(0x1234);
    stream.WriteU32(0xDEADBEEF);
    // 3 + 16 + 32 = 51 bits.
    EXPECT_EQ(stream.GetBitsUsed(), 51u);

    bool a = false, b = true, c = false;
    uint16_t half = 0;
    uint32_t word = 0;
    ASSERT_TRUE(stream.ReadBit(a) && stream.ReadBit(b) && stream.ReadBit(c));
    ASSERT_TRUE(stream.ReadU16(half) && stream.ReadU32(word));
    EXPECT_TRUE(a && !b && c);
    EXPECT_EQ(half, 0x1234);
    EXPECT_EQ(word, 0xDEADBEEFu);

    Net::BitStream aligned;
    aligned.WriteU32(0x01020304);
    aligned.WriteU64(0x1122334455667788ull);
    aligned.WriteFloat(1.0f);
    // Aligned numbers come out most significant byte first; 1.0f is the IEEE 754 pattern
    // 0x3F800000.
    EXPECT_EQ(Bytes(aligned),
              (std::vector<uint8_t>{1, 2, 3, 4, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x3F, 0x80, 0, 0}));
}

TEST(BitStream, RightAlignedFieldsTakeTheLowBytesFirstAndTheLastBytesLowBits)
{
    // 14 bits of 0x2ABC: the low byte 0xBC whole, then the low 6 bits of 0x2A (101010).
    Net::BitStream stream;
    stream.WriteBitsValue(0x2ABC, 14);
    EXPECT_EQ(Bytes(stream), (std::vector<uint8_t>{0xBC, 0xA8}));
    uint32_t value = 0;
    ASSERT_TRUE(stream.ReadBitsValue(value, 14));
    EXPECT_EQ(value, 0x2ABCu);

    Net::BitStream small;
    small.WriteBitsValue(5, 3);
    // The three bits of 5 (101) land at the top of the byte: 0xA0.
    EXPECT_EQ(Bytes(small), (std::vector<uint8_t>{0xA0}));
}

TEST(BitStream, AnAddressIsItsInvertedBitsThenThePort)
{
    Net::Address address;
    ASSERT_TRUE(address.FromString("127.0.0.1:10746"));
    Net::BitStream stream;
    stream.WriteAddress(address);
    EXPECT_EQ(Bytes(stream), (std::vector<uint8_t>{0x80, 0xFF, 0xFF, 0xFE, 0x29, 0xFA}));
    Net::Address read;
    ASSERT_TRUE(stream.ReadAddress(read));
    EXPECT_EQ(read, address);
    EXPECT_EQ(read.ToString(), "127.0.0.1:10746");
    EXPECT_EQ(read.ToString(false), "127.0.0.1");
}

TEST(BitStream, ATimeStampedMessageIsItsPrefixTheTimeThenItsID)
{
    Net::BitStream stream;
    stream.WriteU8(Net::kIdTimestamp);
    stream.WriteU64(0x0000018C5A3B2C1Dull);
    stream.WriteU8(127);
    // The prefix byte 27 comes first, then the 64-bit time in network order, then the message ID.
    EXPECT_EQ(Bytes(stream), (std::vector<uint8_t>{27, 0x00, 0x00, 0x01, 0x8C, 0x5A, 0x3B, 0x2C, 0x1D, 127}));
}

TEST(BitStream, ReadsPastTheEndFailAndMoveNothing)
{
    const uint8_t data[] = {0xFF, 0x00, 0x11};
    Net::BitStream stream(data, sizeof(data));
    uint32_t word = 7;
    // Three bytes hold only 24 bits, short of the 32 asked for.
    EXPECT_FALSE(stream.ReadU32(word));
    EXPECT_EQ(word, 7u);
    EXPECT_EQ(stream.GetReadOffset(), 0u);
    uint64_t wide = 0;
    EXPECT_FALSE(stream.ReadU64(wide));
    Net::Address address;
    EXPECT_FALSE(stream.ReadAddress(address));
    // 25 > 24 fails. Skipping 20 leaves 4 bits, the low half of 0x11, which read as 1 but cannot
    // give 5.
    EXPECT_FALSE(stream.SkipBits(25));
    ASSERT_TRUE(stream.SkipBits(20));
    uint32_t bits = 0;
    EXPECT_FALSE(stream.ReadBitsValue(bits, 5));
    EXPECT_TRUE(stream.ReadBitsValue(bits, 4));
    EXPECT_EQ(bits, 1u);
}

TEST(StringCodec, RoundTripsAndRefusesLongOrCutShortStrings)
{
    Net::BitStream stream;
    // Writing one bit first puts the string off byte alignment.
    stream.WriteBit(true);
    ASSERT_TRUE(Net::StringCodec::Encode("__RPCRequestViewIDBatch", stream));
    EXPECT_FALSE(Net::StringCodec::Encode(std::string(4097, 'x'), stream));
    bool bit = false;
    std::string text;
    ASSERT_TRUE(stream.ReadBit(bit));
    ASSERT_TRUE(Net::StringCodec::Decode(stream, text));
    EXPECT_EQ(text, "__RPCRequestViewIDBatch");

    const uint8_t tooLong[] = {0x10, 0x01, 'a'};
    const uint8_t cutShort[] = {0x00, 0x05, 'a', 'b'};
    // Each bad input is refused without moving the read position: one declares a length over the
    // limit, the other a length of 5 with only two bytes behind it.
    for (const auto& bytes : {std::vector<uint8_t>(tooLong, tooLong + 3), std::vector<uint8_t>(cutShort, cutShort + 4)})
    {
        Net::BitStream bad(bytes.data(), bytes.size());
        EXPECT_FALSE(Net::StringCodec::Decode(bad, text));
        EXPECT_EQ(bad.GetReadOffset(), 0u);
    }
}

TEST(Datagram, ReadersRefuseEveryMalformedShape)
{
    Net::Frame frame;
    frame.reliability = Net::kReliableOrdered;
    frame.channel = 1;
    frame.reliableNumber = 9;
    frame.orderIndex = 4;
    frame.payload = {127, 1, 2};
    std::vector<uint8_t> good;
    const uint32_t ack = 3;
    // Session 77, one ack of 3, then one reliable-ordered frame on channel 1.
    Net::BeginDataDatagram(77, &ack, 1, good);
    Net::AppendFrame(frame, good);
    Net::DataDatagram read;
    std::string error;
    ASSERT_TRUE(Net::ReadDataDatagram(good.data(), good.size(), read, error)) << error;
    ASSERT_EQ(read.frames.size(), 1u);
    EXPECT_EQ(read.session, 77u);
    EXPECT_EQ(read.acks, (std::vector<uint32_t>{3}));
    EXPECT_EQ(read.frames[0].payload, frame.payload);
    EXPECT_EQ(read.frames[0].orderIndex, 4u);

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // Dropping the last payload byte leaves the frame short of its declared length.
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    std::vector<uint8_t> badChannel = good;
    // Byte offsets in the good datagram: kind at 0, session at 1–4, ack count at 5, the one ack at
    // 6–9, which puts the first frame's flags at 10 and its channel at 11.
    badChannel[11] = 40;
    std::vector<uint8_t> badFlags = good;
    // 0x10 lies outside the three known flag bits 0x07.
    badFlags[10] |= 0x10;
    std::vector<uint8_t> manyAcks = good;
    manyAcks[5] = 200;
    const std::vector<uint8_t> split = {6, 0, 0, 0, 1, 0, 0x06, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 42};
    const std::vector<uint8_t> zero = {6, 0, 0, 0, 1, 0, 0x00, 0, 0, 0};
    const Case cases[] = {
        {"cut short", cut, "frame cut short"},       {"channel", badChannel, "channel out of range"},
        {"flags", badFlags, "unknown frame flags"},  {"acks", manyAcks, "too many acks"},
        {"split index", split, "bad split numbers"}, {"empty frame", zero, "frame length out of range"},
        {"header", {6, 0}, "datagram too short"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Net::ReadDataDatagram(c.bytes.data(), c.bytes.size(), read, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }

    Net::ControlDatagram request;
    request.kind = Net::kDatagramConnectRequest;
    request.version = 1;
    request.guid = 5;
    request.clientNonce = 6;
    std::vector<uint8_t> bytes;
    Net::WriteControlDatagram(request, bytes);
    Net::ControlDatagram control;
    ASSERT_TRUE(Net::ReadControlDatagram(bytes.data(), bytes.size(), control, error));
    EXPECT_EQ(control.clientNonce, 6u);
    // One extra zero byte after a complete connect request.
    bytes.push_back(0);
    EXPECT_FALSE(Net::ReadControlDatagram(bytes.data(), bytes.size(), control, error));
    EXPECT_EQ(error, "trailing bytes after the datagram");
    // Removing 3 bytes drops the extra one and two bytes of the nonce, so the fields no longer
    // fit.
    bytes.resize(bytes.size() - 3);
    EXPECT_FALSE(Net::ReadControlDatagram(bytes.data(), bytes.size(), control, error));
    // Byte 1 starts the magic number. The magic is checked before the fields, so this short
    // datagram reports the magic.
    bytes[1] = 0;
    EXPECT_FALSE(Net::ReadControlDatagram(bytes.data(), bytes.size(), control, error));
    EXPECT_EQ(error, "bad magic number");
    const uint8_t unknown[] = {99, 0x56, 0x5A, 0x4E, 0x31};
    // The magic check passes here, so the failure comes from kind 99 matching no case.
    EXPECT_FALSE(Net::ReadControlDatagram(unknown, sizeof(unknown), control, error));
    EXPECT_EQ(error, "unknown datagram kind");
}
} // namespace
