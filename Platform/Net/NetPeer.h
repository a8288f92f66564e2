#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/Datagram.h"
#include "Platform/Net/NetTypes.h"
#include "Platform/Net/PasswordKey.h"

namespace Net
{
class PeerPlugin;

// A remote procedure call as its handler sees it.
struct RpcCall
{
    std::string name;
    // Exactly the argument bits, read from the start.
    BitStream& arguments;
    size_t bitCount;
    Address sender;
    bool hasTimestamp;
    uint64_t timestamp;
};
using RpcHandler = std::function<void(const RpcCall&)>;

// Conditions a test imposes on the data datagrams a peer sends: seeded loss, duplication and reordering.
struct LinkConditions
{
    double loss = 0.0;
    double duplicate = 0.0;
    double reorder = 0.0;
    uint32_t seed = 1;
};

// A UDP peer: connections with a handshake that proves the password, messages by priority and reliability
// (unreliable, unreliable sequenced, reliable, reliable ordered; per channel), split and reassembled above one
// datagram, remote procedure calls by name, unconnected pings and datagrams for plug-ins. A service thread waits
// on the socket and a wake-up descriptor; the calls below come from one thread (the main one) and meet it
// through locked queues. Every datagram from outside is checked; a malformed one is logged and dropped.
class Peer
{
public:
    Peer();
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Binds the socket (port 0: any free one) and starts the service thread. maxConnections is how many
    // incoming connections are accepted.
    bool Startup(uint16_t maxConnections, uint16_t port, const char* bindHost = "0.0.0.0");
    // Notifies every connection, waits up to blockMs for unacknowledged messages, then stops and closes.
    void Shutdown(uint32_t blockMs);
    bool IsActive() const;

    // Starts a connection attempt: `attempts` requests `intervalMs` apart. False when the host text does not
    // resolve, the peer is not active, or a connection to that address exists or is being made.
    bool Connect(const std::string& host, uint16_t port, const PasswordKey& password, int attempts = 12,
                 uint32_t intervalMs = 500);
    void CloseConnection(const Address& address, bool notify);
    bool IsConnected(const Address& address) const;
    int GetConnectionCount() const;
    uint16_t GetMaximumIncomingConnections() const { return m_MaxConnections; }

    void SetIncomingPassword(const PasswordKey& key);
    bool HasIncomingPassword() const;
    // Idle connections send a keep-alive every second; a connection silent for this long is lost.
    void SetTimeoutMS(uint32_t milliseconds);
    void SetOccasionalPing(bool on);
    void SetLinkConditions(const LinkConditions& conditions);

    // Queues a message (its first byte the message ID). Broadcast sends to every connection but `address`.
    bool Send(const BitStream& stream, Priority priority, Reliability reliability, uint8_t channel,
              const Address& address, bool broadcast);
    bool Send(const uint8_t* data, size_t length, Priority priority, Reliability reliability, uint8_t channel,
              const Address& address, bool broadcast);
    // A message outside any connection (at most one datagram); it arrives as a packet at a peer.
    bool SendUnconnected(const Address& address, const uint8_t* data, size_t length);
    // An unconnected ping; the answer arrives as a pong packet: 28 and the u64 time the ping was sent.
    bool Ping(const Address& address);

    void RegisterRpc(const std::string& name, RpcHandler handler);
    // Sends an RPC packet (11): the name, the time stamp when given, the bit count and the argument bits.
    bool Rpc(const std::string& name, const BitStream* arguments, Priority priority, Reliability reliability,
             uint8_t channel, const Address& address, bool broadcast, const uint64_t* timestamp);
    // The same RPC relayed: 134, the destination's address, then the RPC packet, sent to the proxy.
    bool RelayedRpc(const std::string& name, const BitStream* arguments, Priority priority, Reliability reliability,
                    const Address& destination, const Address& proxy, const uint64_t* timestamp);
    // Runs the handler of an RPC packet; answers an error text, empty on success.
    std::string HandleRpc(const uint8_t* data, size_t length, const Address& sender);

    // The next packet, after the plug-ins have seen it; null when none waits.
    std::unique_ptr<Packet> Receive();
    // Waits up to the time for a packet to arrive (or be waiting); true when one does.
    bool WaitForPacket(uint32_t milliseconds);

    Address GetBoundAddress() const;
    Guid GetGuid() const { return m_Guid; }
    void AttachPlugin(PeerPlugin* plugin);
    void DetachPlugin(PeerPlugin* plugin);

private:
    struct Connection;
    struct Delayed
    {
        uint64_t dueUs;
        Address address;
        std::vector<uint8_t> bytes;
    };

    void ServiceLoop();
    void Wake();
    void HandleDatagram(const Address& from, const uint8_t* data, size_t length, uint64_t nowUs);
    void HandleControl(const Address& from, const ControlDatagram& datagram, uint64_t nowUs);
    void HandleData(Connection& connection, DataDatagram& datagram, uint64_t nowUs);
    void DeliverFrame(Connection& connection, Frame& frame);
    void DeliverMessage(Connection& connection, uint8_t reliability, uint8_t channel, uint32_t orderIndex,
                        std::vector<uint8_t>&& bytes);
    void Tick(uint64_t nowUs);
    void FlushConnection(Connection& connection, uint64_t nowUs);
    void SendControl(const Address& to, const ControlDatagram& datagram);
    void SendDatagram(const Address& to, const std::vector<uint8_t>& bytes, bool shaped);
    void RawSend(const Address& to, const uint8_t* data, size_t length);
    void PushPacket(const Address& address, Guid guid, std::vector<uint8_t>&& data);
    void PushEvent(const Address& address, Guid guid, uint8_t id);
    void ReportMalformed(const Address& from, const std::string& reason);
    bool QueueMessage(Connection& connection, const uint8_t* data, size_t length, Priority priority,
                      Reliability reliability, uint8_t channel);
    Connection* Find(const Address& address) const;
    void Close(Connection& connection, bool notify);
    uint64_t RandomU64();

    mutable std::mutex m_Mutex;
    std::condition_variable m_PacketArrived;
    std::thread m_Thread;
    bool m_Running = false;
    int m_Socket = -1;
    int m_WakeFd = -1;
    Address m_BoundAddress;
    Guid m_Guid;
    uint16_t m_MaxConnections = 0;
    PasswordKey m_IncomingKey;
    uint32_t m_TimeoutMS = 10000;
    bool m_OccasionalPing = false;
    LinkConditions m_Link;
    uint64_t m_LinkState = 0;
    std::deque<Delayed> m_Delayed;
    std::map<Address, std::unique_ptr<Connection>> m_Connections;
    std::deque<std::unique_ptr<Packet>> m_Incoming;
    std::map<std::string, RpcHandler> m_RpcHandlers;
    std::vector<PeerPlugin*> m_Plugins;
    uint64_t m_MalformedWindowStart = 0;
    int m_MalformedInWindow = 0;
    uint64_t m_RandomState = 0;
};
} // namespace Net
