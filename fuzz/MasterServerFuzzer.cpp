// Master-server packets over any bytes: the first byte picks the side (the client taking the master server's
// replies, or the stand-in taking requests and connection events) and the sender; the rest is the packet.
#include <cstddef>
#include <cstdint>

#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/NetStandIns/MasterServerStandIn.h"

namespace
{
struct Sides
{
    MasterServerInterface client{kMemBaseObject, kCreateObjectDefault};
    MasterServerStandIn directory;

    Sides()
    {
        // The always-logged lines would dominate the run.
        SetConsoleHook([](LogType, const char*, void*) {}, nullptr);
        MasterServerStandIn::Switches switches;
        switches.redirect = true;
        switches.message = "hello";
        directory.SetSwitches(switches);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Sides* sides = new Sides();
    if (size < 2)
        return 0;
    Net::Packet packet;
    packet.address.host = 0x7F000001;
    packet.address.port = static_cast<uint16_t>(40000 + (data[0] >> 1));
    packet.guid.value = data[0] >> 1;
    packet.data.assign(data + 1, data + size);
    if ((data[0] & 1) != 0)
        sides->client.ProcessPacket(packet);
    else
    {
        sides->directory.HandlePacket(packet, 1.0);
        sides->directory.TakeEvents();
    }
    return 0;
}
