/*
 * Supplies the networking helpers behind NetworkManager: reference-counted ping requests,
 * broadcasts to game objects with an optional observer, ICMP echo building and checking, and local
 * interface and host lookup. PingWorker runs one request to completion: it opens a datagram ICMP
 * socket (falling back to a raw one), sends one echo built by BuildEchoRequest, waits up to about
 * a second for a reply that IsEchoReply accepts, and stores the round-trip time. PingRequest
 * guards its fields with a mutex because the worker writes them while another thread polls IsDone
 * and GetTime. The broadcast observer and the interface-list override are file-level hooks that
 * replace or watch the normal paths when set.
 */
#include "Runtime/Network/NetworkUtility.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Platform/Net/NetTypes.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/LogAssert.h"

PingRequest::PingRequest(const std::string& address)
    : m_Address(address)
{
}

std::string PingRequest::GetAddress() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Address;
}

int PingRequest::GetTime() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Time;
}

bool PingRequest::IsDone() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Done;
}

void PingRequest::SetTime(int milliseconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Time = milliseconds;
}

void PingRequest::SetDone(bool done)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Done = done;
}

void PingRequest::Retain()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_References;
}

void PingRequest::Release()
{
    // The count is decremented under the lock but the object is deleted after the lock is
    // released, because the mutex is a member and is destroyed with it.
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        last = --m_References == 0;
    }
    if (last)
        delete this;
}

namespace NetworkUtility
{
namespace
{
// When empty, broadcasts go only to game objects.
BroadcastObserver g_BroadcastObserver;
}

void SetBroadcastObserver(BroadcastObserver observer)
{
    g_BroadcastObserver = std::move(observer);
}

void BroadcastNetworkMessage(const MessageIdentifier& message, int argument)
{
    // The observer sees the message before it is broadcast to game objects, and hasArgument tells
    // it whether the argument is meaningful.
    if (g_BroadcastObserver)
        g_BroadcastObserver(message.messageName, true, argument);
    MessagePayload payload = MessagePayload::Int(argument);
    BroadcastToActiveGameObjects(message, payload);
}

void BroadcastNetworkMessageNoArgument(const MessageIdentifier& message)
{
    if (g_BroadcastObserver)
        g_BroadcastObserver(message.messageName, false, 0);
    MessagePayload none;
    BroadcastToActiveGameObjects(message, none);
}

unsigned short InternetChecksum(const unsigned char* data, size_t length)
{
    uint32_t sum = 0;
    // Bytes are paired as little-endian 16-bit words: {0x01, 0x02} adds 0x0201.
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += static_cast<uint32_t>(data[i] | (data[i + 1] << 8));
    // An odd trailing byte is added as the low byte of a final word.
    if (length % 2 != 0)
        sum += data[length - 1];
    // Carries are folded back into the low 16 bits until none are left: 0x1FFFF becomes 0x10000,
    // then 0x0001.
    while (sum >> 16)
        sum = (sum & 0xFFFFu) + (sum >> 16);
    // The result is the one's complement of the folded sum, so {0x01, 0x02} gives 0xFDFE.
    return static_cast<unsigned short>(~sum);
}

void BuildEchoRequest(unsigned char packet[64], unsigned short identifier, unsigned short sequence)
{
    // Zeroing first leaves the checksum field at 0 while the checksum is computed over the whole
    // packet.
    std::memset(packet, 0, 64);
    // Type 8 with code 0 is an ICMP echo request.
    packet[0] = 8;
    packet[1] = 0;
    // The identifier and sequence are stored big-endian in bytes 4 to 7.
    packet[4] = static_cast<unsigned char>(identifier >> 8);
    packet[5] = static_cast<unsigned char>(identifier);
    packet[6] = static_cast<unsigned char>(sequence >> 8);
    packet[7] = static_cast<unsigned char>(sequence);
    // Bytes 8 through 62 are filled with 'X', and the last byte stays 0.
    std::memset(packet + 8, 'X', 55);
    packet[63] = 0;
    const unsigned short checksum = InternetChecksum(packet, 64);
    // The sum was taken over little-endian words: its bytes go back in the same order.
    packet[2] = static_cast<unsigned char>(checksum);
    packet[3] = static_cast<unsigned char>(checksum >> 8);
}

bool IsEchoReply(const unsigned char* data, size_t length, unsigned short identifier, unsigned short sequence,
                 bool withIPHeader)
{
    if (withIPHeader)
    {
        // Raw sockets deliver the IP header too; its length is the low nibble of the first byte in
        // 32-bit words, so 0x45 means 20 bytes.
        if (length < 20)
            return false;
        const size_t header = static_cast<size_t>(data[0] & 0x0Fu) * 4;
        if (header < 20 || length < header)
            return false;
        data += header;
        length -= header;
    }
    // Type 0 is an echo reply; anything shorter than the 8-byte ICMP header is rejected.
    if (length < 8 || data[0] != 0)
        return false;
    // A datagram socket rewrites the identifier to its own port: only a raw socket's reply is checked for it.
    const unsigned short gotIdentifier = static_cast<unsigned short>((data[4] << 8) | data[5]);
    const unsigned short gotSequence = static_cast<unsigned short>((data[6] << 8) | data[7]);
    return (!withIPHeader || gotIdentifier == identifier) && gotSequence == sequence;
}

void PingWorker(PingRequest* request)
{
    // The time is reset to -1 and done to false first, so a failure reads as no time. Early
    // failures release without setting done, so IsDone stays false for them.
    request->SetTime(-1);
    request->SetDone(false);
    const std::string address = request->GetAddress();
    if (address.empty())
    {
        ErrorString("No IP present in PingTime structure.");
        // Every exit path releases the request exactly once, so the worker consumes one reference
        // per call.
        request->Release();
        return;
    }
    bool raw = false;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
    {
        fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        // The raw flag also tells IsEchoReply to skip an IP header and to check the identifier.
        raw = true;
    }
    if (fd < 0)
    {
        perror("Ping: Error creating socket");
        request->Release();
        return;
    }
    // The one-second receive timeout makes recv fail instead of blocking forever when no reply
    // comes.
    timeval timeout{1, 0};
    if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
    {
        perror("Ping: Error setting socket options");
        close(fd);
        request->Release();
        return;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // Connecting the socket fixes the destination for send and limits which datagrams recv returns
    // on it.
    if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0)
    {
        perror("Ping: Error during connect");
        close(fd);
        request->Release();
        return;
    }
    // The process ID is truncated to 16 bits to tag the echo, which matters only when a raw socket
    // is in use.
    const unsigned short identifier = static_cast<unsigned short>(getpid());
    const unsigned short sequence = 1;
    unsigned char packet[64];
    BuildEchoRequest(packet, identifier, sequence);
    const uint64_t start = Net::GetTimeMS();
    if (send(fd, packet, sizeof(packet), 0) != static_cast<ssize_t>(sizeof(packet)))
    {
        perror("Ping: Error sending ICMP packet");
        close(fd);
        request->Release();
        return;
    }
    int time = -1;
    unsigned char reply[128];
    for (;;)
    {
        const ssize_t got = recv(fd, reply, sizeof(reply), 0);
        // A timeout shows up here as an error, and the time stays -1.
        if (got < 0)
        {
            perror("Ping: Error receiving ICMP packet response. Possibly a timeout.");
            break;
        }
        if (got == 0)
        {
            // Nothing arrived: the measurement ends, without a time.
            ConsolePrintf("Ping: Nothing to receive\n");
            break;
        }
        if (IsEchoReply(reply, static_cast<size_t>(got), identifier, sequence, raw))
        {
            time = static_cast<int>(Net::GetTimeMS() - start);
            break;
        }
        // Someone else's echo traffic (a raw socket sees all of it): keep waiting within the second.
        if (Net::GetTimeMS() - start > 1000)
            break;
    }
    if (close(fd) != 0)
        perror("Ping: Error closing socket");
    request->SetTime(time);
    request->SetDone(true);
    request->Release();
}

namespace
{
// When set, this replaces getifaddrs as the source of interfaces for GetLocalIPv4Addresses.
std::function<bool(std::vector<InterfaceAddress>&)> g_InterfaceLister;

bool ListSystemInterfaces(std::vector<InterfaceAddress>& out)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        InterfaceAddress address;
        // Every interface entry is appended, including non-IPv4 ones, which keep an empty ipv4.
        address.name = entry->ifa_name != nullptr ? entry->ifa_name : "";
        address.up = (entry->ifa_flags & IFF_UP) != 0;
        if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET)
        {
            char text[INET_ADDRSTRLEN] = {};
            if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof(text)) ==
                nullptr)
                ConsolePrintf("%s: inet_ntop failed!\n", address.name.c_str());
            else
                address.ipv4 = text;
        }
        out.push_back(address);
    }
    freeifaddrs(list);
    return true;
}
} // namespace

void SetInterfaceListOverride(std::function<bool(std::vector<InterfaceAddress>&)> lister)
{
    g_InterfaceLister = std::move(lister);
}

int GetLocalIPv4Addresses(char buffer[10][16])
{
    // Zeroing all 160 bytes leaves each copied address NUL-terminated, since at most 15 characters
    // go into each 16-byte slot.
    std::memset(buffer, 0, 10 * 16);
    std::vector<InterfaceAddress> interfaces;
    const bool listed = g_InterfaceLister ? g_InterfaceLister(interfaces) : ListSystemInterfaces(interfaces);
    if (!listed)
    {
        perror("Error getting interface addresses");
        return 0;
    }
    int count = 0;
    for (const InterfaceAddress& entry : interfaces)
    {
        if (!entry.up || entry.ipv4.empty() || entry.ipv4.size() > 15 || entry.ipv4 == "127.0.0.1")
            continue;
        std::memcpy(buffer[count], entry.ipv4.c_str(), entry.ipv4.size());
        // No more than 10 addresses are copied; the rest are ignored.
        if (++count == 10)
            break;
    }
    return count;
}

bool ResolveAddress(Net::Address& address, const std::string& hostName, const char* errorMessage)
{
    // A nonzero host means the address is already resolved, so no lookup is made.
    if (address.host != 0)
        return true;
    uint32_t host = 0;
    if (!Net::LookupHost(hostName, host))
    {
        // On failure the caller's message is logged and the address is left unchanged.
        ErrorString(errorMessage);
        return false;
    }
    address.host = host;
    return true;
}
} // namespace NetworkUtility
