/*
 * Tests the network helpers against fixed inputs: the ICMP echo request layout and checksum, the
 * matching of echo replies with and without an IP header, a real loopback ping when the host lets
 * an ICMP socket open, the filtering and ten-entry cap of local IPv4 listing through the
 * interface-list override, and host resolution that leaves an already set address alone. The
 * listing test installs an override per case and clears it at the end so later tests see the
 * system list.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Platform/Net/NetTypes.h"
#include "Runtime/Network/NetworkUtility.h"

namespace
{
TEST(NetworkUtility, EchoRequestCarriesAValidChecksumAndRepliesAreChecked)
{
    unsigned char packet[64];
    NetworkUtility::BuildEchoRequest(packet, 0x1234, 7);
    // Byte 0 is the ICMP type, 8 for an echo request; the filler after the 8-byte header is
    // checked as 'X' at both of its ends, and the last byte as 0.
    EXPECT_EQ(packet[0], 8);
    EXPECT_EQ(packet[8], 'X');
    EXPECT_EQ(packet[62], 'X');
    EXPECT_EQ(packet[63], 0);
    // A packet with its checksum in place sums to zero.
    EXPECT_EQ(NetworkUtility::InternetChecksum(packet, 64), 0);

    // A 28-byte raw reply: 0x45 opens a 20-byte IPv4 header (version 4, five 32-bit words), and
    // the ICMP reply follows with identifier 0x1234 at bytes 4 and 5 and sequence 7 at bytes 6 and
    // 7, high byte first.
    unsigned char reply[28] = {0x45};
    unsigned char* icmp = reply + 20;
    icmp[0] = 0;
    icmp[4] = 0x12;
    icmp[5] = 0x34;
    icmp[7] = 7;
    EXPECT_TRUE(NetworkUtility::IsEchoReply(reply, sizeof(reply), 0x1234, 7, true));
    EXPECT_FALSE(NetworkUtility::IsEchoReply(reply, sizeof(reply), 0x1235, 7, true));
    EXPECT_FALSE(NetworkUtility::IsEchoReply(reply, sizeof(reply), 0x1234, 8, true));
    // Twenty bytes hold only the IP header, too short for the ICMP part.
    EXPECT_FALSE(NetworkUtility::IsEchoReply(reply, 20, 0x1234, 7, true));
    icmp[0] = 8; // our own request, seen by a raw socket
    EXPECT_FALSE(NetworkUtility::IsEchoReply(reply, sizeof(reply), 0x1234, 7, true));
    icmp[0] = 0;
    // A datagram socket has no IP header and its own identifier.
    EXPECT_TRUE(NetworkUtility::IsEchoReply(icmp, 8, 0x9999, 7, false));
}

TEST(NetworkUtility, PingsTheLoopback)
{
    // Probes the same two socket kinds the worker tries, so the test skips instead of failing
    // where neither opens.
    int probe = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (probe < 0)
        probe = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (probe < 0)
        GTEST_SKIP() << "neither a datagram nor a raw ICMP socket opens here";
    close(probe);
    PingRequest* request = new PingRequest("127.0.0.1");
    // A second reference for the test: the worker takes over the first, and this one keeps the
    // request alive for the checks until the final Release.
    request->Retain();
    NetworkUtility::PingWorker(request);
    EXPECT_TRUE(request->IsDone());
    EXPECT_GE(request->GetTime(), 0);
    // The worker waits up to a second, so a reply time must stay below 1000 milliseconds.
    EXPECT_LT(request->GetTime(), 1000);
    request->Release();
}

TEST(NetworkUtility, ListsUpNonLoopbackAddressesUpToTen)
{
    using Entry = NetworkUtility::InterfaceAddress;
    struct Case
    {
        const char* name;
        std::vector<Entry> interfaces;
        std::vector<std::string> expected;
    };
    std::vector<Entry> twelve;
    std::vector<std::string> firstTen;
    for (int i = 1; i <= 12; ++i)
    {
        // Twelve up interfaces; only the first ten fit the buffer.
        twelve.push_back({"eth" + std::to_string(i), "10.0.0." + std::to_string(i), true});
        if (i <= 10)
            firstTen.push_back("10.0.0." + std::to_string(i));
    }
    const Case cases[] = {
        {"loopback only", {{"lo", "127.0.0.1", true}}, {}},
        {"down, non-IPv4 and loopback skipped",
         {{"lo", "127.0.0.1", true}, {"eth0", "192.168.1.5", true}, {"eth1", "10.1.1.1", false}, {"eth2", "", true}},
         {"192.168.1.5"}},
        {"an eleventh is not listed", twelve, firstTen},
    };
    for (const Case& c : cases)
    {
        // The lambda captures c by reference; it is called only within this iteration's
        // GetLocalIPv4Addresses.
        NetworkUtility::SetInterfaceListOverride(
            [&](std::vector<Entry>& out)
            {
                out = c.interfaces;
                return true;
            });
        char buffer[10][16];
        const int count = NetworkUtility::GetLocalIPv4Addresses(buffer);
        std::vector<std::string> listed;
        for (int i = 0; i < count; ++i)
            listed.push_back(buffer[i]);
        EXPECT_EQ(listed, c.expected) << c.name;
    }
    // Null restores the system's list; the count is then only checked to be non-negative, since
    // the host's interfaces vary.
    NetworkUtility::SetInterfaceListOverride(nullptr);
    char buffer[10][16];
    EXPECT_GE(NetworkUtility::GetLocalIPv4Addresses(buffer), 0);
}

TEST(NetworkUtility, ResolvesOnlyAnUnsetAddress)
{
    Net::Address set;
    set.FromString("10.0.0.1:5");
    // A set host is left as it is: the name isn't looked up and the error message is never logged.
    EXPECT_TRUE(NetworkUtility::ResolveAddress(set, "localhost", "never"));
    EXPECT_EQ(set.ToString(), "10.0.0.1:5");
    Net::Address unset;
    // Only the port is set, so the host comes from the name and the port is kept.
    unset.port = 7;
    EXPECT_TRUE(NetworkUtility::ResolveAddress(unset, "127.0.0.1", "never"));
    EXPECT_EQ(unset.ToString(), "127.0.0.1:7");
}
} // namespace
