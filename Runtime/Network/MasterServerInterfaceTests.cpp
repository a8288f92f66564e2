#include <gtest/gtest.h>

#include "Platform/Net/LightweightDatabase.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Testing/LogCapture.h"
#include "Tools/NetStandIns/MasterServerStandIn.h"

namespace
{
struct MasterServerTest : ::testing::Test
{
    std::unique_ptr<NetworkManager> network;
    std::unique_ptr<MasterServerInterface> master;
    std::vector<std::string> broadcasts;
    // The interface's realtime source returns this field, so tests move time by adding to it
    // instead of sleeping; it starts at 100.0, and the 2 s registration limit is crossed with `now
    // += 20.0`.
    double now = 100.0;

    void SetUp() override
    {
        network = std::make_unique<NetworkManager>(kMemBaseObject, kCreateObjectDefault);
        master = std::make_unique<MasterServerInterface>(kMemBaseObject, kCreateObjectDefault);
        // Both managers are registered so code that looks them up by ManagerContext index finds
        // these instances; TearDown clears the slots before destroying the objects.
        ManagerContext::Instance().SetManager(ManagerContext::kNetworkManager, network.get());
        ManagerContext::Instance().SetManager(ManagerContext::kMasterServerInterface, master.get());
        master->SetRealtimeSource([this] { return now; });
        // The bool parameter is ignored; message and integer are joined with a space, so event 4
        // is recorded as "OnMasterServerEvent 4".
        NetworkUtility::SetBroadcastObserver(
            [this](const char* message, bool, int argument)
            { broadcasts.push_back(std::string(message) + " " + std::to_string(argument)); });
    }
    void TearDown() override
    {
        // The observer captures `this`, so it is removed first, before the fixture's members go
        // away.
        NetworkUtility::SetBroadcastObserver(nullptr);
        ManagerContext::Instance().SetManager(ManagerContext::kMasterServerInterface, nullptr);
        ManagerContext::Instance().SetManager(ManagerContext::kNetworkManager, nullptr);
        master.reset();
        network.reset();
    }
    void Process(const std::vector<UInt8>& bytes)
    {
        Net::Packet packet;
        packet.address.FromString("10.1.1.1:23466");
        packet.data = bytes;
        master->ProcessPacket(packet);
    }
    // A host-list reply: columns 0-3 the master server's, 4-11 the host's, 12 its identifier.
    static std::vector<UInt8> Reply(const std::vector<std::vector<Net::Cell>>& rows)
    {
        // Builds a 13-column table whose column names are generated as c0 to c12; only the types
        // below are set per column.
        Net::Table table;
        const Net::CellType types[13] = {Net::CellType::kText,    Net::CellType::kNumeric, Net::CellType::kNumeric,
                                         Net::CellType::kText,    Net::CellType::kNumeric, Net::CellType::kText,
                                         Net::CellType::kNumeric, Net::CellType::kNumeric, Net::CellType::kNumeric,
                                         Net::CellType::kRaw,     Net::CellType::kNumeric, Net::CellType::kText,
                                         Net::CellType::kText};
        for (int i = 0; i < 13; ++i)
            table.columns.push_back({"c" + std::to_string(i), types[i]});
        // Row IDs are numbered from 1 in the order the rows are given.
        UInt32 id = 1;
        for (const std::vector<Net::Cell>& cells : rows)
            table.rows.push_back({id++, cells});
        Net::BitStream stream;
        // Byte 78 leads the reply, the same leading byte used for the undecodable reply in the
        // first test.
        stream.WriteU8(78);
        Net::LightweightDatabase::WriteTable(stream, table);
        return std::vector<UInt8>(stream.GetData(), stream.GetData() + stream.GetBytesUsed());
    }
    static std::vector<Net::Cell> Row(const std::string& name, std::vector<UInt8> ip, double port)
    {
        // Cells 0-3 keep their default, value-less state.
        std::vector<Net::Cell> cells(13);
        auto number = [](double value)
        {
            Net::Cell cell;
            cell.hasValue = true;
            cell.number = value;
            return cell;
        };
        auto text = [](const std::string& value)
        {
            Net::Cell cell;
            cell.type = Net::CellType::kText;
            cell.hasValue = true;
            cell.text = value;
            return cell;
        };
        // The host's cells: 5 holds the name, 9 the raw address slots, 10 the port, 12 the
        // identifier the interface exposes as hostId.
        cells[4] = number(1);
        cells[5] = text(name);
        cells[6] = number(2);
        cells[7] = number(8);
        cells[8] = number(1);
        cells[9].type = Net::CellType::kRaw;
        cells[9].hasValue = true;
        cells[9].raw = ip;
        cells[10] = number(port);
        cells[11] = text("fun");
        cells[12] = text("id-" + name);
        return cells;
    }
    static std::vector<UInt8> Slots(const std::vector<std::string>& texts, size_t size)
    {
        std::vector<UInt8> bytes(size, 0);
        for (size_t i = 0; i < texts.size(); ++i)
            std::copy(texts[i].begin(), texts[i].end(), bytes.begin() + static_cast<long>(16 * i));
        return bytes;
    }
};

TEST_F(MasterServerTest, HostListRepliesBecomeRecordsRowByRow)
{
    LogCapture log;
    // Row C carries a 32-byte field with two filled slots, which becomes two addresses.
    Process(Reply({Row("A", Slots({"10.0.0.2"}, 16), 25000), Row("B", Slots({"10.0.0.3"}, 16), 25001),
                   Row("C", Slots({"10.0.0.4", "192.168.1.4"}, 32), 25002)}));
    ASSERT_EQ(master->GetHostList().size(), 3u);
    EXPECT_EQ(master->GetHostList()[0].gameName, "A");
    EXPECT_EQ(master->GetHostList()[2].addresses, (std::vector<std::string>{"10.0.0.4", "192.168.1.4"}));
    EXPECT_EQ(master->GetHostList()[1].port, 25001);
    EXPECT_TRUE(master->GetHostList()[1].passwordProtected);
    EXPECT_EQ(master->GetHostList()[1].hostId, "id-B");
    // One event-4 broadcast is expected per accepted row, so three rows give three.
    EXPECT_EQ(broadcasts, std::vector<std::string>(3, "OnMasterServerEvent 4"));

    // 40 bytes: the size error and no addresses, the row still taken; 48 bytes with an empty second slot: one.
    // A port of 0: skipped.
    broadcasts.clear();
    Process(Reply({Row("D", Slots({"10.0.0.5"}, 40), 1), Row("E", Slots({"10.0.0.6", "", "10.0.0.7"}, 48), 2),
                   Row("F", Slots({"10.0.0.8"}, 16), 0)}));
    EXPECT_TRUE(log.Contains("Malformed data inside IP information packet. Size was 40.000000"));
    EXPECT_TRUE(log.Contains("Received malformed data in the host list from the master server"));
    ASSERT_EQ(master->GetHostList().size(), 2u);
    EXPECT_TRUE(master->GetHostList()[0].addresses.empty());
    EXPECT_EQ(master->GetHostList()[1].addresses, (std::vector<std::string>{"10.0.0.6"}));
    EXPECT_EQ(broadcasts.size(), 2u);

    // A reply that does not decode empties the list and still tells the scripts once.
    broadcasts.clear();
    // After the message byte, 0xFF cannot be decoded as a table.
    Process({78, 0xFF});
    EXPECT_TRUE(master->GetHostList().empty());
    EXPECT_EQ(broadcasts, (std::vector<std::string>{"OnMasterServerEvent 4"}));
}

TEST_F(MasterServerTest, MasterServerMessagesAreLoggedAndApplied)
{
    LogCapture log;
    // Message 202 carries a 4-byte length before the text; a length of 0 logs nothing.
    Process({202, 0, 0, 0, 0});
    EXPECT_EQ(log.Take(), "");
    // The length bytes 0,0,0,5 select five characters, so the trailing 'X' stays unread.
    Process({202, 0, 0, 0, 5, 'h', 'e', 'l', 'l', 'o', 'X'});
    EXPECT_TRUE(log.Contains("Message from master server: hello\n"));
    EXPECT_FALSE(log.Contains("helloX"));
    // A length beyond the packet.
    Process({202, 0, 0, 1, 0, 'a'});
    EXPECT_TRUE(log.Contains("Malformed text message from the master server at 10.1.1.1:23466"));
    // Message 200 sets the row ID from the following 4 bytes (42 here) and broadcasts event 3.
    Process({200, 0, 0, 0, 42});
    EXPECT_EQ(master->GetRowID(), 42);
    EXPECT_EQ(broadcasts, (std::vector<std::string>{"OnMasterServerEvent 3"}));
    // Unknown messages leave the row ID as it was.
    Process({150});
    EXPECT_TRUE(log.Contains("Unknown message from master server (10.1.1.1:23466) 150"));
    EXPECT_EQ(master->GetRowID(), 42);
    Process({79});
    EXPECT_TRUE(log.Contains("Unkown game type"));
    Process({80});
    EXPECT_TRUE(log.Contains("Incorrect master server password"));
    // The failure broadcast carries the received message ID, 15, as its argument.
    Process({15});
    EXPECT_TRUE(log.Contains("Failed to connect to master server at 10.1.1.1:23466"));
    EXPECT_EQ(broadcasts.back(), "OnFailedToConnectToMasterServer 15");
    // A redirect to a new master server and facilitator; a client repeats its query there.
    Net::BitStream redirect;
    // The redirect holds two addresses: master server first, then facilitator.
    redirect.WriteU8(201);
    Net::Address newMaster, newFacilitator;
    newMaster.FromString("127.0.0.1:1");
    newFacilitator.FromString("127.0.0.1:2");
    redirect.WriteAddress(newMaster);
    redirect.WriteAddress(newFacilitator);
    Process(std::vector<UInt8>(redirect.GetData(), redirect.GetData() + redirect.GetBytesUsed()));
    EXPECT_EQ(master->GetMasterServerAddress(), newMaster);
    EXPECT_EQ(network->GetFacilitatorAddress(), newFacilitator);
    log.AllowUncheckedErrors();
}

TEST_F(MasterServerTest, RegistrationWaitsForTheConnectionAndSendsOnlyChanges)
{
    // An in-process master server: a peer that records the update-row requests.
    Net::Peer server;
    // Port 0 lets the system choose a free port, which is then read back with GetBoundAddress.
    ASSERT_TRUE(server.Startup(4, 0, "127.0.0.1"));
    master->SetMasterServerAddress(server.GetBoundAddress());
    LogCapture log;
    // No server has been initialized yet, so registration is refused with a log line and event 2.
    master->RegisterHost("Ball", "Cup", "fun");
    EXPECT_TRUE(log.Contains("It's not possible to register a host until it is running."));
    EXPECT_EQ(broadcasts, (std::vector<std::string>{"OnMasterServerEvent 2"}));
    ASSERT_EQ(network->InitializeServer(4, 0, "127.0.0.1"), 0);
    master->RegisterHost("Ball", "Cup", "fun");
    EXPECT_TRUE(master->IsRegistrationPending());
    EXPECT_FALSE(master->IsRegistered());

    int updates = 0;
    auto pump = [&](int milliseconds)
    {
        const uint64_t end = Net::GetTimeMS() + static_cast<uint64_t>(milliseconds);
        while (Net::GetTimeMS() < end)
        {
            network->NetworkUpdate();
            master->NetworkUpdate();
            while (std::unique_ptr<Net::Packet> packet = server.Receive())
                if (!packet->data.empty() && packet->data[0] == Net::kIdDatabaseUpdateRow)
                    ++updates;
            Net::SleepMS(1);
        }
    };
    const uint64_t deadline = Net::GetTimeMS() + 5000;
    // Rounds of 5 ms are pumped until the first update arrives or 5 s pass.
    while (updates == 0 && Net::GetTimeMS() < deadline)
        pump(5);
    ASSERT_EQ(updates, 1);
    EXPECT_TRUE(master->IsRegistered());
    EXPECT_EQ(master->GetHostCell(1).text, "Cup");

    // Within 2 s a second registration is dropped; nothing changed: no update either.
    now += 1.0;
    master->RegisterHost("Ball", "Cup", "fun");
    // Twenty more seconds pass with the same values, so nothing is sent.
    now += 20.0;
    pump(100);
    EXPECT_EQ(updates, 1);
    // After 2 s with a new comment it goes.
    master->RegisterHost("Ball", "Cup", "new");
    pump(100);
    EXPECT_EQ(updates, 2);
    log.AllowUncheckedErrors();
    network->Disconnect(0, true);
    server.Shutdown(0);
}

// The master-server stand-in on a peer of its own, served while the managers update.
struct StandInServer
{
    Net::Peer peer;
    MasterServerStandIn directory;
    std::vector<std::string> events;

    explicit StandInServer(const MasterServerStandIn::Switches& switches = {})
    {
        EXPECT_TRUE(peer.Startup(8, 0, "127.0.0.1"));
        directory.SetSwitches(switches);
    }
    ~StandInServer() { peer.Shutdown(0); }
    void Serve()
    {
        directory.Serve(peer, 1.0);
        for (std::string& event : directory.TakeEvents())
            events.push_back(std::move(event));
    }
    // `rfind(prefix, 0) == 0` tests whether an event starts with the prefix.
    int Count(const std::string& prefix) const
    {
        int count = 0;
        for (const std::string& event : events)
            count += event.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
};

struct MasterServerStandInTest : MasterServerTest
{
    std::vector<StandInServer*> servers;
    std::vector<NetworkManager*> clients;

    void Pump()
    {
        network->NetworkUpdate();
        for (NetworkManager* client : clients)
            client->NetworkUpdate();
        master->NetworkUpdate();
        for (StandInServer* server : servers)
            server->Serve();
        Net::SleepMS(1);
    }
    // The condition is tested before each round, so a condition that already holds returns true
    // without pumping; after 5 s it returns false.
    bool PumpUntil(const std::function<bool()>& done)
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
    // A few more rounds, so that what should not happen would have.
    void Settle()
    {
        // Pumps for 150 ms whatever the state.
        const uint64_t end = Net::GetTimeMS() + 150;
        while (Net::GetTimeMS() < end)
            Pump();
    }
    int Broadcasts(const std::string& text) const
    {
        return static_cast<int>(std::count(broadcasts.begin(), broadcasts.end(), text));
    }
};

TEST_F(MasterServerStandInTest, RegistrationAndQueryBeforeAnyConnectionEachGoOnceWhenTheirConnectionIsAccepted)
{
    // Just after start-up.
    now = 0.5;
    StandInServer server;
    servers = {&server};
    master->SetMasterServerAddress(server.peer.GetBoundAddress());
    ASSERT_EQ(network->InitializeServer(4, 0, "127.0.0.1"), 0);
    LogCapture log;
    master->RegisterHost("Ball", "Cup", "fun");
    EXPECT_TRUE(master->IsRegistrationPending());
    master->QueryHostList("Ball");
    // A second identical query while the first is pending must not cause a second request (checked
    // below).
    master->QueryHostList("Ball");
    EXPECT_TRUE(master->IsQueryPending());

    // The query may reach the stand-in before the row: then it answers "unknown table".
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            // Done once a row ID is known and the query has been answered either way.
            return master->GetRowID() != -1 &&
                   (Broadcasts("OnMasterServerEvent 4") == 1 || log.Contains("Unkown game type"));
        }));
    Settle();
    EXPECT_EQ(server.Count("insert Ball"), 1);
    EXPECT_EQ(server.Count("query") + server.Count("unknown"), 1);
    EXPECT_EQ(Broadcasts("OnMasterServerEvent 3"), 1);
    EXPECT_FALSE(log.Contains("Internal error"));

    // Listed, with the address the host reported or, with none, the one the stand-in saw.
    const int replies = Broadcasts("OnMasterServerEvent 4");
    now += 3.0;
    master->QueryHostList("Ball");
    ASSERT_TRUE(PumpUntil([&] { return Broadcasts("OnMasterServerEvent 4") > replies; }));
    ASSERT_EQ(master->GetHostList().size(), 1u);
    EXPECT_EQ(master->GetHostList()[0].gameName, "Cup");
    EXPECT_EQ(master->GetHostList()[0].port, network->GetPort());
    EXPECT_EQ(master->GetHostList()[0].hostId, std::to_string(master->GetRowID()));
    EXPECT_FALSE(master->GetHostList()[0].addresses.empty());

    // Unregistered: the row goes, and the next list is empty.
    master->UnregisterHost();
    ASSERT_TRUE(PumpUntil([&] { return server.Count("remove Ball") == 1; }));
    master->QueryHostList("Ball");
    ASSERT_TRUE(PumpUntil([&] { return server.Count("query Ball 0") == 1; }));
    log.AllowUncheckedErrors();
    network->Disconnect(0, true);
}

TEST_F(MasterServerStandInTest, APeriodicUpdateGoesOnlyForANameLongerThanOneCharacter)
{
    LogCapture log;
    // The two-character name first: it shows how soon the update goes.
    for (const char* name : {"Cu", "C"})
    {
        SCOPED_TRACE(name);
        StandInServer server;
        servers = {&server};
        master->SetMasterServerAddress(server.peer.GetBoundAddress());
        ASSERT_EQ(network->InitializeServer(4, 0, "127.0.0.1"), 0);
        master->RegisterHost("Ball", name, "fun");
        ASSERT_TRUE(PumpUntil([&] { return server.Count("insert Ball") == 1; }));
        // A player joins: the row changed, and the update rate has passed.
        auto client = std::make_unique<NetworkManager>(kMemBaseObject, kCreateObjectDefault);
        // Listing the client makes Pump update it as well.
        clients = {client.get()};
        ASSERT_EQ(client->ClientConnect("127.0.0.1", network->GetPort(), ""), 0);
        ASSERT_TRUE(PumpUntil([&] { return network->GetConnectionCount() == 1; }));
        // 11 s on the interface's clock passes the update rate mentioned above.
        now += 11.0;
        if (std::string(name).size() > 1)
        {
            ASSERT_TRUE(PumpUntil([&] { return server.Count("update Ball") == 1; }));
        }
        Settle();
        // Expects one update for "Cu" and none for "C".
        EXPECT_EQ(server.Count("update Ball"), std::string(name).size() > 1 ? 1 : 0);
        clients.clear();
        client.reset();
        master->UnregisterHost();
        network->Disconnect(0, true);
        master->NetworkOnApplicationQuit();
        // Moves the clock past the 2 s registration window before the next pass registers again.
        now += 3.0;
    }
    log.AllowUncheckedErrors();
}

TEST_F(MasterServerStandInTest, ARedirectMovesAHostsRegistrationToTheNewMasterServer)
{
    StandInServer moved;
    MasterServerStandIn::Switches switches;
    switches.redirect = true;
    switches.redirectMaster = moved.peer.GetBoundAddress();
    switches.redirectFacilitator.FromString("127.0.0.1:4");
    StandInServer first(switches);
    servers = {&first, &moved};
    master->SetMasterServerAddress(first.peer.GetBoundAddress());
    ASSERT_EQ(network->InitializeServer(4, 0, "127.0.0.1"), 0);
    LogCapture log;
    master->RegisterHost("Ball", "Cup", "fun");
    // Done when the row sits on the new master server and the first one holds no Ball row.
    ASSERT_TRUE(PumpUntil([&] { return moved.Count("insert Ball") == 1 && first.directory.GetRowCount("Ball") == 0; }));
    EXPECT_EQ(master->GetMasterServerAddress(), moved.peer.GetBoundAddress());
    EXPECT_EQ(network->GetFacilitatorAddress(), switches.redirectFacilitator);
    EXPECT_TRUE(master->IsRegistered());
    EXPECT_EQ(first.directory.GetRowCount("Ball"), 0u);
    log.AllowUncheckedErrors();
    network->Disconnect(0, true);
}
} // namespace
