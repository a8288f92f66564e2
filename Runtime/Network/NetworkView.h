#pragma once

#include <vector>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/NetAddress.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Utilities/LinkedList.h"

class NetworkManager;

// What a script's network callbacks learn of a message: its time stamp in seconds (-1 for none), the sender's
// player ID (-1 when unknown) and the view it concerns.
struct NetworkMessageInfo
{
    double timestamp = -1.0;
    int sender = -1;
    NetworkViewID viewID;
};

// Gives a game object a network identity: a view ID, an owner, a group, and an observed component whose state it
// sends to the other peers several times a second and applies when it arrives. Per player init index it keeps
// whether the player is in scope and whether it has had the initial state.
class NetworkView : public Behaviour
{
    DECLARE_OBJECT_CLASS(NetworkView, Behaviour, 148, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kSyncOff = 0,
        kSyncReliableDeltaCompressed = 1,
        kSyncUnreliable = 2,
    };

    NetworkView(MemoryLabel label, ObjectCreationMode mode);
    ~NetworkView() override;

    // Installs the RPC-name hook of the script classes.
    static void InitializeClass();
    static void CleanupClass();

    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void SetViewID(const NetworkViewID& viewID);
    const NetworkViewID& GetViewID() const { return m_ViewID; }
    const Net::Address& GetOwnerAddress() const { return m_OwnerAddress; }
    void ClearOwnerAddress() { m_OwnerAddress = Net::Address(); }
    UInt32 GetGroup() const { return m_Group; }
    void SetGroup(UInt32 group) { m_Group = group; }
    int GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int mode);
    bool IsDeltaCompressed() const { return m_StateSynchronization == kSyncReliableDeltaCompressed; }
    Vezud::Component* GetObserved() { return m_Observed; }
    void SetObserved(Vezud::Component* observed) { m_Observed = observed; }
    bool HasReceivedInitialState() const { return m_HasReceivedInitialState; }

    void SetScope(int initIndex, bool inScope);
    bool IsInScope(int initIndex);
    void SetInitialStateSent(int initIndex, bool sent);
    bool WasInitialStateSent(int initIndex) const;
    // A new player's init index: not sent, in scope.
    void ResetPlayerIndex(int initIndex);
    void ReleaseInitialStateSent() { m_InitialStateSent.clear(); }

    // Writes the state message; answers whether anything changed. `buffer` null packs plainly.
    bool Pack(NetworkManager& manager, Net::BitStream& stream, std::vector<UInt8>* buffer, const UInt8* base,
              size_t baseLength, UInt8 messageID);
    void SendState(NetworkManager& manager, const Net::Address& target, bool broadcast);
    void SendStateToAllButOwner(NetworkManager& manager) { SendState(manager, m_OwnerAddress, true); }
    // Reads a state message from the stream standing after the view ID.
    void Unpack(NetworkManager& manager, Net::BitStream& stream, const NetworkMessageInfo& info, UInt8 messageID);

    ListNode<NetworkView>& GetManagerNode() { return m_ManagerNode; }
    ListNode<NetworkView>& GetAllViewsNode() { return m_AllViewsNode; }

private:
    // Serializes the observed component; false when there is none or its kind is not supported.
    bool SerializeObserved(class StatePacker& packer, const NetworkMessageInfo& info, bool& supported);

    NetworkViewID m_ViewID;
    PPtr<Vezud::Component> m_Observed;
    Net::Address m_OwnerAddress;
    UInt32 m_Group = 0;
    int m_StateSynchronization = kSyncReliableDeltaCompressed;
    std::vector<UInt8> m_LastSentState;
    std::vector<UInt8> m_LastReceivedState;
    std::vector<bool> m_InitialStateSent;
    std::vector<bool> m_Scope;
    ListNode<NetworkView> m_ManagerNode;
    ListNode<NetworkView> m_AllViewsNode;
    bool m_HasReceivedInitialState = false;
};
