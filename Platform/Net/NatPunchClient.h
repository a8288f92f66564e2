#pragma once

#include <cstdint>
#include <map>

#include "Platform/Net/NetTypes.h"
#include "Platform/Net/PeerPlugin.h"

namespace Net
{
// NAT punch-through through a facilitator both sides are connected to. Asking it to open NAT to a GUID, the
// facilitator answers 69 (target unknown), or names each side the other's address; both then send punch
// datagrams until they hear each other and tell the facilitator, which confirms to both. The confirmation
// reaches the caller as 74 from the punched address (second byte 1 on the side that asked); 73 and 71 pass on.
class NatPunchClient : public PeerPlugin
{
public:
    bool OpenNat(Peer& peer, Guid target, const Address& facilitator);
    void Update(Peer& peer) override;
    bool OnPacket(Peer& peer, Packet& packet) override;
    size_t GetAttemptCount() const { return m_Attempts.size(); }

private:
    struct Attempt
    {
        Address remote;
        Guid guid;
        Address facilitator;
        bool initiator = false;
        bool reported = false;
        int sendsLeft = 40;
        uint64_t nextSendMs = 0;
    };
    std::map<uint32_t, Attempt> m_Attempts;
};
} // namespace Net
