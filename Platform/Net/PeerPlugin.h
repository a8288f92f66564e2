#pragma once

namespace Net
{
class Peer;
struct Packet;

// Extends a peer on the main thread: it sees every packet before the caller does and may consume it.
class PeerPlugin
{
public:
    virtual ~PeerPlugin() = default;
    virtual void OnAttach(Peer& /*peer*/) {}
    virtual void OnDetach(Peer& /*peer*/) {}
    // Called at every receive, before any packet is handed out.
    virtual void Update(Peer& /*peer*/) {}
    // True when the plug-in consumed the packet.
    virtual bool OnPacket(Peer& /*peer*/, Packet& /*packet*/) { return false; }
};
} // namespace Net
