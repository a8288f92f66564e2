#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Net/NetAddress.h"

class MessageIdentifier;

// An echo-time request shared by the main thread and the ping worker; every field is read and written under its
// lock. Made with one reference; each holder releases its own, the last release destroys it.
class PingRequest
{
public:
    explicit PingRequest(const std::string& address);
    PingRequest(const PingRequest&) = delete;
    PingRequest& operator=(const PingRequest&) = delete;

    std::string GetAddress() const;
    int GetTime() const;
    bool IsDone() const;
    void SetTime(int milliseconds);
    void SetDone(bool done);
    void Retain();
    void Release();

private:
    ~PingRequest() = default;
    mutable std::mutex m_Mutex;
    std::string m_Address;
    int m_Time = -1;
    bool m_Done = false;
    int m_References = 1;
};

namespace NetworkUtility
{
// Sends the message to every active game object, with an int argument or none.
void BroadcastNetworkMessage(const MessageIdentifier& message, int argument);
void BroadcastNetworkMessageNoArgument(const MessageIdentifier& message);
// Sees every network broadcast (message name, and the argument or none) besides the game objects; tests record
// with it. Null removes it.
using BroadcastObserver = std::function<void(const char* message, bool hasArgument, int argument)>;
void SetBroadcastObserver(BroadcastObserver observer);

// The ping worker's body: one ICMP echo to the request's address, waiting up to a second. Takes over one
// reference of the request. A datagram ICMP socket is tried first, then a raw one.
void PingWorker(PingRequest* request);
// The 64-byte echo request and the internet checksum over it.
void BuildEchoRequest(unsigned char packet[64], unsigned short identifier, unsigned short sequence);
unsigned short InternetChecksum(const unsigned char* data, size_t length);
// Whether a reply is an echo reply (type 0) to the identifier and sequence; raw sockets see the IP header first.
bool IsEchoReply(const unsigned char* data, size_t length, unsigned short identifier, unsigned short sequence,
                 bool withIPHeader);

// One interface address as the system lists it.
struct InterfaceAddress
{
    std::string name;
    std::string ipv4; // empty for an interface without an IPv4 address
    bool up = true;
};
// Stands in for the system's list in tests (null restores it).
void SetInterfaceListOverride(std::function<bool(std::vector<InterfaceAddress>&)> lister);
// Writes up to 10 dotted IPv4 texts of up interfaces (not counting 127.0.0.1) into 16-character slots of the
// zeroed buffer; answers the count.
int GetLocalIPv4Addresses(char buffer[10][16]);

// Leaves an address whose host is set; otherwise looks the host name up. Not found: logs the message, answers
// false.
bool ResolveAddress(Net::Address& address, const std::string& hostName, const char* errorMessage);
} // namespace NetworkUtility
