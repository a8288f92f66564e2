/*
 * Checks the compact view-ID encoding against golden bytes, its size limits and its behaviour on
 * short streams, then the view-ID allocator's batch bookkeeping on a server and a client. Each
 * encoded case is read back from the same stream to confirm the round trip.
 */
#include <gtest/gtest.h>

#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/ViewIDAllocator.h"

namespace
{
// Copies the bytes written so far, the last one only partly used when the bit count isn't a
// multiple of eight.
std::vector<uint8_t> Bytes(const Net::BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetBytesUsed());
}

TEST(NetworkViewID, TakesTheFirstFormThatFitsWithGoldenBits)
{
    // One encoding case: the ID, the bit count its form takes, and the exact bytes.
    struct Case
    {
        NetworkViewID id;
        size_t bits;
        std::vector<uint8_t> bytes;
    };
    // Fields are right-aligned little-endian: 1023 (0x3FF) in 10 bits is 0xFF whole, then the low 2 bits of 0x03.
    const Case cases[] = {
        {NetworkViewID::Scene(1023, 15), 16, {0x3F, 0xFF}},
        {NetworkViewID::Scene(1024, 15), 32, {0x81, 0xE0, 0x00, 0x04}},
        {NetworkViewID::Scene(5, 16), 32, {0x82, 0x00, 0x01, 0x40}},
        {NetworkViewID::Allocated(16383), 16, {0x7F, 0xFF}},
        {NetworkViewID::Allocated(16384), 32, {0xA0, 0x08, 0x00, 0x00}},
        {NetworkViewID::Allocated(1), 16, {0x40, 0x40}},
    };
    // Cases pair each limit with the first value past it: scene ID 1023 with prefix 15 fits 16
    // bits while ID 1024 or prefix 16 needs 32, and allocated 16383 fits 16 while 16384 needs 32.
    for (const Case& c : cases)
    {
        Net::BitStream stream;
        ASSERT_TRUE(c.id.Write(stream)) << c.id.ToString();
        EXPECT_EQ(stream.GetBitsUsed(), c.bits) << c.id.ToString();
        EXPECT_EQ(Bytes(stream), c.bytes) << c.id.ToString();
        NetworkViewID read;
        ASSERT_TRUE(read.Read(stream)) << c.id.ToString();
        EXPECT_EQ(read, c.id) << c.id.ToString();
    }
    // Each ID here is just past a 32-bit field: 29 bits for an allocated ID, 14 for a scene ID, 15
    // for a prefix; refused writes must leave the stream empty.
    Net::BitStream stream;
    EXPECT_FALSE(NetworkViewID::Allocated(536870912).Write(stream));
    EXPECT_FALSE(NetworkViewID::Scene(16384, 1).Write(stream));
    EXPECT_FALSE(NetworkViewID::Scene(1, 32768).Write(stream));
    EXPECT_EQ(stream.GetBitsUsed(), 0u);
    EXPECT_EQ(NetworkViewID::Scene(7, 2).ToString(), "SceneID: 7 Level Prefix: 2");
    EXPECT_EQ(NetworkViewID::Allocated(9).ToString(), "AllocatedID: 9");
}

TEST(NetworkViewID, ReadsFailOnTooFewBits)
{
    const uint8_t bytes[] = {0xFF, 0xFF, 0xFF, 0xFF};
    // Two bytes with one bit skipped leave 15 unread bits, one short of the 16 every form needs;
    // the failed read must still reset the ID to unassigned.
    Net::BitStream fifteen(bytes, 2);
    fifteen.SkipBits(1);
    NetworkViewID id = NetworkViewID::Allocated(3);
    EXPECT_FALSE(id.Read(fifteen));
    EXPECT_TRUE(id.IsUnassigned());
    // A 32-bit form cut to 24 bits.
    const uint8_t wide[] = {0xA0, 0x00, 0x04};
    Net::BitStream cut(wide, sizeof(wide));
    EXPECT_FALSE(id.Read(cut));
    // The never-written 1, 1 form needs 64 bits and reads as ID 0.
    Net::BitStream ones(bytes, 4);
    // All ones read as the 1, 1 form, which needs 62 bits after its first two, and only 30 remain.
    EXPECT_FALSE(id.Read(ones));
    const uint8_t eight[] = {0xE0, 0, 0, 0, 0, 0, 0, 0};
    Net::BitStream full(eight, sizeof(eight));
    EXPECT_TRUE(id.Read(full));
    EXPECT_EQ(id, NetworkViewID::Allocated(0));
}

TEST(ViewIDAllocator, FindsOwnersOnServerAndClient)
{
    ViewIDAllocator server;
    server.Initialize(50, 100, 0, 0);
    // AllocateBatch answers consecutive batch indices, here 0, 1 and 2 for players 3, 4 and 5.
    EXPECT_EQ(server.AllocateBatch(3), 0u);
    EXPECT_EQ(server.AllocateBatch(4), 1u);
    EXPECT_EQ(server.FindOwner(NetworkViewID::Allocated(120)), -1);
    EXPECT_EQ(server.AllocateBatch(5), 2u);
    EXPECT_EQ(server.FindOwner(NetworkViewID::Allocated(120)), 5);
    EXPECT_EQ(server.FindOwner(NetworkViewID::Allocated(49)), 3);
    // A scene ID is answered with owner 0 whatever its number.
    EXPECT_EQ(server.FindOwner(NetworkViewID::Scene(120, 1)), 0);

    ViewIDAllocator client;
    client.Initialize(50, 100, 0, 6);
    client.FeedAvailableBatch(4);
    client.FeedAvailableBatch(7);
    EXPECT_EQ(client.FindOwner(NetworkViewID::Allocated(380)), 6);
    EXPECT_EQ(client.FindOwner(NetworkViewID::Allocated(120)), 0);
    // Two fed batches give 100 available IDs; none is requested until one is taken, and a counted
    // outstanding request silences the next check.
    EXPECT_EQ(client.CountAvailable(), 100u);
    EXPECT_EQ(client.ShouldRequestMoreBatches(), 0u);
    EXPECT_EQ(client.AllocateViewID(), NetworkViewID::Allocated(200));
    EXPECT_EQ(client.ShouldRequestMoreBatches(), 1u);
    client.AddBatchRequests(1);
    EXPECT_EQ(client.ShouldRequestMoreBatches(), 0u);
    // One allocation plus these 99 use up all 100, so the next answers the unassigned ID.
    for (int i = 0; i < 99; ++i)
        EXPECT_FALSE(client.AllocateViewID().IsUnassigned());
    EXPECT_TRUE(client.AllocateViewID().IsUnassigned());
}
} // namespace
