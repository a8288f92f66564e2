#pragma once

#include "Runtime/Serialize/TransferFunctions/SerializationMetaFlags.h"
#include "Runtime/Utilities/Types.h"

// What every visitor answers the same way unless it says otherwise.
class TransferBase
{
public:
    explicit TransferBase(TransferInstructionFlags flags)
        : m_Flags(flags)
    {
    }

    TransferInstructionFlags GetFlags() const { return m_Flags; }
    // The stream is a serialized file: references are file-local pairs.
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return false; }
    static constexpr bool IsBuildingTypeTree() { return false; }

    void SetVersion(int) {}
    void Align() {}

protected:
    TransferInstructionFlags m_Flags;
};
