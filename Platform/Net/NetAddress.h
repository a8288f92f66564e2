#pragma once

#include <cstdint>
#include <string>

namespace Net
{
// An IPv4 address and port; the host in host byte order (127.0.0.1 is 0x7F000001). All zero is unassigned.
struct Address
{
    uint32_t host = 0;
    uint16_t port = 0;

    bool IsUnassigned() const { return host == 0 && port == 0; }
    bool operator==(const Address& other) const { return host == other.host && port == other.port; }
    bool operator!=(const Address& other) const { return !(*this == other); }
    bool operator<(const Address& other) const { return host != other.host ? host < other.host : port < other.port; }

    // Dotted decimal, with ":port" when asked.
    std::string ToString(bool withPort = true) const;
    // "a.b.c.d" or "a.b.c.d:port"; false (address untouched) for anything else.
    bool FromString(const std::string& text);
};

// Resolves a host name or dotted text to its first IPv4 address; false when nothing is found.
bool LookupHost(const std::string& name, uint32_t& host);
} // namespace Net
