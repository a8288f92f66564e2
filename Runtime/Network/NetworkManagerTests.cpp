/*
 * Exercises NetworkManager over loopback sockets and by feeding hand-built packets straight into
 * its message loop. The fixture's Broadcasts member installs a global observer before a test's
 * managers exist, so each broadcast from any manager in that test is recorded in order as "name
 * argument" text. Real handshakes move forward only while UpdateUntil pumps NetworkUpdate on the
 * managers it is given. Process wraps raw bytes in a packet, installs it as the current packet,
 * dispatches on its message ID and then clears it. LogCapture collects log output so tests can
 * assert on logged text as well as on broadcasts.
 */
#include <gtest/gtest.h>

#include <functional>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Platform/Net/StringCodec.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Testing/LogCapture.h"

namespace
{
// Records every network broadcast as text: "OnPlayerConnected 1" when an argument comes with it,
// the bare name otherwise.
struct Broadcasts
{
    std::vector<std::string> seen;
    Broadcasts()
    {
        // The lambda captures this, so the observer must be cleared before the object dies; the
        // destructor does that.
        NetworkUtility::SetBroadcastObserver(
            [this](const char* message, bool hasArgument, int argument)
            { seen.push_back(hasArgument ? std::string(message) + " " + std::to_string(argument) : message); });
    }
    ~Broadcasts() { NetworkUtility::SetBroadcastObserver(nullptr); }
    bool Has(const std::string& text) const { return std::find(seen.begin(), seen.end(), text) != seen.end(); }
};

// The Broadcasts member is constructed before the test body runs, so even the first broadcast of
// InitializeServer is seen.
struct NetworkManagerTest : ::testing::Test
{
    Broadcasts broadcasts;

    static std::unique_ptr<NetworkManager> Make()
    {
        return std::make_unique<NetworkManager>(kMemBaseObject, kCreateObjectDefault);
    }
    // Runs the updates until the condition holds; false at the deadline.
    static bool UpdateUntil(std::initializer_list<NetworkManager*> managers, const std::function<bool()>& done,
                            int milliseconds = 5000)
    {
        // The deadline is checked only after done() has failed, so a condition that already holds
        // returns true without a single update.
        const uint64_t end = Net::GetTimeMS() + static_cast<uint64_t>(milliseconds);
        while (!done())
        {
            if (Net::GetTimeMS() > end)
                return false;
            // Each manager gets one NetworkUpdate per pass, with a 1 ms sleep between passes, so
            // both ends of a loopback handshake move forward together.
            for (NetworkManager* manager : managers)
                manager->NetworkUpdate();
            Net::SleepMS(1);
        }
        return true;
    }
    static bool Connect(NetworkManager& server, NetworkManager& client, const std::string& password = "")
    {
        // ClientConnect returning 0 only starts the attempt; the client counts as connected once
        // updates on both ends have finished the handshake.
        EXPECT_EQ(client.ClientConnect("127.0.0.1", server.GetPort(), password), 0);
        return UpdateUntil({&server, &client}, [&] { return client.IsClient(); });
    }
    // Hands one packet to the message loop.
    static void Process(NetworkManager& manager, const std::vector<uint8_t>& bytes, const Net::Address& from)
    {
        Net::Packet packet;
        packet.address = from;
        packet.data = bytes;
        // The fixed guid is what the NAT punchthrough messages report as their target, such as
        // "target 42" in the message-loop cases.
        packet.guid.value = 42;
        // The packet lives on this stack frame, so the current-packet pointer is reset before
        // returning to avoid leaving it dangling.
        manager.SetCurrentPacket(&packet);
        manager.ProcessPacket(NetworkManager::GetMessageID(packet));
        manager.SetCurrentPacket(nullptr);
    }
    static Net::Address At(const char* text)
    {
        Net::Address address;
        address.FromString(text);
        return address;
    }
};

TEST_F(NetworkManagerTest, HandshakeGivesPlayersTheirIDsAndBatchesAndNeverReusesAnID)
{
    LogCapture log;
    auto server = Make();
    auto first = Make();
    auto second = Make();
    ASSERT_EQ(server->InitializeServer(4, 0, "127.0.0.1"), 0);
    EXPECT_TRUE(server->IsServer());
    EXPECT_EQ(server->GetPlayerID(), 0);
    // A server starts with every bit of the sending mask set.
    EXPECT_EQ(server->GetSendingEnabled(), 0xFFFFFFFFu);
    ASSERT_TRUE(Connect(*server, *first));
    EXPECT_EQ(first->GetPlayerID(), 1);
    // The first client receives two view ID batches, indices 0 and 1, with its init; later tests
    // assume batches of 50 IDs.
    EXPECT_EQ(first->GetViewIDAllocator().GetReceivedBatches(), (std::vector<UInt32>{0, 1}));
    EXPECT_EQ(first->GetSendingEnabled(), 0xFFFFFFFFu);
    ASSERT_EQ(first->GetConnectionCount(), 1);
    EXPECT_EQ(first->CopyPlayers()[0].playerID, 0);
    ASSERT_EQ(server->GetConnectionCount(), 1);
    const PlayerEntry player = server->CopyPlayers()[0];
    EXPECT_EQ(player.playerID, 1);
    EXPECT_EQ(player.address.port, first->GetPort());
    EXPECT_EQ(player.guid, first->GetPeer().GetGuid().ToString());
    // View ID 60 falls inside the batches handed to player 1, so the server maps it to that player
    // and the client sees it as its own.
    EXPECT_EQ(server->GetViewIDOwner(NetworkViewID::Allocated(60)), 1);
    EXPECT_TRUE(first->IsMyViewID(NetworkViewID::Allocated(60)));
    EXPECT_EQ(broadcasts.seen,
              (std::vector<std::string>{"OnServerInitialized 0", "OnPlayerConnected 1", "OnConnectedToServer"}));

    // Player 1 leaves; the next one is 2.
    first->Disconnect(100, true);
    // The client broadcasts its own disconnect immediately, without waiting for an update.
    EXPECT_TRUE(broadcasts.Has("OnDisconnectedFromServer 19"));
    ASSERT_TRUE(UpdateUntil({server.get()}, [&] { return server->GetConnectionCount() == 0; }));
    EXPECT_TRUE(broadcasts.Has("OnPlayerDisconnected 1"));
    // Raising the reserve before the second player connects makes the server send enough batches
    // to cover 101 IDs.
    server->SetViewIDReserveMinimum(101);
    ASSERT_TRUE(Connect(*server, *second));
    EXPECT_EQ(second->GetPlayerID(), 2);
    // 101 IDs need a third batch of 50.
    EXPECT_EQ(second->GetViewIDAllocator().GetReceivedBatches(), (std::vector<UInt32>{2, 3, 4}));

    // The server goes away: the client hears it.
    broadcasts.seen.clear();
    // The observer is global, so the expected list holds both the server's own disconnect
    // broadcast and the one from the client hearing it.
    server->Disconnect(100, true);
    ASSERT_TRUE(UpdateUntil({second.get()}, [&] { return !second->IsClient(); }));
    EXPECT_EQ(broadcasts.seen,
              (std::vector<std::string>{"OnDisconnectedFromServer 19", "OnDisconnectedFromServer 19"}));
    EXPECT_TRUE(log.Contains("The server has disconnected from the client. Most likely the server has shut down."));
}

TEST_F(NetworkManagerTest, AWrongPasswordFailsWithoutTheTextLeavingTheClient)
{
    LogCapture log;
    auto server = Make();
    auto client = Make();
    // The password is set before InitializeServer, and IsPasswordProtected already reports it.
    server->SetIncomingPassword("open sesame");
    EXPECT_TRUE(server->IsPasswordProtected());
    ASSERT_EQ(server->InitializeServer(4, 0, "127.0.0.1"), 0);
    ASSERT_EQ(client->ClientConnect("127.0.0.1", server->GetPort(), "guess"), 0);
    ASSERT_TRUE(UpdateUntil({server.get(), client.get()}, [&] { return broadcasts.Has("OnFailedToConnect 23"); }));
    EXPECT_TRUE(log.Contains("The remote system is using a password and has refused our connection because we did "
                             "not set the correct password."));
    // Neither the wrong password nor, after the retry, the right one may appear anywhere in the
    // captured log.
    EXPECT_EQ(log.Text().find("guess"), std::string::npos);
    ASSERT_TRUE(Connect(*server, *client, "open sesame"));
    EXPECT_EQ(log.Text().find("open sesame"), std::string::npos);
}

TEST_F(NetworkManagerTest, TheMessageLoopLogsAndBroadcastsEachKitMessage)
{
    const Net::Address peer = At("10.0.0.9:4000");
    const Net::Address proxy = At("10.0.0.7:10746");
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* log;
        const char* broadcast;
        bool fromProxy = false;
    };
    // Each case gives the packet bytes, a substring the log must contain (or nullptr for no log
    // output at all) and the single broadcast expected (or none).
    const Case cases[] = {
        {{1}, nullptr, nullptr},
        {{15},
         "The connection request to 10.0.0.9:4000 failed. Are you sure the server can be connected to?",
         "OnFailedToConnect 15"},
        {{16}, "Failed to connect to 10.0.0.9:4000 because this system is already connected.", "OnFailedToConnect 16"},
        {{18}, "The system we attempted to connect to is not accepting new connections.", "OnFailedToConnect 18"},
        {{21}, "We preset an RSA public key which does not match", "OnFailedToConnect 21"},
        {{22}, "We are banned from the system we attempted to connect to.", "OnFailedToConnect 22"},
        {{23}, "The remote system is using a password", "OnFailedToConnect 23"},
        {{23}, "The proxy server is using a password", "OnFailedToConnect 23", true},
        {{26}, "A packet has been tampered with in transit.", nullptr},
        {{28, 0, 0, 0, 0, 0, 0, 0, 1}, "Received pong from 10.0.0.9:4000", nullptr},
        {{69, 0, 0, 0, 0, 0, 0, 0, 5},
         "NAT target 5 not connected to NAT facilitator 10.0.0.9:4000",
         "OnFailedToConnect 69"},
        {{71, 0, 0, 0, 0, 0, 0, 1, 0}, "Connection to target 256 lost", "OnFailedToConnect 71"},
        {{73, 0x80}, "Initiating NAT punchthrough attempt to target 42 failed", "OnFailedToConnect 73"},
        {{73, 0x00}, "Receiving NAT punchthrough attempt from target 42 failed", nullptr},
        {{69, 0, 0}, "Malformed NAT message 69 from 10.0.0.9:4000", nullptr},
        {{0}, "Unhandled message 0 from 10.0.0.9:4000", nullptr},
        {{137}, "Unhandled message 137 from 10.0.0.9:4000", nullptr},
        {{17}, "New incoming connection but not a server.", nullptr},
        {{135, 0x7F, 0xFF, 0xFF, 0xF6, 0, 1, 127},
         "Relayed message from 10.0.0.9:4000, which is not the proxy",
         nullptr},
        {{136, 0, 0, 0, 1, 0x10, 0x00}, "Malformed or misdirected proxy init reply", nullptr},
        {{129, 0, 0, 0, 1}, "Client init message from 10.0.0.9:4000, which is not the server, dropped", nullptr},
        {{131, 0, 0, 0, 1}, "Client init request from 10.0.0.9:4000, but this peer is not a server", nullptr},
        {{11, 0, 3, 'a'}, "Malformed RPC packet from 10.0.0.9:4000", nullptr},
    };
    for (const Case& c : cases)
    {
        // Each case gets a fresh manager and freshly cleared captures, so state left by one packet
        // cannot leak into the next.
        auto manager = Make();
        manager->SetProxyAddress(proxy);
        broadcasts.seen.clear();
        LogCapture log;
        Process(*manager, c.bytes, c.fromProxy ? proxy : peer);
        const std::string text = log.Take();
        // The leading byte is streamed into each failure message so the failing case can be
        // identified.
        if (c.log != nullptr)
            EXPECT_NE(text.find(c.log), std::string::npos) << int(c.bytes[0]) << ": " << text;
        else
            EXPECT_EQ(text, "") << int(c.bytes[0]);
        EXPECT_EQ(broadcasts.seen, c.broadcast ? std::vector<std::string>{c.broadcast} : std::vector<std::string>{})
            << int(c.bytes[0]);
    }
}

TEST_F(NetworkManagerTest, ABatchFromAnyoneButTheServerIsRefused)
{
    auto manager = Make();
    Net::BitStream arguments;
    arguments.WriteU32(77);
    Net::BitStream rpc;
    rpc.WriteU8(Net::kIdRpc);
    // The RPC is laid out by hand: the kit RPC ID, the encoded name, a false bit, the argument
    // length 32 (bits, for one U32) and the arguments.
    Net::StringCodec::Encode("__RPCReceiveViewIDBatch", rpc);
    rpc.WriteBit(false);
    rpc.WriteU32(32);
    rpc.WriteStream(arguments);
    LogCapture log;
    // The sender is not the server, so the batch RPC is refused and no batch index is stored.
    Process(*manager, rpc.GetBytes(), At("10.0.0.3:3"));
    EXPECT_TRUE(log.Contains("Failed receiving RPC batch index"));
    EXPECT_TRUE(manager->GetViewIDAllocator().GetReceivedBatches().empty());
}

TEST_F(NetworkManagerTest, TimeStampedPacketsAreDispatchedOnTheInnerIDOnlyWhenLongerThanNineBytes)
{
    Net::Packet packet;
    // With ten bytes, the time-stamp ID 27 is followed by eight bytes of time and the inner ID 127
    // at index 9, so dispatch uses 127.
    packet.data = {27, 0, 0, 0, 0, 0, 0, 0, 9, 127};
    EXPECT_EQ(NetworkManager::GetMessageID(packet), 127);
    // At nine bytes no inner ID follows the time stamp, so 27 itself is returned.
    packet.data.pop_back();
    EXPECT_EQ(NetworkManager::GetMessageID(packet), 27);
}

TEST_F(NetworkManagerTest, DebugLevelGatesOnlyTheGatedLines)
{
    auto manager = Make();
    // At level -1 the "Unhandled message" line is suppressed, yet the banned warning still comes
    // through.
    manager->SetDebugLevel(-1);
    LogCapture log;
    Process(*manager, {0}, At("10.0.0.1:1"));
    EXPECT_EQ(log.Take(), "");
    Process(*manager, {22}, At("10.0.0.1:1"));
    EXPECT_TRUE(log.Contains("We are banned"));
    // Level 2 lets the non-server "Remove RPCs" line through.
    manager->SetDebugLevel(2);
    Process(*manager, {130}, At("10.0.0.1:1"));
    EXPECT_TRUE(log.Contains("Remove RPCs command from 10.0.0.1:1, but this peer is not a server"));
}

TEST_F(NetworkManagerTest, StateGoesOutAtTheSendRateOnlyWithPlayers)
{
    auto server = Make();
    auto client = Make();
    double now = 0.0;
    // Injecting the clock makes the send timing deterministic; the loopback handshake itself still
    // runs on real sockets.
    server->SetRealtimeSource([&] { return now; });
    ASSERT_EQ(server->InitializeServer(4, 0, "127.0.0.1"), 0);
    now = 100.0;
    server->NetworkUpdate();
    // With no players connected, nothing is sent and the last send time stays at -1.
    EXPECT_FLOAT_EQ(server->GetLastSendTime(), -1.0f);
    now = 5.0;
    ASSERT_TRUE(Connect(*server, *client));
    // The clock was moved back to 5.0 before connecting, and the update that finished the
    // handshake sent at once.
    EXPECT_FLOAT_EQ(server->GetLastSendTime(), 5.0f);
    now = 10.0;
    server->NetworkUpdate();
    EXPECT_FLOAT_EQ(server->GetLastSendTime(), 10.0f);
    // These two probes pin the send interval between 0.066 s and 0.0667 s after the last send at
    // 10.0, that is about 1/15 s.
    now = 10.066;
    server->NetworkUpdate();
    EXPECT_FLOAT_EQ(server->GetLastSendTime(), 10.0f);
    now = 10.0667;
    server->NetworkUpdate();
    EXPECT_FLOAT_EQ(server->GetLastSendTime(), 10.0667f);
}

TEST_F(NetworkManagerTest, BatchRequestsAreAnsweredUpToTheCapAndOnlyToPlayers)
{
    LogCapture log;
    auto server = Make();
    auto client = Make();
    ASSERT_EQ(server->InitializeServer(4, 0, "127.0.0.1"), 0);
    // The cap counts batch requests answered per player; the automatic request below and one
    // manual request reach it at 2.
    server->SetBatchRequestCap(2);
    client->SetViewIDReserveMinimum(150);
    ASSERT_TRUE(Connect(*server, *client));
    // 100 of the 150 wanted arrived with the init: the first allocation asks for one more batch.
    EXPECT_EQ(client->AllocateViewID(), NetworkViewID::Allocated(1));
    // AllocateViewID hands out an ID right away and leaves one batch request outstanding until the
    // reply arrives.
    EXPECT_EQ(client->GetViewIDAllocator().GetOutstandingRequests(), 1u);
    ASSERT_TRUE(UpdateUntil({server.get(), client.get()},
                            [&] { return client->GetViewIDAllocator().GetReceivedBatches().size() == 3; }));
    EXPECT_EQ(client->GetViewIDAllocator().GetOutstandingRequests(), 0u);
    // Two manual requests follow the automatic one: the first brings the count to the cap of 2,
    // the second goes past it.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(client->GetPeer().Rpc("__RPCRequestViewIDBatch", nullptr, Net::kHighPriority, Net::kReliableOrdered,
                                          0, client->GetServerAddress(), false, nullptr));
    // One more batch arrives; the request past the cap is refused.
    ASSERT_TRUE(UpdateUntil({server.get(), client.get()},
                            [&] { return client->GetViewIDAllocator().GetReceivedBatches().size() == 4; }));
    ASSERT_TRUE(
        UpdateUntil({server.get(), client.get()}, [&] { return log.Contains("Failed to send RPC batch to client!"); }));

    // A connected peer that never asked for its init is no player: it gets no batch.
    Net::Peer stranger;
    ASSERT_TRUE(stranger.Startup(0, 0, "127.0.0.1"));
    ASSERT_TRUE(stranger.Connect("127.0.0.1", server->GetPort(), Net::PasswordKey::FromPassword(nullptr, 0), 12, 100));
    // The first packet the stranger receives is consumed so its connection is settled before the
    // RPC goes out.
    ASSERT_TRUE(stranger.WaitForPacket(2000));
    stranger.Receive();
    ASSERT_TRUE(stranger.Rpc("__RPCRequestViewIDBatch", nullptr, Net::kHighPriority, Net::kReliableOrdered, 0,
                             At(("127.0.0.1:" + std::to_string(server->GetPort())).c_str()), false, nullptr));
    ASSERT_TRUE(
        UpdateUntil({server.get()},
                    [&] { return log.Contains("Failed to send RPC batch to because he is not in the player list!"); }));
}

TEST_F(NetworkManagerTest, ASecondInitRequestFromAPlayerIsDropped)
{
    LogCapture log;
    auto server = Make();
    auto client = Make();
    ASSERT_EQ(server->InitializeServer(4, 0, "127.0.0.1"), 0);
    ASSERT_TRUE(Connect(*server, *client));
    // These bytes hand-build a second init request from a client that is already a player.
    const UInt8 again[] = {131, 0, 0, 0, 1};
    ASSERT_TRUE(client->GetPeer().Send(again, sizeof(again), Net::kHighPriority, Net::kReliableOrdered, 0,
                                       client->GetServerAddress(), false));
    ASSERT_TRUE(UpdateUntil({server.get(), client.get()}, [&] { return log.Contains("which is already a player"); }));
    // The duplicate is dropped without adding a connection or using up another player ID.
    EXPECT_EQ(server->GetConnectionCount(), 1);
    EXPECT_EQ(server->GetHighestPlayerID(), 1);
}

// The test plays the proxy with a kit peer of its own.
TEST_F(NetworkManagerTest, AProxiedClientIsRegisteredAndEverythingToItIsWrapped)
{
    LogCapture log;
    auto server = Make();
    server->SetDebugLevel(2);
    Net::Peer proxy;
    // The test's own peer plays the proxy; its bound address is given to the server before
    // InitializeServer so the proxy setup starts with it.
    ASSERT_TRUE(proxy.Startup(4, 0, "127.0.0.1"));
    server->SetProxyAddress(proxy.GetBoundAddress());
    server->SetUseProxy(true);
    ASSERT_EQ(server->InitializeServer(4, 0, "127.0.0.1"), 0);
    // The server connects to the proxy and asks for a relay port.
    ASSERT_TRUE(server->GetPeer().Connect("127.0.0.1", proxy.GetBoundAddress().port,
                                          Net::PasswordKey::FromPassword(nullptr, 0), 12, 100));
    std::vector<std::unique_ptr<Net::Packet>> atProxy;
    // Packets drained from the proxy are kept in atProxy, so later checks can still find ones seen
    // by earlier polls.
    auto proxyHas = [&](UInt8 id)
    {
        while (auto packet = proxy.Receive())
            atProxy.push_back(std::move(packet));
        for (const auto& packet : atProxy)
            if (packet->data[0] == id)
                return true;
        return false;
    };
    ASSERT_TRUE(UpdateUntil({server.get()}, [&] { return proxyHas(kIdProxyServerInit); }));
    const Net::Address serverAddress = At(("127.0.0.1:" + std::to_string(server->GetPort())).c_str());
    // The proxy's reply grants relay port 0x1234, which the server then reports through
    // GetRelayPort.
    const UInt8 granted[] = {136, 0, 0, 0, 1, 0x12, 0x34};
    ASSERT_TRUE(
        proxy.Send(granted, sizeof(granted), Net::kHighPriority, Net::kReliableOrdered, 0, serverAddress, false));
    ASSERT_TRUE(UpdateUntil({server.get()}, [&] { return broadcasts.Has("OnServerInitialized -2"); }));
    EXPECT_EQ(server->GetRelayPort(), 0x1234);

    // A client behind the proxy asks for its init.
    Net::BitStream relayed;
    relayed.WriteU8(kIdProxyRelayed);
    const Net::Address behind = At("192.168.5.5:6000");
    relayed.WriteAddress(behind);
    relayed.WriteU8(kIdRequestClientInit);
    relayed.WriteU32(1);
    relayed.WriteU32(1);
    ASSERT_TRUE(proxy.Send(relayed, Net::kHighPriority, Net::kReliableOrdered, 0, serverAddress, false));
    // The server's answer to a proxied client goes back to the proxy wrapped as a relay message,
    // not straight to the client.
    ASSERT_TRUE(UpdateUntil({server.get()}, [&] { return proxyHas(kIdProxyRelay); }));
    ASSERT_EQ(server->GetConnectionCount(), 1);
    EXPECT_TRUE(server->CopyPlayers()[0].relayed);
    EXPECT_EQ(server->CopyPlayers()[0].address, behind);
    EXPECT_TRUE(log.Contains("Registering new proxied client 192.168.5.5:6000"));
    EXPECT_TRUE(log.Contains("Proxy version 1"));
    // The init went to the proxy as 134, the client's address, then the init message.
    const Net::Packet* wrapped = nullptr;
    // If the proxy received several relay messages, the last one is inspected.
    for (const auto& packet : atProxy)
        if (packet->data[0] == kIdProxyRelay)
            wrapped = packet.get();
    ASSERT_NE(wrapped, nullptr);
    // The wrapper is read in the order it was built: the relay ID, the destination address, then
    // the inner message ID.
    Net::BitStream read(wrapped->data.data(), wrapped->length());
    Net::Address destination;
    UInt8 id = 0, inner = 0;
    ASSERT_TRUE(read.ReadU8(id) && read.ReadAddress(destination) && read.ReadU8(inner));
    EXPECT_EQ(destination, behind);
    EXPECT_EQ(inner, kIdClientInit);

    // A relayed time-stamped state update, and the client leaving.
    const std::vector<UInt8> state = {135, 0x3F, 0x57, 0xFA, 0xFA, 0x17, 0x70, 27,   0,   0,
                                      0,   0,    0,    0,    0,    5,    127,  0x40, 0x40};
    ASSERT_TRUE(
        proxy.Send(state.data(), state.size(), Net::kHighPriority, Net::kReliableOrdered, 0, serverAddress, false));
    ASSERT_TRUE(UpdateUntil({server.get()},
                            [&] { return log.Contains("State update from client 192.168.5.5:6000, through proxy"); }));
    EXPECT_TRUE(log.Contains("View ID AllocatedID: 1 not found during lookup"));
    EXPECT_TRUE(log.Contains("Received state update for view id' AllocatedID: 1' but the NetworkView doesn't exist"));
    // The relayed ID 19 removes the proxied player, and the server broadcasts that player's
    // disconnect.
    const std::vector<UInt8> gone = {135, 0x3F, 0x57, 0xFA, 0xFA, 0x17, 0x70, 19};
    ASSERT_TRUE(
        proxy.Send(gone.data(), gone.size(), Net::kHighPriority, Net::kReliableOrdered, 0, serverAddress, false));
    ASSERT_TRUE(UpdateUntil({server.get()}, [&] { return server->GetConnectionCount() == 0; }));
    EXPECT_TRUE(broadcasts.Has("OnPlayerDisconnected 1"));
}

TEST_F(NetworkManagerTest, QuitActsOnlyOnTheQuitFlag)
{
    auto server = Make();
    ASSERT_EQ(server->InitializeServer(4, 0, "127.0.0.1"), 0);
    // Without an input manager registered, the quit hook leaves the peer running.
    server->NetworkOnApplicationQuit();
    EXPECT_TRUE(server->GetPeer().IsActive());
    InputManager input(kMemBaseObject, kCreateObjectDefault);
    ManagerContext::Instance().SetManager(ManagerContext::kInputManager, &input);
    // An input manager whose quit flag is unset has no effect either.
    server->NetworkOnApplicationQuit();
    EXPECT_TRUE(server->GetPeer().IsActive());
    input.quitRequested = true;
    server->SetUseNat(true);
    // With the quit flag set, the hook shuts the peer down, clears the NAT flag, resets the peer
    // type to 0 and broadcasts the disconnect.
    server->NetworkOnApplicationQuit();
    // The registration is cleared before the local InputManager goes out of scope.
    ManagerContext::Instance().SetManager(ManagerContext::kInputManager, nullptr);
    EXPECT_FALSE(server->GetPeer().IsActive());
    EXPECT_FALSE(server->GetUseNat());
    EXPECT_EQ(server->GetPeerType(), 0);
    EXPECT_TRUE(broadcasts.Has("OnDisconnectedFromServer 19"));
}

TEST_F(NetworkManagerTest, QueuedPingsRunOnThePingThread)
{
    // The probe mirrors the worker's fallback from a datagram ICMP socket to a raw one; the test
    // is skipped when the platform allows neither.
    int probe = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (probe < 0)
        probe = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (probe < 0)
        GTEST_SKIP() << "neither a datagram nor a raw ICMP socket opens here";
    close(probe);
    auto manager = Make();
    PingRequest* first = manager->QueuePing("127.0.0.1");
    PingRequest* second = manager->QueuePing("127.0.0.1");
    // Two queued pings to the same address must both finish on the ping thread while only
    // NetworkUpdate is pumped.
    ASSERT_TRUE(UpdateUntil({manager.get()}, [&] { return first->IsDone() && second->IsDone(); }));
    EXPECT_GE(first->GetTime(), 0);
    EXPECT_GE(second->GetTime(), 0);
    // The caller releases its references once it is done with the results.
    first->Release();
    second->Release();
}

TEST_F(NetworkManagerTest, SerializesItsFieldsAndIndexesPrefabsByInstance)
{
    auto manager = Make();
    manager->SetDebugLevel(2);
    manager->SetSendRate(30.0f);
    SerializeBuffer buffer;
    WriteObjectToBuffer(*manager, buffer);
    auto read = Make();
    // The round trip goes through the serialization buffer, and OnAfterLoad runs afterwards as it
    // would after a normal load.
    ASSERT_TRUE(ReadObjectFromBuffer(*read, buffer.data(), buffer.size()));
    read->OnAfterLoad(0);
    EXPECT_EQ(read->GetDebugLevel(), 2);
    EXPECT_FLOAT_EQ(read->GetSendRate(), 30.0f);
    // A manager with no prefabs registered rebuilds an empty prefab-to-asset index.
    EXPECT_TRUE(read->GetPrefabToAsset().empty());
}
} // namespace

TEST_F(NetworkManagerTest, BufferedRPCsAreRemovedByGroupMaskAndCappedPerPlayer)
{
    auto server = Make();
    ASSERT_EQ(server->InitializeServer(4, 0, "127.0.0.1"), 0);
    Net::BitStream arguments;
    arguments.WriteU32(9);
    // The RPC is buffered for player 5 in group 2, and its argument bytes are stored unchanged.
    server->AddBufferedRPC("Score", 5, NetworkViewID(), 2, arguments);
    ASSERT_EQ(server->GetBufferedRPCs().size(), 1u);
    EXPECT_EQ(server->GetBufferedRPCs()[0].playerID, 5);
    EXPECT_EQ(server->GetBufferedRPCs()[0].arguments.GetBytes(), arguments.GetBytes());
    // The group argument is a bit mask: 1 selects group 0 only, so the group 2 RPC survives; 4 (1
    // << 2) selects group 2. Player -1 matches player 5 here.
    server->RemoveRPCs(-1, NetworkViewID(), 1); // group 0 only
    EXPECT_EQ(server->GetBufferedRPCs().size(), 1u);
    server->RemoveRPCs(-1, NetworkViewID(), 4); // group 2
    EXPECT_TRUE(server->GetBufferedRPCs().empty());

    // Past a player's cap an RPC is not kept; other players still are.
    LogCapture log;
    // The first limit allows one buffered RPC per player.
    server->SetBufferedRPCLimits(1, 1024);
    server->AddBufferedRPC("Score", 5, NetworkViewID(), 0, arguments);
    // Player 5's second RPC goes past its cap and is logged as relayed but not buffered, while
    // player 6's first one is kept, giving two entries.
    server->AddBufferedRPC("Score", 5, NetworkViewID(), 0, arguments);
    server->AddBufferedRPC("Score", 6, NetworkViewID(), 0, arguments);
    EXPECT_TRUE(log.Contains("RPC 'Score' of player 5 was relayed but not buffered"));
    EXPECT_EQ(server->GetBufferedRPCs().size(), 2u);
}
