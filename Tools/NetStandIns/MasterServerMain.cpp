// The master-server stand-in: bound to 127.0.0.1 on the given port (0: any), it keeps the host tables and answers
// registrations and host-list queries until its deadline. Each event is printed as one line.
//   vezud-master-server --port N [--seconds S] [--password-required] [--message TEXT]
//                       [--redirect-master ADDR --redirect-facilitator ADDR]
#include <cstdio>

#include "Platform/Net/NetPeer.h"
#include "Tools/NetStandIns/MasterServerStandIn.h"
#include "Tools/NetStandIns/StandInOptions.h"

int main(int argc, char** argv)
{
    const StandInOptions options(argc, argv);
    const long port = options.GetNumber("port", -1);
    MasterServerStandIn::Switches switches;
    switches.passwordRequired = options.Has("password-required");
    switches.message = options.Get("message");
    switches.redirect = options.Has("redirect-master") || options.Has("redirect-facilitator");
    const bool badRedirect =
        switches.redirect && (!switches.redirectMaster.FromString(options.Get("redirect-master")) ||
                              !switches.redirectFacilitator.FromString(options.Get("redirect-facilitator")));
    if (port < 0 || port > 65535 || badRedirect)
    {
        std::fprintf(stderr, "usage: vezud-master-server --port N [--seconds S] [--password-required] [--message "
                             "TEXT] [--redirect-master ADDR --redirect-facilitator ADDR]\n");
        return 2;
    }
    const uint64_t startMs = Net::GetTimeMS();
    const uint64_t endMs = startMs + static_cast<uint64_t>(options.GetSeconds("seconds", 30.0) * 1000.0);
    Net::Peer peer;
    if (!peer.Startup(64, static_cast<uint16_t>(port), "127.0.0.1"))
        return 1;
    std::printf("ready %u\n", peer.GetBoundAddress().port);
    std::fflush(stdout);

    MasterServerStandIn server;
    server.SetSwitches(switches);
    while (Net::GetTimeMS() < endMs)
    {
        peer.WaitForPacket(20);
        server.Serve(peer, static_cast<double>(Net::GetTimeMS() - startMs) / 1000.0);
        for (const std::string& event : server.TakeEvents())
            std::printf("%s\n", event.c_str());
        std::fflush(stdout);
    }
    peer.Shutdown(100);
    return 0;
}
