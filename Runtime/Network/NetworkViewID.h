#pragma once

#include <string>

#include "Platform/Net/BitStream.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Utilities/Types.h"

// Names a network view across the network: scene IDs (type 1) are stored with the scene and carry the level
// prefix of the level that loaded them; allocated IDs (type 0) come out of the batches the server hands out.
// All zero is the unassigned ID.
struct NetworkViewID
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(NetworkViewID)

    enum
    {
        kAllocated = 0,
        kScene = 1,
    };
    UInt32 levelPrefix = 0;
    UInt32 id = 0;
    UInt32 type = 0;

    static NetworkViewID Allocated(UInt32 id) { return NetworkViewID{0, id, kAllocated}; }
    static NetworkViewID Scene(UInt32 id, UInt32 prefix) { return NetworkViewID{prefix, id, kScene}; }

    bool IsUnassigned() const { return levelPrefix == 0 && id == 0 && type == 0; }
    bool operator==(const NetworkViewID& other) const = default;
    std::string ToString() const;

    // The compact form: 16 bits for small IDs and prefixes, 32 for larger; false (nothing written) for an ID
    // or prefix beyond the 32-bit form.
    bool Write(Net::BitStream& stream) const;
    // False, with the unassigned ID, when the stream holds too few bits.
    bool Read(Net::BitStream& stream);

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(type, "m_Type");
    }
};
