/*
 * Converts IPv4 addresses between their host-order numeric form and dotted text, and resolves host
 * names to an IPv4 address.
 */
#include "Platform/Net/NetAddress.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Net
{
std::string Address::ToString(bool withPort) const
{
    char text[32];
    if (withPort)
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u:%u", host >> 24, (host >> 16) & 0xFFu, (host >> 8) & 0xFFu,
                      host & 0xFFu, port);
    else
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u", host >> 24, (host >> 16) & 0xFFu, (host >> 8) & 0xFFu,
                      host & 0xFFu);
    return text;
}

bool Address::FromString(const std::string& text)
{
    std::string hostText = text;
    uint16_t parsedPort = port;
    const size_t colon = text.find(':');
    if (colon != std::string::npos)
    {
        hostText = text.substr(0, colon);
        const std::string portText = text.substr(colon + 1);
        if (portText.empty() || portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const unsigned long value = std::strtoul(portText.c_str(), nullptr, 10);
        if (value > 65535)
            return false;
        parsedPort = static_cast<uint16_t>(value);
    }
    in_addr parsed{};
    if (inet_pton(AF_INET, hostText.c_str(), &parsed) != 1)
        return false;
    // Host and port change only after both parse, so a failed call leaves the address untouched.
    host = ntohl(parsed.s_addr);
    port = parsedPort;
    return true;
}

bool LookupHost(const std::string& name, uint32_t& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    // Only the first result is used, converted to host order like Address::host.
    host = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return true;
}
} // namespace Net
