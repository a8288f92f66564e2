#include <gtest/gtest.h>

#include <functional>

#include "Platform/Net/NetPeer.h"
#include "Testing/LogCapture.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// The key of the empty password, which a server treats as no password set.
const Net::PasswordKey kNoPassword = Net::PasswordKey::FromPassword(nullptr, 0);

Net::PasswordKey Key(const std::string& text)
{
    return Net::PasswordKey::FromPassword(text.data(), text.size());
}

// Two peers on loopback: a server taking `slots` connections and a client.
struct PeerPair
{
    Net::Peer server;
    Net::Peer client;
    // Packets accumulate across every PumpUntil call, so positions in these vectors count from the
    // peer's start-up unless a test clears them.
    std::vector<std::unique_ptr<Net::Packet>> serverPackets;
    std::vector<std::unique_ptr<Net::Packet>> clientPackets;

    // The client is started with 0 slots, so it accepts no incoming connections and can only
    // connect out; port 0 lets each socket take a free port.
    explicit PeerPair(uint16_t slots = 4)
    {
        EXPECT_TRUE(server.Startup(slots, 0, "127.0.0.1"));
        EXPECT_TRUE(client.Startup(0, 0, "127.0.0.1"));
    }
    Net::Address ServerAddress() const { return server.GetBoundAddress(); }
    Net::Address ClientAddress() const { return client.GetBoundAddress(); }

    // Collects packets of both until the condition holds; false at the deadline.
    bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000)
    {
        const uint64_t end = Net::GetTimeMS() + static_cast<uint64_t>(milliseconds);
        while (!done())
        {
            if (Net::GetTimeMS() > end)
                return false;
            bool any = false;
            // Both queues are drained completely on each round, so nothing waits behind a packet
            // the condition does not look at.
            while (auto packet = server.Receive())
            {
                serverPackets.push_back(std::move(packet));
                any = true;
            }
            while (auto packet = client.Receive())
            {
                clientPackets.push_back(std::move(packet));
                any = true;
            }
            // Only the client is waited on, and only for 2 ms, so server packets are still
            // collected within a few milliseconds on the next round.
            if (!any)
                client.WaitForPacket(2);
        }
        return true;
    }
    // Matches on the message ID byte alone; empty packets are skipped rather than indexed.
    static bool Has(const std::vector<std::unique_ptr<Net::Packet>>& packets, uint8_t id)
    {
        for (const auto& packet : packets)
            if (!packet->data.empty() && packet->data[0] == id)
                return true;
        return false;
    }
    bool Connect(const Net::PasswordKey& key = kNoPassword)
    {
        // Twelve requests 100 ms apart give the handshake about 1.2 s before the client gives up.
        EXPECT_TRUE(client.Connect("127.0.0.1", ServerAddress().port, key, 12, 100));
        // Both sides must report the connection: the client its acceptance and the server the new
        // incoming connection (17).
        return PumpUntil([&] { return Has(clientPackets, Net::kIdConnectionAccepted) && Has(serverPackets, 17); });
    }
};

TEST(NetPeer, HandshakeProvesThePasswordAndReportsEachOutcome)
{
    {
        PeerPair pair;
        pair.server.SetIncomingPassword(Key("secret"));
        EXPECT_TRUE(pair.server.HasIncomingPassword());
        ASSERT_TRUE(pair.Connect(Key("secret")));
        // Index 0 is the acceptance on the client and the new connection on the server, because
        // these are the first packets each fresh peer delivers.
        EXPECT_EQ(pair.clientPackets[0]->guid, pair.server.GetGuid());
        EXPECT_EQ(pair.serverPackets[0]->guid, pair.client.GetGuid());
        EXPECT_EQ(pair.serverPackets[0]->address, pair.ClientAddress());
        EXPECT_TRUE(pair.client.IsConnected(pair.ServerAddress()));
        EXPECT_EQ(pair.server.GetConnectionCount(), 1);
        // A second attempt while connected is refused locally.
        EXPECT_FALSE(pair.client.Connect("127.0.0.1", pair.ServerAddress().port, Key("secret")));
        // Dropped here without a word, the connection still stands at the server: a new attempt hears so.
        pair.client.CloseConnection(pair.ServerAddress(), false);
        ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.ServerAddress().port, Key("secret"), 12, 100));
        EXPECT_TRUE(pair.PumpUntil([&] { return PeerPair::Has(pair.clientPackets, Net::kIdAlreadyConnected); }));
    }
    struct Case
    {
        const char* name;
        uint16_t slots;
        const char* serverPassword;
        const char* clientPassword;
        uint8_t expected;
    };
    // In the second case, Key("") equals the empty-password key, so the server has no password,
    // and a client proving a different key is still refused. In the third, zero slots mean the
    // server accepts no connections.
    const Case cases[] = {
        {"wrong password", 4, "secret", "guess", Net::kIdInvalidPassword},
        {"password where none is set", 4, "", "guess", Net::kIdInvalidPassword},
        {"no free slots", 0, "", "", Net::kIdNoFreeIncomingConnections},
    };
    for (const Case& c : cases)
    {
        PeerPair pair(c.slots);
        pair.server.SetIncomingPassword(Key(c.serverPassword));
        EXPECT_TRUE(pair.client.Connect("127.0.0.1", pair.ServerAddress().port, Key(c.clientPassword), 12, 100));
        EXPECT_TRUE(pair.PumpUntil([&] { return PeerPair::Has(pair.clientPackets, c.expected); })) << c.name;
        // A refused attempt must never show up at the server as a connection, nor occupy a slot.
        EXPECT_FALSE(PeerPair::Has(pair.serverPackets, Net::kIdNewIncomingConnection)) << c.name;
        EXPECT_EQ(pair.server.GetConnectionCount(), 0) << c.name;
    }
    // Nobody listening: every attempt goes unanswered.
    Net::Peer lonely;
    ASSERT_TRUE(lonely.Startup(0, 0, "127.0.0.1"));
    // This peer only reserves a free port and then shuts down, so nothing answers on that port.
    Net::Peer closed;
    ASSERT_TRUE(closed.Startup(0, 0, "127.0.0.1"));
    const uint16_t port = closed.GetBoundAddress().port;
    closed.Shutdown(0);
    // Three requests 20 ms apart fail after about 60 ms, well inside the 2 s wait below.
    ASSERT_TRUE(lonely.Connect("127.0.0.1", port, kNoPassword, 3, 20));
    ASSERT_TRUE(lonely.WaitForPacket(2000));
    auto failed = lonely.Receive();
    ASSERT_NE(failed, nullptr);
    // The failure is the only packet and carries nothing but its ID.
    EXPECT_EQ(failed->data, (std::vector<uint8_t>{Net::kIdConnectionAttemptFailed}));
}

TEST(NetPeer, ANotifiedCloseIsADisconnectionAndSilenceALostConnection)
{
    PeerPair pair;
    ASSERT_TRUE(pair.Connect());
    // With notify set, the server hears a disconnection (19) rather than waiting for a time-out,
    // and frees the slot.
    pair.client.CloseConnection(pair.ServerAddress(), true);
    ASSERT_TRUE(pair.PumpUntil([&] { return PeerPair::Has(pair.serverPackets, Net::kIdDisconnectionNotification); }));
    EXPECT_EQ(pair.server.GetConnectionCount(), 0);

    PeerPair silent;
    // The short time-out applies only to the server, which is the side expected to notice the
    // silence.
    silent.server.SetTimeoutMS(200);
    ASSERT_TRUE(silent.Connect());
    silent.client.Shutdown(0);
    // The client's shutdown notified the server; a client that just vanishes is lost after the time-out.
    EXPECT_TRUE(silent.PumpUntil([&] { return PeerPair::Has(silent.serverPackets, 19); }));

    PeerPair vanished;
    vanished.server.SetTimeoutMS(200);
    ASSERT_TRUE(vanished.Connect());
    Net::LinkConditions blackHole;
    // Loss 1.0 drops every data datagram the client sends once the connection exists, including
    // keep-alives, so the server hears nothing and reports the connection lost after 200 ms.
    blackHole.loss = 1.0;
    vanished.client.SetLinkConditions(blackHole);
    EXPECT_TRUE(vanished.PumpUntil([&] { return PeerPair::Has(vanished.serverPackets, Net::kIdConnectionLost); }));
}

// Messages over a link that loses, duplicates and reorders datagrams, both ways.
TEST(NetPeer, ReliabilityHoldsOverALossyDuplicatingReorderingLink)
{
    PeerPair pair;
    ASSERT_TRUE(pair.Connect());
    Net::LinkConditions link;
    link.loss = 0.2;
    link.duplicate = 0.2;
    link.reorder = 0.3;
    link.seed = 7;
    // The conditions are set after Connect, so the handshake runs on a clean link. Different seeds
    // keep the two sides from dropping in the same pattern.
    pair.client.SetLinkConditions(link);
    link.seed = 11;
    pair.server.SetLinkConditions(link);
    // Clearing the packets leaves only this test's messages for the counting below.
    pair.serverPackets.clear();

    const int kCount = 300;
    for (int i = 0; i < kCount; ++i)
    {
        // Every tenth message is large enough to be split.
        std::vector<uint8_t> message(i % 10 == 0 ? 3000 + i : 8, static_cast<uint8_t>(i));
        message[0] = 200;
        // Bytes 1 and 2 hold i big-endian: i = 299 gives 0x01, 0x2B.
        message[1] = static_cast<uint8_t>(i >> 8);
        message[2] = static_cast<uint8_t>(i);
        ASSERT_TRUE(pair.client.Send(message.data(), message.size(), Net::kHighPriority, Net::kReliableOrdered, 0,
                                     pair.ServerAddress(), false));
        std::vector<uint8_t> sequenced = {201, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)};
        // The sequenced copy is sent at low priority with no delivery guarantee, so the test
        // checks only its order, never that it arrives.
        ASSERT_TRUE(pair.client.Send(sequenced.data(), sequenced.size(), Net::kLowPriority, Net::kUnreliableSequenced,
                                     0, pair.ServerAddress(), false));
    }
    int ordered = 0;
    ASSERT_TRUE(pair.PumpUntil(
        [&]
        {
            // The count starts again from zero on each check because the packet vector only grows.
            ordered = 0;
            for (const auto& packet : pair.serverPackets)
                ordered += packet->data[0] == 200 ? 1 : 0;
            return ordered == kCount;
        },
        20000));
    int expected = 0;
    int lastSequenced = -1;
    int sequencedCount = 0;
    for (const auto& packet : pair.serverPackets)
    {
        const int index = (packet->data[1] << 8) | packet->data[2];
        if (packet->data[0] == 200)
        {
            // Reliable ordered delivery means the 200 messages arrive exactly once and in sending
            // order, despite loss, duplicates and reordering on the link.
            ASSERT_EQ(index, expected) << "out of order";
            ASSERT_EQ(packet->data.size(), index % 10 == 0 ? 3000u + index : 8u);
            // Reassembly must restore the tail as well: the last byte is still the fill value, the
            // low byte of the index.
            EXPECT_EQ(packet->data.back(), static_cast<uint8_t>(index));
            ++expected;
        }
        else if (packet->data[0] == 201)
        {
            // A sequenced message older than one already delivered, or a duplicate, must be
            // dropped rather than handed over late.
            EXPECT_GT(index, lastSequenced) << "an older sequenced message after a newer one";
            lastSequenced = index;
            ++sequencedCount;
        }
    }
    EXPECT_GT(sequencedCount, 0);
    // With 20% loss, some sequenced messages are expected to be lost or dropped as stale, yet some
    // must arrive.
    EXPECT_LT(sequencedCount, kCount);
}

TEST(NetPeer, RpcCallsTheHandlerByNameWithItsExactBits)
{
    PeerPair pair;
    ASSERT_TRUE(pair.Connect());
    std::vector<std::string> calls;
    pair.server.RegisterRpc("Move",
                            [&](const Net::RpcCall& call)
                            {
                                uint32_t value = 0;
                                bool flag = false;
                                EXPECT_TRUE(call.arguments.ReadBitsValue(value, 14));
                                EXPECT_TRUE(call.arguments.ReadBit(flag));
                                // No bits may remain after 14 + 1, so the call exposes exactly the
                                // 15 written bits and no padding.
                                EXPECT_EQ(call.arguments.GetUnreadBits(), 0u);
                                calls.push_back(call.name + " " + std::to_string(call.bitCount) + " " +
                                                std::to_string(value) + (flag ? " set" : " clear") +
                                                (call.hasTimestamp ? " @" + std::to_string(call.timestamp) : ""));
                                EXPECT_EQ(call.sender, pair.ClientAddress());
                            });
    Net::BitStream arguments;
    arguments.WriteBitsValue(1234, 14);
    arguments.WriteBit(true);
    const uint64_t stamp = 99;
    ASSERT_TRUE(pair.client.Rpc("Move", &arguments, Net::kHighPriority, Net::kReliableOrdered, 0, pair.ServerAddress(),
                                false, &stamp));
    ASSERT_TRUE(pair.client.Rpc("Other", &arguments, Net::kHighPriority, Net::kReliableOrdered, 0, pair.ServerAddress(),
                                false, nullptr));
    // Index 0 is the new-connection packet left by Connect. Reliable ordered delivery on channel 0
    // puts Move at 1 and Other at 2.
    ASSERT_TRUE(pair.PumpUntil([&] { return pair.serverPackets.size() >= 3; }));
    ASSERT_EQ(pair.serverPackets[1]->data[0], Net::kIdRpc);
    const auto& first = pair.serverPackets[1];
    // Receive only delivers RPC packets; the handler runs when HandleRpc is called, which is why
    // the handler count at the end stays at one.
    EXPECT_EQ(pair.server.HandleRpc(first->data.data(), first->length(), first->address), "");
    EXPECT_EQ(calls, (std::vector<std::string>{"Move 15 1234 set @99"}));
    const auto& second = pair.serverPackets[2];
    // No handler is registered for Other, so the packet is answered with an error and no handler
    // runs.
    EXPECT_EQ(pair.server.HandleRpc(second->data.data(), second->length(), second->address),
              "RPC Other from " + pair.ClientAddress().ToString() + " is not registered");
    // A bit count above what the packet carries, and a cut name, are refused.
    std::vector<uint8_t> lying = first->data;
    lying[lying.size() - 3] = 0xFF;
    // The altered packet must be refused with some error text, without reaching the handler.
    EXPECT_NE(pair.server.HandleRpc(lying.data(), lying.size(), first->address), "");
    // Three bytes cut the packet inside the name, which yields the generic malformed-packet error.
    EXPECT_EQ(pair.server.HandleRpc(first->data.data(), 3, first->address),
              "Malformed RPC packet from " + pair.ClientAddress().ToString());
    EXPECT_EQ(calls.size(), 1u);
}

TEST(NetPeer, MalformedDatagramsAreLoggedAndDropped)
{
    PeerPair pair;
    ASSERT_TRUE(pair.Connect());
    // Captures log output from here on, so the checks below see only the drops this test causes.
    LogCapture log;
    const uint8_t garbage[] = {6, 1, 2};
    const uint8_t unknown[] = {0xEE, 0x56, 0x5A, 0x4E, 0x31, 0};
    // A plain socket outside any Peer sends the raw bytes, so the server gets them from an address
    // it has no connection with.
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(0x7F000001);
    to.sin_port = htons(pair.ServerAddress().port);
    sendto(fd, garbage, sizeof(garbage), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    sendto(fd, unknown, sizeof(unknown), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    close(fd);
    // The reliable message on channel 1 is sent after the raw datagrams; its arrival marks the
    // point at which the log is checked.
    const uint8_t hello[] = {150, 1};
    ASSERT_TRUE(
        pair.client.Send(hello, sizeof(hello), Net::kHighPriority, Net::kReliable, 1, pair.ServerAddress(), false));
    ASSERT_TRUE(pair.PumpUntil([&] { return PeerPair::Has(pair.serverPackets, 150); }));
    EXPECT_TRUE(log.Contains("dropped a malformed datagram from 127.0.0.1:"));
    EXPECT_TRUE(log.Contains("datagram too short"));
    EXPECT_TRUE(log.Contains("unknown datagram kind"));
    // Dropping malformed datagrams must leave the existing connection untouched.
    EXPECT_TRUE(pair.server.IsConnected(pair.ClientAddress()));
}

TEST(NetPeer, UnconnectedPingsAndDatagramsArrive)
{
    PeerPair pair;
    // No Connect here: pings and unconnected datagrams work between peers with no connection.
    ASSERT_TRUE(pair.client.Ping(pair.ServerAddress()));
    const uint8_t punch[] = {Net::kIdNatPunchDatagram, 9};
    ASSERT_TRUE(pair.client.SendUnconnected(pair.ServerAddress(), punch, sizeof(punch)));
    ASSERT_TRUE(pair.PumpUntil(
        [&] { return PeerPair::Has(pair.clientPackets, Net::kIdPong) && PeerPair::Has(pair.serverPackets, 63); }));
    // The pong is 9 bytes: ID 28 followed by the u64 send time.
    EXPECT_EQ(pair.clientPackets[0]->length(), 9u);
    EXPECT_EQ(pair.clientPackets[0]->address, pair.ServerAddress());
    EXPECT_EQ(pair.serverPackets[0]->data, (std::vector<uint8_t>{63, 9}));
    // Even without a connection, the packet carries the sender's GUID.
    EXPECT_EQ(pair.serverPackets[0]->guid, pair.client.GetGuid());
}
} // namespace
