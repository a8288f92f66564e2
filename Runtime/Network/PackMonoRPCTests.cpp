// Script RPCs and script state as the network layer hands them to C# scripts.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

#include "Platform/Net/StringCodec.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/PackMonoRPC.h"
#include "Runtime/Network/StatePacker.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/ScriptFrameTest.h"

namespace
{
// The fixture gives each test a fresh NetworkManager registered in ManagerContext. It also drains
// the script-side "NetworkLog", so each expectation sees only the entries written since the last
// Log() call.
class PackMonoRPCTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        // The base script frame is set up first, so the script host exists before the manager is
        // registered and the log is taken.
        ScriptFrameTest::SetUp();
        m_Network = std::make_unique<NetworkManager>(kMemBaseObject, kCreateObjectDefault);
        ManagerContext::Instance().SetManager(ManagerContext::kNetworkManager, m_Network.get());
        // Taking the log here throws away anything left from setup, so a test's first Log() holds
        // only its own entries.
        CallForString("NetworkLog", "Take");
    }
    void TearDown() override
    {
        // The manager is unregistered before it is destroyed, so the context never holds a pointer
        // to a freed manager during the base teardown.
        ManagerContext::Instance().SetManager(ManagerContext::kNetworkManager, nullptr);
        m_Network.reset();
        ScriptFrameTest::TearDown();
    }
    NetworkView* AddView(Vezud::GameObject* gameObject, const NetworkViewID& viewID)
    {
        // The view is a NetworkView component on the object. Its ID is set at once, so later
        // lookups by view ID find it.
        auto* view = static_cast<NetworkView*>(AddComponent(*gameObject, NetworkView::GetClassIDStatic()));
        view->SetViewID(viewID);
        return view;
    }
    void Invoke(Vezud::GameObject* gameObject, const char* name, Net::BitStream& arguments, NetworkView* view)
    {
        // Every call gets the same message info. The InfoOnly expectation shows the sender 3 and
        // the view ID Allocated(77) reaching the script unchanged.
        NetworkMessageInfo info;
        info.timestamp = 2.5;
        info.sender = 3;
        info.viewID = NetworkViewID::Allocated(77);
        PackMonoRPC::InvokeRPCOnGameObject(*gameObject, name, arguments, info, view);
    }
    static std::string Log() { return CallForString("NetworkLog", "Take"); }
    // The arguments of RPCReceiver.Values, with a byte array of three bytes claiming the given length.
    static Net::BitStream ValuesArguments(UInt32 arrayLength)
    {
        Net::BitStream arguments;
        StatePacker writer(arguments, false);
        bool flag = true;
        SInt32 number = -7;
        float single = 1.5f;
        UInt32 player = 4;
        NetworkViewID viewID = NetworkViewID::Scene(9, 2);
        Vector3f vector(1, 2, 3);
        Quaternionf rotation(0, 0, 0, 1);
        writer.SerializeBool(flag);
        writer.SerializeInt(number);
        writer.SerializeFloat(single);
        // The string goes through StringCodec, not the packer, because that is the encoding the
        // receiver decodes strings with.
        Net::StringCodec::Encode("hi", arguments);
        writer.SerializeInt(player);
        writer.SerializeViewID(viewID);
        writer.SerializeVector3(vector);
        writer.SerializeQuaternion(rotation);
        // The length is written raw and does not have to match the three bytes that follow. The
        // bad-length case uses this to make the claim false.
        arguments.WriteU32(arrayLength);
        arguments.WriteBytes("\x01\x02\x09", 3);
        return arguments;
    }

    std::unique_ptr<NetworkManager> m_Network;
};

// Checks that every parameter kind decodes in order. A method whose only parameter is the message
// info runs on an empty stream, because that parameter takes nothing from the stream.
TEST_F(PackMonoRPCTest, EveryParameterKindArrivesAndInfoAloneReadsNothing)
{
    Vezud::GameObject* receiver = MakeGameObject("Receiver", {"RPCReceiver"});
    NetworkView* view = AddView(receiver, NetworkViewID::Scene(1, 0));
    Net::BitStream arguments = ValuesArguments(3);
    Invoke(receiver, "Values", arguments, view);
    EXPECT_EQ(Log(), "Receiver Values True -7 1.5 hi 4 SceneID: 9 Level Prefix: 2 1,2,3 1 3:9\n");

    Net::BitStream empty;
    Invoke(receiver, "InfoOnly", empty, view);
    // With an empty argument stream the info parameter still carries the sender and view ID that
    // Invoke set.
    EXPECT_EQ(Log(), "Receiver InfoOnly info t 3 AllocatedID: 77\n");
}

// Each case either fails to decode or finds no callable method. The expected error is logged, and
// the script log stays empty, which shows the method body never ran.
TEST_F(PackMonoRPCTest, MismatchesAndMissingMethodsAreReportedAndNothingRuns)
{
    Vezud::GameObject* receiver = MakeGameObject("Receiver", {"RPCReceiver"});
    NetworkView* view = AddView(receiver, NetworkViewID::Scene(1, 0));
    struct Case
    {
        const char* name;
        std::vector<UInt8> bytes;
        const char* error;
        const char* ran;
    };
    // Each case gives the method name, the raw argument bytes, the expected log fragment, and the
    // script output expected, which is empty every time.
    const Case cases[] = {
        {"Precise",
         {0, 0, 0, 0, 0, 0, 0, 0},
         "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. "
         "'Precise' of 'RPCReceiver'.",
         ""},
        // Too few bits for the int.
        {"Twice",
         {0, 1},
         "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. "
         "'Twice' of 'RPCReceiver'.",
         ""},
        {"Unmarked",
         {0, 0, 0, 1},
         "RPC call failed because the function 'Unmarked' in 'RPCReceiver' does not have the RPC attribute. You need "
         "to add the RPC attribute in front of the function declaration",
         ""},
        {"Nowhere",
         {},
         "RPC call failed because the function 'Nowhere' does not exist in any script attached "
         "to'Receiver'",
         ""},
    };
    // Each case gets its own LogCapture and a stream built from its bytes, so errors from one case
    // cannot satisfy another.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Net::BitStream arguments(c.bytes.data(), c.bytes.size());
        Invoke(receiver, c.name, arguments, view);
        EXPECT_TRUE(log.Contains(c.error)) << log.Text();
        // An empty script log means no receiver ran, not even partly.
        EXPECT_EQ(Log(), c.ran);
    }

    // A byte array longer than the stream holds is refused before it is made.
    {
        LogCapture log;
        // 0xFFFFFFFF is far beyond the three bytes present and beyond kMaxByteArrayLength (1 <<
        // 20). Only the mismatch message naming 'Values' is expected, and Values must not run.
        Net::BitStream arguments = ValuesArguments(0xFFFFFFFFu);
        Invoke(receiver, "Values", arguments, view);
        EXPECT_TRUE(log.Contains("'Values' of 'RPCReceiver'."));
        EXPECT_EQ(Log(), "");
    }

    // A string that does not decode arrives as null; the call still happens.
    const std::vector<UInt8> cut = {0x00, 0x09, 'a'};
    // These three bytes are too few for the string decoder. The Text method still runs, with null
    // in place of the string.
    Net::BitStream arguments(cut.data(), cut.size());
    Invoke(receiver, "Text", arguments, view);
    EXPECT_EQ(Log(), "Receiver Text null\n");
}

// Two scripts on one object share the method name. When the first throws, the second is tried and
// reads the same arguments from the start, so both see 5.
TEST_F(PackMonoRPCTest, WhenTheFirstScriptThrowsTheNextReadsTheArgumentsAgain)
{
    Vezud::GameObject* receiver = MakeGameObject("Receiver", {"RPCReceiver", "RPCSecondReceiver"});
    NetworkView* view = AddView(receiver, NetworkViewID::Scene(1, 0));
    Net::BitStream arguments;
    arguments.WriteU32(5);
    LogCapture log;
    Invoke(receiver, "Twice", arguments, view);
    EXPECT_TRUE(log.Contains("first receiver fails"));
    // The first receiver logs before it throws, so both lines appear even though the first call
    // failed.
    EXPECT_EQ(Log(), "Receiver first 5\nReceiver second 5\n");

    // Only the first runs when it succeeds.
    Vezud::GameObject* single = MakeGameObject("Single", {"RPCSecondReceiver", "RPCSecondReceiver"});
    NetworkView* singleView = AddView(single, NetworkViewID::Scene(2, 0));
    Net::BitStream again;
    again.WriteU32(6);
    Invoke(single, "Twice", again, singleView);
    EXPECT_EQ(Log(), "Single second 6\n");
}

// A view that observes a script packs the script's state through the script's own serializer. Once
// the object is inactive, Pack neither calls the script nor reports a change.
TEST_F(PackMonoRPCTest, AScriptSerializesItsStateThroughThePackerOnlyWhileActive)
{
    Vezud::GameObject* sender = MakeGameObject("Sender", {"StateScript"});
    NetworkView* view = AddView(sender, NetworkViewID::Scene(1, 0));
    // The script becomes the view's observed component. That is what routes Pack to the script's
    // serializer.
    view->SetObserved(ScriptOf(sender));
    Net::BitStream stream;
    std::vector<UInt8> buffer;
    // Zeros against the empty base: nothing changed, though the initial state still goes out.
    EXPECT_FALSE(view->Pack(*m_Network, stream, &buffer, nullptr, 0, kIdStateInitial));
    // The log is the script's own record of what it wrote and the message info it was handed.
    EXPECT_EQ(Log(), "Sender wrote 0 info -1 -1 SceneID: 1 Level Prefix: 0\n");
    // 27, the time, 128, the view ID, then a counter of 0 and a zero vector against the empty base: change bits 0.
    EXPECT_EQ(stream.GetBitsUsed(), 8u + 64u + 8u + 16u + 4u);

    // After deactivation the same initial Pack must return false and leave the script log empty.
    sender->Deactivate(0);
    Net::BitStream inactive;
    std::vector<UInt8> none;
    EXPECT_FALSE(view->Pack(*m_Network, inactive, &none, nullptr, 0, kIdStateInitial));
    EXPECT_EQ(Log(), "");
}
} // namespace

namespace
{
// A prefab of a root and a child, each with a view, the root with a script told of its network instantiation.
class NetworkInstantiateTest : public PackMonoRPCTest
{
protected:
    // The prefab is registered under a GUID with only data[0] and data[3] set. The same GUID is
    // kept in m_Guid so Message can write it, or alter it on purpose.
    void SetUp() override
    {
        PackMonoRPCTest::SetUp();
        m_Prefab = MakeGameObject("Prefab", {"InstantiatedScript"});
        AddView(m_Prefab, NetworkViewID());
        Vezud::GameObject* child = MakeGameObject("Child", {});
        child->QueryComponent<Transform>()->SetParent(m_Prefab->QueryComponent<Transform>());
        // The child's view is kept so a test can give it a scene ID before instantiating.
        m_ChildView = AddView(child, NetworkViewID());
        NetworkManager::AssetPrefabPair pair;
        pair.first.data[0] = 0x12345678;
        pair.first.data[3] = 9;
        pair.second = m_Prefab;
        m_Network->SetAssetToPrefab({pair});
        m_Guid = pair.first;
    }
    // Builds a network-instantiate payload: group, the four GUID words, component index, position,
    // rotation, view-ID count, then the IDs. Changing data[1] makes the GUID miss the asset table.
    Net::BitStream Message(UInt8 componentIndex, const std::vector<NetworkViewID>& viewIDs, bool knownAsset = true)
    {
        Net::BitStream stream;
        StatePacker writer(stream, false);
        UInt32 group = 0, count = static_cast<UInt32>(viewIDs.size());
        GUID guid = m_Guid;
        if (!knownAsset)
            guid.data[1] = 1;
        Vector3f position(1, 2, 3);
        Quaternionf rotation(0, 0, 0, 1);
        writer.SerializeInt(group);
        for (UInt32& word : guid.data)
            writer.SerializeInt(word);
        writer.SerializeByte(componentIndex);
        writer.SerializeVector3(position);
        writer.SerializeQuaternion(rotation);
        writer.SerializeInt(count);
        for (NetworkViewID viewID : viewIDs)
            writer.SerializeViewID(viewID);
        return stream;
    }
    // Reads the view IDs in hierarchy order: the root's view, then the first child's view. This is
    // the order in which the message's IDs are handed out.
    static std::vector<NetworkViewID> IDsOf(Vezud::GameObject* clone)
    {
        std::vector<NetworkViewID> ids;
        ids.push_back(clone->QueryComponent<NetworkView>()->GetViewID());
        Transform* child = clone->QueryComponent<Transform>()->GetChild(0);
        ids.push_back(child->GetGameObjectPtr()->QueryComponent<NetworkView>()->GetViewID());
        return ids;
    }

    Vezud::GameObject* m_Prefab = nullptr;
    NetworkView* m_ChildView = nullptr;
    GUID m_Guid;
};

// Three IDs for two views: the first two are taken in hierarchy order. A mismatch warning is
// logged, but the clone is still made at the message's position.
TEST_F(NetworkInstantiateTest, ViewsTakeTheIDsInHierarchyOrderAndAMismatchIsReported)
{
    const NetworkViewID a = NetworkViewID::Allocated(60), b = NetworkViewID::Allocated(61),
                        c = NetworkViewID::Allocated(62);
    Net::Address sender;
    sender.FromString("10.0.0.5:7000");
    {
        LogCapture log;
        Net::BitStream three = Message(255, {a, b, c});
        Vezud::GameObject* clone = m_Network->InstantiateFromNetwork(three, sender, 2.0);
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->GetName(), "Prefab(Clone)");
        EXPECT_EQ(clone->QueryComponent<Transform>()->GetPosition(), Vector3f(1, 2, 3));
        EXPECT_EQ(IDsOf(clone), (std::vector<NetworkViewID>{a, b}));
        EXPECT_TRUE(
            log.Contains("Network.Instantiate received non-matching number of view id's as contained in prefab"));
        // The sender's address belongs to no player of this manager, so the script sees -1 as the
        // sender.
        EXPECT_EQ(Log(), "Prefab(Clone) OnNetworkInstantiate info t -1 AllocatedID: 0\n");
    }
    {
        // One ID for two views: the child keeps the prefab's own. Index 0 (the Transform) copies the object too.
        m_ChildView->SetViewID(NetworkViewID::Scene(50, 0));
        LogCapture log;
        Net::BitStream one = Message(0, {a});
        Vezud::GameObject* clone = m_Network->InstantiateFromNetwork(one, sender, 2.0);
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(IDsOf(clone), (std::vector<NetworkViewID>{a, NetworkViewID::Scene(50, 0)}));
        EXPECT_TRUE(log.Contains("non-matching number of view id's"));
        // The instantiate script's output is discarded so the failure cases below start with an
        // empty script log.
        Log();
    }
    struct Case
    {
        Net::BitStream stream;
        const char* error;
    };
    // Each of these messages must produce no object and no script call, and the given error must
    // be logged.
    Case cases[] = {
        {Message(255, {a}, false), "failed because the asset couldn't be found in the project"},
        {Message(7, {a, b}), "Network.Instantiate component index is out of bounds."},
        {Message(255, {}), ""},
    };
    // A count the stream cannot hold is refused before anything is made.
    Net::BitStream huge = Message(255, {});
    // The copy drops the final four bytes, the count of zero, and writes 100000 in its place with
    // no IDs after it. The count then promises far more IDs than the stream holds.
    cases[2].stream = Net::BitStream(huge.GetData(), huge.GetBytesUsed() - 4);
    cases[2].stream.WriteU32(100000);
    cases[2].error = "Malformed Network.Instantiate from 10.0.0.5:7000";
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        LogCapture log;
        // The refusal comes with no object made, so OnNetworkInstantiate never runs.
        EXPECT_EQ(m_Network->InstantiateFromNetwork(c.stream, sender, 2.0), nullptr);
        EXPECT_TRUE(log.Contains(c.error)) << log.Text();
        EXPECT_EQ(Log(), "");
    }
}
} // namespace

namespace
{
// A server and clients on loopback in one process, each with a scene view on an object named after it. Each
// manager is the context's while it updates, as in its own player.
class NetworkSessionTest : public PackMonoRPCTest
{
protected:
    // One peer in the session: its manager and the scene view on its object.
    struct Side
    {
        std::unique_ptr<NetworkManager> manager;
        NetworkView* view = nullptr;
    };

    // All peer managers are destroyed before the fixture's own teardown unregisters the context's
    // manager.
    void TearDown() override
    {
        for (Side* side : {&m_Server, &m_A, &m_B, &m_C})
            side->manager.reset();
        PackMonoRPCTest::TearDown();
    }
    void Make(Side& side, const char* name)
    {
        side.manager = std::make_unique<NetworkManager>(kMemBaseObject, kCreateObjectDefault);
        // The clock reads -10 seconds for the whole session.
        side.manager->SetRealtimeSource([] { return -10.0; }); // no state goes out
        // The side's manager is made the context's before the view is added, as it is while that
        // side updates.
        Use(side);
        side.view = AddView(MakeGameObject(name, {"RPCReceiver"}), NetworkViewID::Scene(1, 0));
    }
    static void Use(Side& side)
    {
        ManagerContext::Instance().SetManager(ManagerContext::kNetworkManager, side.manager.get());
    }
    // Pumps every peer until the condition holds. It gives up with false after 5000 ms, so a lost
    // message fails the test instead of hanging it.
    bool UpdateUntil(const std::function<bool()>& done)
    {
        const uint64_t end = Net::GetTimeMS() + 5000;
        while (!done())
        {
            if (Net::GetTimeMS() > end)
                return false;
            Pump();
        }
        return true;
    }
    void Pump()
    {
        // Each live manager is made current before its update, so anything it creates or looks up
        // goes through its own context.
        for (Side* side : {&m_Server, &m_A, &m_B, &m_C})
            if (side->manager != nullptr)
            {
                Use(*side);
                side->manager->NetworkUpdate();
            }
        // The 1 ms sleep gives loopback packets time to arrive between rounds.
        Net::SleepMS(1);
    }
    bool Join(Side& side, const char* name)
    {
        Make(side, name);
        // ClientConnect returns 0 when the connection attempt starts. Join then pumps until the
        // client reports that it is connected.
        EXPECT_EQ(side.manager->ClientConnect("127.0.0.1", m_Server.manager->GetPort(), ""), 0);
        return UpdateUntil([&] { return side.manager->IsClient(); });
    }
    // Collects the script log until it holds the entries (in any order).
    bool LogUntil(std::multiset<std::string> expected)
    {
        std::multiset<std::string> seen;
        const bool done = UpdateUntil(
            [&]
            {
                std::istringstream lines(Log());
                for (std::string line; std::getline(lines, line);)
                    seen.insert(line);
                return seen == expected;
            });
        // Nothing more arrives.
        for (int i = 0; i < 20; ++i)
        {
            Pump();
            std::istringstream lines(Log());
            for (std::string line; std::getline(lines, line);)
                seen.insert(line);
        }
        EXPECT_EQ(seen, expected);
        return done && seen == expected;
    }
    static bool HasView(NetworkManager& manager, const NetworkViewID& viewID)
    {
        // Both the synced and the other view lists are searched. Each walk stops at a null node or
        // when it reaches the list's root node.
        for (ListHead<NetworkView>* list : {&manager.GetSyncViews(), &manager.GetOtherViews()})
            for (ListNode<NetworkView>* node = list->First(); node != nullptr && node != &list->Root();
                 node = node->GetNextNode())
                if (node->GetData()->GetViewID() == viewID)
                    return true;
        return false;
    }
    // The single string argument of the Text RPC.
    static Net::BitStream Text(const char* text)
    {
        Net::BitStream arguments;
        Net::StringCodec::Encode(text, arguments);
        return arguments;
    }

    Side m_Server, m_A, m_B, m_C;
};

// Peers join in order, so A is player 1, B is player 2 and C is player 3, with the server as
// player 0. Each send mode is checked by which peers log the call.
TEST_F(NetworkSessionTest, RPCsReachTheirTargetsAndBufferedOnesALateJoiner)
{
    Make(m_Server, "S");
    ASSERT_EQ(m_Server.manager->InitializeServer(4, 0, "127.0.0.1"), 0);
    ASSERT_TRUE(Join(m_A, "A"));
    ASSERT_TRUE(Join(m_B, "B"));
    Log();

    // Others, from a client: the server runs it and relays it to the other client, not back.
    Use(m_A);
    // A sends to the others: the server runs the call and relays it to B. A is not in the expected
    // set, so an echo back to A would fail LogUntil.
    ASSERT_TRUE(m_A.manager->SendRPC(NetworkViewID::Scene(1, 0), "Text", kRPCOthers, 0, Text("others")));
    EXPECT_TRUE(LogUntil({"S Text others", "B Text others"}));
    // All, buffered, from a client: everyone runs it and the server keeps it.
    ASSERT_TRUE(m_A.manager->SendRPC(NetworkViewID::Scene(1, 0), "Text", kRPCAll | kRPCBuffered, 0, Text("kept")));
    EXPECT_TRUE(LogUntil({"A Text kept", "S Text kept", "B Text kept"}));
    // The buffered call is kept once on the server, tagged with A's player ID, 1.
    ASSERT_EQ(m_Server.manager->GetBufferedRPCs().size(), 1u);
    EXPECT_EQ(m_Server.manager->GetBufferedRPCs()[0].playerID, 1);
    // One player, through the server; and the server alone.
    ASSERT_TRUE(m_A.manager->SendRPC(NetworkViewID::Scene(1, 0), "Text", kRPCPlayer, 2, Text("to B")));
    EXPECT_TRUE(LogUntil({"B Text to B"}));
    ASSERT_TRUE(m_A.manager->SendRPC(NetworkViewID::Scene(1, 0), "Text", kRPCServer, 0, Text("to S")));
    EXPECT_TRUE(LogUntil({"S Text to S"}));
    // Buffered from the server itself.
    Use(m_Server);
    ASSERT_TRUE(
        m_Server.manager->SendRPC(NetworkViewID::Scene(1, 0), "Text", kRPCOthers | kRPCBuffered, 0, Text("late")));
    // The server's own buffered call is kept under player 0.
    EXPECT_TRUE(LogUntil({"A Text late", "B Text late"}));

    // A late joiner gets what was kept, in order.
    ASSERT_TRUE(Join(m_C, "C"));
    // C, joining late, receives both kept calls after it connects, in the order they were kept.
    EXPECT_TRUE(LogUntil({"C Text kept", "C Text late"}));

    // The kept RPCs of player 1 removed, by a client's request.
    Use(m_A);
    // A asks for player 1's kept calls to be removed. Only the server's call, tagged with player
    // 0, must remain.
    m_A.manager->RemoveRPCs(1, NetworkViewID(), 0xFFFFFFFFu);
    ASSERT_TRUE(UpdateUntil([&] { return m_Server.manager->GetBufferedRPCs().size() == 1; }));
    EXPECT_EQ(m_Server.manager->GetBufferedRPCs()[0].playerID, 0);
}

// A instantiates. The server and B each get a copy under the same view ID at the same position,
// the server keeps the call for later joiners, and destruction by the owner removes it everywhere.
TEST_F(NetworkSessionTest, AnInstantiationAppearsEverywhereWithItsViewIDsAndGoesAgain)
{
    Make(m_Server, "S");
    ASSERT_EQ(m_Server.manager->InitializeServer(4, 0, "127.0.0.1"), 0);
    ASSERT_TRUE(Join(m_A, "A"));
    ASSERT_TRUE(Join(m_B, "B"));
    Vezud::GameObject* prefab = MakeGameObject("Crate", {"InstantiatedScript"});
    AddView(prefab, NetworkViewID());
    NetworkManager::AssetPrefabPair pair;
    pair.first.data[0] = 77;
    pair.second = prefab;
    for (Side* side : {&m_Server, &m_A, &m_B})
        side->manager->SetAssetToPrefab({pair});
    Log();

    Use(m_A);
    Vezud::GameObject* own = m_A.manager->NetworkInstantiate(*prefab, Vector3f(0, 1, 0), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(own, nullptr);
    // The ID comes from A's own allocation, so A recognises it as its own.
    const NetworkViewID viewID = own->QueryComponent<NetworkView>()->GetViewID();
    EXPECT_TRUE(m_A.manager->IsMyViewID(viewID));
    // The owner and the server see player 1; the other client hears it from the server, player 0.
    EXPECT_TRUE(LogUntil({"Crate(Clone) OnNetworkInstantiate info t 1 AllocatedID: 0",
                          "Crate(Clone) OnNetworkInstantiate info t 1 AllocatedID: 0",
                          "Crate(Clone) OnNetworkInstantiate info t 0 AllocatedID: 0"}));
    int copies = 0;
    for (Side* side : {&m_Server, &m_B})
    {
        Use(*side);
        NetworkView* copy = side->manager->ViewIDToNetworkView(viewID);
        ASSERT_NE(copy, nullptr);
        // Counts the copies that arrived at the requested position. Both the server and B must
        // have one.
        copies += copy->GetGameObjectPtr()->QueryComponent<Transform>()->GetPosition() == Vector3f(0, 1, 0) ? 1 : 0;
    }
    EXPECT_EQ(copies, 2);
    // The server keeps it for later players.
    ASSERT_EQ(m_Server.manager->GetBufferedRPCs().size(), 1u);

    // A client may not instantiate with IDs that are not its own.
    {
        LogCapture log;
        Use(m_B);
        // B builds an instantiate message by hand, in the same layout as the fixture's Message,
        // but claiming A's view ID. It sends it straight to the server as a raw RPC.
        Net::BitStream forged;
        StatePacker writer(forged, false);
        UInt32 group = 0, count = 1;
        GUID guid = pair.first;
        UInt8 index = 255;
        Vector3f position(0, 0, 0);
        Quaternionf rotation(0, 0, 0, 1);
        NetworkViewID stolen = viewID;
        writer.SerializeInt(group);
        for (UInt32& word : guid.data)
            writer.SerializeInt(word);
        writer.SerializeByte(index);
        writer.SerializeVector3(position);
        writer.SerializeQuaternion(rotation);
        writer.SerializeInt(count);
        writer.SerializeViewID(stolen);
        m_B.manager->GetPeer().Rpc("__RPCNetworkInstantiate", &forged, Net::kHighPriority, Net::kReliableOrdered, 0,
                                   m_B.manager->GetServerAddress(), false, nullptr);
        // The server must log the refusal and keep no new buffered call, so the count stays at A's
        // single entry.
        ASSERT_TRUE(UpdateUntil([&] { return log.Contains("is not one of its own"); }));
        EXPECT_EQ(m_Server.manager->GetBufferedRPCs().size(), 1u);
        // The refusal is an expected error here, so the capture is told not to fail the test over
        // it.
        log.AllowUncheckedErrors();
    }

    // Destroyed by its owner: gone everywhere.
    Use(m_A);
    m_A.manager->NetworkDestroy(viewID);
    // Waits until neither the server nor B lists the view any more.
    ASSERT_TRUE(UpdateUntil([&] { return !HasView(*m_Server.manager, viewID) && !HasView(*m_B.manager, viewID); }));
    Log();
}

// A raw RPC carries A's own timestamp. The server, reached directly, reports A's stamp and sender
// 1. B, reached through the server, reports the server's stamp and sender 0.
TEST_F(NetworkSessionTest, ATargetedRelayCarriesTheServersStampAndADisconnectingPlayerGetsNoRelay)
{
    Make(m_Server, "S");
    ASSERT_EQ(m_Server.manager->InitializeServer(4, 0, "127.0.0.1"), 0);
    ASSERT_TRUE(Join(m_A, "A"));
    ASSERT_TRUE(Join(m_B, "B"));
    ASSERT_TRUE(Join(m_C, "C"));
    Log();

    // A stamps its calls with a clock of its own: the server sees A's stamp, B, reached through the server, the
    // server's.
    Use(m_A);
    const UInt64 stamp = 5;
    // Target -1 stands for the server-only mode. Target 2 is B, reached with the player mode, a
    // bit set to true, and B's ID as a U32.
    for (int target : {-1, 2})
    {
        Net::BitStream message;
        NetworkViewID::Scene(1, 0).Write(message);
        // The send mode takes three bits.
        message.WriteBitsValue(target < 0 ? kRPCServer : kRPCPlayer, 3);
        if (target >= 0)
        {
            message.WriteBit(true);
            message.WriteU32(static_cast<UInt32>(target));
        }
        ASSERT_TRUE(m_A.manager->GetPeer().Rpc("Stamp", &message, Net::kHighPriority, Net::kReliableOrdered, 0,
                                               m_A.manager->GetServerAddress(), false, &stamp));
    }
    EXPECT_TRUE(LogUntil({"S Stamp 1 sender's", "B Stamp 0 server's"}));

    // While the server takes C's leave, nothing is relayed to it.
    m_Server.manager->FindPlayerByID(3)->disconnected = true;
    ASSERT_TRUE(m_A.manager->SendRPC(NetworkViewID::Scene(1, 0), "Text", kRPCOthers, 0, Text("after")));
    EXPECT_TRUE(LogUntil({"S Text after", "B Text after"}));
}

// The server is told that player 1 does not receive group 3. A's instantiation in group 3 is then
// neither made on the server, nor buffered, nor relayed to B.
TEST_F(NetworkSessionTest, AnInstantiationInAGroupTheServerDoesNotReceiveIsNeitherMadeNorRelayed)
{
    Make(m_Server, "S");
    ASSERT_EQ(m_Server.manager->InitializeServer(4, 0, "127.0.0.1"), 0);
    ASSERT_TRUE(Join(m_A, "A"));
    ASSERT_TRUE(Join(m_B, "B"));
    Vezud::GameObject* prefab = MakeGameObject("Crate", {"InstantiatedScript"});
    AddView(prefab, NetworkViewID());
    NetworkManager::AssetPrefabPair pair;
    pair.first.data[0] = 77;
    pair.second = prefab;
    for (Side* side : {&m_Server, &m_A, &m_B})
        side->manager->SetAssetToPrefab({pair});
    // Clearing bit 3 leaves every other group enabled for player 1.
    m_Server.manager->FindPlayerByID(1)->receiveGroups = ~(1u << 3);
    Log();

    Use(m_A);
    Vezud::GameObject* own = m_A.manager->NetworkInstantiate(*prefab, Vector3f(0, 1, 0), Quaternionf(0, 0, 0, 1), 3);
    ASSERT_NE(own, nullptr);
    const NetworkViewID viewID = own->QueryComponent<NetworkView>()->GetViewID();
    // Only the sender's own copy.
    EXPECT_TRUE(LogUntil({"Crate(Clone) OnNetworkInstantiate info t 1 AllocatedID: 0"}));
    EXPECT_TRUE(m_Server.manager->GetBufferedRPCs().empty());
    for (Side* side : {&m_Server, &m_B})
    {
        LogCapture log;
        Use(*side);
        EXPECT_FALSE(HasView(*side->manager, viewID));
    }
}

// Scripts send RPCs through a view by calling NetworkViewProbe methods. An empty return string
// means the send succeeded, and any other return is the exception text.
TEST_F(NetworkSessionTest, ScriptsSendRPCsThroughTheirNetworkViews)
{
    Make(m_Server, "S");
    ASSERT_EQ(m_Server.manager->InitializeServer(4, 0, "127.0.0.1"), 0);
    ASSERT_TRUE(Join(m_A, "A"));
    ASSERT_TRUE(Join(m_B, "B"));
    Log();

    Use(m_A);
    void* describe[] = {String("A")};
    EXPECT_EQ(CallForString("NetworkViewProbe", "Describe", describe), "SceneID: 1 Level Prefix: 0 False 0");
    // Every kind of argument arrives as the receiver's parameters read it.
    void* values[] = {String("A")};
    // Every argument kind that the script sends must decode on the server and on B into the same
    // values the direct Values test expects.
    EXPECT_EQ(CallForString("NetworkViewProbe", "SendValues", values), "");
    EXPECT_TRUE(LogUntil({"S Values True -7 1.5 hi 4 SceneID: 9 Level Prefix: 2 1,2,3 1 3:9",
                          "B Values True -7 1.5 hi 4 SceneID: 9 Level Prefix: 2 1,2,3 1 3:9"}));
    // One player, through the server.
    int player = 2;
    void* text[] = {String("A"), &player, String("to B")};
    EXPECT_EQ(CallForString("NetworkViewProbe", "SendText", text), "");
    EXPECT_TRUE(LogUntil({"B Text to B"}));
    // An argument no RPC carries: nothing goes.
    void* wrong[] = {String("A")};
    // A Double argument is refused before anything is sent. LogUntil({}) then checks that no peer
    // ran anything.
    EXPECT_EQ(CallForString("NetworkViewProbe", "SendWrong", wrong),
              "ArgumentException: RPC 'Precise' can't be sent: argument 0 is a Double, which an RPC cannot carry.");
    EXPECT_TRUE(LogUntil({}));
}
} // namespace
