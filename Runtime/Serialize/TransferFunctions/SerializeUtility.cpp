/*
 * Round-trips one object through an in-memory byte buffer with the binary visitors.
 */
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

void WriteObjectToBuffer(Object& object, SerializeBuffer& buffer, TransferInstructionFlags flags)
{
    // The buffer holds only this object's bytes.
    buffer.clear();
    MemoryCacheWriter sink(buffer);
    BinaryWriteTransfer transfer(flags);
    transfer.SetWriter(sink);
    object.WriteBinary(transfer);
    transfer.CompleteWriting();
}

bool ReadObjectFromBuffer(Object& object, const UInt8* data, size_t size, TransferInstructionFlags flags)
{
    MemoryCacheReader source(data, size);
    BinaryReadTransfer transfer(flags);
    transfer.GetCachedReader().InitRead(source, 0, size);
    object.ReadBinary(transfer);
    size_t end = transfer.GetCachedReader().EndReading();
    // Stopping short also fails, for example after reading 12 of 16 bytes.
    return !transfer.GetCachedReader().HasError() && end == size;
}
