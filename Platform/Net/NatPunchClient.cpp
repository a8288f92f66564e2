/*
 * Runs the client side of a NAT punch. OpenNat asks a facilitator to connect this peer with a
 * target GUID. OnPacket handles the facilitator's instructions and the punch datagrams between the
 * two sides. Each exchange is an Attempt keyed by the facilitator's 32-bit nonce. Update resends
 * punches for each attempt, and an attempt is removed when the facilitator reports success or
 * failure. On success the packet is rewritten to carry the punched address and GUID and is passed
 * on to the caller.
 */
#include "Platform/Net/NatPunchClient.h"

#include "Platform/Net/BitStream.h"
#include "Platform/Net/NetPeer.h"

namespace Net
{
bool NatPunchClient::OpenNat(Peer& peer, Guid target, const Address& facilitator)
{
    BitStream request;
    request.WriteU8(kIdNatOpenRequest);
    request.WriteU64(target.value);
    return peer.Send(request, kHighPriority, kReliableOrdered, 0, facilitator, false);
}

void NatPunchClient::Update(Peer& peer)
{
    // Each attempt sends at most one punch per call, 50 ms apart, until sendsLeft runs out; with
    // the default of 40 that spans at least two seconds.
    const uint64_t now = GetTimeMS();
    for (auto& entry : m_Attempts)
    {
        Attempt& attempt = entry.second;
        if (attempt.sendsLeft <= 0 || now < attempt.nextSendMs)
            continue;
        --attempt.sendsLeft;
        attempt.nextSendMs = now + 50;
        // A punch is the ID, the nonce with its high byte first, and an ack byte of 0.
        const uint8_t punch[] = {kIdNatPunchDatagram,
                                 static_cast<uint8_t>(entry.first >> 24),
                                 static_cast<uint8_t>(entry.first >> 16),
                                 static_cast<uint8_t>(entry.first >> 8),
                                 static_cast<uint8_t>(entry.first),
                                 0};
        peer.SendUnconnected(attempt.remote, punch, sizeof(punch));
    }
}

bool NatPunchClient::OnPacket(Peer& peer, Packet& packet)
{
    // True keeps the packet here; false lets it continue, rewritten or not.
    if (packet.data.empty())
        return false;
    BitStream stream(packet.data.data(), packet.data.size());
    uint8_t id = 0;
    stream.ReadU8(id);
    uint32_t nonce = 0;
    switch (id)
    {
    case kIdNatConnectAt:
    {
        Attempt attempt;
        uint64_t guid = 0;
        uint8_t initiator = 0;
        // A truncated instruction is dropped. A repeated nonce replaces the earlier attempt and
        // restarts its sends.
        if (!stream.ReadU32(nonce) || !stream.ReadAddress(attempt.remote) || !stream.ReadU64(guid) ||
            !stream.ReadU8(initiator))
            return true;
        attempt.guid.value = guid;
        attempt.initiator = initiator != 0;
        attempt.facilitator = packet.address;
        m_Attempts[nonce] = attempt;
        // The first punch goes out at once instead of waiting for the next Update.
        Update(peer);
        return true;
    }
    case kIdNatPunchDatagram:
    {
        uint8_t ack = 0;
        if (!stream.ReadU32(nonce) || !stream.ReadU8(ack))
            return true;
        auto found = m_Attempts.find(nonce);
        if (found == m_Attempts.end())
            return true;
        Attempt& attempt = found->second;
        // The far side's NAT may have mapped another port: its datagram tells the address to use.
        attempt.remote = packet.address;
        // Only an unacknowledged punch gets a reply, and the reply is marked 1, so the two sides
        // do not echo each other without end.
        if (ack == 0)
        {
            const uint8_t reply[] = {kIdNatPunchDatagram,
                                     static_cast<uint8_t>(nonce >> 24),
                                     static_cast<uint8_t>(nonce >> 16),
                                     static_cast<uint8_t>(nonce >> 8),
                                     static_cast<uint8_t>(nonce),
                                     1};
            peer.SendUnconnected(packet.address, reply, sizeof(reply));
        }
        // The facilitator is told once per attempt and the punches stop, however many datagrams
        // arrive later.
        if (!attempt.reported)
        {
            attempt.reported = true;
            attempt.sendsLeft = 0;
            BitStream done;
            done.WriteU8(kIdNatPunchDone);
            done.WriteU32(nonce);
            peer.Send(done, kHighPriority, kReliableOrdered, 0, attempt.facilitator, false);
        }
        return true;
    }
    case kIdNatPunchSucceeded:
    {
        if (!stream.ReadU32(nonce))
            return false;
        auto found = m_Attempts.find(nonce);
        // Only the facilitator that started the attempt may confirm it.
        if (found == m_Attempts.end() || found->second.facilitator != packet.address)
            return true;
        // The confirmation is reshaped into a two-byte packet that appears to come from the
        // punched peer, then the attempt is dropped.
        packet.data = {kIdNatPunchSucceeded, static_cast<uint8_t>(found->second.initiator ? 1 : 0)};
        packet.address = found->second.remote;
        packet.guid = found->second.guid;
        m_Attempts.erase(found);
        return false;
    }
    case kIdNatPunchFailed:
    {
        // The flag byte, then the exchange.
        if (stream.SkipBits(8) && stream.ReadU32(nonce))
            m_Attempts.erase(nonce);
        return false;
    }
    default:
        return false;
    }
}
} // namespace Net
