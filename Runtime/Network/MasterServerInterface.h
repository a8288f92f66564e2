#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Net/LightweightDatabase.h"
#include "Platform/Net/LightweightDatabaseClient.h"
#include "Platform/Net/NetPeer.h"
#include "Runtime/BaseClasses/GameManager.h"

// One host of a host-list reply.
struct HostData
{
    int natFlag = 0;
    std::string gameType;
    std::string gameName;
    int connectedPlayers = 0;
    int playerLimit = 0;
    std::vector<std::string> addresses;
    int port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string hostId;
};

// The client of a master server: a running server registers itself as a host (a row of the table named after its
// game type) over the network manager's peer, and keeps the row up to date; host lists are queried over a peer of
// its own. Replies and connection events of both reach ProcessPacket. Main thread only.
class MasterServerInterface : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(MasterServerInterface, GlobalGameManager, 155, false)
public:
    static constexpr UInt16 kDefaultPort = 23466;
    static constexpr int kCellCount = 8;

    MasterServerInterface(MemoryLabel label, ObjectCreationMode mode);
    ~MasterServerInterface() override;

    static MasterServerInterface* GetInstance();

    void NetworkUpdate() override;
    void CloseConnections() override { NetworkOnApplicationQuit(); }
    void NetworkOnApplicationQuit();

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void SendHostUpdate();
    void UnregisterHost();
    void QueryHostList(const std::string& gameType);
    void RepeatQuery() { QueryHostList(std::string(m_GameType)); }
    void CloseQueryConnection();
    void ProcessPacket(const Net::Packet& packet);

    // Settings: the master server's host name (looked up when the address is 0) and address.
    void SetMasterServerHost(const std::string& host) { m_MasterServerHost = host; }
    void SetMasterServerAddress(const Net::Address& address);
    const Net::Address& GetMasterServerAddress() const { return m_MasterServerAddress; }
    void SetUpdateRate(int seconds) { m_UpdateRate = seconds; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    // The wall clock of the update and query timings (seconds); the system's by default.
    void SetRealtimeSource(std::function<double()> source) { m_Realtime = std::move(source); }

    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    int GetRowID() const { return m_RowID; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegistrationPending() const { return m_PendingRegistration; }
    bool IsQueryPending() const { return m_PendingQuery; }
    const Net::Cell& GetHostCell(int index) const { return m_HostCells[index].cell; }
    Net::Peer& GetQueryPeer() { return *m_QueryPeer; }

private:
    double Now() const;
    void ResolveMasterServerAddress();
    bool ConnectForHost();
    void StartHostConnection();
    bool UpdateHostCells(const std::string& gameName, const std::string& comment);
    void SendUpdateRow(bool withRowID);
    void StartQueryConnection();
    void ProcessHostList(const Net::Packet& packet);
    void ProcessRedirect(const Net::Packet& packet);

    std::unique_ptr<Net::Peer> m_QueryPeer;
    Net::LightweightDatabaseClient m_QueryClient;
    std::unique_ptr<Net::LightweightDatabaseClient> m_RegistrationClient;
    bool m_PendingRegistration = false;
    bool m_PendingQuery = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    int m_RowID = -1;
    bool m_Registered = false;
    // None yet: the clock starts at start-up, and a first registration within two seconds of it still goes.
    double m_LastHostUpdateTime = -std::numeric_limits<double>::infinity();
    Net::Address m_MasterServerAddress;
    std::string m_MasterServerHost = "127.0.0.1";
    UInt8 m_ProtocolVersion[3] = {2, 0, 0};
    int m_UpdateRate = 10;
    Net::CellUpdate m_HostCells[kCellCount];
    bool m_DedicatedServer = false;
    double m_LastQueryTime = 0.0;
    bool m_RegistrationAttached = false;
    bool m_QueryAttached = false;
    std::function<double()> m_Realtime;
};
