/*
 * Encodes view IDs for the wire and for logs. Write picks the smallest form that fits, and Read
 * decodes by the leading bits: a first 0 means the 16-bit form, where the second bit tells scene
 * from allocated; a first 1 means the 32-bit form, where the third bit does.
 */
#include "Runtime/Network/NetworkViewID.h"

#include "Runtime/Utilities/Word.h"

std::string NetworkViewID::ToString() const
{
    if (type == kScene)
        return Format("SceneID: %u Level Prefix: %u", id, levelPrefix);
    return Format("AllocatedID: %u", id);
}

bool NetworkViewID::Write(Net::BitStream& stream) const
{
    if (type == kScene)
    {
        // Scene(1023, 15) takes this form: bits 0 and 0, then prefix 15 in 4 bits and ID 1023 in
        // 10, 16 bits in all.
        if (id < 1024 && levelPrefix <= 15)
        {
            stream.WriteBit(false);
            stream.WriteBit(false);
            stream.WriteBitsValue(levelPrefix, 4);
            stream.WriteBitsValue(id, 10);
            return true;
        }
        if (id > 16383 || levelPrefix > 32767)
            return false;
        // Bits 1, 0, 0, then 15 prefix bits and 14 ID bits: 32 in all.
        stream.WriteBit(true);
        stream.WriteBit(false);
        stream.WriteBit(false);
        stream.WriteBitsValue(levelPrefix, 15);
        stream.WriteBitsValue(id, 14);
        return true;
    }
    if (id <= 16383)
    {
        stream.WriteBit(false);
        stream.WriteBit(true);
        stream.WriteBitsValue(id, 14);
        return true;
    }
    if (id > 536870911)
        return false;
    // Bits 1, 0, 1, then the ID in 29 bits: 32 in all.
    stream.WriteBit(true);
    stream.WriteBit(false);
    stream.WriteBit(true);
    stream.WriteBitsValue(id, 29);
    return true;
}

bool NetworkViewID::Read(Net::BitStream& stream)
{
    *this = NetworkViewID();
    // 16 bits is the shortest form; the longer need is checked once the first two bits are read.
    if (stream.GetUnreadBits() < 16)
        return false;
    bool wide = false;
    stream.ReadBit(wide);
    bool second = false;
    if (wide)
    {
        stream.ReadBit(second);
        if (stream.GetUnreadBits() < (second ? 62u : 30u))
            return false;
    }
    bool allocated = false;
    if (!wide)
        allocated = (stream.ReadBit(second), second);
    else
    {
        if (second)
        {
            // Never written: succeeds with prefix and ID 0.
            stream.ReadBit(allocated);
            type = allocated ? kAllocated : kScene;
            return true;
        }
        stream.ReadBit(allocated);
    }
    UInt32 value = 0;
    if (allocated)
    {
        type = kAllocated;
        stream.ReadBitsValue(value, wide ? 29 : 14);
        id = value;
        return true;
    }
    type = kScene;
    stream.ReadBitsValue(value, wide ? 15 : 4);
    levelPrefix = value;
    stream.ReadBitsValue(value, wide ? 14 : 10);
    id = value;
    return true;
}
