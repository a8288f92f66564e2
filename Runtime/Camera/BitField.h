#pragma once

#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Utilities/Types.h"

// A layer bit set as cameras and lights serialize it.
struct BitField
{
    UInt32 m_Bits = 0xFFFFFFFFu;

    DECLARE_SERIALIZE_TYPE_NO_PPTR(BitField)
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bits, "m_Bits", 4194305);
    }
};
