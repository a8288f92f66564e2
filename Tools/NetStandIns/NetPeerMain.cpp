// A peer with the engine and no graphics: the network manager in the manager context, updated every 5 ms until
// the deadline. Every network broadcast is printed as "broadcast <message> [argument]".
//   vezud-net-peer --host [--port N] [--connections C] [--password P] [--facilitator ADDR]
//                  [--test-connection ADDR [--nat]] [--leave-when-alone]
//   vezud-net-peer --connect ADDR [--password P] [--disconnect-after S]
//   vezud-net-peer --nat-connect GUID --facilitator ADDR [--password P]
//   vezud-net-peer --list TYPE --master ADDR [--disconnect-after S]
//   [--seconds S] [--debug LEVEL] [--master ADDR [--register TYPE --game-name NAME]]
// With --list the peer asks the master server for the hosts of the game type until one is listed ("listed NAME
// PORT"), then connects to it on loopback. With --register a host registers under the game type. A host with
// --leave-when-alone ends once its last player has left.
#include <cstdio>
#include <cstdlib>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Tools/NetStandIns/StandInOptions.h"

namespace
{
bool ParseAddress(const std::string& text, Net::Address& address)
{
    return address.FromString(text) && address.port != 0;
}

int Run(const StandInOptions& options, NetworkManager& network, MasterServerInterface& master)
{
    const uint64_t startMs = Net::GetTimeMS();
    const uint64_t endMs = startMs + static_cast<uint64_t>(options.GetSeconds("seconds", 20.0) * 1000.0);
    network.SetDebugLevel(static_cast<int>(options.GetNumber("debug", 0)));
    const std::string password = options.Get("password");
    Net::Address facilitator;
    if (options.Has("facilitator") && !ParseAddress(options.Get("facilitator"), facilitator))
    {
        std::fprintf(stderr, "vezud-net-peer: bad facilitator address\n");
        return 2;
    }
    if (options.Has("facilitator"))
        network.SetFacilitatorAddress(facilitator);
    if (options.Has("master"))
    {
        Net::Address address;
        if (!ParseAddress(options.Get("master"), address))
        {
            std::fprintf(stderr, "vezud-net-peer: bad master server address\n");
            return 2;
        }
        master.SetMasterServerAddress(address);
    }
    if (options.Has("host"))
    {
        network.SetIncomingPassword(password);
        network.SetUseNat(options.Has("facilitator"));
        if (network.InitializeServer(static_cast<int>(options.GetNumber("connections", 8)),
                                     static_cast<UInt16>(options.GetNumber("port", 0)), "127.0.0.1") != 0)
            return 1;
        Net::Address tester;
        if (options.Has("test-connection"))
        {
            if (!ParseAddress(options.Get("test-connection"), tester))
            {
                std::fprintf(stderr, "vezud-net-peer: bad tester address\n");
                return 2;
            }
            network.StartConnectionTest(tester, options.Has("nat"));
        }
        if (options.Has("register"))
            master.RegisterHost(options.Get("register"), options.Get("game-name", "Game"), "session");
    }
    else if (options.Has("connect"))
    {
        Net::Address server;
        if (!ParseAddress(options.Get("connect"), server))
        {
            std::fprintf(stderr, "vezud-net-peer: bad server address\n");
            return 2;
        }
        if (network.ClientConnect(server.ToString(false), server.port, password) != 0)
            return 1;
    }
    else if (options.Has("nat-connect"))
    {
        const unsigned long long guid = std::strtoull(options.Get("nat-connect").c_str(), nullptr, 10);
        if (guid == 0 || !options.Has("facilitator") || network.ClientConnectThroughNat(Net::Guid{guid}, password) != 0)
            return 1;
    }
    else if (options.Has("list") && options.Has("master"))
        master.QueryHostList(options.Get("list"));
    else
    {
        std::fprintf(stderr, "vezud-net-peer: --host, --connect, --nat-connect or --list\n");
        return 2;
    }
    std::printf("ready %u %s\n", network.GetPort(), network.GetPeer().GetGuid().ToString().c_str());
    std::fflush(stdout);

    const double disconnectAfter = options.GetSeconds("disconnect-after", 0.0);
    bool disconnected = false;
    int testerStatus = -1;
    bool listed = false;
    bool hadPlayers = false;
    uint64_t lastQueryMs = Net::GetTimeMS();
    while (Net::GetTimeMS() < endMs)
    {
        network.NetworkUpdate();
        master.NetworkUpdate();
        if (network.IsServer())
        {
            hadPlayers = hadPlayers || network.GetConnectionCount() > 0;
            if (hadPlayers && network.GetConnectionCount() == 0 && options.Has("leave-when-alone"))
                break;
        }
        if (options.Has("list") && !listed)
        {
            if (!master.GetHostList().empty())
            {
                const HostData& host = master.GetHostList()[0];
                listed = true;
                std::printf("listed %s %d\n", host.gameName.c_str(), host.port);
                std::fflush(stdout);
                if (network.ClientConnect("127.0.0.1", static_cast<UInt16>(host.port), password) != 0)
                    return 1;
            }
            else if (Net::GetTimeMS() - lastQueryMs > 200)
            {
                // The host may not be registered yet: ask again.
                lastQueryMs = Net::GetTimeMS();
                master.QueryHostList(options.Get("list"));
            }
        }
        if (network.GetConnectionTesterStatus() != testerStatus)
        {
            testerStatus = network.GetConnectionTesterStatus();
            std::printf("tester %d\n", testerStatus);
            std::fflush(stdout);
        }
        if (!disconnected && disconnectAfter > 0.0 && network.IsClient() &&
            Net::GetTimeMS() - startMs > static_cast<uint64_t>(disconnectAfter * 1000.0))
        {
            disconnected = true;
            network.Disconnect(200, true);
        }
        Net::SleepMS(5);
    }
    network.Disconnect(100, true);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const StandInOptions options(argc, argv);
    InitializeEngineCore();
    NetworkUtility::SetBroadcastObserver(
        [](const char* message, bool hasArgument, int argument)
        {
            if (hasArgument)
                std::printf("broadcast %s %d\n", message, argument);
            else
                std::printf("broadcast %s\n", message);
            std::fflush(stdout);
        });
    NetworkManager* network = ProduceObject<NetworkManager>();
    ManagerContext::Instance().SetManager(ManagerContext::kNetworkManager, network);
    MasterServerInterface* master = ProduceObject<MasterServerInterface>();
    ManagerContext::Instance().SetManager(ManagerContext::kMasterServerInterface, master);
    const int result = Run(options, *network, *master);
    NetworkUtility::SetBroadcastObserver(nullptr);
    CleanupEngine();
    return result;
}
