// The NAT facilitator stand-in: bound to 127.0.0.1 on the given port (0: any), it keeps the GUID and address of
// every connected peer and arranges punch-through between two of them, until its deadline.
//   vezud-nat-facilitator --port N [--seconds S] [--punch-timeout S]
#include <cstdio>
#include <map>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/NetPeer.h"
#include "Tools/NetStandIns/StandInOptions.h"

namespace
{
// One punch-through arranged between two connected peers. It is kept under its nonce until both
// sides report done, either side leaves, or deadlineMs passes.
struct Exchange
{
    Net::Guid initiator;
    Net::Guid target;
    // Set by kIdNatPunchDone from the matching GUID; success is sent only once both flags are
    // true.
    bool initiatorDone = false;
    bool targetDone = false;
    // Request time plus the punch timeout. With --punch-timeout 1, an exchange made at 5000 ms
    // fails in the first sweep at or after 6000 ms.
    uint64_t deadlineMs = 0;
};

void SendTo(Net::Peer& peer, const Net::BitStream& stream, const Net::Address& address)
{
    // Every facilitator message goes out high priority and reliable ordered, to that one address.
    peer.Send(stream, Net::kHighPriority, Net::kReliableOrdered, 0, address, false);
}

void SendNonce(Net::Peer& peer, uint8_t id, uint8_t flag, bool withFlag, uint32_t nonce, const Net::Address& to)
{
    Net::BitStream stream;
    stream.WriteU8(id);
    if (withFlag)
        stream.WriteU8(flag);
    stream.WriteU32(nonce);
    SendTo(peer, stream, to);
}
} // namespace

int main(int argc, char** argv)
{
    const StandInOptions options(argc, argv);
    // A missing --port gives -1 and fails the range check. 0 passes and lets the socket pick a
    // port, which the ready line then reports.
    const long port = options.GetNumber("port", -1);
    if (port < 0 || port > 65535)
    {
        std::fprintf(stderr, "usage: vezud-nat-facilitator --port N [--seconds S] [--punch-timeout S]\n");
        return 2;
    }
    const uint64_t endMs = Net::GetTimeMS() + static_cast<uint64_t>(options.GetSeconds("seconds", 30.0) * 1000.0);
    const uint64_t punchTimeoutMs = static_cast<uint64_t>(options.GetSeconds("punch-timeout", 5.0) * 1000.0);
    Net::Peer peer;
    if (!peer.Startup(64, static_cast<uint16_t>(port), "127.0.0.1"))
        return 1;
    // Tests take the port and GUID from this line, so it is flushed at once.
    std::printf("ready %u %s\n", peer.GetBoundAddress().port, peer.GetGuid().ToString().c_str());
    std::fflush(stdout);

    // Maps the GUID of each currently connected peer to its address; only peers in here can be
    // named as targets.
    std::map<Net::Guid, Net::Address> peers;
    std::map<uint32_t, Exchange> exchanges;
    // Nonces start at 1 and only grow, so a late kIdNatPunchDone for a finished exchange finds
    // nothing.
    uint32_t nextNonce = 1;
    while (Net::GetTimeMS() < endMs)
    {
        // Waits at most 20 ms, so the timeout sweep below runs even when no packet arrives.
        peer.WaitForPacket(20);
        while (auto packet = peer.Receive())
        {
            Net::BitStream stream(packet->data.data(), packet->length());
            uint8_t id = 0;
            stream.ReadU8(id);
            switch (id)
            {
            case Net::kIdNewIncomingConnection:
                peers[packet->guid] = packet->address;
                break;
            case Net::kIdDisconnectionNotification:
            case Net::kIdConnectionLost:
                // The peer is forgotten before the sweep. Every exchange it takes part in is
                // dropped. When it was the target and the initiator is still connected, the
                // initiator is told, with the target's GUID.
                peers.erase(packet->guid);
                for (auto it = exchanges.begin(); it != exchanges.end();)
                {
                    if (it->second.target == packet->guid && peers.count(it->second.initiator) != 0)
                    {
                        Net::BitStream lost;
                        lost.WriteU8(Net::kIdNatTargetUnresponsive);
                        lost.WriteU64(packet->guid.value);
                        SendTo(peer, lost, peers[it->second.initiator]);
                    }
                    if (it->second.target == packet->guid || it->second.initiator == packet->guid)
                        it = exchanges.erase(it);
                    else
                        ++it;
                }
                break;
            case Net::kIdNatOpenRequest:
            {
                uint64_t target = 0;
                // A request cut short before the 8-byte GUID is dropped without a reply.
                if (!stream.ReadU64(target))
                    break;
                auto found = peers.find(Net::Guid{target});
                if (found == peers.end())
                {
                    Net::BitStream unknown;
                    unknown.WriteU8(Net::kIdNatTargetNotConnected);
                    unknown.WriteU64(target);
                    // Sent to the packet's address, so the requester is answered even if it is not
                    // in peers.
                    SendTo(peer, unknown, packet->address);
                    break;
                }
                const uint32_t nonce = nextNonce++;
                exchanges[nonce] =
                    Exchange{packet->guid, found->first, false, false, Net::GetTimeMS() + punchTimeoutMs};
                // Side 0 sends the initiator the target's address and GUID with flag 1. Side 1
                // sends the target the initiator's address and GUID with flag 0, so the two
                // messages are told apart by that byte.
                for (int side = 0; side < 2; ++side)
                {
                    Net::BitStream connectAt;
                    connectAt.WriteU8(Net::kIdNatConnectAt);
                    connectAt.WriteU32(nonce);
                    connectAt.WriteAddress(side == 0 ? found->second : packet->address);
                    connectAt.WriteU64(side == 0 ? target : packet->guid.value);
                    connectAt.WriteU8(side == 0 ? 1 : 0);
                    SendTo(peer, connectAt, side == 0 ? packet->address : found->second);
                }
                break;
            }
            case Net::kIdNatPunchDone:
            {
                uint32_t nonce = 0;
                if (!stream.ReadU32(nonce))
                    break;
                auto found = exchanges.find(nonce);
                // Nonces of finished, timed-out or dropped exchanges are ignored.
                if (found == exchanges.end())
                    break;
                Exchange& exchange = found->second;
                // The two checks are separate, so a sender that is neither side changes nothing.
                if (packet->guid == exchange.initiator)
                    exchange.initiatorDone = true;
                if (packet->guid == exchange.target)
                    exchange.targetDone = true;
                if (exchange.initiatorDone && exchange.targetDone)
                {
                    SendNonce(peer, Net::kIdNatPunchSucceeded, 0, false, nonce, peers[exchange.initiator]);
                    SendNonce(peer, Net::kIdNatPunchSucceeded, 0, false, nonce, peers[exchange.target]);
                    exchanges.erase(found);
                }
                break;
            }
            default:
                break;
            }
        }
        // Runs once per pass after all waiting packets are handled, so a done report that arrives
        // before its deadline is swept still completes the exchange.
        const uint64_t now = Net::GetTimeMS();
        for (auto it = exchanges.begin(); it != exchanges.end();)
        {
            if (now < it->second.deadlineMs)
            {
                ++it;
                continue;
            }
            // Only sides still connected are told; the initiator gets flag 0x80 and the target
            // 0x00.
            if (peers.count(it->second.initiator))
                SendNonce(peer, Net::kIdNatPunchFailed, 0x80, true, it->first, peers[it->second.initiator]);
            if (peers.count(it->second.target))
                SendNonce(peer, Net::kIdNatPunchFailed, 0x00, true, it->first, peers[it->second.target]);
            it = exchanges.erase(it);
        }
    }
    peer.Shutdown(100);
    return 0;
}
