/*
 * Implements the network view component: it joins the manager's lists, tracks per-player scope and
 * initial-state flags by init index, and sends and receives the observed component's state.
 * Sending runs SendState, then Pack and SerializeObserved, then SendStateTo: players are split
 * into those who still need the full initial state and those who get updates, and under delta
 * compression each packed state is kept as the base for the next update. Receiving runs Unpack and
 * SerializeObserved with the packer reading, keeping the last received state as the base for
 * incoming deltas. The scope and sent flags are vectors indexed by a player's init index that grow
 * on demand.
 */
#include "Runtime/Network/NetworkView.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/ObservedStateSync.h"
#include "Runtime/Network/PackMonoRPC.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_OBJECT_CLASS(NetworkView)

NetworkView::NetworkView(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_ManagerNode(this)
    , m_AllViewsNode(this)
{
}

NetworkView::~NetworkView()
{
    // Unlinks from both manager lists so neither keeps a node of a destroyed view.
    m_ManagerNode.RemoveFromList();
    m_AllViewsNode.RemoveFromList();
}

template <class TransferFunction> void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only the sync mode, the observed component and the view ID are serialized; the view ID's own
    // Transfer leaves out the level prefix, which OnAfterLoad fills in.
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID", 16);
}
IMPLEMENT_OBJECT_SERIALIZE(NetworkView)

namespace
{
// Adapter with the plain function signature the script class hook takes, forwarding each RPC name
// to the manager.
void RegisterRPCName(const char* name)
{
    NetworkManager::RegisterScriptRPCName(name);
}
} // namespace

void NetworkView::InitializeClass()
{
    MonoScript::SetRegisterRPCFunction(&RegisterRPCName);
}

void NetworkView::CleanupClass()
{
    // Unset, the hook no longer forwards names to NetworkManager.
    MonoScript::SetRegisterRPCFunction(nullptr);
}

void NetworkView::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    NetworkManager* manager = NetworkManager::GetInstance();
    if (manager == nullptr)
        return;
    // Every loaded view joins the all-views list whatever its sync mode; the manager node is
    // handled separately by AddToManager.
    manager->GetAllViews().PushBack(m_AllViewsNode);
    // The level prefix isn't serialized with the ID, so a scene ID loaded with the lowest mode bit
    // set takes the manager's current prefix.
    if ((mode & 1) != 0 && m_ViewID.type == NetworkViewID::kScene)
        m_ViewID.levelPrefix = static_cast<UInt32>(manager->GetLevelPrefix());
}

void NetworkView::ResetToDefaults()
{
    Super::ResetToDefaults();
    // Only fills an empty observed slot, pointing it at the game object's Transform when it has
    // one.
    if (m_Observed.Get() == nullptr && GetGameObjectPtr() != nullptr)
        m_Observed = GetGameObjectPtr()->QueryComponent<Transform>();
}

void NetworkView::AddToManager()
{
    NetworkManager* manager = NetworkManager::GetInstance();
    if (manager == nullptr)
        return;
    // One node serves both lists, so a view sits in the sync list or the other list, never both;
    // with no manager nothing is added.
    if (m_StateSynchronization != kSyncOff)
        manager->GetSyncViews().PushBack(m_ManagerNode);
    else
        manager->GetOtherViews().PushBack(m_ManagerNode);
}

void NetworkView::RemoveFromManager()
{
    m_ManagerNode.RemoveFromList();
}

void NetworkView::SetStateSynchronization(int mode)
{
    m_StateSynchronization = mode;
    // Re-adding moves the node to the list matching the new mode; a view not yet added just keeps
    // the mode for when it is added.
    if (IsAddedToManager())
    {
        RemoveFromManager();
        AddToManager();
    }
}

void NetworkView::SetViewID(const NetworkViewID& viewID)
{
    NetworkManager* manager = NetworkManager::GetInstance();
    if (manager == nullptr)
    {
        m_ViewID = viewID;
        return;
    }
    manager->NetworkLog("Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.ToString().c_str(),
                        viewID.ToString().c_str());
    // The owner is this peer for its own IDs; a server asks which player holds the ID and uses
    // that player's address; a client leaves any other owner unset.
    if (manager->IsMyViewID(viewID))
        m_OwnerAddress = manager->GetOwnAddress();
    else if (manager->IsServer())
        m_OwnerAddress = manager->GetPlayerAddress(manager->GetViewIDOwner(viewID));
    else
        m_OwnerAddress = Net::Address();
    // Grows the scope flags to the manager's init-index count with true, so existing players start
    // in scope; it never shrinks them.
    if (m_Scope.size() < manager->GetInitIndexCount())
        m_Scope.resize(manager->GetInitIndexCount(), true);
    m_ViewID = viewID;
}

void NetworkView::SetScope(int initIndex, bool inScope)
{
    if (initIndex < 0)
        return;
    NetworkManager* manager = NetworkManager::GetInstance();
    const size_t index = static_cast<size_t>(initIndex);
    const char* word = inScope ? "in" : "out of";
    if (index < m_Scope.size())
    {
        m_Scope[index] = inScope;
        if (manager != nullptr)
            manager->NetworkInfo("Scope index %d is now %s scope for %s", initIndex, word, m_ViewID.ToString().c_str());
        return;
    }
    // Indices between the old end and this one are filled out of scope: with two flags,
    // SetScope(4, true) leaves indices 2 and 3 false and 4 true.
    m_Scope.resize(index + 1, false);
    m_Scope[index] = inScope;
    if (manager != nullptr)
        manager->NetworkInfo("New scope index %d is now %s scope for %s", initIndex, word, m_ViewID.ToString().c_str());
}

bool NetworkView::IsInScope(int initIndex)
{
    if (initIndex < 0)
        return false;
    if (static_cast<size_t>(initIndex) < m_Scope.size())
        return m_Scope[static_cast<size_t>(initIndex)];
    // An index never seen counts as in scope and is recorded so, through SetScope's growth rule.
    SetScope(initIndex, true);
    return true;
}

void NetworkView::SetInitialStateSent(int initIndex, bool sent)
{
    if (initIndex < 0)
        return;
    const size_t index = static_cast<size_t>(initIndex);
    // Beyond the end an index reads as not sent, so clearing one needs no growth; only marking one
    // sent grows the vector.
    if (index < m_InitialStateSent.size())
    {
        m_InitialStateSent[index] = sent;
        if (NetworkManager* manager = NetworkManager::GetInstance())
            manager->NetworkInfo("Initial state being sent to index %d", initIndex);
    }
    else if (sent)
    {
        m_InitialStateSent.resize(index + 1, false);
        m_InitialStateSent[index] = true;
    }
}

bool NetworkView::WasInitialStateSent(int initIndex) const
{
    return initIndex >= 0 && static_cast<size_t>(initIndex) < m_InitialStateSent.size() &&
           m_InitialStateSent[static_cast<size_t>(initIndex)];
}

void NetworkView::ResetPlayerIndex(int initIndex)
{
    if (initIndex < 0)
        return;
    const size_t index = static_cast<size_t>(initIndex);
    if (index < m_InitialStateSent.size())
        m_InitialStateSent[index] = false;
    // Unlike SetScope, growth here fills with true, so the gap indices start in scope too.
    if (index >= m_Scope.size())
        m_Scope.resize(index + 1, true);
    m_Scope[index] = true;
}

bool NetworkView::SerializeObserved(StatePacker& packer, const NetworkMessageInfo& info, bool& supported)
{
    // supported tells a missing or unsupported component apart from a serializer that answers
    // false.
    supported = true;
    Vezud::Component* observed = m_Observed.Get();
    if (observed == nullptr)
    {
        supported = false;
        return false;
    }
    // The first matching kind in this order picks the serializer.
    if (observed->IsDerivedFrom<Rigidbody>())
        return ObservedStateSync::SerializeRigidbody(*static_cast<Rigidbody*>(observed), packer);
    if (observed->IsDerivedFrom<Transform>())
        return ObservedStateSync::SerializeTransform(*static_cast<Transform*>(observed), packer);
    if (observed->IsDerivedFrom<Animation>())
        return ObservedStateSync::SerializeAnimation(*static_cast<Animation*>(observed), packer);
    if (observed->IsDerivedFrom<MonoBehaviour>())
        return PackMonoRPC::SerializeScriptState(*static_cast<MonoBehaviour*>(observed), packer, info);
    supported = false;
    return false;
}

bool NetworkView::Pack(NetworkManager& manager, Net::BitStream& stream, std::vector<UInt8>* buffer, const UInt8* base,
                       size_t baseLength, UInt8 messageID)
{
    // The stream is reset so SendState can pack the update and then the initial state into the
    // same stream.
    stream.Reset();
    // Layout: the proxy prefix for a client behind a proxy, the timestamp marker with the current
    // time in milliseconds, the message ID, then the compact view ID.
    if (manager.IsClient() && manager.GetUseProxy())
        stream.WriteU8(kIdProxyStatePrefix);
    stream.WriteU8(Net::kIdTimestamp);
    stream.WriteU64(Net::GetTimeMS());
    stream.WriteU8(messageID);
    // An ID too large for the compact form is written as the unassigned ID, so the message layout
    // stays the same.
    if (!m_ViewID.Write(stream))
        NetworkViewID().Write(stream);
    // With a buffer the packer gets the base to compare with and the buffer to fill; without one
    // it packs plainly. The last argument false selects writing; Unpack passes true.
    StatePacker packer =
        buffer != nullptr ? StatePacker(stream, buffer, base, baseLength, false) : StatePacker(stream, false);
    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    bool supported = true;
    SerializeObserved(packer, info, supported);
    if (!supported)
    {
        if (Vezud::Component* observed = m_Observed.Get())
            manager.NetworkError("Network View synchronization of  %s is not supported. Pack the state manually from "
                                 "a script.",
                                 observed->GetClassName().c_str());
        return false;
    }
    // Answers whether the packed state differs from the base; SendState skips an update when it
    // doesn't.
    return packer.HasChanged();
}

namespace
{
void SendStateTo(NetworkManager& manager, const std::vector<PlayerEntry>& players, const Net::BitStream& stream,
                 Net::Reliability reliability, bool initial)
{
    for (const PlayerEntry& player : players)
    {
        // Relayed players are reached through the proxy: the packed stream is wrapped after the
        // relay ID and the destination address and sent to the proxy's address.
        if (player.relayed)
        {
            manager.NetworkLog(initial ? "Sending initial state relay message through proxy, destination is %s"
                                       : "Sending state update relay message through proxy, destination is %s",
                               player.address.ToString().c_str());
            Net::BitStream wrapped;
            wrapped.WriteU8(kIdProxyRelay);
            wrapped.WriteAddress(player.address);
            wrapped.WriteStream(stream);
            if (!manager.GetPeer().Send(wrapped, Net::kHighPriority, reliability, 0, manager.GetProxyAddress(), false))
                manager.NetworkError(initial ? "Failed to send relayed initial update"
                                             : "Failed to send relayed state update");
        }
        else if (!manager.GetPeer().Send(stream, Net::kHighPriority, reliability, 0, player.address, false))
            manager.NetworkError(initial ? "Failed to send initial update" : "Failed to send state update");
    }
}
} // namespace

void NetworkView::SendState(NetworkManager& manager, const Net::Address& target, bool broadcast)
{
    std::vector<PlayerEntry> updates, initials;
    for (const PlayerEntry& player : manager.CopyPlayers())
    {
        // Only a server filters by address and group: a broadcast reaches everyone but target (the
        // owner, from SendStateToAllButOwner), otherwise only target.
        if (!manager.IsClient())
        {
            const bool addressed = broadcast ? player.address != target : player.address == target;
            if (!addressed || !manager.MaySendGroup(player.address, static_cast<int>(m_Group)))
                continue;
        }
        if (!IsInScope(player.initIndex))
            continue;
        // Players who had the initial state get updates; the rest get the full state and are
        // marked sent before it goes out, so the next call sends them updates.
        if (WasInitialStateSent(player.initIndex))
            updates.push_back(player);
        else
        {
            initials.push_back(player);
            SetInitialStateSent(player.initIndex, true);
        }
    }
    // Delta compression decides both the reliability of updates and whether a base is kept.
    const bool delta = IsDeltaCompressed();
    const char* broadcastText = broadcast ? "on" : "off";
    Net::BitStream stream;
    if (!updates.empty())
    {
        std::vector<UInt8> fresh;
        // Updates are packed against the last sent state and sent only when something changed;
        // delta updates go reliable and ordered since each builds on the base before it, plain
        // ones unreliable and sequenced.
        if (Pack(manager, stream, delta ? &fresh : nullptr, m_LastSentState.data(), m_LastSentState.size(),
                 kIdStateUpdate))
        {
            SendStateTo(manager, updates, stream, delta ? Net::kReliableOrdered : Net::kUnreliableSequenced, false);
            manager.NetworkLog("Sending generic state update, broadcast %s, view ID '%s'\n", broadcastText,
                               m_ViewID.ToString().c_str());
            // Without delta fresh stays empty, so the stored base is cleared.
            m_LastSentState.swap(fresh);
        }
    }
    if (!initials.empty())
    {
        std::vector<UInt8> fresh;
        // The initial state packs against an empty base, so it is sent whether or not Pack reports
        // a change, always reliable and ordered.
        Pack(manager, stream, delta ? &fresh : nullptr, nullptr, 0, kIdStateInitial);
        SendStateTo(manager, initials, stream, Net::kReliableOrdered, true);
        manager.NetworkLog("Sending generic initial state update, broadcast %s, view ID '%s'\n", broadcastText,
                           m_ViewID.ToString().c_str());
        // Its packed state becomes the base for following updates, replacing whatever the update
        // pass stored.
        m_LastSentState.swap(fresh);
    }
}

void NetworkView::Unpack(NetworkManager& network, Net::BitStream& stream, const NetworkMessageInfo& info,
                         UInt8 messageID)
{
    NetworkManager* manager = &network;
    const bool delta = IsDeltaCompressed();
    const bool initial = messageID == kIdStateInitial;
    // A delta update before any initial state has no base to apply against, so it is dropped.
    if (!initial && delta && !m_HasReceivedInitialState)
    {
        if (manager != nullptr)
            manager->NetworkError("Received state update for view ID %s but no initial state has ever been sent. "
                                  "Ignoring message.\n",
                                  m_ViewID.ToString().c_str());
        return;
    }
    // An initial state reads against an empty base; the view's base changes only once the whole state was read.
    std::vector<UInt8> fresh;
    // With a null base and length 0, an initial state is read whole even when an earlier base
    // exists.
    const UInt8* base = initial ? nullptr : m_LastReceivedState.data();
    const size_t baseLength = initial ? 0 : m_LastReceivedState.size();
    StatePacker packer = delta ? StatePacker(stream, &fresh, base, baseLength, true) : StatePacker(stream, true);
    bool supported = true;
    SerializeObserved(packer, info, supported);
    if (!supported)
    {
        if (m_Observed.Get() != nullptr)
            VEZUD_LOG_AT("Network View synchronization error. Received packet but the observed class is not "
                         "supported as a synchronization type",
                         LogMode::kError, GetInstanceID());
        else
            VEZUD_LOG_AT("Receiving state for an object whose network view exists but the observed object no longer "
                         "exists",
                         LogMode::kLog, GetInstanceID());
        return;
    }
    // A truncated read leaves the base and the initial-state flag unchanged.
    if (!packer.IsOk())
    {
        if (manager != nullptr)
            manager->NetworkError("Received a truncated state update for view ID %s; nothing was applied",
                                  m_ViewID.ToString().c_str());
        return;
    }
    if (manager != nullptr)
        manager->NetworkLog("Received state update for view ID %s\n", m_ViewID.ToString().c_str());
    // Only a complete read marks the initial state received and, under delta, makes the fresh
    // state the base for the next update.
    if (initial)
        m_HasReceivedInitialState = true;
    if (delta)
        m_LastReceivedState.swap(fresh);
}
