// The network manager's message loop over any packet: the first byte picks the manager (an idle one or a running
// server) and the sender (the configured proxy or another peer); the rest is the packet.
#include <cstddef>
#include <cstdint>

#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct Managers
{
    NetworkManager idle{kMemBaseObject, kCreateObjectDefault};
    NetworkManager server{kMemBaseObject, kCreateObjectDefault};
    Net::Address proxy;
    Net::Address peer;

    Managers()
    {
        // The always-logged lines would dominate the run.
        SetConsoleHook([](LogType, const char*, void*) {}, nullptr);
        proxy.FromString("127.0.0.1:10746");
        peer.FromString("127.0.0.1:40000");
        for (NetworkManager* manager : {&idle, &server})
        {
            manager->SetDebugLevel(-1);
            manager->SetProxyAddress(proxy);
        }
        server.InitializeServer(8, 0, "127.0.0.1");
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Managers* managers = new Managers();
    if (size < 2)
        return 0;
    // Relayed init requests add players without end: start over now and then.
    if (managers->server.GetConnectionCount() > 256)
    {
        managers->server.Disconnect(0, true);
        managers->server.InitializeServer(8, 0, "127.0.0.1");
    }
    NetworkManager& manager = (data[0] & 1) != 0 ? managers->server : managers->idle;
    Net::Packet packet;
    packet.address = (data[0] & 2) != 0 ? managers->proxy : managers->peer;
    packet.guid.value = data[0];
    packet.data.assign(data + 1, data + size);
    manager.SetCurrentPacket(&packet);
    manager.ProcessPacket(NetworkManager::GetMessageID(packet));
    manager.SetCurrentPacket(nullptr);
    return 0;
}
