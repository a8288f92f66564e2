/*
 * Tests for view state sync between two networked managers running in one process, and for the
 * wire size of a transform delta. The fixture gives both managers one clock that the test sets by
 * hand. UpdateUntil pumps them over loopback until a condition holds. StateMessage and Process
 * build single state packets and feed them straight into a manager, so refusal rules can be tested
 * without a second peer sending them. Each view is made while its own manager is current in the
 * context, so it joins that manager's lists.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/ObservedStateSync.h"
#include "Runtime/Network/StatePacker.h"
#include "Testing/LogCapture.h"

namespace
{
// Views join the lists of the manager in the context when they wake, as in a player; each side of a test makes
// its views while its own manager is the one there.
struct NetworkViewTest : ::testing::Test
{
    // Both managers, and any extra joiner a test makes, read the fixture's `now` as their realtime
    // clock.
    std::unique_ptr<NetworkManager> server, client;
    // Before the first send time: nothing goes out until a test moves the clock.
    double now = -10.0;

    // Every test starts from a freshly initialised engine core, and the fixture stops at once if
    // that fails.
    void SetUp() override
    {
        ASSERT_TRUE(InitializeEngineCore());
        server = std::make_unique<NetworkManager>(kMemBaseObject, kCreateObjectDefault);
        client = std::make_unique<NetworkManager>(kMemBaseObject, kCreateObjectDefault);
        // The lambdas return `now`, so sends happen only at times the test picks, and every
        // manager sees the same time.
        server->SetRealtimeSource([this] { return now; });
        client->SetRealtimeSource([this] { return now; });
    }
    void TearDown() override
    {
        // The context is cleared before the managers are destroyed, so it never holds a freed
        // manager.
        Use(nullptr);
        server.reset();
        client.reset();
        CleanupEngine();
    }
    static void Use(NetworkManager* manager)
    {
        ManagerContext::Instance().SetManager(ManagerContext::kNetworkManager, manager);
    }
    static bool UpdateUntil(std::initializer_list<NetworkManager*> managers, const std::function<bool()>& done)
    {
        // The wall-clock limit is 5000 ms. On timeout the function answers false, so a caller's
        // ASSERT fails instead of hanging.
        const uint64_t end = Net::GetTimeMS() + 5000;
        while (!done())
        {
            if (Net::GetTimeMS() > end)
                return false;
            for (NetworkManager* manager : managers)
            {
                // Each manager is made current before its own update, because views and messages
                // consult the manager in the context.
                Use(manager);
                manager->NetworkUpdate();
            }
            // Waits one millisecond between rounds so loopback packets can arrive before the next
            // poll.
            Net::SleepMS(1);
        }
        return true;
    }
    bool Connect(NetworkManager& joiner)
    {
        EXPECT_EQ(joiner.ClientConnect("127.0.0.1", server->GetPort(), ""), 0);
        // Both the server and the joiner are pumped until the joiner reports itself a client.
        return UpdateUntil({server.get(), &joiner}, [&] { return joiner.IsClient(); });
    }
    // A game object with a view observing its Transform, made for the manager.
    static NetworkView* MakeView(NetworkManager& manager, const NetworkViewID& viewID, int sync)
    {
        // Made current first, so the view registers with this manager when the component wakes.
        Use(&manager);
        Vezud::GameObject* gameObject = CreateGameObject("Box", "Transform", nullptr);
        auto* view = static_cast<NetworkView*>(AddComponent(*gameObject, NetworkView::GetClassIDStatic()));
        view->SetObserved(gameObject->QueryComponent<Transform>());
        view->SetStateSynchronization(sync);
        // The ID is set last, after the observed component and sync mode are in place.
        view->SetViewID(viewID);
        return view;
    }
    static Transform& TransformOf(NetworkView* view) { return *view->GetGameObjectPtr()->QueryComponent<Transform>(); }
    // One state message of a Transform's pose, as an owner sends it.
    static std::vector<UInt8> StateMessage(UInt8 id, const NetworkViewID& viewID, const Vector3f& position, bool delta,
                                           bool truncate = false)
    {
        Net::BitStream stream;
        // The header is a timestamp of 5000, then the message id and the view ID. The pose follows
        // in the order SerializeTransform writes it.
        stream.WriteU8(Net::kIdTimestamp);
        stream.WriteU64(5000);
        stream.WriteU8(id);
        viewID.Write(stream);
        std::vector<UInt8> buffer;
        // The delta packer is given no base (null, size 0), so the values go out as a first delta.
        // The other packer writes plain values. Both are writers, as the false in PackArguments'
        // writer shows.
        StatePacker packer = delta ? StatePacker(stream, &buffer, nullptr, 0, false) : StatePacker(stream, false);
        Vector3f p = position, scale(1, 1, 1);
        Quaternionf rotation(0, 0, 0, 1);
        // Uses the same tolerances as SerializeTransform, so a reader decodes the fields in step.
        packer.SerializeVector3(p, 0.00001f);
        packer.SerializeQuaternion(rotation, 0.0001f);
        // Leaving out the scale makes the reader run out of bits partway through the pose.
        if (!truncate)
            packer.SerializeVector3(scale, 0.00001f);
        return std::vector<UInt8>(stream.GetData(), stream.GetData() + stream.GetBytesUsed());
    }
    static void Process(NetworkManager& manager, const std::vector<UInt8>& bytes, const Net::Address& from)
    {
        Use(&manager);
        Net::Packet packet;
        packet.address = from;
        packet.data = bytes;
        // ProcessPacket takes sender and bytes from the current packet. The packet is cleared
        // afterwards because it is a local that dies on return.
        manager.SetCurrentPacket(&packet);
        manager.ProcessPacket(NetworkManager::GetMessageID(packet));
        manager.SetCurrentPacket(nullptr);
    }
    static Net::Address AddressOf(NetworkManager& manager)
    {
        Net::Address address;
        // Loopback plus the manager's port, which is how the other side of a test sees that
        // manager.
        address.FromString("127.0.0.1");
        address.port = manager.GetPort();
        return address;
    }
    static size_t Count(const std::string& text, const std::string& fragment)
    {
        size_t count = 0;
        // Searching again from `at + 1` also counts overlapping hits, so "aa" in "aaa" counts 2.
        for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
            ++count;
        return count;
    }
};

TEST_F(NetworkViewTest, TransformSyncsByDeltaAndOnlyAJoinerGetsTheInitialState)
{
    LogCapture log;
    ASSERT_EQ(server->InitializeServer(4, 0, "127.0.0.1"), 0);
    // Debug level 2 makes the server log each send; the lines counted below come from this.
    server->SetDebugLevel(2);
    NetworkView* hostView = MakeView(*server, NetworkViewID::Scene(1, 0), NetworkView::kSyncReliableDeltaCompressed);
    // A scene view made on the server is owned by the server itself.
    EXPECT_EQ(hostView->GetOwnerAddress(), server->GetOwnAddress());
    ASSERT_TRUE(Connect(*client));
    NetworkView* clientView = MakeView(*client, NetworkViewID::Scene(1, 0), NetworkView::kSyncReliableDeltaCompressed);
    // On the client the same scene view has no owner address.
    EXPECT_TRUE(clientView->GetOwnerAddress().IsUnassigned());

    TransformOf(hostView).SetLocalPosition(Vector3f(1, 2, 3));
    // 1.0 is past the first send time, so the next update sends the initial state.
    now = 1.0;
    ASSERT_TRUE(UpdateUntil({server.get(), client.get()}, [&] { return clientView->HasReceivedInitialState(); }));
    EXPECT_EQ(TransformOf(clientView).GetLocalPosition(), Vector3f(1, 2, 3));

    TransformOf(hostView).SetLocalPosition(Vector3f(4, 2, 3));
    now = 2.0;
    ASSERT_TRUE(UpdateUntil({server.get(), client.get()},
                            [&] { return TransformOf(clientView).GetLocalPosition().x == 4.0f; }));

    // Nothing changed: nothing goes out.
    std::string sent = log.Take();
    now = 3.0;
    Use(server.get());
    server->NetworkUpdate();
    sent = log.Take();
    // The position is still (4, 2, 3), so the delta has nothing to carry.
    EXPECT_EQ(Count(sent, "Sending generic state update"), 0u) << sent;

    // A second client joins: it gets the initial state while the first gets an update.
    auto joiner = std::make_unique<NetworkManager>(kMemBaseObject, kCreateObjectDefault);
    joiner->SetRealtimeSource([this] { return now; });
    ASSERT_TRUE(Connect(*joiner));
    NetworkView* joinerView = MakeView(*joiner, NetworkViewID::Scene(1, 0), NetworkView::kSyncReliableDeltaCompressed);
    log.Take();
    TransformOf(hostView).SetLocalPosition(Vector3f(5, 2, 3));
    now = 4.0;
    Use(server.get());
    server->NetworkUpdate();
    sent = log.Take();
    // The first client already holds the state, so it gets an update.
    EXPECT_EQ(Count(sent, "Sending generic state update, broadcast on"), 1u) << sent;
    // The joiner has no state yet, so it alone gets the initial state.
    EXPECT_EQ(Count(sent, "Sending generic initial state update, broadcast on"), 1u) << sent;
    ASSERT_TRUE(UpdateUntil({client.get(), joiner.get()},
                            [&]
                            {
                                return TransformOf(clientView).GetLocalPosition().x == 5.0f &&
                                       TransformOf(joinerView).GetLocalPosition().x == 5.0f;
                            }));
    EXPECT_TRUE(joinerView->HasReceivedInitialState());
    log.AllowUncheckedErrors();
    // The joiner is disconnected here because it is destroyed at the end of the body, before
    // TearDown runs.
    joiner->Disconnect(0, true);
    Use(nullptr);
}

TEST_F(NetworkViewTest, ArrivingStatesAreRefusedFromTheWrongSenderOrInTheWrongOrder)
{
    ASSERT_EQ(server->InitializeServer(4, 0, "127.0.0.1"), 0);
    NetworkView* hostView = MakeView(*server, NetworkViewID::Scene(1, 0), NetworkView::kSyncReliableDeltaCompressed);
    ASSERT_TRUE(Connect(*client));
    const Net::Address serverAddress = AddressOf(*server), clientAddress = AddressOf(*client);
    Use(client.get());
    const NetworkViewID ownID = client->AllocateViewID();
    NetworkView* owned = MakeView(*client, ownID, NetworkView::kSyncReliableDeltaCompressed);
    NetworkView* delta = MakeView(*client, NetworkViewID::Scene(2, 0), NetworkView::kSyncReliableDeltaCompressed);
    NetworkView* unreliable = MakeView(*client, NetworkViewID::Scene(3, 0), NetworkView::kSyncUnreliable);
    EXPECT_EQ(owned->GetOwnerAddress(), client->GetOwnAddress());

    LogCapture log;
    // A client never takes the state of its own view.
    Process(*client, StateMessage(kIdStateInitial, ownID, Vector3f(9, 9, 9), true), serverAddress);
    EXPECT_TRUE(log.Contains("State update for an object this players owns has been received. Packet was ignored."));
    // A delta view needs its initial state first; an unreliable one does not.
    Process(*client, StateMessage(kIdStateUpdate, NetworkViewID::Scene(2, 0), Vector3f(7, 0, 0), true), serverAddress);
    EXPECT_TRUE(log.Contains("Received state update for view ID SceneID: 2 Level Prefix: 0 but no initial state"));
    // An unreliable view accepts a plain update with no initial state before it.
    Process(*client, StateMessage(kIdStateUpdate, NetworkViewID::Scene(3, 0), Vector3f(7, 0, 0), false), serverAddress);
    EXPECT_EQ(TransformOf(unreliable).GetLocalPosition(), Vector3f(7, 0, 0));
    // A truncated initial state changes nothing.
    Process(*client, StateMessage(kIdStateInitial, NetworkViewID::Scene(2, 0), Vector3f(6, 0, 0), true, true),
            serverAddress);
    EXPECT_TRUE(log.Contains("Received a truncated state update for view ID SceneID: 2"));
    // The read failed, so nothing was applied and the view still waits for its initial state.
    EXPECT_FALSE(delta->HasReceivedInitialState());
    EXPECT_EQ(TransformOf(delta).GetLocalPosition(), Vector3f(0, 0, 0));
    // Only the server speaks to a client: a sender outside the player table is not even heard.
    Net::Address stranger = serverAddress;
    // The server's port + 1 is not in the client's player table.
    stranger.port = static_cast<UInt16>(stranger.port + 1);
    Process(*client, StateMessage(kIdStateInitial, NetworkViewID::Scene(2, 0), Vector3f(6, 0, 0), true), stranger);
    EXPECT_FALSE(delta->HasReceivedInitialState());

    // A server takes a view's state only from its owner.
    Process(*server, StateMessage(kIdStateInitial, NetworkViewID::Scene(1, 0), Vector3f(6, 0, 0), true), clientAddress);
    EXPECT_TRUE(log.Contains("which does not own it. Packet was ignored."));
    EXPECT_EQ(TransformOf(hostView).GetLocalPosition(), Vector3f(0, 0, 0));
    // Every refusal above is logged, but none with the text "Error".
    EXPECT_EQ(log.Take().find("Error"), std::string::npos);
}

TEST_F(NetworkViewTest, AnUnsupportedObservedComponentIsReportedAtEverySend)
{
    ASSERT_EQ(server->InitializeServer(4, 0, "127.0.0.1"), 0);
    NetworkView* view = MakeView(*server, NetworkViewID::Scene(1, 0), NetworkView::kSyncReliableDeltaCompressed);
    // A second component, added by class ID, becomes the observed object, which this sync does not
    // support.
    NetworkView* other = static_cast<NetworkView*>(AddComponent(*view->GetGameObjectPtr(), 148));
    view->SetObserved(other);
    ASSERT_TRUE(Connect(*client));
    LogCapture log;
    // The report is checked at two send times, so it is not logged only once.
    for (double time : {1.0, 2.0})
    {
        now = time;
        Use(server.get());
        server->NetworkUpdate();
        EXPECT_TRUE(log.Contains("Network View synchronization of  NetworkView is not supported."));
    }
}

TEST(ObservedStateSync, ARotationTurnedBelowItsThresholdSendsOnlyChangeBitsZero)
{
    ASSERT_TRUE(InitializeEngineCore());
    Vezud::GameObject* gameObject = CreateGameObject("Box", "Transform", nullptr);
    Transform& transform = *gameObject->QueryComponent<Transform>();
    // (0, 0.6, 0, 0.8) is a unit quaternion, so the stored rotation keeps these values.
    transform.SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    Net::BitStream first;
    std::vector<UInt8> base;
    // With no base, the writer sends the full pose and saves it into `base`.
    StatePacker writer(first, &base, nullptr, 0, false);
    EXPECT_TRUE(ObservedStateSync::SerializeTransform(transform, writer));

    const Quaternionf q = transform.GetLocalRotation();
    // Each changed component moves by 0.00005, under the 0.0001 rotation tolerance. The
    // unnormalized setter stores the values as given.
    transform.SetLocalRotationUnnormalized(Quaternionf(q.x + 0.00005f, q.y - 0.00005f, q.z, q.w + 0.00005f));
    Net::BitStream second;
    std::vector<UInt8> next;
    StatePacker again(second, &next, base.data(), base.size(), false);
    // False means no field passed its threshold, so nothing counts as changed.
    EXPECT_FALSE(ObservedStateSync::SerializeTransform(transform, again));
    // Ten bits: three position, four rotation and three scale components, each with a zero bit.
    EXPECT_EQ(second.GetBitsUsed(), 10u);
    for (int i = 0; i < 10; ++i)
    {
        bool bit = true;
        ASSERT_TRUE(second.ReadBit(bit));
        EXPECT_FALSE(bit);
    }
    CleanupEngine();
}
} // namespace
