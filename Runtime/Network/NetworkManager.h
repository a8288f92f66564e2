#pragma once

#include <cstdarg>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/NetPeer.h"
#include "Platform/Net/PasswordKey.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/ViewIDAllocator.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/LinkedList.h"

class ConnectionTester;
namespace Net
{
class NatPunchClient;
}
class PingRequest;
class Thread;

// One connection of the player table.
struct PlayerEntry
{
    int playerID = -1;
    int initIndex = 0;
    Net::Address address;
    UInt32 receiveGroups = 0xFFFFFFFFu;
    UInt32 sendGroups = 0xFFFFFFFFu;
    bool disconnected = false;
    bool relayed = false;
    std::string guid;
};

// An RPC a server keeps for players who join later, with a copy of its whole argument bytes.
struct BufferedRPC
{
    std::string name;
    NetworkViewID viewID;
    int playerID = -1;
    UInt32 group = 0;
    Net::BitStream arguments;
};

// RPC modes: the low two bits the targets, bit 2 buffered.
enum RPCMode
{
    kRPCServer = 0,
    kRPCOthers = 1,
    kRPCAll = 2,
    kRPCPlayer = 3,
    kRPCBuffered = 4,
};

// Engine message IDs on the wire, after the kit's.
enum NetworkMessageID : UInt8
{
    kIdStateUpdate = 127,
    kIdStateInitial = 128,
    kIdClientInit = 129,
    kIdRemoveRPCs = 130,
    kIdRequestClientInit = 131,
    kIdProxyClientInit = 132,
    kIdProxyStatePrefix = 133,
    kIdProxyRelay = 134,
    kIdProxyRelayed = 135,
    kIdProxyServerInit = 136,
    kIdConnectionTestRequest = 253,
    kIdConnectionTestReply = 254,
};

// The project-wide network manager: the peer, the player table, the view-ID batches, the handshake and the
// message loop, and the NAT, proxy, connection-test and ping state. The player loop runs its update every frame;
// the quit path calls its quit hook. Main thread only (the ping worker shares the ping requests only).
class NetworkManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(NetworkManager, GlobalGameManager, 149, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr UInt32 kProtocolVersion = 1;
    static constexpr UInt32 kProxyProtocolVersion = 1;
    static constexpr int kDefaultBatchRequestCap = 64;

    NetworkManager(MemoryLabel label, ObjectCreationMode mode);
    ~NetworkManager() override;

    static NetworkManager* GetInstance();

    void OnAfterLoad(int mode) override;
    bool SkipsReferenceScan() const override { return true; }
    // The quit hook: only once the input manager's quit flag is set.
    void CloseConnections() override { NetworkOnApplicationQuit(); }
    void NetworkUpdate() override;
    void NetworkOnApplicationQuit();

    // Sessions.
    // Starts a server on the port (0: any) taking `connections` players; answers 0, or -1 when the peer fails.
    int InitializeServer(int connections, UInt16 port, const char* bindHost = "0.0.0.0");
    // 0 started, -2 the proxy could not be asked, -3 the host could not be; -1 when the peer does not start.
    int ClientConnect(const std::string& host, UInt16 port, const std::string& password);
    // Connects through NAT punch-through: to the facilitator, then to the server it names by GUID.
    int ClientConnectThroughNat(Net::Guid server, const std::string& password);
    void Disconnect(UInt32 timeoutMs, bool resetSecurity);
    void ResetAfterServerDisconnect(int reason);
    void SetIncomingPassword(const std::string& password);
    bool IsPasswordProtected() const;

    // The message loop: handles m_Packet by its message ID.
    void ProcessPacket(UInt8 messageID);
    // The message ID of a packet: its first byte, or the byte after a time stamp.
    static UInt8 GetMessageID(const Net::Packet& packet);

    // Player table.
    int GetPlayerID(const Net::Address& address) const;
    Net::Address GetPlayerAddress(int playerID) const;
    PlayerEntry* FindPlayerByID(int playerID);
    PlayerEntry* FindPlayerByAddress(const Net::Address& address);
    int GetConnectionCount() const { return static_cast<int>(m_Players.size()); }
    std::vector<PlayerEntry> CopyPlayers() const { return m_Players; }
    bool MayReceiveGroup(const Net::Address& address, int group) const;
    bool MaySendGroup(const Net::Address& address, int group) const;
    int GetValidInitIndex();
    void RemovePlayer(const Net::Address& address);

    // View IDs.
    int GetViewIDOwner(const NetworkViewID& viewID) const { return m_ViewIDAllocator.FindOwner(viewID); }
    bool IsMyViewID(const NetworkViewID& viewID) const { return GetViewIDOwner(viewID) == m_PlayerID; }
    // The next free allocated ID; a client asks the server for batches when fewer than the minimum are left.
    NetworkViewID AllocateViewID();
    ViewIDAllocator& GetViewIDAllocator() { return m_ViewIDAllocator; }
    void SetBatchRequestCap(int cap) { m_BatchRequestCap = cap; }

    // Network views: enabled ones with and without state synchronization, and every awake one.
    ListHead<NetworkView>& GetSyncViews() { return m_SyncViews; }
    ListHead<NetworkView>& GetOtherViews() { return m_OtherViews; }
    ListHead<NetworkView>& GetAllViews() { return m_AllViews; }
    // The first enabled view with the ID; logs and answers null when there is none.
    NetworkView* ViewIDToNetworkView(const NetworkViewID& viewID);
    size_t GetInitIndexCount() const { return m_UsedInitIndices.size(); }

    // RPCs. Script RPC names are registered with every network manager's peer, now and later.
    static void RegisterScriptRPCName(const char* name);
    // Sends a script RPC: the header for the mode (and the target player of mode 3), then the arguments the
    // caller wrote in the RPC encodings. A server buffers a buffered mode; the calls meant for this peer run
    // here. False when nothing could be sent or run.
    bool SendRPC(const NetworkViewID& viewID, const std::string& name, int mode, int targetPlayer,
                 const Net::BitStream& arguments);
    void ReceiveRPC(const Net::RpcCall& call);
    void RelayRPC(const std::string& name, int mode, const NetworkViewID& viewID, UInt32 group, const UInt64* timestamp,
                  const Net::Address& sender, const Net::BitStream& arguments);
    int BroadcastRPC(const std::string& name, const Net::BitStream& arguments, Net::Priority priority,
                     const Net::Address& sender, const UInt64* timestamp, UInt32 group);
    void RelayRPCToPlayer(const std::string& name, const Net::BitStream& arguments, int targetPlayer);
    void AddBufferedRPC(const std::string& name, int playerID, const NetworkViewID& viewID, UInt32 group,
                        const Net::BitStream& arguments);
    // Player -1 and the unassigned view ID match any; a client asks the server.
    void RemoveRPCs(int playerID, const NetworkViewID& viewID, UInt32 groupMask);
    void SendBufferedRPCs(const PlayerEntry& player);
    const std::vector<BufferedRPC>& GetBufferedRPCs() const { return m_BufferedRPCs; }
    // Caps per player of what the buffer keeps; past them an RPC is relayed but not stored.
    void SetBufferedRPCLimits(size_t count, size_t bytes)
    {
        m_MaxBufferedRPCsPerPlayer = count;
        m_MaxBufferedBytesPerPlayer = bytes;
    }

    // Network instantiation. The sender allocates an ID for each view of the prefab's hierarchy, sends the
    // instantiation to the others (a server keeps it for later players) and makes its own copy.
    Vezud::GameObject* NetworkInstantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation,
                                          UInt32 group);
    // Destroys the view's game object here and everywhere.
    void NetworkDestroy(const NetworkViewID& viewID);
    // Makes the copy an instantiation message describes; null when it cannot.
    Vezud::GameObject* InstantiateFromNetwork(Net::BitStream& stream, const Net::Address& sender, double timestamp);
    // More view IDs than this in one instantiation are refused before anything is allocated.
    static constexpr UInt32 kMaxInstantiateViewIDs = 4096;

    // NAT, proxy, facilitator.
    void SetUseNat(bool useNat);
    bool GetUseNat() const { return m_UseNat; }
    void SetUseProxy(bool useProxy) { m_UseProxy = useProxy; }
    bool GetUseProxy() const { return m_UseProxy; }
    void SetProxyHost(const std::string& host) { m_ProxyHost = host; }
    void SetProxyAddress(const Net::Address& address) { m_ProxyAddress = address; }
    const Net::Address& GetProxyAddress() const { return m_ProxyAddress; }
    void SetProxyPassword(const std::string& password);
    void SetFacilitatorAddress(const Net::Address& address) { m_FacilitatorAddress = address; }
    const Net::Address& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    void SetServerGUID(Net::Guid guid) { m_ServerGUID = guid; }
    void ResolveProxyAddress();
    void ChangeFacilitator(const Net::Address& address);
    void SetOldMasterServerAddress(const Net::Address& address) { m_OldMasterServerAddress = address; }
    void SetMasterServerAddress(const Net::Address& address) { m_MasterServerAddress = address; }
    // Connects to the facilitator; a client with NAT on then opens NAT to the server GUID through it.
    bool ConnectToFacilitator();
    // Pings the addresses and connects to the first that answers within five seconds.
    void ConnectToInternalAddresses(const std::vector<Net::Address>& addresses, const std::string& password);
    UInt16 GetRelayPort() const { return m_RelayPort; }

    // The connection test against the tester's address: the NAT type (natTest) or the reachability of this peer.
    void StartConnectionTest(const Net::Address& tester, bool natTest);
    int GetConnectionTesterStatus() const { return m_ConnTesterStatus; }
    void SetConnectionTesterAddress(const Net::Address& address) { m_ConnTesterAddress = address; }
    // Queues an echo-time request; the caller holds one reference.
    PingRequest* QueuePing(const std::string& address);

    // Switches.
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    float GetSendRate() const { return m_Sendrate; }
    void SetSendingEnabled(UInt32 groups) { m_SendingEnabled = groups; }
    UInt32 GetSendingEnabled() const { return m_SendingEnabled; }
    void SetLevelPrefix(int prefix) { m_LevelPrefix = prefix; }
    int GetLevelPrefix() const { return m_LevelPrefix; }
    void SetDebugLevel(int level) { m_DebugLevel = level; }
    int GetDebugLevel() const { return m_DebugLevel; }
    void SetViewIDReserveMinimum(int minimum) { m_ViewIDReserveMinimum = minimum; }
    // The clock of the send rate and the time-outs (seconds); the time manager's real time by default.
    void SetRealtimeSource(std::function<double()> source) { m_Realtime = std::move(source); }

    bool IsServer() const { return m_PeerType == 1; }
    bool IsClient() const { return m_PeerType == 2; }
    int GetPeerType() const { return m_PeerType; }
    int GetPlayerID() const { return m_PlayerID; }
    int GetHighestPlayerID() const { return m_HighestPlayerID; }
    int GetMaxConnections() const { return m_MaxConnections; }
    UInt16 GetPort() const;
    Net::Peer& GetPeer() { return *m_Peer; }
    Net::Address GetOwnAddress() const { return m_Peer->GetBoundAddress(); }
    const Net::Address& GetServerAddress() const { return m_ServerAddress; }
    float GetLastSendTime() const { return m_LastSendTime; }
    const std::map<int, GUID>& GetPrefabToAsset() const { return m_PrefabToAsset; }

    double GetRealtimeNow() const { return Realtime(); }
    // Sets the packet the message loop works on (tests and the update).
    void SetCurrentPacket(Net::Packet* packet) { m_Packet = packet; }

    // Level-gated logging: errors at 0 and above, information at 1, full trace at 2.
    void NetworkError(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void NetworkInfo(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void NetworkLog(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void LogAtLevel(int minimumLevel, bool isError, const char* format, va_list args) const;

    struct AssetPrefabPair
    {
        DECLARE_SERIALIZE_TYPE(pair)
        GUID first;
        PPtr<Vezud::GameObject> second;
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };
    // Replaces the prefabs the network may instantiate, as a load would.
    void SetAssetToPrefab(const std::vector<AssetPrefabPair>& pairs)
    {
        m_AssetToPrefab = pairs;
        OnAfterLoad(0);
    }

private:
    double Realtime() const;
    void SendStateUpdates();
    void ClientConnectionAccepted();
    void ServerClientInit(const Net::Address& sender, bool relayed, Net::BitStream& stream);
    void ClientInit();
    void HandleDisconnect(UInt8 id);
    void HandleRelayed();
    void HandleProxyInitReply();
    void ReceivedPong();
    bool SendToPlayer(const Net::Address& address, const Net::BitStream& stream, Net::Priority priority,
                      Net::Reliability reliability);
    void RpcRequestViewIDBatch(const Net::RpcCall& call);
    void RpcNetworkInstantiate(const Net::RpcCall& call);
    void RpcNetworkDestroy(const Net::RpcCall& call);
    void RpcReceiveViewIDBatch(const Net::RpcCall& call);
    bool ConnectPeer(const Net::Address& address, const Net::PasswordKey& key);
    bool EnsurePeer();
    int ClientConnectWithKey(const std::string& host, UInt16 port, const Net::PasswordKey& key);
    void ProcessStateUpdate(const Net::Address& sender);
    void ProcessRemoveRPCs();
    void RegisterKnownRPCNames();
    void StartPingThreadIfIdle();

    bool m_MessageQueueRunning = true;
    float m_Sendrate = 15.0f;
    float m_LastSendTime = -1.0f;
    int m_PeerType = 0;
    int m_PlayerID = -1;
    int m_HighestPlayerID = 0;
    int m_ViewIDReserveMinimum = 100;
    std::unique_ptr<Net::Peer> m_Peer;
    Net::Packet* m_Packet = nullptr;
    int m_LevelPrefix = 0;
    Net::BitStream m_BitStream;
    Net::Address m_ServerAddress;
    Net::PasswordKey m_ServerPassword;
    std::vector<BufferedRPC> m_BufferedRPCs;
    size_t m_MaxBufferedRPCsPerPlayer = 1024;
    size_t m_MaxBufferedBytesPerPlayer = 1u << 20;
    ListHead<NetworkView> m_SyncViews;
    ListHead<NetworkView> m_OtherViews;
    ListHead<NetworkView> m_AllViews;
    std::vector<PlayerEntry> m_Players;
    int m_DebugLevel = 0;
    ViewIDAllocator m_ViewIDAllocator;
    UInt32 m_SendingEnabled = 0;
    bool m_UseNat = false;
    std::unique_ptr<Net::NatPunchClient> m_NatPunchthrough;
    Net::Address m_FacilitatorAddress;
    bool m_WaitingForPong = false;
    double m_PongWaitStart = 0.0;
    Net::Address m_OldMasterServerAddress;
    Net::Address m_OldFacilitatorAddress;
    Net::Address m_MasterServerAddress;
    Net::Guid m_ServerGUID;
    std::vector<bool> m_UsedInitIndices;
    std::unique_ptr<ConnectionTester> m_ConnTester;
    int m_ConnTesterStatus = -1;
    Net::Address m_ConnTesterAddress;
    int m_MaxConnections = 0;
    std::unique_ptr<Thread> m_PingThread;
    std::deque<PingRequest*> m_PingQueue;
    Net::Address m_ProxyAddress;
    std::string m_ProxyHost;
    bool m_UseProxy = false;
    Net::PasswordKey m_ProxyPassword;
    UInt16 m_RelayPort = 0;
    std::vector<AssetPrefabPair> m_AssetToPrefab;
    std::map<int, GUID> m_PrefabToAsset;
    std::map<int, int> m_BatchRequests; // batches handed to each player on request
    int m_BatchRequestCap = kDefaultBatchRequestCap;
    std::function<double()> m_Realtime;
};
