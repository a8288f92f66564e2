// The connection-tester stand-in: bound to 127.0.0.1 on the given port (0: any). A reachability request (253)
// is answered by connecting back to the port it names, or, with --reply, by 254; a NAT-type request by 108 with
// the --nat-type code. Runs until its deadline.
//   vezud-connection-tester --port N [--seconds S] [--reply] [--nat-type CODE]
#include <cstdio>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/NetPeer.h"
#include "Tools/NetStandIns/StandInOptions.h"

int main(int argc, char** argv)
{
    const StandInOptions options(argc, argv);
    const long port = options.GetNumber("port", -1);
    const long natType = options.GetNumber("nat-type", 0);
    if (port < 0 || port > 65535 || natType < 0 || natType > 255)
    {
        std::fprintf(stderr, "usage: vezud-connection-tester --port N [--seconds S] [--reply] [--nat-type CODE]\n");
        return 2;
    }
    const bool reply = options.Has("reply");
    const uint64_t endMs = Net::GetTimeMS() + static_cast<uint64_t>(options.GetSeconds("seconds", 30.0) * 1000.0);
    Net::Peer peer;
    if (!peer.Startup(64, static_cast<uint16_t>(port), "127.0.0.1"))
        return 1;
    std::printf("ready %u\n", peer.GetBoundAddress().port);
    std::fflush(stdout);
    while (Net::GetTimeMS() < endMs)
    {
        peer.WaitForPacket(20);
        while (auto packet = peer.Receive())
        {
            Net::BitStream stream(packet->data.data(), packet->length());
            uint8_t id = 0;
            stream.ReadU8(id);
            if (id == 253)
            {
                uint32_t testPort = 0;
                if (!stream.ReadU32(testPort) || testPort == 0 || testPort > 65535)
                    continue;
                if (reply)
                {
                    const uint8_t answer[] = {254};
                    peer.Send(answer, sizeof(answer), Net::kHighPriority, Net::kReliable, 0, packet->address, false);
                }
                else
                    peer.Connect(packet->address.ToString(false), static_cast<uint16_t>(testPort),
                                 Net::PasswordKey::FromPassword(nullptr, 0), 12, 100);
            }
            else if (id == Net::kIdNatTypeRequest)
            {
                const uint8_t answer[] = {Net::kIdNatTypeResult, static_cast<uint8_t>(natType)};
                peer.Send(answer, sizeof(answer), Net::kHighPriority, Net::kReliable, 0, packet->address, false);
            }
        }
    }
    peer.Shutdown(100);
    return 0;
}
