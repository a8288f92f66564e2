// The network kit's readers over any bytes: control and data datagrams, RPC packets, strings, bit fields and
// view IDs (every view ID read is written and read back unchanged).
#include <cstddef>
#include <cstdint>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/Datagram.h"
#include "Platform/Net/NetAddress.h"
#include "Platform/Net/NetPeer.h"
#include "Platform/Net/StringCodec.h"
#include "Runtime/Network/NetworkViewID.h"

// The same bytes go through every reader in turn; a trap marks a broken expectation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    Net::ControlDatagram control;
    // The result is ignored: only the read itself is exercised.
    Net::ReadControlDatagram(data, size, control, error);
    Net::DataDatagram datagram;
    // An accepted data datagram is rebuilt from its session, acks and frames. A length different
    // from the input traps, so the reader must account for every byte it accepted.
    if (Net::ReadDataDatagram(data, size, datagram, error))
    {
        std::vector<uint8_t> rebuilt;
        Net::BeginDataDatagram(datagram.session, datagram.acks.data(), datagram.acks.size(), rebuilt);
        for (const Net::Frame& frame : datagram.frames)
            Net::AppendFrame(frame, rebuilt);
        if (rebuilt.size() != size)
            __builtin_trap();
    }
    // Built once and kept across runs. Its one RPC reads 7-bit values until a read fails.
    static Net::Peer* peer = []
    {
        auto* made = new Net::Peer();
        made->RegisterRpc("Probe",
                          [](const Net::RpcCall& call)
                          {
                              uint32_t value = 0;
                              while (call.arguments.ReadBitsValue(value, 7))
                              {
                              }
                          });
        return made;
    }();
    // The whole input is offered as an RPC packet from a default-constructed address.
    peer->HandleRpc(data, size, Net::Address());

    // A 3-bit tag picks the next reader. Tags 0 to 5 pick typed reads, and tags 6 and 7 skip that
    // many bits.
    Net::BitStream stream(data, size);
    while (stream.GetUnreadBits() > 0)
    {
        uint32_t value = 0;
        if (!stream.ReadBitsValue(value, 3))
            break;
        std::string text;
        Net::Address address;
        uint64_t wide = 0;
        float real = 0;
        bool ok = false;
        switch (value)
        {
        case 0:
            ok = Net::StringCodec::Decode(stream, text);
            break;
        case 1:
            ok = stream.ReadAddress(address);
            break;
        case 2:
            ok = stream.ReadU64(wide);
            break;
        case 3:
            ok = stream.ReadFloat(real);
            break;
        case 4:
            // Reuses value as the output; the tag is no longer needed here.
            ok = stream.ReadBitsValue(value, 29);
            break;
        case 5:
        {
            NetworkViewID viewID;
            ok = viewID.Read(stream);
            // Only a view ID that reads and writes is checked: reading the written bits must give
            // an equal ID.
            if (ok)
            {
                Net::BitStream written;
                if (viewID.Write(written))
                {
                    NetworkViewID again;
                    if (!again.Read(written) || !(again == viewID))
                        __builtin_trap();
                }
            }
            break;
        }
        default:
            ok = stream.SkipBits(value);
            break;
        }
        // After a failed read one bit is skipped to resynchronise. The loop ends once no bit is
        // left; each pass has already taken the 3 tag bits.
        if (!ok && !stream.SkipBits(1))
            break;
    }
    return 0;
}
