/*
 * Runs a connection-oriented messaging layer over one nonblocking IPv4 UDP socket. A background
 * service thread, started by Startup and joined by Shutdown, polls the socket and an eventfd,
 * parses each datagram, and drives the handshake, acknowledgement, retransmission and reassembly
 * of per-address Connection records. Public calls such as Connect, Send and CloseConnection change
 * shared state under m_Mutex and then Wake the thread, which does the sending in Tick and
 * FlushConnection. Received messages and connection events become Packets on m_Incoming, which
 * Receive drains on the caller's thread after offering each one to the attached plugins.
 */
#include "Platform/Net/NetPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>

#include "Platform/Net/PeerPlugin.h"
#include "Platform/Net/StringCodec.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Net
{
namespace
{
// Idle gap of one second after which FlushConnection sends an empty datagram, used when occasional
// pings are on.
constexpr uint64_t kKeepAliveUs = 1000000;
// An incoming handshake that has had its challenge but no valid proof is dropped by Tick after ten
// seconds, with no event.
constexpr uint64_t kPendingIncomingUs = 10000000;
// Cap on reliable frames awaiting acknowledgement per connection. While it is reached,
// FlushConnection leaves reliable frames in their queues, while unreliable frames can still go
// out.
constexpr size_t kMaxInFlight = 4096;
// A reliable number this far above the oldest missing one, or this many messages held for order, is a peer
// gone wrong: the frame is dropped.
constexpr uint32_t kReliableWindow = 1u << 16;
// Most split messages one connection may reassemble at once. The first part of any further message
// is dropped and reported.
constexpr size_t kMaxSplitsPending = 64;
// Total payload bytes held across all partial split messages of one connection (16 MiB). A part
// that would pass this limit is dropped and reported.
constexpr size_t kMaxSplitBytes = 16u << 20;

// Monotonic microseconds from the steady clock, so timeouts do not move with wall-clock changes.
// Only differences between two readings carry meaning.
uint64_t NowUs()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

sockaddr_in ToSockaddr(const Address& address)
{
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_addr.s_addr = htonl(address.host);
    out.sin_port = htons(address.port);
    return out;
}
} // namespace

// Millisecond form of the same monotonic clock. Ping stamps it into the datagram and the pong
// echoes it back, so subtracting it from a later reading gives the round trip.
uint64_t GetTimeMS()
{
    return NowUs() / 1000;
}

void SleepMS(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Per-address record, owned by m_Connections and touched only under m_Mutex. The send side numbers
// messages, keeps three priority queues, and keeps the reliable frames awaiting acks. The receive
// side tracks which reliable numbers have arrived, the next order index on each channel, the
// newest sequenced index, and partial split messages.
struct Peer::Connection
{
    // kConnecting and kProving belong to the outgoing side (request sent, then proof sent).
    // kPendingIncoming is the accepting side while it waits for a proof. Only kConnected carries
    // data.
    enum State
    {
        kConnecting,
        kProving,
        kPendingIncoming,
        kConnected,
    };
    // A sent reliable frame awaiting its ack. sentUs is the time of the latest transmission, and
    // sends counts transmissions, which lengthens the wait before the next resend.
    struct InFlight
    {
        Frame frame;
        uint64_t sentUs;
        int sends;
    };
    // Reassembly state of one split message. count, reliability, channel and orderIndex come from
    // the first part seen, and every later part must match them. parts is indexed by split index,
    // and an empty vector means that part has not arrived.
    struct Split
    {
        uint16_t count = 0;
        uint16_t received = 0;
        uint8_t reliability = 0;
        uint8_t channel = 0;
        uint32_t orderIndex = 0;
        size_t bytes = 0;
        std::vector<std::vector<uint8_t>> parts;
    };

    State state = kConnecting;
    Address address;
    Guid guid;
    // Random for each outgoing attempt and echoed in every handshake datagram. This ties replies
    // to one attempt and lets a repeated request be recognised.
    uint64_t clientNonce = 0;
    uint64_t serverNonce = 0;
    // Chosen nonzero by the accepting side. Each data and disconnect datagram must carry it, or it
    // is ignored.
    uint32_t session = 0;
    PasswordKey key;
    // Computed once when the challenge arrives, then sent unchanged with each proof attempt.
    uint8_t proof[kProofSize] = {};
    // Counts the remaining request or proof transmissions. Both handshake steps draw on the same
    // budget, so a proof sent uses up one of the attempts.
    int attemptsLeft = 0;
    uint32_t intervalMs = 500;
    uint64_t nextAttemptUs = 0;
    uint64_t createdUs = 0;
    uint64_t lastReceiveUs = 0;
    uint64_t lastSendUs = 0;

    // One counter shared by all channels and priorities; each split part takes a number of its
    // own.
    uint32_t nextReliable = 0;
    uint32_t nextOrder[kChannelCount] = {};
    uint32_t nextSequence[kChannelCount] = {};
    uint32_t nextSplitId = 0;
    // Outgoing frames by priority, with index 0 sent first. QueueMessage fills them and
    // FlushConnection drains them.
    std::deque<Frame> queues[3];
    std::map<uint32_t, InFlight> inFlight;
    // Reliable numbers received but not yet acknowledged. A number appears again each time another
    // copy of it arrives.
    std::vector<uint32_t> acks;
    // Smoothed round-trip estimate in microseconds, starting at 20 ms until acks provide samples.
    double rttUs = 20000.0;

    // Lowest reliable number not yet received; every number below it has arrived. reliableAbove
    // holds the numbers received at or above it, so a failed insert there marks a duplicate.
    uint32_t reliableBase = 0;
    std::set<uint32_t> reliableAbove;
    uint32_t expectedOrder[kChannelCount] = {};
    std::map<uint32_t, std::vector<uint8_t>> heldOrdered[kChannelCount];
    // False until the first sequenced message on the channel arrives, so that index 0 is accepted.
    bool sequenceSeen[kChannelCount] = {};
    uint32_t highestSequence[kChannelCount] = {};
    std::map<uint32_t, Split> splits;
    // Sum of the bytes held across all entries of splits; it is checked against kMaxSplitBytes.
    size_t splitBytes = 0;

    // Twice the round trip plus 5 ms, kept between 10 ms and one second. For example, the starting
    // 20 ms gives 45 ms, and a 600 ms round trip gives 1205 ms, which is clamped to 1 s.
    uint64_t RetransmitUs() const
    {
        return std::clamp<uint64_t>(static_cast<uint64_t>(rttUs * 2.0) + 5000, 10000, 1000000);
    }
};

// Seeds the generator from two random_device draws mixed with the clock. It then draws the GUID,
// redrawing while it is zero, so the GUID is nonzero. The incoming key starts as the key derived
// from an empty password.
Peer::Peer()
{
    std::random_device device;
    m_RandomState = (static_cast<uint64_t>(device()) << 32) ^ device() ^ NowUs();
    do
        m_Guid.value = RandomU64();
    while (m_Guid.value == 0);
    m_IncomingKey = PasswordKey::FromPassword(nullptr, 0);
}

// Shuts down with zero wait. Connected peers get disconnect datagrams, and anything still queued
// or in flight is abandoned.
Peer::~Peer()
{
    Shutdown(0);
}

// Advances m_RandomState by a fixed step and mixes the result. It takes no lock: each caller in
// this file either holds m_Mutex or is the constructor.
uint64_t Peer::RandomU64()
{
    // splitmix64
    uint64_t z = (m_RandomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Fails if already running or if bindHost is not dotted IPv4 text. Port 0 lets the system choose,
// and getsockname reads back the real port into m_BoundAddress. The socket and eventfd are set up
// before locking. Shared fields are published under m_Mutex and the thread starts last, after
// m_Running is set; its first lock waits until this call returns.
bool Peer::Startup(uint16_t maxConnections, uint16_t port, const char* bindHost)
{
    if (IsActive())
        return false;
    Address bind;
    bind.port = port;
    if (!bind.FromString(bindHost))
    {
        ErrorString(std::string("Network: cannot bind to '") + bindHost + "': not an IPv4 address");
        return false;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        ErrorString("Network: cannot open a datagram socket");
        return false;
    }
    const int buffer = 4 << 20;
    // Asks for 4 MiB send and receive buffers. The system may grant less, and the result is not
    // checked.
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof(buffer));
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof(buffer));
    sockaddr_in address = ToSockaddr(bind);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        ErrorString("Network: cannot bind to " + bind.ToString());
        close(fd);
        return false;
    }
    socklen_t size = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0)
    {
        ErrorString("Network: cannot open the wake-up descriptor");
        close(fd);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Socket = fd;
    m_WakeFd = wake;
    m_BoundAddress.host = ntohl(address.sin_addr.s_addr);
    m_BoundAddress.port = ntohs(address.sin_port);
    m_MaxConnections = maxConnections;
    m_Running = true;
    m_Thread = std::thread([this] { ServiceLoop(); });
    return true;
}

// Waits up to blockMs for connected peers to empty their queues and in-flight maps. It sends
// disconnect datagrams to connected peers, drops every record without raising events, clears
// m_Running, and joins the thread.
void Peer::Shutdown(uint32_t blockMs)
{
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (!m_Running)
            return;
        const uint64_t until = NowUs() + static_cast<uint64_t>(blockMs) * 1000;
        auto busy = [this]
        {
            for (auto& entry : m_Connections)
                if (entry.second->state == Connection::kConnected &&
                    (!entry.second->inFlight.empty() || !entry.second->queues[0].empty() ||
                     !entry.second->queues[1].empty() || !entry.second->queues[2].empty()))
                    return true;
            return false;
        };
        // The lock is released for each 1 ms sleep so the service thread can flush and take acks.
        // With blockMs 0, until equals now and no waiting happens.
        while (busy() && NowUs() < until)
        {
            lock.unlock();
            Wake();
            SleepMS(1);
            lock.lock();
        }
        for (auto& entry : m_Connections)
            if (entry.second->state == Connection::kConnected)
                Close(*entry.second, true);
        m_Connections.clear();
        m_Running = false;
    }
    // The join happens outside the lock because the thread needs the lock to see that m_Running is
    // false. The descriptors are closed only after the join, so the thread never polls a closed
    // descriptor.
    Wake();
    m_Thread.join();
    std::lock_guard<std::mutex> lock(m_Mutex);
    close(m_Socket);
    close(m_WakeFd);
    m_Socket = -1;
    m_WakeFd = -1;
    m_Delayed.clear();
    m_BoundAddress = Address();
}

bool Peer::IsActive() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Running;
}

Address Peer::GetBoundAddress() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_BoundAddress;
}

// Adds one to the eventfd counter, which makes the poll in ServiceLoop return; the loop reads the
// counter back to zero. A failed write is ignored, because the work then only waits for the poll
// timeout of at most 50 ms.
void Peer::Wake()
{
    const uint64_t one = 1;
    if (m_WakeFd >= 0)
    {
        ssize_t written = write(m_WakeFd, &one, sizeof(one));
        (void)written;
    }
}

// host may be dotted text, with or without a port, or a name to look up. Only one record per
// address is allowed: an existing record in any state makes this fail. attempts below one becomes
// one. nextAttemptUs 0 makes the next Tick send the first request at once.
bool Peer::Connect(const std::string& host, uint16_t port, const PasswordKey& password, int attempts,
                   uint32_t intervalMs)
{
    Address address;
    if (!address.FromString(host))
    {
        uint32_t found = 0;
        if (!LookupHost(host, found))
            return false;
        address.host = found;
    }
    if (host.find(':') == std::string::npos || port != 0)
        address.port = port;
    if (address.host == 0 || address.port == 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Running || m_Connections.count(address) != 0)
            return false;
        auto connection = std::make_unique<Connection>();
        connection->state = Connection::kConnecting;
        connection->address = address;
        connection->key = password;
        connection->clientNonce = RandomU64();
        connection->attemptsLeft = std::max(attempts, 1);
        connection->intervalMs = intervalMs;
        connection->nextAttemptUs = 0;
        connection->createdUs = NowUs();
        m_Connections[address] = std::move(connection);
    }
    Wake();
    return true;
}

// Removes the record at once and raises no local event. notify sends disconnect datagrams only if
// the state is connected.
void Peer::CloseConnection(const Address& address, bool notify)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Connection* connection = Find(address);
    if (connection == nullptr)
        return;
    Close(*connection, notify);
    m_Connections.erase(address);
}

// The disconnect is not acknowledged or retried, so it is sent three times. The remote acts on the
// first copy that matches its session and ignores the rest, because its record is gone by then.
void Peer::Close(Connection& connection, bool notify)
{
    if (!notify || connection.state != Connection::kConnected)
        return;
    ControlDatagram bye;
    bye.kind = kDatagramDisconnect;
    bye.session = connection.session;
    for (int i = 0; i < 3; ++i)
        SendControl(connection.address, bye);
}

bool Peer::IsConnected(const Address& address) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const Connection* connection = Find(address);
    return connection != nullptr && connection->state == Connection::kConnected;
}

// Counts only records in the connected state; handshakes in progress in either direction are left
// out.
int Peer::GetConnectionCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    int count = 0;
    for (const auto& entry : m_Connections)
        count += entry.second->state == Connection::kConnected ? 1 : 0;
    return count;
}

// Callers must hold m_Mutex. The pointer stays valid until the record is erased from
// m_Connections.
Peer::Connection* Peer::Find(const Address& address) const
{
    auto found = m_Connections.find(address);
    return found == m_Connections.end() ? nullptr : found->second.get();
}

// The key is checked against the proof of each later incoming handshake. Handshakes already
// completed are not affected.
void Peer::SetIncomingPassword(const PasswordKey& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_IncomingKey = key;
}

bool Peer::HasIncomingPassword() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return !m_IncomingKey.IsEmptyPassword();
}

// Tick declares a connected peer lost after this long without receiving anything. With occasional
// ping off, a quarter of this value is the keep-alive gap.
void Peer::SetTimeoutMS(uint32_t milliseconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_TimeoutMS = milliseconds;
}

void Peer::SetOccasionalPing(bool on)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_OccasionalPing = on;
}

// Simulated loss, duplication and reordering, which SendDatagram applies only to shaped data
// datagrams. Setting the seed restarts the generator, so a run with the same seed repeats its
// choices.
void Peer::SetLinkConditions(const LinkConditions& conditions)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Link = conditions;
    m_LinkState = conditions.seed;
}

bool Peer::Send(const BitStream& stream, Priority priority, Reliability reliability, uint8_t channel,
                const Address& address, bool broadcast)
{
    return Send(stream.GetData(), stream.GetBytesUsed(), priority, reliability, channel, address, broadcast);
}

// Rejects empty messages, an out-of-range channel, and anything that would need more than
// kMaxSplitCount frames. With broadcast, address names the peer to skip and every other connected
// peer gets its own copy; the result is true if any copy was queued. An unknown or unconnected
// address returns false. Wake is called only when something was queued.
bool Peer::Send(const uint8_t* data, size_t length, Priority priority, Reliability reliability, uint8_t channel,
                const Address& address, bool broadcast)
{
    if (length == 0 || channel >= kChannelCount || length > size_t(kMaxSplitCount) * kMaxFramePayload)
        return false;
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Running)
            return false;
        if (broadcast)
        {
            for (auto& entry : m_Connections)
                if (entry.first != address && entry.second->state == Connection::kConnected)
                    queued = QueueMessage(*entry.second, data, length, priority, reliability, channel) || queued;
        }
        else if (Connection* connection = Find(address))
        {
            if (connection->state == Connection::kConnected)
                queued = QueueMessage(*connection, data, length, priority, reliability, channel);
        }
    }
    if (queued)
        Wake();
    return queued;
}

bool Peer::QueueMessage(Connection& connection, const uint8_t* data, size_t length, Priority priority,
                        Reliability reliability, uint8_t channel)
{
    // Priorities are clamped to 1..3 and map to queues 0..2. For example, 0 or anything below goes
    // to queue 0, and 7 goes to queue 2.
    std::deque<Frame>& queue = connection.queues[std::clamp(static_cast<int>(priority), 1, 3) - 1];
    uint32_t index = 0;
    // Order and sequence counters are per channel and advance once per message, so all split parts
    // share one index. Other reliabilities use index 0.
    if (reliability == kReliableOrdered)
        index = connection.nextOrder[channel]++;
    else if (reliability == kUnreliableSequenced)
        index = connection.nextSequence[channel]++;
    if (length <= kMaxFramePayload)
    {
        Frame frame;
        frame.reliability = static_cast<uint8_t>(reliability);
        frame.channel = channel;
        frame.orderIndex = index;
        // An unsplit message takes a reliable number only when its reliability is a reliable one.
        if (frame.IsReliable())
            frame.reliableNumber = connection.nextReliable++;
        frame.payload.assign(data, data + length);
        queue.push_back(std::move(frame));
        return true;
    }
    // Ceiling division. For example, if kMaxFramePayload were 1000, a 2500-byte message would
    // become three parts of 1000, 1000 and 500 bytes.
    const uint16_t count = static_cast<uint16_t>((length + kMaxFramePayload - 1) / kMaxFramePayload);
    const uint32_t splitId = connection.nextSplitId++;
    for (uint16_t part = 0; part < count; ++part)
    {
        Frame frame;
        frame.reliability = static_cast<uint8_t>(reliability);
        frame.channel = channel;
        frame.split = true;
        frame.orderIndex = index;
        // Each part takes a reliable number, even for reliabilities that do not number whole
        // messages.
        frame.reliableNumber = connection.nextReliable++;
        frame.splitId = splitId;
        frame.splitIndex = part;
        frame.splitCount = count;
        const size_t offset = size_t(part) * kMaxFramePayload;
        frame.payload.assign(data + offset, data + std::min(length, offset + kMaxFramePayload));
        queue.push_back(std::move(frame));
    }
    return true;
}

// Sends one control datagram that carries our GUID and needs no connection. The payload must fit
// in a single frame, since nothing is split or retried.
bool Peer::SendUnconnected(const Address& address, const uint8_t* data, size_t length)
{
    if (length == 0 || length > kMaxFramePayload)
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Running)
        return false;
    ControlDatagram datagram;
    datagram.kind = kDatagramUnconnected;
    datagram.guid = m_Guid.value;
    datagram.payload.assign(data, data + length);
    SendControl(address, datagram);
    return true;
}

// Sends a ping stamped with the current time. The pong returns through HandleControl as a kIdPong
// packet that carries the same time.
bool Peer::Ping(const Address& address)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Running)
        return false;
    ControlDatagram ping;
    ping.kind = kDatagramPing;
    ping.guid = m_Guid.value;
    ping.time = GetTimeMS();
    SendControl(address, ping);
    return true;
}

// Replaces any handler already registered under the same name. HandleRpc looks handlers up by
// exact name.
void Peer::RegisterRpc(const std::string& name, RpcHandler handler)
{
    m_RpcHandlers[name] = std::move(handler);
}

namespace
{
// Layout: the RPC id byte, the encoded name, a flag bit with an optional 64-bit timestamp, the
// argument length in bits, then the argument bits. It fails only when the name cannot be encoded.
bool BuildRpc(BitStream& out, const std::string& name, const BitStream* arguments, const uint64_t* timestamp)
{
    out.WriteU8(kIdRpc);
    if (!StringCodec::Encode(name, out))
        return false;
    out.WriteBit(timestamp != nullptr);
    if (timestamp != nullptr)
        out.WriteU64(*timestamp);
    const uint32_t bits = arguments != nullptr ? static_cast<uint32_t>(arguments->GetBitsUsed()) : 0;
    out.WriteU32(bits);
    if (arguments != nullptr)
        out.WriteStream(*arguments);
    return true;
}
} // namespace

bool Peer::Rpc(const std::string& name, const BitStream* arguments, Priority priority, Reliability reliability,
               uint8_t channel, const Address& address, bool broadcast, const uint64_t* timestamp)
{
    BitStream stream;
    if (!BuildRpc(stream, name, arguments, timestamp))
        return false;
    return Send(stream, priority, reliability, channel, address, broadcast);
}

// Prefixes the RPC with the id byte 134 and the final destination, then sends the whole message to
// proxy on channel 0, never as a broadcast.
bool Peer::RelayedRpc(const std::string& name, const BitStream* arguments, Priority priority, Reliability reliability,
                      const Address& destination, const Address& proxy, const uint64_t* timestamp)
{
    BitStream stream;
    stream.WriteU8(134);
    stream.WriteAddress(destination);
    if (!BuildRpc(stream, name, arguments, timestamp))
        return false;
    return Send(stream, priority, reliability, 0, proxy, false);
}

// Parses a packet laid out as BuildRpc writes it and calls the registered handler. It returns an
// empty string on success, or a message saying why the packet was refused.
std::string Peer::HandleRpc(const uint8_t* data, size_t length, const Address& sender)
{
    BitStream stream(data, length);
    uint8_t id = 0;
    std::string name;
    bool hasTimestamp = false;
    uint64_t timestamp = 0;
    uint32_t bits = 0;
    if (!stream.ReadU8(id) || id != kIdRpc || !StringCodec::Decode(stream, name) || !stream.ReadBit(hasTimestamp) ||
        (hasTimestamp && !stream.ReadU64(timestamp)) || !stream.ReadU32(bits))
        return "Malformed RPC packet from " + sender.ToString();
    // Checking the claimed bit count against the unread bits before allocating keeps a false
    // length from forcing a large buffer or a read past the data.
    if (bits > stream.GetUnreadBits())
        return "RPC " + name + " from " + sender.ToString() + " claims more argument bits than it carries";
    auto handler = m_RpcHandlers.find(name);
    if (handler == m_RpcHandlers.end())
        return "RPC " + name + " from " + sender.ToString() + " is not registered";
    BitStream arguments;
    std::vector<uint8_t> buffer((bits + 7) / 8);
    // Whole bytes are copied first, then the remaining bits one at a time. For example, 19 bits
    // become two bytes followed by three single bits.
    stream.ReadBits(buffer.data(), bits - bits % 8);
    arguments.WriteBytes(buffer.data(), bits / 8);
    for (uint32_t i = 0; i < bits % 8; ++i)
    {
        bool bit = false;
        stream.ReadBit(bit);
        arguments.WriteBit(bit);
    }
    RpcCall call{name, arguments, bits, sender, hasTimestamp, timestamp};
    handler->second(call);
    return std::string();
}

// Runs on the caller's thread. Each plugin gets an Update, then packets are popped until one is
// not consumed. The plugin list is copied for each pass, so a plugin may attach or detach plugins
// during the call. The first plugin that consumes a packet stops the others from seeing it, and
// the loop moves on to the next packet.
std::unique_ptr<Packet> Peer::Receive()
{
    for (PeerPlugin* plugin : std::vector<PeerPlugin*>(m_Plugins))
        plugin->Update(*this);
    for (;;)
    {
        std::unique_ptr<Packet> packet;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Incoming.empty())
                return nullptr;
            packet = std::move(m_Incoming.front());
            m_Incoming.pop_front();
        }
        bool consumed = false;
        for (PeerPlugin* plugin : std::vector<PeerPlugin*>(m_Plugins))
            if (!consumed)
                consumed = plugin->OnPacket(*this, *packet);
        if (!consumed)
            return packet;
    }
}

// Returns true at once if a packet is already queued. Otherwise it waits to be woken by the notify
// in PushPacket, or until the timeout, which returns false.
bool Peer::WaitForPacket(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_PacketArrived.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                    [this] { return !m_Incoming.empty(); });
}

// Ignores null and plugins already attached. OnAttach runs after the plugin is in the list.
void Peer::AttachPlugin(PeerPlugin* plugin)
{
    if (plugin == nullptr || std::find(m_Plugins.begin(), m_Plugins.end(), plugin) != m_Plugins.end())
        return;
    m_Plugins.push_back(plugin);
    plugin->OnAttach(*this);
}

void Peer::DetachPlugin(PeerPlugin* plugin)
{
    auto found = std::find(m_Plugins.begin(), m_Plugins.end(), plugin);
    if (found == m_Plugins.end())
        return;
    m_Plugins.erase(found);
    plugin->OnDetach(*this);
}

// Callers must hold m_Mutex; in this file that is the service thread inside HandleDatagram or
// Tick. Waiters in WaitForPacket are notified.
void Peer::PushPacket(const Address& address, Guid guid, std::vector<uint8_t>&& data)
{
    auto packet = std::make_unique<Packet>();
    packet->address = address;
    packet->guid = guid;
    packet->data = std::move(data);
    m_Incoming.push_back(std::move(packet));
    m_PacketArrived.notify_all();
}

// Events are one-byte packets that hold only the event id.
void Peer::PushEvent(const Address& address, Guid guid, uint8_t id)
{
    PushPacket(address, guid, std::vector<uint8_t>{id});
}

// Logs at most ten reports per one-second window, counted across all senders; later reports in the
// same window are dropped without logging. For example, a burst of 50 within half a second logs
// 10.
void Peer::ReportMalformed(const Address& from, const std::string& reason)
{
    const uint64_t now = NowUs();
    if (now - m_MalformedWindowStart > 1000000)
    {
        m_MalformedWindowStart = now;
        m_MalformedInWindow = 0;
    }
    if (++m_MalformedInWindow <= 10)
        ErrorString("Network: dropped a malformed datagram from " + from.ToString() + ": " + reason);
}

// Send errors are ignored. Lost datagrams are left to retransmission or, for control traffic, to
// the attempt timer.
void Peer::RawSend(const Address& to, const uint8_t* data, size_t length)
{
    sockaddr_in address = ToSockaddr(to);
    ssize_t sent = sendto(m_Socket, data, length, 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    (void)sent;
}

void Peer::SendControl(const Address& to, const ControlDatagram& datagram)
{
    std::vector<uint8_t> bytes;
    WriteControlDatagram(datagram, bytes);
    RawSend(to, bytes.data(), bytes.size());
}

// An unshaped send, or a link with no impairment, goes straight out. Otherwise a linear
// congruential generator makes one draw for loss and one for duplication, then per copy one draw
// for reordering and one for the delay. A reordered copy waits 1 to 16 ms in m_Delayed until Tick
// sends it.
void Peer::SendDatagram(const Address& to, const std::vector<uint8_t>& bytes, bool shaped)
{
    if (!shaped || (m_Link.loss <= 0.0 && m_Link.duplicate <= 0.0 && m_Link.reorder <= 0.0))
    {
        RawSend(to, bytes.data(), bytes.size());
        return;
    }
    auto chance = [this]
    {
        m_LinkState = m_LinkState * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits divided by 2^53 give a double in [0, 1).
        return static_cast<double>(m_LinkState >> 11) / static_cast<double>(1ull << 53);
    };
    if (chance() < m_Link.loss)
        return;
    const int copies = chance() < m_Link.duplicate ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy)
    {
        if (chance() < m_Link.reorder)
            m_Delayed.push_back({NowUs() + 1000 + static_cast<uint64_t>(chance() * 15000.0), to, bytes});
        else
            RawSend(to, bytes.data(), bytes.size());
    }
}

// Picks the poll timeout under the lock: 50 ms when idle, 5 ms while any record is handshaking or
// has unacknowledged frames, and 1 ms while delayed datagrams wait. It polls without the lock so
// API calls can proceed. Then, under the lock, it reads up to 256 datagrams and runs one Tick with
// the same timestamp.
void Peer::ServiceLoop()
{
    // One byte larger than the largest valid datagram, so a longer datagram fills the buffer
    // completely and is detected instead of being parsed as truncated data.
    std::vector<uint8_t> buffer(kMaxDatagramSize + 1);
    for (;;)
    {
        int timeoutMs = 50;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (!m_Running)
                return;
            for (auto& entry : m_Connections)
                if (entry.second->state != Connection::kConnected || !entry.second->inFlight.empty())
                    timeoutMs = 5;
            if (!m_Delayed.empty())
                timeoutMs = 1;
        }
        pollfd fds[2] = {{m_Socket, POLLIN, 0}, {m_WakeFd, POLLIN, 0}};
        poll(fds, 2, timeoutMs);
        if (fds[1].revents & POLLIN)
        {
            uint64_t value = 0;
            ssize_t got = read(m_WakeFd, &value, sizeof(value));
            (void)got;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Running)
            return;
        const uint64_t now = NowUs();
        // The cap lets Tick still run while datagrams keep arriving without a pause.
        for (int i = 0; i < 256; ++i)
        {
            sockaddr_in from{};
            socklen_t size = sizeof(from);
            const ssize_t got =
                recvfrom(m_Socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (got < 0)
                break;
            Address sender;
            sender.host = ntohl(from.sin_addr.s_addr);
            sender.port = ntohs(from.sin_port);
            if (static_cast<size_t>(got) > kMaxDatagramSize)
                ReportMalformed(sender, "datagram too long");
            else
                HandleDatagram(sender, buffer.data(), static_cast<size_t>(got), now);
        }
        Tick(now);
    }
}

// Dispatches on the first byte. Data datagrams must come from a connected address with the current
// session; everything else is parsed as a control datagram.
void Peer::HandleDatagram(const Address& from, const uint8_t* data, size_t length, uint64_t nowUs)
{
    std::string error;
    if (length > 0 && data[0] == kDatagramData)
    {
        DataDatagram datagram;
        if (!ReadDataDatagram(data, length, datagram, error))
        {
            ReportMalformed(from, error);
            return;
        }
        Connection* connection = Find(from);
        // Stale datagrams of an old session, or from a stranger, are ignored.
        if (connection == nullptr || connection->state != Connection::kConnected ||
            connection->session != datagram.session)
            return;
        HandleData(*connection, datagram, nowUs);
        return;
    }
    ControlDatagram control;
    if (!ReadControlDatagram(data, length, control, error))
    {
        ReportMalformed(from, error);
        return;
    }
    HandleControl(from, control, nowUs);
}

// Handshake and control handling. Only a connect request can create a record here; every other
// reply must match the nonces of an existing record.
void Peer::HandleControl(const Address& from, const ControlDatagram& datagram, uint64_t nowUs)
{
    Connection* connection = Find(from);
    switch (datagram.kind)
    {
    case kDatagramConnectRequest:
    {
        ControlDatagram reply;
        reply.clientNonce = datagram.clientNonce;
        if (connection != nullptr && connection->clientNonce == datagram.clientNonce &&
            connection->state != Connection::kConnecting && connection->state != Connection::kProving)
        {
            // A repeated request of a handshake under way or done: answer it again.
            reply.kind = connection->state == Connection::kConnected ? kDatagramAccept : kDatagramChallenge;
            reply.guid = m_Guid.value;
            reply.serverNonce = connection->serverNonce;
            reply.session = connection->session;
            SendControl(from, reply);
            return;
        }
        // Reasons are checked in order: protocol version, then an existing record, then capacity.
        // A reason of zero means none applies.
        reply.kind = kDatagramReject;
        if (datagram.version != kKitProtocolVersion)
            reply.reason = kIdConnectionAttemptFailed;
        else if (connection != nullptr)
            reply.reason = kIdAlreadyConnected;
        else
        {
            // Connected and pending incoming records count against m_MaxConnections; our own
            // outgoing attempts do not.
            int used = 0;
            for (auto& entry : m_Connections)
                used +=
                    entry.second->state == Connection::kConnected || entry.second->state == Connection::kPendingIncoming
                        ? 1
                        : 0;
            if (used >= m_MaxConnections)
                reply.reason = kIdNoFreeIncomingConnections;
        }
        if (reply.reason != 0)
        {
            SendControl(from, reply);
            return;
        }
        // No session is assigned yet. It is chosen only after a valid proof, so the
        // repeated-request path answers a pending record with a challenge.
        auto pending = std::make_unique<Connection>();
        pending->state = Connection::kPendingIncoming;
        pending->address = from;
        pending->guid.value = datagram.guid;
        pending->clientNonce = datagram.clientNonce;
        pending->serverNonce = RandomU64();
        pending->createdUs = nowUs;
        pending->lastReceiveUs = nowUs;
        reply.kind = kDatagramChallenge;
        reply.guid = m_Guid.value;
        reply.serverNonce = pending->serverNonce;
        m_Connections[from] = std::move(pending);
        SendControl(from, reply);
        return;
    }
    // Also accepted while proving, so a repeated challenge recomputes the same proof.
    // nextAttemptUs 0 makes Tick send the proof on its next pass, using up one of the remaining
    // attempts.
    case kDatagramChallenge:
    {
        if (connection == nullptr || connection->clientNonce != datagram.clientNonce ||
            (connection->state != Connection::kConnecting && connection->state != Connection::kProving))
            return;
        connection->state = Connection::kProving;
        connection->guid.value = datagram.guid;
        connection->serverNonce = datagram.serverNonce;
        ComputeConnectionProof(connection->key, m_Guid.value, datagram.guid, connection->clientNonce,
                               datagram.serverNonce, connection->proof);
        connection->nextAttemptUs = 0;
        return;
    }
    case kDatagramProof:
    {
        // The echoed nonces and GUID must match the record, so a proof meant for another attempt
        // is ignored.
        if (connection == nullptr || connection->clientNonce != datagram.clientNonce ||
            connection->serverNonce != datagram.serverNonce || connection->guid.value != datagram.guid)
            return;
        ControlDatagram reply;
        reply.clientNonce = datagram.clientNonce;
        uint8_t expected[kProofSize];
        // Arguments are in the order client GUID, server GUID, mirroring the client's own call, so
        // both sides hash the same inputs.
        ComputeConnectionProof(m_IncomingKey, datagram.guid, m_Guid.value, datagram.clientNonce, datagram.serverNonce,
                               expected);
        if (!ProofsMatch(expected, datagram.proof))
        {
            // A wrong proof rejects and removes only a pending incoming record. A repeated proof
            // for an already connected record that fails to match is ignored.
            if (connection->state != Connection::kPendingIncoming)
                return;
            reply.kind = kDatagramReject;
            reply.reason = kIdInvalidPassword;
            SendControl(from, reply);
            m_Connections.erase(from);
            return;
        }
        // A valid repeated proof on a connected record skips this block and resends the accept
        // with the same session.
        if (connection->state == Connection::kPendingIncoming)
        {
            connection->state = Connection::kConnected;
            do
                connection->session = static_cast<uint32_t>(RandomU64());
            while (connection->session == 0);
            connection->lastReceiveUs = nowUs;
            connection->lastSendUs = nowUs;
            PushEvent(from, connection->guid, kIdNewIncomingConnection);
        }
        reply.kind = kDatagramAccept;
        reply.guid = m_Guid.value;
        reply.session = connection->session;
        SendControl(from, reply);
        return;
    }
    case kDatagramAccept:
    {
        // Only a proving record accepts, and a zero session is ignored, since zero would never
        // match a valid data datagram.
        if (connection == nullptr || connection->state != Connection::kProving ||
            connection->clientNonce != datagram.clientNonce || datagram.session == 0)
            return;
        connection->state = Connection::kConnected;
        connection->session = datagram.session;
        connection->lastReceiveUs = nowUs;
        connection->lastSendUs = nowUs;
        PushEvent(from, connection->guid, kIdConnectionAccepted);
        return;
    }
    case kDatagramReject:
    {
        if (connection == nullptr || connection->clientNonce != datagram.clientNonce ||
            (connection->state != Connection::kConnecting && connection->state != Connection::kProving))
            return;
        // Reasons other than these three are reported as a failed connection attempt.
        const uint8_t reason = datagram.reason == kIdAlreadyConnected || datagram.reason == kIdInvalidPassword ||
                                       datagram.reason == kIdNoFreeIncomingConnections
                                   ? datagram.reason
                                   : static_cast<uint8_t>(kIdConnectionAttemptFailed);
        PushEvent(from, connection->guid, reason);
        m_Connections.erase(from);
        return;
    }
    case kDatagramDisconnect:
    {
        if (connection == nullptr || connection->state != Connection::kConnected ||
            connection->session != datagram.session)
            return;
        PushEvent(from, connection->guid, kIdDisconnectionNotification);
        m_Connections.erase(from);
        return;
    }
    // Answered for any sender, connected or not, echoing the sender's time.
    case kDatagramPing:
    {
        ControlDatagram pong;
        pong.kind = kDatagramPong;
        pong.guid = m_Guid.value;
        pong.time = datagram.time;
        SendControl(from, pong);
        return;
    }
    case kDatagramPong:
    {
        // The packet is kIdPong followed by the echoed time, most significant byte first. For
        // example, time 0x0102 ends with the bytes 01 02.
        std::vector<uint8_t> bytes{kIdPong};
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(datagram.time >> shift));
        PushPacket(from, Guid{datagram.guid}, std::move(bytes));
        return;
    }
    case kDatagramUnconnected:
        PushPacket(from, Guid{datagram.guid}, std::vector<uint8_t>(datagram.payload));
        return;
    // Data datagrams are handled in HandleDatagram before control parsing, so nothing is done with
    // them here.
    case kDatagramData:
        return;
    }
}

// Any datagram with the right session refreshes the timeout. Acks remove frames from inFlight.
// Only a frame acked after a single send updates the round trip, since after resends the acked
// copy is unknown. Smoothing keeps 7/8 of the old value: 20000 µs and a 36000 µs sample give 22000
// µs.
void Peer::HandleData(Connection& connection, DataDatagram& datagram, uint64_t nowUs)
{
    connection.lastReceiveUs = nowUs;
    for (uint32_t ack : datagram.acks)
    {
        auto found = connection.inFlight.find(ack);
        if (found == connection.inFlight.end())
            continue;
        if (found->second.sends == 1)
            connection.rttUs = connection.rttUs * 0.875 + static_cast<double>(nowUs - found->second.sentUs) * 0.125;
        connection.inFlight.erase(found);
    }
    for (Frame& frame : datagram.frames)
    {
        if (frame.IsReliable())
        {
            const uint32_t number = frame.reliableNumber;
            // The difference is unsigned. With base 10, number 8 gives 2^32 - 2, which fails the
            // window test, and the signed test then sees -2, so it is acknowledged again. Number
            // 10 + 70000 is past the 65536 window and is dropped without an ack.
            if (number - connection.reliableBase >= kReliableWindow)
            {
                // Below the base: a late copy of something delivered; acknowledge it again. Far above: wrong.
                if (static_cast<int32_t>(number - connection.reliableBase) < 0)
                    connection.acks.push_back(number);
                continue;
            }
            // Every copy is acknowledged, even a duplicate, so the sender stops resending when an
            // earlier ack was lost.
            connection.acks.push_back(number);
            if (!connection.reliableAbove.insert(number).second)
                continue;
            // Advances the base past each contiguous received number. For example, base 5 with {5,
            // 6, 8} moves to 7 and leaves {8}.
            while (!connection.reliableAbove.empty() && *connection.reliableAbove.begin() == connection.reliableBase)
            {
                connection.reliableAbove.erase(connection.reliableAbove.begin());
                ++connection.reliableBase;
            }
        }
        // Duplicate reliable frames were skipped above; unreliable frames are passed on every time
        // they arrive.
        DeliverFrame(connection, frame);
    }
}

// Unsplit frames go straight to DeliverMessage. A split part is stored by index, and the complete
// message is joined in index order once every part has arrived.
void Peer::DeliverFrame(Connection& connection, Frame& frame)
{
    if (!frame.split)
    {
        DeliverMessage(connection, frame.reliability, frame.channel, frame.orderIndex, std::move(frame.payload));
        return;
    }
    auto found = connection.splits.find(frame.splitId);
    if (found == connection.splits.end())
    {
        if (connection.splits.size() >= kMaxSplitsPending)
        {
            ReportMalformed(connection.address, "too many split messages under way");
            return;
        }
        Connection::Split split;
        split.count = frame.splitCount;
        split.reliability = frame.reliability;
        split.channel = frame.channel;
        split.orderIndex = frame.orderIndex;
        split.parts.resize(frame.splitCount);
        found = connection.splits.emplace(frame.splitId, std::move(split)).first;
    }
    Connection::Split& split = found->second;
    if (split.count != frame.splitCount || split.reliability != frame.reliability || split.channel != frame.channel ||
        split.orderIndex != frame.orderIndex)
    {
        ReportMalformed(connection.address, "split parts disagree");
        return;
    }
    // A part that has already arrived is ignored.
    if (!split.parts[frame.splitIndex].empty())
        return;
    if (connection.splitBytes + frame.payload.size() > kMaxSplitBytes)
    {
        ReportMalformed(connection.address, "split messages too large");
        return;
    }
    connection.splitBytes += frame.payload.size();
    split.bytes += frame.payload.size();
    split.parts[frame.splitIndex] = std::move(frame.payload);
    if (++split.received < split.count)
        return;
    std::vector<uint8_t> whole;
    whole.reserve(split.bytes);
    for (const auto& part : split.parts)
        whole.insert(whole.end(), part.begin(), part.end());
    // The joined bytes leave the connection-wide total before the entry is erased.
    connection.splitBytes -= split.bytes;
    // The fields are copied out because erasing the entry destroys split.
    const uint8_t reliability = split.reliability;
    const uint8_t channel = split.channel;
    const uint32_t orderIndex = split.orderIndex;
    connection.splits.erase(found);
    DeliverMessage(connection, reliability, channel, orderIndex, std::move(whole));
}

// Sequenced messages drop anything not newer than the highest seen. Ordered messages go out in
// index order, and later indexes are held until the gap fills. Every other reliability is
// delivered as it arrives.
void Peer::DeliverMessage(Connection& connection, uint8_t reliability, uint8_t channel, uint32_t orderIndex,
                          std::vector<uint8_t>&& bytes)
{
    switch (reliability)
    {
    case kUnreliableSequenced:
        // Signed difference, so wraparound works. With highest 5, indexes 5 and 3 are dropped and
        // 6 or 9 are accepted; after index 0xFFFFFFFF, index 0 counts as newer.
        if (connection.sequenceSeen[channel] &&
            static_cast<int32_t>(orderIndex - connection.highestSequence[channel]) <= 0)
            return;
        connection.sequenceSeen[channel] = true;
        connection.highestSequence[channel] = orderIndex;
        break;
    case kReliableOrdered:
    {
        uint32_t& expected = connection.expectedOrder[channel];
        const int32_t ahead = static_cast<int32_t>(orderIndex - expected);
        if (ahead < 0)
            return;
        if (ahead > 0)
        {
            // An index 65536 or more ahead is dropped rather than held.
            if (static_cast<uint32_t>(ahead) < kReliableWindow)
                connection.heldOrdered[channel].emplace(orderIndex, std::move(bytes));
            return;
        }
        PushPacket(connection.address, connection.guid, std::move(bytes));
        ++expected;
        auto& held = connection.heldOrdered[channel];
        // Releases the held messages that now follow in sequence. For example, with expected 4 and
        // held {5, 6, 8}, delivering 4 also releases 5 and 6 and leaves expected at 7.
        while (!held.empty() && held.begin()->first == expected)
        {
            PushPacket(connection.address, connection.guid, std::move(held.begin()->second));
            held.erase(held.begin());
            ++expected;
        }
        return;
    }
    default:
        break;
    }
    PushPacket(connection.address, connection.guid, std::move(bytes));
}

// Sends delayed datagrams that are due, drives handshake retries, expires stale records, and
// flushes connected peers. Records to remove are collected first and erased after the loop,
// because erasing during the range-for would invalidate it.
void Peer::Tick(uint64_t nowUs)
{
    // Only the front entry is checked, so an entry that is due waits behind an earlier-queued
    // entry with a later due time.
    while (!m_Delayed.empty() && m_Delayed.front().dueUs <= nowUs)
    {
        RawSend(m_Delayed.front().address, m_Delayed.front().bytes.data(), m_Delayed.front().bytes.size());
        m_Delayed.pop_front();
    }
    std::vector<Address> gone;
    for (auto& entry : m_Connections)
    {
        Connection& connection = *entry.second;
        switch (connection.state)
        {
        case Connection::kConnecting:
        case Connection::kProving:
            if (nowUs < connection.nextAttemptUs)
                break;
            // The attempt fails only when the next send is due and none are left, so the last
            // attempt still gets a full interval to be answered.
            if (connection.attemptsLeft <= 0)
            {
                PushEvent(connection.address, connection.guid, kIdConnectionAttemptFailed);
                gone.push_back(entry.first);
                break;
            }
            --connection.attemptsLeft;
            connection.nextAttemptUs = nowUs + static_cast<uint64_t>(connection.intervalMs) * 1000;
            {
                ControlDatagram request;
                request.clientNonce = connection.clientNonce;
                request.guid = m_Guid.value;
                if (connection.state == Connection::kConnecting)
                {
                    request.kind = kDatagramConnectRequest;
                    request.version = kKitProtocolVersion;
                }
                else
                {
                    request.kind = kDatagramProof;
                    request.serverNonce = connection.serverNonce;
                    std::copy(connection.proof, connection.proof + kProofSize, request.proof);
                }
                SendControl(connection.address, request);
            }
            break;
        case Connection::kPendingIncoming:
            if (nowUs - connection.createdUs > kPendingIncomingUs)
                gone.push_back(entry.first);
            break;
        case Connection::kConnected:
            // The first check keeps the unsigned subtraction from wrapping.
            if (nowUs > connection.lastReceiveUs && nowUs - connection.lastReceiveUs > uint64_t(m_TimeoutMS) * 1000)
            {
                PushEvent(connection.address, connection.guid, kIdConnectionLost);
                gone.push_back(entry.first);
                break;
            }
            FlushConnection(connection, nowUs);
            break;
        }
    }
    for (const Address& address : gone)
        m_Connections.erase(address);
}

// Marks frames due for resend first. The wait is the retransmit time multiplied by the send count,
// capped at 8. For example, with 45 ms a frame sent twice goes again 90 ms after its last send,
// and from the eighth send on it goes every 360 ms. Datagrams are then built until nothing is left
// to send.
void Peer::FlushConnection(Connection& connection, uint64_t nowUs)
{
    std::vector<const Frame*> resend;
    const uint64_t retransmit = connection.RetransmitUs();
    for (auto& entry : connection.inFlight)
        if (nowUs - entry.second.sentUs >= retransmit * static_cast<uint64_t>(std::min(entry.second.sends, 8)))
        {
            entry.second.sentUs = nowUs;
            ++entry.second.sends;
            resend.push_back(&entry.second.frame);
        }
    std::vector<uint8_t> datagram;
    size_t resendIndex = 0;
    bool sentAny = false;
    for (;;)
    {
        // Each datagram starts with up to kMaxAcksPerDatagram pending acks, which are removed from
        // the list once written.
        const size_t ackCount = std::min(connection.acks.size(), kMaxAcksPerDatagram);
        BeginDataDatagram(connection.session, connection.acks.data(), ackCount, datagram);
        connection.acks.erase(connection.acks.begin(), connection.acks.begin() + static_cast<long>(ackCount));
        bool hasFrames = false;
        while (resendIndex < resend.size() && datagram.size() + resend[resendIndex]->WireSize() <= kMaxDatagramSize)
        {
            AppendFrame(*resend[resendIndex++], datagram);
            hasFrames = true;
        }
        for (auto& queue : connection.queues)
        {
            // Queued frames are taken only after every resend is placed. A frame that does not fit
            // ends that queue for this datagram and the next queue is tried, so a smaller
            // lower-priority frame can go ahead of it.
            while (!queue.empty() && resendIndex >= resend.size() &&
                   datagram.size() + queue.front().WireSize() <= kMaxDatagramSize)
            {
                Frame& frame = queue.front();
                if (frame.IsReliable() && connection.inFlight.size() >= kMaxInFlight)
                    break;
                AppendFrame(frame, datagram);
                hasFrames = true;
                if (frame.IsReliable())
                {
                    const uint32_t number = frame.reliableNumber;
                    // The frame moves into inFlight, keyed by its reliable number. Map nodes do
                    // not move on insert, so the resend pointers stay valid.
                    connection.inFlight.emplace(number, Connection::InFlight{std::move(frame), nowUs, 1});
                }
                queue.pop_front();
            }
        }
        // For example, a 10 s timeout with pings off gives a 2.5 s keep-alive gap.
        const uint64_t idle = m_OccasionalPing ? kKeepAliveUs : uint64_t(m_TimeoutMS) * 250;
        // Only the first datagram of a flush can be an empty keep-alive.
        const bool keepAlive = !sentAny && nowUs - connection.lastSendUs >= idle;
        if (!hasFrames && ackCount == 0 && !keepAlive)
            break;
        SendDatagram(connection.address, datagram, true);
        connection.lastSendUs = nowUs;
        sentAny = true;
        // An empty keep-alive ends the loop; a datagram with content loops to carry whatever is
        // left.
        if (!hasFrames && ackCount == 0)
            break;
    }
}
} // namespace Net
