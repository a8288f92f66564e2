/*
 * NetworkManager runs one Net::Peer as a server or a client and turns its traffic into game
 * networking. It keeps a player table, hands out view IDs in batches, sends and checks state
 * updates, routes script RPCs (relaying, buffering and removing them), and performs network
 * instantiate and destroy. It also manages connections through a NAT facilitator, a proxy, a
 * connection tester and internal-address pings. NetworkUpdate is the per-frame entry: it drains
 * received packets, passing those from the master server address to MasterServerInterface and the
 * rest to ProcessPacket. ProcessPacket dispatches on the message ID, exposing the current packet
 * through m_Packet, and handlers parse it with the shared m_BitStream after reassigning it from
 * that packet. After the packets, NetworkUpdate sends state updates at m_Sendrate;
 * InitializeServer sets m_PeerType to 1, ClientInit to 2, and Disconnect back to 0.
 */
#include "Runtime/Network/NetworkManager.h"

#include <algorithm>
#include <cstdarg>
#include <set>

#include "Platform/Net/NatPunchClient.h"
#include "Platform/Net/StringCodec.h"
#include "Runtime/BaseClasses/CloneObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/PackMonoRPC.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Clock.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Default ports only; PortOnly leaves the host unassigned until something fills it.
constexpr UInt16 kFacilitatorPort = 50005;
constexpr UInt16 kConnectionTesterPort = 10737;
constexpr UInt16 kProxyPort = 10746;
// Internal RPC names, registered by every manager's constructor alongside the script RPC names.
const char* const kRequestViewIDBatch = "__RPCRequestViewIDBatch";
const char* const kReceiveViewIDBatch = "__RPCReceiveViewIDBatch";
const char* const kNetworkInstantiate = "__RPCNetworkInstantiate";
const char* const kNetworkDestroy = "__RPCNetworkDestroy";

Net::Address PortOnly(UInt16 port)
{
    Net::Address address;
    address.port = port;
    return address;
}

// Every live manager, so script RPC names reach each peer; and every name seen so far, for managers made later.
std::vector<NetworkManager*>& LiveManagers()
{
    // Managers add themselves in the constructor and remove themselves in the destructor, so
    // RegisterScriptRPCName reaches exactly the managers that exist.
    static std::vector<NetworkManager*> managers;
    return managers;
}
std::set<std::string>& ScriptRPCNames()
{
    // Names are never removed, so a manager built later still registers every name seen before.
    static std::set<std::string> names;
    return names;
}

const char* RPCModeTargetName(int mode)
{
    // Only the low two mode bits are expected here; anything that is not server, others or all is
    // named "player".
    return mode == kRPCServer ? "server" : mode == kRPCOthers ? "others" : mode == kRPCAll ? "all" : "player";
}

// Copies the unread bits of a stream onto the end of another.
void CopyUnreadBits(Net::BitStream& from, Net::BitStream& to)
{
    // Whole bytes are moved first, then the leftover bits one by one; for 13 unread bits the
    // buffer holds 2 bytes, 8 bits are read and 1 byte written, then 5 single bits follow.
    const size_t bits = from.GetUnreadBits();
    std::vector<uint8_t> bytes((bits + 7) / 8);
    from.ReadBits(bytes.data(), bits - bits % 8);
    to.WriteBytes(bytes.data(), bits / 8);
    for (size_t i = 0; i < bits % 8; ++i)
    {
        bool bit = false;
        from.ReadBit(bit);
        to.WriteBit(bit);
    }
}

// Every network view of a hierarchy in the order instantiation assigns IDs: a game object's components in order,
// then its children, depth first.
void CollectViews(Vezud::GameObject& gameObject, std::vector<NetworkView*>& views)
{
    // The order matters: InstantiateFromNetwork gives views[i] of the clone the i-th received ID,
    // and NetworkInstantiate counts the prefab's views the same way, so both sides must walk
    // identically. Null components and missing children are skipped.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (gameObject.GetComponentClassIDAtIndex(i) == NetworkView::GetClassIDStatic())
            if (auto* view = static_cast<NetworkView*>(gameObject.GetComponentPtrAtIndex(i)))
                views.push_back(view);
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            if (Vezud::GameObject* childObject = child->GetGameObjectPtr())
                CollectViews(*childObject, views);
}

void CollectScripts(Vezud::GameObject& gameObject, std::vector<SInt32>& scripts)
{
    // Instance IDs are collected instead of pointers, so each script is looked up again before use
    // and skipped if it no longer exists.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (gameObject.GetComponentClassIDAtIndex(i) == MonoBehaviour::GetClassIDStatic())
            if (Vezud::Component* component = gameObject.GetComponentPtrAtIndex(i))
                scripts.push_back(component->GetInstanceID());
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            if (Vezud::GameObject* childObject = child->GetGameObjectPtr())
                CollectScripts(*childObject, scripts);
}

void* RunPingWorker(void* request)
{
    // Thread entry adapter: the thread passes an untyped pointer, which is always a PingRequest
    // queued by QueuePing.
    NetworkUtility::PingWorker(static_cast<PingRequest*>(request));
    return nullptr;
}
} // namespace

NetworkManager::NetworkManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_Peer(std::make_unique<Net::Peer>())
    , m_NatPunchthrough(std::make_unique<Net::NatPunchClient>())
    , m_PingThread(std::make_unique<Thread>())
{
    // Initial allocator settings; InitializeServer and ClientInit reinitialize the allocator for
    // the session.
    m_ViewIDAllocator.Initialize(50, 100, 0, -1);
    m_Peer->RegisterRpc(kRequestViewIDBatch, [this](const Net::RpcCall& call) { RpcRequestViewIDBatch(call); });
    m_Peer->RegisterRpc(kReceiveViewIDBatch, [this](const Net::RpcCall& call) { RpcReceiveViewIDBatch(call); });
    m_Peer->RegisterRpc(kNetworkInstantiate, [this](const Net::RpcCall& call) { RpcNetworkInstantiate(call); });
    m_Peer->RegisterRpc(kNetworkDestroy, [this](const Net::RpcCall& call) { RpcNetworkDestroy(call); });
    m_Peer->SetOccasionalPing(true);
    // Joining LiveManagers before registering the known names means a name added later reaches
    // this manager through RegisterScriptRPCName, and names already known come from
    // RegisterKnownRPCNames.
    LiveManagers().push_back(this);
    RegisterKnownRPCNames();
    // Puts every session field into its disconnected state.
    Disconnect(0, true);
    m_FacilitatorAddress = PortOnly(kFacilitatorPort);
    m_ConnTesterAddress = PortOnly(kConnectionTesterPort);
    m_ProxyAddress = PortOnly(kProxyPort);
    // Both keys start as the key of an empty password.
    m_ServerPassword = Net::PasswordKey::FromPassword(nullptr, 0);
    m_ProxyPassword = m_ServerPassword;
}

NetworkManager::~NetworkManager()
{
    // Leaving the registry first stops RegisterScriptRPCName from touching this peer while it is
    // torn down.
    LiveManagers().erase(std::remove(LiveManagers().begin(), LiveManagers().end(), this), LiveManagers().end());
    m_ConnTester.reset();
    // The ping thread is waited for before the queued requests are released, dropping the
    // reference QueuePing took for the queue.
    m_PingThread->WaitForExit(true);
    for (PingRequest* request : m_PingQueue)
        request->Release();
    m_PingQueue.clear();
    // The plugin is attached only while m_UseNat is set (see SetUseNat), so it is detached only in
    // that case.
    if (m_UseNat)
        m_Peer->DetachPlugin(m_NatPunchthrough.get());
    m_Peer->Shutdown(0);
}

NetworkManager* NetworkManager::GetInstance()
{
    return static_cast<NetworkManager*>(ManagerAtIndex(ManagerContext::kNetworkManager));
}

template <class TransferFunction> void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // m_PrefabToAsset is not serialized; OnAfterLoad rebuilds it from m_AssetToPrefab.
    TRANSFER(m_DebugLevel);
    TRANSFER(m_Sendrate);
    transfer.TransferWithTypeString(m_AssetToPrefab, "m_AssetToPrefab", "map", kHideInEditorMask);
}
IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)
IMPLEMENT_OBJECT_CLASS(NetworkManager)

void NetworkManager::OnAfterLoad(int /*mode*/)
{
    // Inverse of m_AssetToPrefab keyed by prefab instance ID, used by NetworkInstantiate; for a
    // prefab listed twice, emplace keeps the first entry.
    m_PrefabToAsset.clear();
    for (const AssetPrefabPair& pair : m_AssetToPrefab)
        m_PrefabToAsset.emplace(pair.second.GetInstanceID(), pair.first);
}

double NetworkManager::Realtime() const
{
    // The injected source wins, then the time manager, then the raw time since startup.
    if (m_Realtime)
        return m_Realtime();
    if (TimeManager* time = GetTimeManagerPtr())
        return time->GetRealtimeSinceStartup();
    return GetTimeSinceStartup();
}

void NetworkManager::LogAtLevel(int minimumLevel, bool isError, const char* format, va_list args) const
{
    // Error, info and log use minimum levels 0, 1 and 2; with m_DebugLevel 1 errors and info are
    // printed and NetworkLog is silent.
    if (m_DebugLevel < minimumLevel)
        return;
    std::string text = VFormat(format, args);
    if (isError)
        ErrorString(text);
    else
        LogString(text);
}

void NetworkManager::NetworkError(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    LogAtLevel(0, true, format, args);
    va_end(args);
}

void NetworkManager::NetworkInfo(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    LogAtLevel(1, false, format, args);
    va_end(args);
}

void NetworkManager::NetworkLog(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    LogAtLevel(2, false, format, args);
    va_end(args);
}

UInt8 NetworkManager::GetMessageID(const Net::Packet& packet)
{
    // Empty packets map to 0.
    if (packet.data.empty())
        return 0;
    // A timestamped packet is the timestamp byte plus an 8-byte stamp, so the real ID is byte 9; a
    // timestamped packet of 9 bytes or fewer returns the timestamp ID itself.
    if (packet.data[0] == Net::kIdTimestamp && packet.data.size() > 9)
        return packet.data[9];
    return packet.data[0];
}

void NetworkManager::NetworkUpdate()
{
    // No handler may see a packet left over from the previous update.
    m_Packet = nullptr;
    std::unique_ptr<Net::Packet> packet;
    // While the queue is stopped, packets stay inside the peer for a later update.
    if (m_MessageQueueRunning)
        packet = m_Peer->Receive();
    // The wait started in ConnectToInternalAddresses ends after 5 s without a pong, reported as
    // failure code -5.
    if (m_WaitingForPong && Realtime() - m_PongWaitStart > 5.0)
    {
        m_WaitingForPong = false;
        ErrorString("Unable to connect internally to NAT target(s), no response.");
        NetworkUtility::BroadcastNetworkMessage(kFailedToConnect, -5);
    }
    if (m_ConnTester)
        m_ConnTesterStatus = m_ConnTester->Update();
    StartPingThreadIfIdle();
    // After each packet the queue flag is checked again, because a handler may stop the queue and
    // the rest must then stay queued.
    while (packet != nullptr)
    {
        m_Packet = packet.get();
        const UInt8 id = GetMessageID(*packet);
        MasterServerInterface* master = MasterServerInterface::GetInstance();
        // Packets from the master server bypass the game message handling entirely, even when no
        // interface is registered.
        if (!m_MasterServerAddress.IsUnassigned() && packet->address == m_MasterServerAddress)
        {
            if (master != nullptr)
                master->ProcessPacket(*packet);
        }
        else
            ProcessPacket(id);
        m_Packet = nullptr;
        packet.reset();
        if (!m_MessageQueueRunning)
            break;
        packet = m_Peer->Receive();
    }
    if (!m_Peer->IsActive())
        return;
    const double now = Realtime();
    // A send happens once 1/m_Sendrate seconds have passed; at a send rate of 15 that is about
    // every 0.067 s. Disconnect sets m_LastSendTime to -1, so the first update after players join
    // sends at once.
    if (1.0 / m_Sendrate + m_LastSendTime < now && !m_Players.empty())
    {
        SendStateUpdates();
        m_LastSendTime = static_cast<float>(now);
    }
}

void NetworkManager::SendStateUpdates()
{
    const Net::Address own = GetOwnAddress();
    // A view may leave the list while it sends (a script destroying it): walk a copy of the IDs.
    std::vector<SInt32> views;
    // The list is walked up to its root node, which is not a view.
    for (ListNode<NetworkView>* node = m_SyncViews.First(); node != nullptr && node != &m_SyncViews.Root();
         node = node->GetNextNode())
        views.push_back(node->GetData()->GetInstanceID());
    for (SInt32 instanceID : views)
    {
        NetworkView* view = dynamic_cast<NetworkView*>(InstanceIDToObjectNoLock(instanceID));
        // Views destroyed or unlisted by an earlier view's send are skipped.
        if (view == nullptr || !view->GetManagerNode().IsInList())
            continue;
        const UInt32 group = view->GetGroup();
        // Groups are bits 0-31 of m_SendingEnabled; a group of 32 or more is never sent.
        if (group >= 32 || ((m_SendingEnabled >> group) & 1u) == 0)
            continue;
        // The server sends every view to all players but its owner; a client sends only views
        // whose owner address is its own, and only to the server.
        if (IsServer())
            view->SendStateToAllButOwner(*this);
        else if (IsClient() && view->GetOwnerAddress() == own)
            view->SendState(*this, m_ServerAddress, false);
    }
}

NetworkView* NetworkManager::ViewIDToNetworkView(const NetworkViewID& viewID)
{
    // Synchronized views are searched before the others; both searches are linear.
    for (ListHead<NetworkView>* list : {&m_SyncViews, &m_OtherViews})
        for (ListNode<NetworkView>* node = list->First(); node != nullptr && node != &list->Root();
             node = node->GetNextNode())
            if (node->GetData()->GetViewID() == viewID)
                return node->GetData();
    // A missing ID is logged here, so callers only need to check for null.
    ErrorString(Format("View ID %s not found during lookup. Strange behaviour may occur", viewID.ToString().c_str()));
    return nullptr;
}

void NetworkManager::ProcessStateUpdate(const Net::Address& sender)
{
    UInt8 id = 0;
    double time = -1.0;
    // The layout is an optional timestamp byte plus 8-byte stamp, then the message ID, then the
    // view ID, then the view's state.
    if (!m_BitStream.ReadU8(id))
        return;
    if (id == Net::kIdTimestamp)
    {
        UInt64 stamp = 0;
        if (!m_BitStream.ReadU64(stamp) || !m_BitStream.ReadU8(id))
        {
            NetworkError("Malformed state update from %s", sender.ToString().c_str());
            return;
        }
        // The stamp is in milliseconds; a stamp of 1500 becomes 1.5 s.
        time = static_cast<double>(stamp) / 1000.0;
    }
    NetworkViewID viewID;
    if (!viewID.Read(m_BitStream))
    {
        NetworkError("Malformed state update from %s", sender.ToString().c_str());
        return;
    }
    NetworkView* view = ViewIDToNetworkView(viewID);
    if (view == nullptr)
    {
        NetworkError("Received state update for view id' %s' but the NetworkView doesn't exist",
                     viewID.ToString().c_str());
        return;
    }
    // An unknown sender has no player entry, so it fails this check as well.
    if (!MayReceiveGroup(sender, static_cast<int>(view->GetGroup())))
    {
        NetworkInfo("Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                    viewID.ToString().c_str(), static_cast<int>(view->GetGroup()));
        return;
    }
    if (IsClient())
    {
        // A view with an owner address is one this peer sends itself, so incoming state for it is
        // refused.
        if (!view->GetOwnerAddress().IsUnassigned())
        {
            NetworkError("State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        // With a proxy, the server's updates arrive from the proxy address.
        const Net::Address expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
        if (sender != expected)
        {
            NetworkError("State update was received from someone else than the server. Packet was ignored. Sender "
                         "was %s",
                         sender.ToString().c_str());
            return;
        }
    }
    else if (IsServer())
    {
        // Only the owner of a view speaks for it.
        if (GetViewIDOwner(viewID) != GetPlayerID(sender))
        {
            // GetPlayerID gives -1 for a sender not in the table, which never matches a view's
            // owner here.
            NetworkError("State update for view ID %s from %s, which does not own it. Packet was ignored.",
                         viewID.ToString().c_str(), sender.ToString().c_str());
            return;
        }
    }
    NetworkMessageInfo info;
    info.timestamp = time;
    info.sender = GetPlayerID(sender);
    info.viewID = viewID;
    // The ID passed on tells the view whether this is a regular or an initial state update.
    view->Unpack(*this, m_BitStream, info, id);
}

// RPCs.

void NetworkManager::RegisterScriptRPCName(const char* name)
{
    // insert() reports false for a name already known, so each name is registered once per
    // manager.
    if (name == nullptr || !ScriptRPCNames().insert(name).second)
        return;
    for (NetworkManager* manager : LiveManagers())
        manager->m_Peer->RegisterRpc(name, [manager](const Net::RpcCall& call) { manager->ReceiveRPC(call); });
}

void NetworkManager::RegisterKnownRPCNames()
{
    // Every registered name dispatches to ReceiveRPC, which reads the view and mode header itself.
    for (const std::string& name : ScriptRPCNames())
        m_Peer->RegisterRpc(name, [this](const Net::RpcCall& call) { ReceiveRPC(call); });
}

void NetworkManager::ReceiveRPC(const Net::RpcCall& call)
{
    Net::BitStream& stream = call.arguments;
    NetworkViewID viewID;
    UInt32 mode = 0;
    // Every script RPC starts with a view ID and a 3-bit mode whose low two bits select the
    // targets.
    if (!viewID.Read(stream) || !stream.ReadBitsValue(mode, 3))
    {
        NetworkError("Malformed RPC '%s' from %s", call.name.c_str(), call.sender.ToString().c_str());
        return;
    }
    NetworkLog("Received RPC '%s'- mode %d - sender %s", call.name.c_str(), static_cast<int>(mode & 3),
               call.sender.ToString().c_str());
    // Only player-targeted RPCs carry a relay bit, followed by the target player ID when it is
    // set.
    if ((mode & 3) == kRPCPlayer)
    {
        bool relay = false;
        if (!stream.ReadBit(relay))
        {
            NetworkError("Malformed RPC '%s' from %s", call.name.c_str(), call.sender.ToString().c_str());
            return;
        }
        if (relay)
        {
            UInt32 target = 0;
            if (!stream.ReadU32(target))
            {
                NetworkError("Malformed RPC '%s' from %s", call.name.c_str(), call.sender.ToString().c_str());
                return;
            }
            if (!IsServer())
            {
                NetworkError("RPC '%s' from %s asks to be relayed, but this peer is not a server", call.name.c_str(),
                             call.sender.ToString().c_str());
                return;
            }
            // The forwarded copy repeats the header with the relay bit cleared, so the target does
            // not try to relay it again, then carries the rest of the stream unchanged.
            Net::BitStream relayed;
            viewID.Write(relayed);
            relayed.WriteBitsValue(mode, 3);
            relayed.WriteBit(false);
            CopyUnreadBits(stream, relayed);
            RelayRPCToPlayer(call.name, relayed, static_cast<int>(target));
            return;
        }
    }
    NetworkView* view = ViewIDToNetworkView(viewID);
    if (view == nullptr)
    {
        NetworkError("Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", call.name.c_str(),
                     viewID.ToString().c_str());
        return;
    }
    // Group filtering happens before relaying, so a disabled group is neither invoked nor passed
    // on.
    if (!MayReceiveGroup(call.sender, static_cast<int>(view->GetGroup())))
    {
        NetworkInfo("RPC %s is ignored since the group of the network view is disabled.", call.name.c_str());
        return;
    }
    // RelayRPC may move the read position, so the start of the script arguments is remembered and
    // restored before the invoke.
    const size_t argumentsStart = stream.GetReadOffset();
    RelayRPC(call.name, static_cast<int>(mode), viewID, view->GetGroup(), call.hasTimestamp ? &call.timestamp : nullptr,
             call.sender, stream);
    stream.ResetRead();
    stream.SkipBits(argumentsStart);
    Vezud::GameObject* gameObject = view->GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // Call timestamps are milliseconds; -1 marks a call without one.
    const double time = call.hasTimestamp ? static_cast<double>(call.timestamp) / 1000.0 : -1.0;
    PackMonoRPC::InvokeRPCOnGameObject(*gameObject, call.name, stream,
                                       PackMonoRPC::MakeMessageInfo(*this, call.sender, viewID, time), view);
}

void NetworkManager::RelayRPC(const std::string& name, int mode, const NetworkViewID& viewID, UInt32 group,
                              const UInt64* timestamp, const Net::Address& sender, const Net::BitStream& arguments)
{
    NetworkLog("Relay RPC - name: %s - mode %d - sender %s", name.c_str(), mode & 3, sender.ToString().c_str());
    // Only a server relays or buffers; on a client this call only logs.
    if (!IsServer())
        return;
    if ((mode & 3) == kRPCOthers || (mode & 3) == kRPCAll)
        BroadcastRPC(name, arguments, Net::kHighPriority, sender, timestamp, group);
    if ((mode & kRPCBuffered) != 0)
        AddBufferedRPC(name, GetPlayerID(sender), viewID, group, arguments);
}

int NetworkManager::BroadcastRPC(const std::string& name, const Net::BitStream& arguments, Net::Priority priority,
                                 const Net::Address& sender, const UInt64* timestamp, UInt32 group)
{
    int count = 0;
    // A copy of the table is iterated, so the sends cannot be disturbed by changes to m_Players.
    for (const PlayerEntry& player : CopyPlayers())
    {
        // The originator, players marked disconnected and players whose send bit for the group is
        // clear are skipped; a group of 32 or more reaches no one.
        if (player.address == sender || player.disconnected || group >= 32 || ((player.sendGroups >> group) & 1u) == 0)
            continue;
        // The count includes players whose send then fails.
        ++count;
        if (player.relayed)
        {
            if (!m_Peer->RelayedRpc(name, &arguments, priority, Net::kReliableOrdered, player.address, m_ProxyAddress,
                                    timestamp))
                NetworkError("Couldn't send RPC function '%s' through proxy\n", name.c_str());
        }
        else if (!m_Peer->Rpc(name, &arguments, priority, Net::kReliableOrdered, 0, player.address, false, timestamp))
            NetworkError("Couldn't send RPC function '%s'\n", name.c_str());
    }
    return count;
}

void NetworkManager::RelayRPCToPlayer(const std::string& name, const Net::BitStream& arguments, int targetPlayer)
{
    const PlayerEntry* player = FindPlayerByID(targetPlayer);
    if (player == nullptr)
    {
        NetworkError("Couldn't relay RPC call '%s' because the player %d is not connected", name.c_str(), targetPlayer);
        return;
    }
    // The relay time is stamped here, in milliseconds.
    const UInt64 now = Net::GetTimeMS();
    bool queued = false;
    if (player->relayed)
    {
        NetworkLog("Server sending proxied relay specific target RPC '%s' to %s", name.c_str(),
                   player->address.ToString().c_str());
        queued = m_Peer->RelayedRpc(name, &arguments, Net::kHighPriority, Net::kReliableOrdered, player->address,
                                    m_ProxyAddress, &now);
    }
    else
        queued =
            m_Peer->Rpc(name, &arguments, Net::kHighPriority, Net::kReliableOrdered, 0, player->address, false, &now);
    if (!queued)
        NetworkError("Couldn't relay RPC call '%s'", name.c_str());
}

void NetworkManager::AddBufferedRPC(const std::string& name, int playerID, const NetworkViewID& viewID, UInt32 group,
                                    const Net::BitStream& arguments)
{
    size_t count = 0, bytes = 0;
    for (const BufferedRPC& rpc : m_BufferedRPCs)
        if (rpc.playerID == playerID)
        {
            ++count;
            bytes += rpc.arguments.GetBytesUsed();
        }
    // Limits are per player and count the new RPC: with a limit of 3 RPCs and 3 already buffered,
    // the fourth is relayed but not stored.
    if (count + 1 > m_MaxBufferedRPCsPerPlayer || bytes + arguments.GetBytesUsed() > m_MaxBufferedBytesPerPlayer)
    {
        ErrorString(Format("RPC '%s' of player %d was relayed but not buffered: the player's RPC buffer is full (%zu "
                           "RPCs, %zu bytes)",
                           name.c_str(), playerID, count, bytes));
        return;
    }
    BufferedRPC rpc;
    rpc.name = name;
    rpc.viewID = viewID;
    rpc.playerID = playerID;
    rpc.group = group;
    // The bytes are copied, so the buffer does not depend on the caller's stream.
    rpc.arguments.Assign(arguments.GetData(), arguments.GetBytesUsed());
    m_BufferedRPCs.push_back(std::move(rpc));
    NetworkInfo("Added RPC '%s' to buffer.", name.c_str());
}

void NetworkManager::SendBufferedRPCs(const PlayerEntry& player)
{
    // Every buffered RPC goes out in buffer order, whatever its group, stamped with the current
    // time.
    const UInt64 now = Net::GetTimeMS();
    for (const BufferedRPC& rpc : m_BufferedRPCs)
    {
        if (player.relayed)
        {
            if (!m_Peer->RelayedRpc(rpc.name, &rpc.arguments, Net::kHighPriority, Net::kReliableOrdered, player.address,
                                    m_ProxyAddress, &now))
                ErrorString("Couldn't send buffered RPCs to proxied client");
        }
        else if (!m_Peer->Rpc(rpc.name, &rpc.arguments, Net::kHighPriority, Net::kReliableOrdered, 0, player.address,
                              false, &now))
            ErrorString("Couldn't send buffered RPCs to client");
    }
}

void NetworkManager::RemoveRPCs(int playerID, const NetworkViewID& viewID, UInt32 groupMask)
{
    // A client cannot edit the buffer itself; it sends its arguments to the server, which runs
    // this same method through ProcessRemoveRPCs.
    if (IsClient())
    {
        Net::BitStream command;
        command.WriteU8(kIdRemoveRPCs);
        command.WriteU32(static_cast<UInt32>(playerID));
        viewID.Write(command);
        command.WriteU32(groupMask);
        if (m_Peer->Send(command, Net::kHighPriority, Net::kReliableOrdered, 0, m_ServerAddress, false))
            NetworkInfo("Sent remove RPCs player command to server");
        else
            NetworkError("Failed to send remove RPCs command to network");
        return;
    }
    int removed = 0;
    for (auto it = m_BufferedRPCs.begin(); it != m_BufferedRPCs.end();)
    {
        // Each criterion is a filter: groupMask 1u << 2 matches only group 2, an unassigned view
        // ID matches every view, and player -1 matches every player.
        const bool groupMatches = it->group < 32 && ((groupMask >> it->group) & 1u) != 0;
        if (groupMatches && (viewID.IsUnassigned() || it->viewID == viewID) &&
            (playerID == -1 || it->playerID == playerID))
        {
            NetworkInfo("RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", it->name.c_str(),
                        it->viewID.ToString().c_str(), it->playerID, static_cast<int>(it->group));
            it = m_BufferedRPCs.erase(it);
            ++removed;
        }
        else
            ++it;
    }
    NetworkInfo("%d RPC function were removed with RemoveRPC", removed);
}

void NetworkManager::ProcessRemoveRPCs()
{
    if (!IsServer())
    {
        NetworkError("Remove RPCs command from %s, but this peer is not a server",
                     m_Packet->address.ToString().c_str());
        return;
    }
    // The command is the message byte, player ID, view ID and group mask, in the order RemoveRPCs
    // writes them.
    m_BitStream.Assign(m_Packet->data.data(), m_Packet->length());
    UInt32 player = 0, mask = 0;
    NetworkViewID viewID;
    if (!m_BitStream.SkipBits(8) || !m_BitStream.ReadU32(player) || !viewID.Read(m_BitStream) ||
        !m_BitStream.ReadU32(mask))
    {
        NetworkError("Malformed remove RPCs command from %s", m_Packet->address.ToString().c_str());
        return;
    }
    RemoveRPCs(static_cast<int>(player), viewID, mask);
}

bool NetworkManager::SendRPC(const NetworkViewID& viewID, const std::string& name, int mode, int targetPlayer,
                             const Net::BitStream& arguments)
{
    // Low two mode bits pick the targets; the full mode is still passed on so the buffered flag
    // survives.
    const int targets = mode & 3;
    if (!IsServer() && !IsClient())
    {
        NetworkError("Can't send RPC function '%s' since no connection was started.", name.c_str());
        return false;
    }
    NetworkView* view = ViewIDToNetworkView(viewID);
    if (view == nullptr)
        return false;
    // The message for the others, and the one for this peer when it is among the targets.
    const bool toSelf = targets == kRPCAll || (targets == kRPCServer && IsServer()) ||
                        (targets == kRPCPlayer && targetPlayer == m_PlayerID);
    // The header is view ID, 3 mode bits, and for player targets a relay bit plus the target ID
    // when relayed.
    Net::BitStream message;
    viewID.Write(message);
    message.WriteBitsValue(static_cast<UInt32>(mode & 7), 3);
    // A client reaches another player only through the server: for example, client target 3 with
    // the server as player 0 writes relay bit 1 and then 3.
    const bool viaServer = IsClient() && targets == kRPCPlayer && targetPlayer != GetPlayerID(m_ServerAddress);
    if (targets == kRPCPlayer)
    {
        message.WriteBit(viaServer);
        if (viaServer)
            message.WriteU32(static_cast<UInt32>(targetPlayer));
    }
    // The header length is kept so the local copy can skip straight to the script arguments.
    const size_t headerBits = message.GetBitsUsed();
    message.WriteStream(arguments);
    const UInt64 now = Net::GetTimeMS();
    bool sent = true;
    if (IsServer())
    {
        if (targets == kRPCOthers || targets == kRPCAll)
            BroadcastRPC(name, message, Net::kHighPriority, Net::Address(), &now, view->GetGroup());
        else if (targets == kRPCPlayer && targetPlayer != m_PlayerID)
        {
            if (FindPlayerByID(targetPlayer) == nullptr)
            {
                NetworkError("Couldn't send RPC function '%s' to player %d: the player is not connected", name.c_str(),
                             targetPlayer);
                sent = false;
            }
            else
                RelayRPCToPlayer(name, message, targetPlayer);
        }
        // A server buffers under its own player ID.
        if ((mode & kRPCBuffered) != 0)
            AddBufferedRPC(name, m_PlayerID, viewID, view->GetGroup(), message);
    }
    else if (!(targets == kRPCPlayer && targetPlayer == m_PlayerID))
    {
        if (!MaySendGroup(m_ServerAddress, static_cast<int>(view->GetGroup())))
            sent = false;
        else if (!m_Peer->Rpc(name, &message, Net::kHighPriority, Net::kReliableOrdered, 0, m_ServerAddress, false,
                              &now))
        {
            NetworkError("Couldn't send RPC function '%s'\n", name.c_str());
            sent = false;
        }
    }
    NetworkLog("Sent RPC '%s' - mode %s%s", name.c_str(), RPCModeTargetName(targets),
               (mode & kRPCBuffered) != 0 ? " buffered" : "");
    // When this peer is a target it invokes the function directly from a copy of the message, and
    // reports success even if sending to others failed.
    if (toSelf)
    {
        Net::BitStream local(message.GetData(), message.GetBytesUsed());
        local.SkipBits(headerBits);
        if (Vezud::GameObject* gameObject = view->GetGameObjectPtr())
            PackMonoRPC::InvokeRPCOnGameObject(
                *gameObject, name, local,
                PackMonoRPC::MakeMessageInfo(*this, GetOwnAddress(), viewID, static_cast<double>(now) / 1000.0), view);
        return true;
    }
    return sent;
}

void NetworkManager::StartPingThreadIfIdle()
{
    // One request runs at a time; the next starts once the thread is idle.
    if (m_PingQueue.empty() || m_PingThread->IsRunning())
        return;
    // Joins the finished thread before its object is reused.
    m_PingThread->WaitForExit();
    PingRequest* request = m_PingQueue.front();
    m_PingQueue.pop_front();
    m_PingThread->Run(&RunPingWorker, request);
}

PingRequest* NetworkManager::QueuePing(const std::string& address)
{
    PingRequest* request = new PingRequest(address);
    // The queue holds its own reference, released by the destructor if the request is still
    // queued; the caller receives the pointer too.
    request->Retain();
    m_PingQueue.push_back(request);
    return request;
}

bool NetworkManager::EnsurePeer()
{
    // An already running peer, server or client, is reused as is.
    if (m_Peer->IsActive())
        return true;
    // One incoming connection, so a connection tester can reach a client.
    if (m_Peer->Startup(1, 0))
        return true;
    ErrorString("Failed to initialize network interface. Is the listen port already in use?");
    return false;
}

int NetworkManager::InitializeServer(int connections, UInt16 port, const char* bindHost)
{
    if (m_Peer->IsActive())
    {
        ErrorString("Failed to initialize the server: the network peer is already running.");
        return -1;
    }
    // The count must fit the 16-bit argument to Startup.
    if (connections < 0 || connections > 65535)
    {
        ErrorString(Format("Failed to initialize the server: %d connections is out of range.", connections));
        return -1;
    }
    if (!m_Peer->Startup(static_cast<UInt16>(connections), port, bindHost))
    {
        ErrorString("Failed to initialize network interface. Is the listen port already in use?");
        return -1;
    }
    m_MaxConnections = connections;
    m_PeerType = 1;
    m_PlayerID = 0;
    m_HighestPlayerID = 0;
    // A server starts sending every group.
    m_SendingEnabled = 0xFFFFFFFFu;
    // The server allocates as player 0 and keeps the batch size it already had.
    m_ViewIDAllocator.Initialize(m_ViewIDAllocator.GetBatchSize(), static_cast<UInt32>(m_ViewIDReserveMinimum), 0, 0);
    // With NAT the server connects to the facilitator so clients can punch through to it.
    if (m_UseNat)
        ConnectToFacilitator();
    NetworkInfo("Running as server. Player ID is 0.");
    NetworkUtility::BroadcastNetworkMessage(kServerInitialized, 0);
    return 0;
}

bool NetworkManager::ConnectPeer(const Net::Address& address, const Net::PasswordKey& key)
{
    return m_Peer->Connect(address.ToString(false), address.port, key, 12, 500);
}

int NetworkManager::ClientConnect(const std::string& host, UInt16 port, const std::string& password)
{
    // Returns -1 when the peer cannot start; ClientConnectWithKey returns -2 and -3 for proxy and
    // direct failures.
    if (!EnsurePeer())
        return -1;
    return ClientConnectWithKey(host, port, Net::PasswordKey::FromPassword(password.data(), password.size()));
}

int NetworkManager::ClientConnectWithKey(const std::string& host, UInt16 port, const Net::PasswordKey& key)
{
    // A direct or proxied connect always turns NAT off.
    SetUseNat(false);
    if (m_UseProxy)
    {
        // With a proxy the connection goes to the proxy; the real server address is kept for the
        // init request sent once the proxy accepts.
        ResolveProxyAddress();
        if (!ConnectPeer(m_ProxyAddress, m_ProxyPassword))
        {
            ErrorString(Format("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()));
            return -2;
        }
        NetworkInfo("Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
        Net::Address server;
        server.port = port;
        uint32_t found = 0;
        // The host is taken as a literal address first, then looked up by name; if both fail,
        // m_ServerAddress stays as it was.
        if (server.FromString(host))
            m_ServerAddress = server;
        else if (Net::LookupHost(host, found))
        {
            m_ServerAddress.host = found;
            m_ServerAddress.port = port;
        }
        // An empty key leaves the stored server password untouched.
        if (!key.IsEmptyPassword())
            m_ServerPassword = key;
    }
    else if (!m_Peer->Connect(host, port, key, 12, 500))
    {
        ErrorString("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing "
                    "connections.");
        return -3;
    }
    NetworkInfo("Running as client. No player ID set yet.");
    return 0;
}

int NetworkManager::ClientConnectThroughNat(Net::Guid server, const std::string& password)
{
    if (!EnsurePeer())
        return -1;
    // The GUID and password are used later: the punch starts once the facilitator accepts, and the
    // password is used to connect after punch success.
    m_ServerGUID = server;
    m_ServerPassword = Net::PasswordKey::FromPassword(password.data(), password.size());
    SetUseNat(true);
    return ConnectToFacilitator() ? 0 : -3;
}

bool NetworkManager::ConnectToFacilitator()
{
    if (!EnsurePeer())
        return false;
    // Already connected to the facilitator: a client starts the punch now instead of waiting for a
    // connection-accepted message.
    if (m_Peer->IsConnected(m_FacilitatorAddress))
    {
        if (!IsServer())
            m_NatPunchthrough->OpenNat(*m_Peer, m_ServerGUID, m_FacilitatorAddress);
        return true;
    }
    if (!ConnectPeer(m_FacilitatorAddress, Net::PasswordKey::FromPassword(nullptr, 0)))
    {
        ErrorString(Format("Failed to connect to NAT facilitator at %s", m_FacilitatorAddress.ToString().c_str()));
        return false;
    }
    return true;
}

void NetworkManager::ConnectToInternalAddresses(const std::vector<Net::Address>& addresses, const std::string& password)
{
    if (!EnsurePeer())
        return;
    m_ServerPassword = Net::PasswordKey::FromPassword(password.data(), password.size());
    // Every address is pinged; the first pong, handled by ReceivedPong, connects to its sender
    // with the stored password.
    for (const Net::Address& address : addresses)
        m_Peer->Ping(address);
    m_WaitingForPong = true;
    // NetworkUpdate gives up 5 s after this moment.
    m_PongWaitStart = Realtime();
}

void NetworkManager::SetIncomingPassword(const std::string& password)
{
    m_Peer->SetIncomingPassword(Net::PasswordKey::FromPassword(password.data(), password.size()));
}

bool NetworkManager::IsPasswordProtected() const
{
    return m_Peer->HasIncomingPassword();
}

void NetworkManager::SetProxyPassword(const std::string& password)
{
    m_ProxyPassword = Net::PasswordKey::FromPassword(password.data(), password.size());
}

UInt16 NetworkManager::GetPort() const
{
    // Reports 0 while the peer is not running.
    return m_Peer->IsActive() ? m_Peer->GetBoundAddress().port : 0;
}

void NetworkManager::Disconnect(UInt32 timeoutMs, bool resetSecurity)
{
    MasterServerInterface* master = MasterServerInterface::GetInstance();
    // Only the registered instance withdraws the host and query connection from the master server.
    if (master != nullptr && GetInstance() == this)
    {
        master->UnregisterHost();
        master->CloseQueryConnection();
    }
    m_Peer->Shutdown(timeoutMs);
    // Roles 1 and 2 (server and client) get a disconnect broadcast; a peer that never had a role
    // gets none.
    if (m_PeerType == 1 || m_PeerType == 2)
        NetworkUtility::BroadcastNetworkMessage(kDisconnectedFromServer, Net::kIdDisconnectionNotification);
    if (resetSecurity)
        m_Peer->SetIncomingPassword(Net::PasswordKey::FromPassword(nullptr, 0));
    m_Players.clear();
    m_PeerType = 0;
    // Every session field returns to its starting value; the message queue runs again, no group is
    // sent, and the player ID becomes -1.
    m_MessageQueueRunning = true;
    m_SendingEnabled = 0;
    m_LevelPrefix = 0;
    m_ServerAddress = Net::Address();
    m_ServerPassword = Net::PasswordKey::FromPassword(nullptr, 0);
    m_PlayerID = -1;
    m_HighestPlayerID = 0;
    m_LastSendTime = -1.0f;
    m_WaitingForPong = false;
    m_UsedInitIndices.clear();
    m_BatchRequests.clear();
    m_BufferedRPCs.clear();
    // Views forget their initial-state flags and owners, so a new session starts clean.
    for (ListNode<NetworkView>* node = m_AllViews.First(); node != nullptr && node != &m_AllViews.Root();
         node = node->GetNextNode())
    {
        node->GetData()->ReleaseInitialStateSent();
        node->GetData()->ClearOwnerAddress();
    }
}

void NetworkManager::ResetAfterServerDisconnect(int reason)
{
    // Only the role and the player table are reset; the rest of the state stays until Disconnect.
    NetworkUtility::BroadcastNetworkMessage(kDisconnectedFromServer, reason);
    m_PeerType = 0;
    m_Players.clear();
}

void NetworkManager::NetworkOnApplicationQuit()
{
    InputManager* input = GetInputManagerPtr();
    // Nothing is reset unless the input manager reports that quitting was requested.
    if (input == nullptr || !input->quitRequested)
        return;
    Disconnect(100, true);
    m_ViewIDReserveMinimum = 100;
    SetUseNat(false);
    m_FacilitatorAddress = PortOnly(kFacilitatorPort);
    m_ConnTesterAddress.port = kConnectionTesterPort;
    m_ConnTester.reset();
    m_ConnTesterStatus = -1;
    m_MaxConnections = 0;
    m_PingThread->WaitForExit(true);
    m_ProxyAddress = PortOnly(kProxyPort);
    m_UseProxy = false;
    m_ProxyPassword = Net::PasswordKey::FromPassword(nullptr, 0);
}

void NetworkManager::SetUseNat(bool useNat)
{
    // Attaching or detaching only on a real change keeps the plugin attached at most once.
    if (useNat == m_UseNat)
        return;
    m_UseNat = useNat;
    if (useNat)
        m_Peer->AttachPlugin(m_NatPunchthrough.get());
    else
        m_Peer->DetachPlugin(m_NatPunchthrough.get());
}

void NetworkManager::ResolveProxyAddress()
{
    NetworkUtility::ResolveAddress(m_ProxyAddress, m_ProxyHost,
                                   "Cannot resolve proxy address, make sure you are connected to the internet before "
                                   "connecting to a server.");
}

void NetworkManager::ChangeFacilitator(const Net::Address& address)
{
    // Asked before closing: the kit forgets a closed connection at once.
    const bool wasConnected = m_Peer->IsConnected(m_FacilitatorAddress);
    // The old address is kept so HandleDisconnect can ignore the old facilitator's disconnect on a
    // server.
    m_Peer->CloseConnection(m_FacilitatorAddress, true);
    m_OldFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    // A new connection is opened only if the old facilitator was connected.
    if (wasConnected && !ConnectPeer(address, Net::PasswordKey::FromPassword(nullptr, 0)))
        ErrorString("Internal problem connecting to new facilitator address");
}

void NetworkManager::StartConnectionTest(const Net::Address& tester, bool natTest)
{
    m_ConnTesterAddress = tester;
    m_ConnTesterStatus = -1;
    // The tester phase is NAT type when `natTest` is set, otherwise reachability; its status is
    // read each update in NetworkUpdate.
    m_ConnTester = std::make_unique<ConnectionTester>(
        *this, tester, natTest ? ConnectionTester::kPhaseNatType : ConnectionTester::kPhaseReachability);
    m_ConnTester->Start();
}

// Player table.

int NetworkManager::GetPlayerID(const Net::Address& address) const
{
    // All player lookups are linear scans of m_Players; a miss gives -1, an unassigned address or
    // null.
    for (const PlayerEntry& player : m_Players)
        if (player.address == address)
            return player.playerID;
    return -1;
}

Net::Address NetworkManager::GetPlayerAddress(int playerID) const
{
    for (const PlayerEntry& player : m_Players)
        if (player.playerID == playerID)
            return player.address;
    return Net::Address();
}

PlayerEntry* NetworkManager::FindPlayerByID(int playerID)
{
    for (PlayerEntry& player : m_Players)
        if (player.playerID == playerID)
            return &player;
    return nullptr;
}

PlayerEntry* NetworkManager::FindPlayerByAddress(const Net::Address& address)
{
    for (PlayerEntry& player : m_Players)
        if (player.address == address)
            return &player;
    return nullptr;
}

bool NetworkManager::MayReceiveGroup(const Net::Address& address, int group) const
{
    // An address with no player entry may not send anything in any group.
    for (const PlayerEntry& player : m_Players)
        if (player.address == address)
            return group >= 0 && group < 32 && ((player.receiveGroups >> group) & 1u) != 0;
    return false;
}

bool NetworkManager::MaySendGroup(const Net::Address& address, int group) const
{
    for (const PlayerEntry& player : m_Players)
        if (player.address == address)
            return group >= 0 && group < 32 && ((player.sendGroups >> group) & 1u) != 0;
    // Unlike MayReceiveGroup, a miss is logged before returning false.
    NetworkInfo("NetworkPlayer instance not found for address %s, probably not connected", address.ToString().c_str());
    return false;
}

int NetworkManager::GetValidInitIndex()
{
    // Takes the lowest free slot or appends one: with slots [used, free, used] the result is 1.
    size_t index = 0;
    while (index < m_UsedInitIndices.size() && m_UsedInitIndices[index])
        ++index;
    if (index == m_UsedInitIndices.size())
        m_UsedInitIndices.push_back(true);
    else
        m_UsedInitIndices[index] = true;
    // Every view starts the new player in scope and without its initial state.
    for (ListNode<NetworkView>* node = m_AllViews.First(); node != nullptr && node != &m_AllViews.Root();
         node = node->GetNextNode())
        node->GetData()->ResetPlayerIndex(static_cast<int>(index));
    // Returns the index chosen for the new player.
    return static_cast<int>(index);
}

void NetworkManager::RemovePlayer(const Net::Address& address)
{
    PlayerEntry* player = FindPlayerByAddress(address);
    if (player == nullptr)
    {
        ErrorString("A client which was not in the connected player list disconnected. ???");
        return;
    }
    // Marked before the broadcast so a handler's RPC broadcast skips this player.
    player->disconnected = true;
    const int playerID = player->playerID;
    NetworkUtility::BroadcastNetworkMessage(kPlayerDisconnected, playerID);
    // The handlers may have changed the table.
    for (auto it = m_Players.begin(); it != m_Players.end(); ++it)
        if (it->address == address)
        {
            // The init slot is freed for reuse by the next player.
            if (it->initIndex >= 0 && static_cast<size_t>(it->initIndex) < m_UsedInitIndices.size())
                m_UsedInitIndices[static_cast<size_t>(it->initIndex)] = false;
            m_Players.erase(it);
            break;
        }
    // Resets the batch request count for that player ID.
    m_BatchRequests.erase(playerID);
}

bool NetworkManager::SendToPlayer(const Net::Address& address, const Net::BitStream& stream, Net::Priority priority,
                                  Net::Reliability reliability)
{
    const PlayerEntry* player = FindPlayerByAddress(address);
    if (player != nullptr && player->relayed)
    {
        // A relayed player is reached through the proxy: the message is wrapped with the relay ID
        // and the player's address.
        Net::BitStream wrapped;
        wrapped.WriteU8(kIdProxyRelay);
        wrapped.WriteAddress(address);
        wrapped.WriteStream(stream);
        return m_Peer->Send(wrapped, priority, reliability, 0, m_ProxyAddress, false);
    }
    return m_Peer->Send(stream, priority, reliability, 0, address, false);
}

// View IDs.

NetworkViewID NetworkManager::AllocateViewID()
{
    if (IsServer())
    {
        // A server takes batches for itself until it has at least its minimum and at least one ID.
        while (m_ViewIDAllocator.CountAvailable() < m_ViewIDAllocator.GetMinimumAvailable() ||
               m_ViewIDAllocator.CountAvailable() == 0)
            m_ViewIDAllocator.TakeOwnBatch(m_PlayerID);
    }
    else if (IsClient())
    {
        // A client asks the server for each batch the allocator wants, counting only requests that
        // were queued.
        const UInt32 wanted = m_ViewIDAllocator.ShouldRequestMoreBatches();
        UInt32 asked = 0;
        for (UInt32 i = 0; i < wanted; ++i)
            if (m_Peer->Rpc(kRequestViewIDBatch, nullptr, Net::kHighPriority, Net::kReliableOrdered, 0, m_ServerAddress,
                            false, nullptr))
                ++asked;
        m_ViewIDAllocator.AddBatchRequests(asked);
    }
    const NetworkViewID viewID = m_ViewIDAllocator.AllocateViewID();
    // An unassigned ID means none are left; callers must check for it.
    if (viewID.IsUnassigned())
        NetworkError("Failed to allocate a view ID: none is left until the server sends more batches");
    return viewID;
}

void NetworkManager::RpcRequestViewIDBatch(const Net::RpcCall& call)
{
    const int player = GetPlayerID(call.sender);
    if (player == -1)
    {
        NetworkError("Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    // Requests per player are capped at m_BatchRequestCap; operator[] creates a zero entry for a
    // first request.
    if (m_BatchRequests[player] >= m_BatchRequestCap)
    {
        NetworkError("Failed to send RPC batch to client!");
        return;
    }
    const UInt32 batch = m_ViewIDAllocator.AllocateBatch(player);
    ++m_BatchRequests[player];
    Net::BitStream arguments;
    arguments.WriteU32(batch);
    const PlayerEntry* entry = FindPlayerByAddress(call.sender);
    // A relayed client gets its batch through the proxy.
    const bool queued = entry != nullptr && entry->relayed
                            ? m_Peer->RelayedRpc(kReceiveViewIDBatch, &arguments, Net::kHighPriority,
                                                 Net::kReliableOrdered, call.sender, m_ProxyAddress, nullptr)
                            : m_Peer->Rpc(kReceiveViewIDBatch, &arguments, Net::kHighPriority, Net::kReliableOrdered, 0,
                                          call.sender, false, nullptr);
    if (queued)
        NetworkLog("Sent batch %u of size %u to %d\n", batch, m_ViewIDAllocator.GetBatchSize(), player);
    else
        NetworkError("Failed to send RPC batch to client!");
}

void NetworkManager::RpcReceiveViewIDBatch(const Net::RpcCall& call)
{
    UInt32 batch = 0;
    // Batches are accepted only from the server address.
    if (call.arguments.ReadU32(batch) && call.sender == m_ServerAddress)
    {
        m_ViewIDAllocator.FeedAvailableBatch(batch);
        m_ViewIDAllocator.ReceivedRequestedBatch();
    }
    else
        NetworkError("Failed receiving RPC batch index");
}

// The message loop.

void NetworkManager::ProcessPacket(UInt8 messageID)
{
    if (m_Packet == nullptr)
        return;
    const Net::Address& sender = m_Packet->address;
    const std::string senderText = sender.ToString();
    switch (messageID)
    {
    case Net::kIdInternal:
        return;
    case Net::kIdRpc:
    {
        // RPCs go through the peer's registered handlers; a non-empty result is an error text.
        const std::string error = m_Peer->HandleRpc(m_Packet->data.data(), m_Packet->length(), sender);
        if (!error.empty())
            NetworkError("%s", error.c_str());
        return;
    }
    case Net::kIdConnectionAccepted:
        ClientConnectionAccepted();
        return;
    case Net::kIdConnectionAttemptFailed:
        ErrorString(Format("The connection request to %s failed. Are you sure the server can be connected to?",
                           senderText.c_str()));
        NetworkUtility::BroadcastNetworkMessage(kFailedToConnect, messageID);
        return;
    case Net::kIdAlreadyConnected:
        NetworkError("Failed to connect to %s because this system is already connected. This can occur when the "
                     "network connection is disconnected too quickly for the remote system to receive the disconnect "
                     "notification, for example when using Network.Disconnect(0).",
                     senderText.c_str());
        NetworkUtility::BroadcastNetworkMessage(kFailedToConnect, messageID);
        return;
    case Net::kIdNewIncomingConnection:
        // A connection from the connection tester means this peer is reachable, so the test ends
        // with status 2.
        if (sender == m_ConnTesterAddress)
        {
            if (m_ConnTester)
            {
                m_ConnTesterStatus = 2;
                m_ConnTester->Finish(2);
            }
            return;
        }
        if (IsServer())
            NetworkInfo("New connection established (%s)", senderText.c_str());
        else
        {
            // A client does not accept incoming connections, apart from the connection tester.
            m_Peer->CloseConnection(sender, true);
            NetworkError("New incoming connection but not a server.");
        }
        return;
    case Net::kIdNoFreeIncomingConnections:
        ErrorString("The system we attempted to connect to is not accepting new connections.");
        NetworkUtility::BroadcastNetworkMessage(kFailedToConnect, messageID);
        return;
    case Net::kIdDisconnectionNotification:
    case Net::kIdConnectionLost:
        HandleDisconnect(messageID);
        return;
    case Net::kIdPublicKeyMismatch:
        ErrorString("We preset an RSA public key which does not match what the system we connected to is using.");
        NetworkUtility::BroadcastNetworkMessage(kFailedToConnect, messageID);
        return;
    case Net::kIdConnectionBanned:
        ErrorString("We are banned from the system we attempted to connect to.");
        NetworkUtility::BroadcastNetworkMessage(kFailedToConnect, messageID);
        return;
    case Net::kIdInvalidPassword:
        if (sender == m_ProxyAddress)
            ErrorString("The proxy server is using a password and has refused our connection because we did not set "
                        "it correctly.");
        else
            ErrorString("The remote system is using a password and has refused our connection because we did not "
                        "set the correct password.");
        NetworkUtility::BroadcastNetworkMessage(kFailedToConnect, messageID);
        return;
    case Net::kIdModifiedPacket:
        ErrorString("A packet has been tampered with in transit.");
        return;
    case Net::kIdPong:
        ReceivedPong();
        return;
    case Net::kIdNatTargetNotConnected:
    case Net::kIdNatTargetUnresponsive:
    {
        m_BitStream.Assign(m_Packet->data.data(), m_Packet->length());
        uint64_t target = 0;
        // These messages are the ID byte followed by the target's 64-bit GUID.
        if (!m_BitStream.SkipBits(8) || !m_BitStream.ReadU64(target))
        {
            NetworkError("Malformed NAT message %d from %s", messageID, senderText.c_str());
            return;
        }
        const std::string guid = Net::Guid{target}.ToString();
        if (messageID == Net::kIdNatTargetNotConnected)
            ErrorString(
                Format("NAT target %s not connected to NAT facilitator %s\n", guid.c_str(), senderText.c_str()));
        else
            ErrorString(Format("Connection to target %s lost\n", guid.c_str()));
        NetworkUtility::BroadcastNetworkMessage(kFailedToConnect, messageID);
        return;
    }
    case Net::kIdNatPunchFailed:
    {
        m_BitStream.Assign(m_Packet->data.data(), m_Packet->length());
        bool initiator = false;
        // The bit after the ID tells whether this peer started the punch; only then are scripts
        // told of the failure.
        if (!m_BitStream.SkipBits(8) || !m_BitStream.ReadBit(initiator))
        {
            NetworkError("Malformed NAT message %d from %s", messageID, senderText.c_str());
            return;
        }
        const std::string guid = m_Packet->guid.ToString();
        if (initiator)
        {
            ErrorString(Format("Initiating NAT punchthrough attempt to target %s failed\n", guid.c_str()));
            NetworkUtility::BroadcastNetworkMessage(kFailedToConnect, messageID);
        }
        else
            ErrorString(Format("Receiving NAT punchthrough attempt from target %s failed\n", guid.c_str()));
        return;
    }
    case Net::kIdNatPunchSucceeded:
        if (m_Packet->length() < 2)
        {
            NetworkError("Malformed NAT message %d from %s", messageID, senderText.c_str());
            return;
        }
        // A nonzero second byte means this peer started the punch, so it now connects to the
        // punched address as a client.
        if (m_Packet->data[1] != 0)
        {
            NetworkInfo("Successfully performed NAT punchthrough to %s\n", senderText.c_str());
            m_ServerAddress = sender;
            if (!ConnectPeer(sender, m_ServerPassword))
                ErrorString("Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                            "existing connections.");
        }
        else
            NetworkInfo("Successfully accepted NAT punchthrough connection from %s\n", senderText.c_str());
        return;
    case kIdStateUpdate:
    case kIdStateInitial:
        m_BitStream.Assign(m_Packet->data.data(), m_Packet->length());
        ProcessStateUpdate(sender);
        return;
    case kIdClientInit:
        ClientInit();
        return;
    case kIdRemoveRPCs:
        ProcessRemoveRPCs();
        return;
    case kIdRequestClientInit:
        m_BitStream.Assign(m_Packet->data.data(), m_Packet->length());
        // Skips the message byte; ServerClientInit reads the version that follows.
        m_BitStream.SkipBits(8);
        ServerClientInit(sender, false, m_BitStream);
        return;
    case kIdProxyRelayed:
        HandleRelayed();
        return;
    case kIdProxyServerInit:
        HandleProxyInitReply();
        return;
    default:
        NetworkError("Unhandled message %d from %s", m_Packet->data.empty() ? 0 : m_Packet->data[0],
                     senderText.c_str());
        return;
    }
}

void NetworkManager::ClientConnectionAccepted()
{
    const Net::Address& sender = m_Packet->address;
    const std::string senderText = sender.ToString();
    // On a server without NAT, a facilitator connection is only logged.
    if (!m_UseNat && sender == m_FacilitatorAddress && IsServer())
    {
        NetworkInfo("Connected to facilitator at %s\n", senderText.c_str());
        return;
    }
    if (m_UseNat && sender == m_FacilitatorAddress)
    {
        NetworkInfo("Connected to facilitator at %s\n", senderText.c_str());
        if (!IsServer())
        {
            NetworkInfo("Doing NAT punch through to %s using %s\n", m_ServerGUID.ToString().c_str(),
                        m_FacilitatorAddress.ToString().c_str());
            m_NatPunchthrough->OpenNat(*m_Peer, m_ServerGUID, m_FacilitatorAddress);
        }
        return;
    }
    // A server connected to a proxy asks it to start the relay service; the reply is handled in
    // HandleProxyInitReply.
    if (sender == m_ProxyAddress && IsServer())
    {
        if (!m_UseProxy)
        {
            ErrorString("Connected to proxy server but proxy support not enabled.");
            return;
        }
        Net::BitStream init;
        init.WriteU8(kIdProxyServerInit);
        init.WriteU32(kProxyProtocolVersion);
        if (!m_Peer->Send(init, Net::kHighPriority, Net::kReliableOrdered, 0, m_ProxyAddress, false))
            ErrorString("Failed to send server init to proxy server.");
        else
            NetworkInfo("Sending init req. to proxy server at %s", senderText.c_str());
        return;
    }
    // Any other accepted connection is this client's server or proxy, so the init request follows.
    Net::BitStream request;
    Net::Address destination = sender;
    if (m_UseProxy)
    {
        // The proxy request carries protocol version, real server address, optional password key,
        // NAT flag and game protocol version.
        request.WriteU8(kIdProxyClientInit);
        request.WriteU32(kProxyProtocolVersion);
        request.WriteAddress(m_ServerAddress);
        // The proxy gets the server password's key, never its text.
        const bool password = !m_ServerPassword.IsEmptyPassword();
        request.WriteBit(password);
        if (password)
        {
            request.WriteU32(sizeof(m_ServerPassword.bytes));
            request.WriteBytes(m_ServerPassword.bytes, sizeof(m_ServerPassword.bytes));
        }
        request.WriteBit(m_UseNat);
        request.WriteU32(kProtocolVersion);
        destination = m_ProxyAddress;
        NetworkInfo("Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str());
    }
    else
    {
        request.WriteU8(kIdRequestClientInit);
        request.WriteU32(kProtocolVersion);
        // A direct client remembers the accepting peer as its server.
        m_ServerAddress = sender;
    }
    if (!m_Peer->Send(request, Net::kHighPriority, Net::kReliableOrdered, 0, destination, false))
        ErrorString("Failed to send client init to server.");
    NetworkInfo("Connected to %s\n", senderText.c_str());
}

void NetworkManager::ServerClientInit(const Net::Address& sender, bool relayed, Net::BitStream& stream)
{
    if (!IsServer())
    {
        NetworkError("Client init request from %s, but this peer is not a server", sender.ToString().c_str());
        return;
    }
    // A second init request from an existing player would create a duplicate entry, so it is
    // dropped.
    if (FindPlayerByAddress(sender) != nullptr)
    {
        NetworkError("Client init request from %s, which is already a player, dropped", sender.ToString().c_str());
        return;
    }
    UInt32 version = 0;
    if (!stream.ReadU32(version))
    {
        NetworkError("Malformed client init request from %s", sender.ToString().c_str());
        return;
    }
    // IDs only grow, so a player ID is never reused within a session.
    const int playerID = ++m_HighestPlayerID;
    NetworkLog("Network protocol version %u connected", version);
    PlayerEntry player;
    player.playerID = playerID;
    player.initIndex = GetValidInitIndex();
    player.address = sender;
    player.relayed = relayed;
    player.guid = m_Packet != nullptr ? m_Packet->guid.ToString() : std::string();
    if (relayed)
        NetworkInfo("Registering new proxied client %s", sender.ToString().c_str());
    m_Players.push_back(player);

    const UInt32 batchSize = m_ViewIDAllocator.GetBatchSize();
    // Enough batches to cover the reserve minimum, rounded up: a reserve of 100 with batch size 50
    // gives (99)/50 + 1 = 2, and 101 gives 3.
    const UInt32 count = (static_cast<UInt32>(m_ViewIDReserveMinimum) - 1) / batchSize + 1;
    Net::BitStream init;
    init.WriteU8(kIdClientInit);
    init.WriteU32(kProtocolVersion);
    // The init message is ID, protocol version, server player ID, new player ID, batch size, batch
    // count, then the batches.
    init.WriteU32(static_cast<UInt32>(m_PlayerID));
    init.WriteU32(static_cast<UInt32>(playerID));
    init.WriteU32(batchSize);
    init.WriteU32(count);
    for (UInt32 i = 0; i < count; ++i)
        init.WriteU32(m_ViewIDAllocator.AllocateBatch(playerID));
    NetworkLog("Allocated %u batches of size %u for player %d", count, batchSize, playerID);
    if (SendToPlayer(sender, init, Net::kHighPriority, Net::kReliableOrdered))
        NetworkInfo("Sent initalization to player %d", playerID);
    else
        ErrorString("Failed to send initialization message to new client");
    // Buffered RPCs are sent after the init message, so the client has its ID before it runs them.
    SendBufferedRPCs(player);
    NetworkUtility::BroadcastNetworkMessage(kPlayerConnected, playerID);
}

void NetworkManager::ClientInit()
{
    const Net::Address& sender = m_Packet->address;
    if (sender != m_ServerAddress && !(m_UseProxy && sender == m_ProxyAddress))
    {
        NetworkError("Client init message from %s, which is not the server, dropped", sender.ToString().c_str());
        return;
    }
    m_BitStream.Assign(m_Packet->data.data(), m_Packet->length());
    UInt32 version = 0, serverPlayer = 0, ownPlayer = 0, batchSize = 0, count = 0;
    // Each batch is 32 bits, so the count must fit the rest: 64 unread bits allow at most 2; a
    // zero batch size is refused too.
    if (!m_BitStream.SkipBits(8) || !m_BitStream.ReadU32(version) || !m_BitStream.ReadU32(serverPlayer) ||
        !m_BitStream.ReadU32(ownPlayer) || !m_BitStream.ReadU32(batchSize) || !m_BitStream.ReadU32(count) ||
        batchSize == 0 || count > m_BitStream.GetUnreadBits() / 32)
    {
        NetworkError("Malformed client init message from %s", sender.ToString().c_str());
        return;
    }
    m_PlayerID = static_cast<int>(ownPlayer);
    m_ViewIDAllocator.Initialize(batchSize, static_cast<UInt32>(m_ViewIDReserveMinimum), static_cast<int>(serverPlayer),
                                 m_PlayerID);
    for (UInt32 i = 0; i < count; ++i)
    {
        UInt32 batch = 0;
        m_BitStream.ReadU32(batch);
        m_ViewIDAllocator.FeedAvailableBatch(batch);
    }
    // The server becomes the client's only player entry, with init index 0.
    PlayerEntry server;
    server.playerID = static_cast<int>(serverPlayer);
    server.initIndex = 0;
    server.address = sender;
    server.guid = m_Packet->guid.ToString();
    m_Players.push_back(server);
    m_PeerType = 2;
    m_SendingEnabled = 0xFFFFFFFFu;
    // Behind a proxy, all later sends to the server go to the proxy address.
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    NetworkUtility::BroadcastNetworkMessageNoArgument(kConnectedToServer);
    NetworkInfo("Set player ID to %d\n", m_PlayerID);
}

void NetworkManager::HandleDisconnect(UInt8 id)
{
    const Net::Address& sender = m_Packet->address;
    // A server ignores disconnects from a master server or facilitator it has moved away from.
    if (IsServer() && ((!m_OldMasterServerAddress.IsUnassigned() && sender == m_OldMasterServerAddress) ||
                       (!m_OldFacilitatorAddress.IsUnassigned() && sender == m_OldFacilitatorAddress)))
        return;
    if (sender == m_ConnTesterAddress)
        return;
    // A server reconnects to its facilitator when that connection drops.
    if (sender == m_FacilitatorAddress && IsServer())
    {
        if (ConnectPeer(m_FacilitatorAddress, Net::PasswordKey::FromPassword(nullptr, 0)))
            LogString("Connection lost to NAT facilitator, reconnecting.\n");
        else
            ErrorString(Format("Failed to reconnect to NAT facilitator at %s\n", sender.ToString().c_str()));
        return;
    }
    if (sender != m_ProxyAddress)
    {
        if (IsServer())
        {
            NetworkInfo("A client has disconnected from this server. Player ID %d, IP %s", GetPlayerID(sender),
                        sender.ToString().c_str());
            RemovePlayer(sender);
        }
        else
        {
            LogString("The server has disconnected from the client. Most likely the server has shut down.");
            ResetAfterServerDisconnect(id);
        }
        return;
    }
    // Losing the proxy is reported to scripts only on a client.
    NetworkLog("Lost connection to proxy server at %s", sender.ToString().c_str());
    if (IsClient())
        NetworkUtility::BroadcastNetworkMessage(kDisconnectedFromServer, id);
}

void NetworkManager::HandleRelayed()
{
    const Net::Address sender = m_Packet->address;
    // Only the proxy may deliver relayed messages; a zero host means no proxy address is set.
    if (m_ProxyAddress.host == 0 || sender != m_ProxyAddress)
    {
        ErrorString(
            Format("Relayed message from %s, which is not the proxy server, dropped", sender.ToString().c_str()));
        return;
    }
    m_BitStream.Assign(m_Packet->data.data(), m_Packet->length());
    Net::Address relayedSender;
    // ReadAddress consumes bytes 1-6, so the inner message starts at byte 7; when it is
    // timestamped, its ID sits 9 bytes later at byte 16.
    if (!m_BitStream.SkipBits(8) || !m_BitStream.ReadAddress(relayedSender) || m_Packet->length() < 8 ||
        (m_Packet->data[7] == Net::kIdTimestamp && m_Packet->length() < 17))
    {
        NetworkError("Malformed relayed message from %s", sender.ToString().c_str());
        return;
    }
    const UInt8 inner = m_Packet->data[7] == Net::kIdTimestamp ? m_Packet->data[16] : m_Packet->data[7];
    switch (inner)
    {
    case Net::kIdRpc:
    {
        // The RPC is handled from the inner message on, with the relayed client as sender.
        const std::string error = m_Peer->HandleRpc(m_Packet->data.data() + 7, m_Packet->length() - 7, relayedSender);
        if (!error.empty())
            NetworkError("Error receiving proxy RPC: %s", error.c_str());
        return;
    }
    case Net::kIdDisconnectionNotification:
        NetworkInfo("A proxied client has disconnected from this server. Player ID %d, IP %s",
                    GetPlayerID(relayedSender), relayedSender.ToString().c_str());
        RemovePlayer(relayedSender);
        return;
    case kIdStateUpdate:
    case kIdStateInitial:
        NetworkLog("State update from client %s, through proxy", relayedSender.ToString().c_str());
        ProcessStateUpdate(relayedSender);
        return;
    case kIdRequestClientInit:
    {
        UInt32 proxyVersion = 0;
        // Skips the inner ID and reads the proxy's version; ServerClientInit then reads the
        // client's own version.
        if (!m_BitStream.SkipBits(8) || !m_BitStream.ReadU32(proxyVersion))
        {
            NetworkError("Malformed relayed message from %s", sender.ToString().c_str());
            return;
        }
        NetworkLog("Proxy version %u", proxyVersion);
        ServerClientInit(relayedSender, true, m_BitStream);
        return;
    }
    default:
        NetworkError("Unhandled relayed message %d from %s", inner, sender.ToString().c_str());
        return;
    }
}

void NetworkManager::HandleProxyInitReply()
{
    const Net::Address& sender = m_Packet->address;
    m_BitStream.Assign(m_Packet->data.data(), m_Packet->length());
    UInt32 version = 0;
    UInt16 port = 0;
    if (sender != m_ProxyAddress || !m_BitStream.SkipBits(8) || !m_BitStream.ReadU32(version) ||
        !m_BitStream.ReadU16(port))
    {
        NetworkError("Malformed or misdirected proxy init reply from %s, dropped", sender.ToString().c_str());
        return;
    }
    NetworkLog("Proxy version %u", version);
    // A port of 0 means the proxy has no relay port; scripts see -2 for success and -1 for
    // failure.
    if (port != 0)
    {
        m_RelayPort = port;
        NetworkLog("Successfully initialized relay service from proxy server. Using port %u.", port);
        NetworkUtility::BroadcastNetworkMessage(kServerInitialized, -2);
    }
    else
    {
        NetworkLog("Failed to initialize relay service from proxy server. No available ports reported.");
        NetworkUtility::BroadcastNetworkMessage(kServerInitialized, -1);
    }
}

void NetworkManager::ReceivedPong()
{
    const Net::Address sender = m_Packet->address;
    LogString(Format("Received pong from %s", sender.ToString().c_str()));
    // Pongs are only logged unless ConnectToInternalAddresses is waiting; the first pong then
    // stops the wait and connects to its sender.
    if (!m_WaitingForPong)
        return;
    m_WaitingForPong = false;
    ClientConnectWithKey(sender.ToString(false), sender.port, m_ServerPassword);
}

// Network instantiation.

Vezud::GameObject* NetworkManager::InstantiateFromNetwork(Net::BitStream& stream, const Net::Address& sender,
                                                          double timestamp)
{
    // The field order must match NetworkInstantiate: group, asset GUID, component index, position,
    // rotation, ID count, IDs.
    StatePacker packer(stream, true);
    UInt32 group = 0, count = 0;
    GUID guid;
    UInt8 componentIndex = 0;
    Vector3f position(0, 0, 0);
    Quaternionf rotation(0, 0, 0, 1);
    packer.SerializeInt(group);
    for (UInt32& word : guid.data)
        packer.SerializeInt(word);
    packer.SerializeByte(componentIndex);
    packer.SerializeVector3(position);
    packer.SerializeQuaternion(rotation);
    packer.SerializeInt(count);
    // Each ID takes at least 16 bits: the count is checked against the stream before anything is allocated.
    if (!packer.IsOk() || count > kMaxInstantiateViewIDs || static_cast<uint64_t>(count) * 16 > stream.GetUnreadBits())
    {
        // Each ID takes at least 16 bits, so 100 unread bits allow at most 6 IDs; larger counts
        // are refused before the vector is sized.
        NetworkError("Malformed Network.Instantiate from %s", sender.ToString().c_str());
        return nullptr;
    }
    std::vector<NetworkViewID> viewIDs(count);
    for (NetworkViewID& viewID : viewIDs)
        packer.SerializeViewID(viewID);
    if (!packer.IsOk())
    {
        NetworkError("Malformed Network.Instantiate from %s", sender.ToString().c_str());
        return nullptr;
    }
    // A server takes a client's instantiation only with IDs out of that client's own batches.
    if (IsServer() && sender != GetOwnAddress())
    {
        // An unknown sender gets player -1 and every ID is refused.
        const int player = GetPlayerID(sender);
        for (const NetworkViewID& viewID : viewIDs)
            if (viewID.type != NetworkViewID::kAllocated || GetViewIDOwner(viewID) != player || player == -1)
            {
                ErrorString(Format("Network.Instantiate from %s refused: view ID %s is not one of its own",
                                   sender.ToString().c_str(), viewID.ToString().c_str()));
                return nullptr;
            }
    }
    const AssetPrefabPair* pair = nullptr;
    // Linear search of the asset list by GUID.
    for (const AssetPrefabPair& candidate : m_AssetToPrefab)
        if (candidate.first == guid)
        {
            pair = &candidate;
            break;
        }
    if (pair == nullptr)
    {
        NetworkError("Network.Instantiate on the receiving client failed because the asset couldn't be found in the "
                     "project");
        return nullptr;
    }
    Vezud::GameObject* prefab = PPtr<Vezud::GameObject>(pair->second.GetInstanceID()).Get();
    if (prefab == nullptr)
    {
        NetworkError("Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = prefab;
    // Index 255 means the whole game object; any other index copies that component of the prefab.
    if (componentIndex != 255)
    {
        if (componentIndex >= prefab->GetComponentCount() || prefab->GetComponentPtrAtIndex(componentIndex) == nullptr)
        {
            NetworkError("Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = prefab->GetComponentPtrAtIndex(componentIndex);
    }
    TempRemapTable table;
    Object* copy = InstantiateObjectWithoutAwake(*source, position, rotation, table);
    Vezud::GameObject* clone = nullptr;
    // A copied component is resolved to its game object.
    if (copy != nullptr)
        clone = dynamic_cast<Vezud::GameObject*>(copy) != nullptr
                    ? static_cast<Vezud::GameObject*>(copy)
                    : static_cast<Vezud::Component*>(copy)->GetGameObjectPtr();
    if (clone == nullptr)
    {
        NetworkError("Network.Instantiate could not copy the prefab.");
        return nullptr;
    }
    std::vector<NetworkView*> views;
    CollectViews(*clone, views);
    // IDs are assigned before AwakeClonedObjects, so views already have them when awake runs;
    // surplus IDs or views stay unpaired.
    for (size_t i = 0; i < views.size() && i < viewIDs.size(); ++i)
        views[i]->SetViewID(viewIDs[i]);
    if (views.size() != viewIDs.size())
        NetworkError("Network.Instantiate received non-matching number of view id's as contained in prefab");
    AwakeClonedObjects(table);

    std::vector<SInt32> scripts;
    CollectScripts(*clone, scripts);
    const NetworkMessageInfo info = PackMonoRPC::MakeMessageInfo(*this, sender, NetworkViewID(), timestamp);
    // Scripts get the network-instantiate callback with empty arguments and the sender and
    // timestamp in the message info.
    for (SInt32 instanceID : scripts)
    {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(InstanceIDToObjectNoLock(instanceID));
        if (behaviour == nullptr)
            continue;
        if (behaviour->GetInstance() == nullptr)
        {
            Vezud::GameObject* owner = behaviour->GetGameObjectPtr();
            NetworkError("Network instantiated object, %s, has a missing script component attached",
                         owner != nullptr ? owner->GetName().c_str() : "");
            continue;
        }
        if (MonoMethod* method = behaviour->GetMethod(kNetworkInstantiateSlot))
        {
            Net::BitStream empty;
            PackMonoRPC::UnpackAndInvoke(*behaviour, method, empty, info, nullptr);
        }
    }
    return clone;
}

void NetworkManager::RpcNetworkInstantiate(const Net::RpcCall& call)
{
    UInt32 group = 0;
    // The group is read ahead for the group check, then the stream is rewound so
    // InstantiateFromNetwork reads the whole message.
    if (!call.arguments.ReadU32(group))
    {
        NetworkError("Malformed Network.Instantiate from %s", call.sender.ToString().c_str());
        return;
    }
    if (!MayReceiveGroup(call.sender, static_cast<int>(group)))
    {
        NetworkInfo("Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    call.arguments.ResetRead();
    const double time = call.hasTimestamp ? static_cast<double>(call.timestamp) / 1000.0 : -1.0;
    // A client's failed instantiation still reaches RelayRPC, which does nothing on a client.
    if (InstantiateFromNetwork(call.arguments, call.sender, time) == nullptr && IsServer())
        return; // what the server refuses goes no further
    call.arguments.ResetRead();
    // Relayed to all and buffered, so players who join later receive the instantiation too.
    RelayRPC(call.name, kRPCAll | kRPCBuffered, NetworkViewID(), group, call.hasTimestamp ? &call.timestamp : nullptr,
             call.sender, call.arguments);
}

void NetworkManager::RpcNetworkDestroy(const Net::RpcCall& call)
{
    NetworkViewID viewID;
    if (!viewID.Read(call.arguments))
    {
        NetworkError("Malformed Network.Destroy from %s", call.sender.ToString().c_str());
        return;
    }
    NetworkLog("Network destroying view ID '%s'", viewID.ToString().c_str());
    // The group stays 0 when the view is unknown, and the server still rebroadcasts.
    UInt32 group = 0;
    if (NetworkView* view = ViewIDToNetworkView(viewID))
    {
        group = view->GetGroup();
        if (Vezud::GameObject* gameObject = view->GetGameObjectPtr())
            DestroyObjectImmediate(gameObject);
    }
    else
        NetworkError("Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                     viewID.ToString().c_str());
    if (IsServer())
    {
        call.arguments.ResetRead();
        // The server passes the destroy on to everyone but its sender.
        BroadcastRPC(call.name, call.arguments, Net::kHighPriority, call.sender, nullptr, group);
    }
}

Vezud::GameObject* NetworkManager::NetworkInstantiate(Object& prefab, const Vector3f& position,
                                                      const Quaternionf& rotation, UInt32 group)
{
    if (!IsServer() && !IsClient())
    {
        NetworkError("Failed Network.Instantiate because we are not connected.");
        return nullptr;
    }
    Vezud::GameObject* prefabObject = dynamic_cast<Vezud::GameObject*>(&prefab);
    UInt8 componentIndex = 255;
    if (prefabObject == nullptr)
    {
        auto* component = dynamic_cast<Vezud::Component*>(&prefab);
        prefabObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
        // The component's index on its game object; indexes from 255 up are not searched, since
        // 255 marks a whole object.
        if (prefabObject != nullptr)
            for (int i = 0; i < prefabObject->GetComponentCount() && i < 255; ++i)
                if (prefabObject->GetComponentPtrAtIndex(i) == component)
                    componentIndex = static_cast<UInt8>(i);
    }
    // Only prefabs listed in m_AssetToPrefab can be sent, since receivers find them by GUID.
    const auto asset =
        prefabObject != nullptr ? m_PrefabToAsset.find(prefabObject->GetInstanceID()) : m_PrefabToAsset.end();
    if (asset == m_PrefabToAsset.end())
    {
        ErrorString("Network.Instantiate failed: the object is not a prefab of the network manager's list");
        return nullptr;
    }
    std::vector<NetworkView*> views;
    CollectViews(*prefabObject, views);
    Net::BitStream arguments;
    StatePacker packer(arguments, false);
    GUID guid = asset->second;
    Vector3f p = position;
    Quaternionf r = rotation;
    UInt32 count = static_cast<UInt32>(views.size());
    packer.SerializeInt(group);
    for (UInt32& word : guid.data)
        packer.SerializeInt(word);
    packer.SerializeByte(componentIndex);
    packer.SerializeVector3(p);
    packer.SerializeQuaternion(r);
    packer.SerializeInt(count);
    // One ID per view, in CollectViews order; if the IDs run out, nothing is sent, though the IDs
    // already taken stay allocated.
    for (size_t i = 0; i < views.size(); ++i)
    {
        NetworkViewID viewID = AllocateViewID();
        if (viewID.IsUnassigned())
            return nullptr;
        packer.SerializeViewID(viewID);
    }
    const UInt64 now = Net::GetTimeMS();
    // A server sends to all players and buffers for later ones; a client sends to the server,
    // which checks and relays.
    if (IsServer())
    {
        BroadcastRPC(kNetworkInstantiate, arguments, Net::kHighPriority, Net::Address(), &now, group);
        AddBufferedRPC(kNetworkInstantiate, m_PlayerID, NetworkViewID(), group, arguments);
    }
    else if (!m_Peer->Rpc(kNetworkInstantiate, &arguments, Net::kHighPriority, Net::kReliableOrdered, 0,
                          m_ServerAddress, false, &now))
        NetworkError("Couldn't send Network.Instantiate");
    // The local copy goes through the same parser; with this peer's own address as sender, the
    // server skips the ownership check.
    Net::BitStream local(arguments.GetData(), arguments.GetBytesUsed());
    return InstantiateFromNetwork(local, GetOwnAddress(), static_cast<double>(now) / 1000.0);
}

void NetworkManager::NetworkDestroy(const NetworkViewID& viewID)
{
    NetworkView* view = ViewIDToNetworkView(viewID);
    // An unknown view is logged by ViewIDToNetworkView and nothing is sent.
    if (view == nullptr)
        return;
    Net::BitStream arguments;
    viewID.Write(arguments);
    if (IsServer())
        BroadcastRPC(kNetworkDestroy, arguments, Net::kHighPriority, Net::Address(), nullptr, view->GetGroup());
    else if (IsClient() && !m_Peer->Rpc(kNetworkDestroy, &arguments, Net::kHighPriority, Net::kReliableOrdered, 0,
                                        m_ServerAddress, false, nullptr))
        NetworkError("Couldn't send Network.Destroy");
    // The local object is destroyed after the message is sent, whether or not sending succeeded.
    if (Vezud::GameObject* gameObject = view->GetGameObjectPtr())
        DestroyObjectImmediate(gameObject);
}
