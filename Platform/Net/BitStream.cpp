/*
 * Writes append at m_BitsUsed and reads consume from m_ReadBit, both over one growing byte buffer.
 * Bits fill each byte from its top bit. Whole bytes go through WriteBytes and ReadBytes, which
 * copy directly when the position is byte-aligned and otherwise shift each byte across two buffer
 * bytes. Multi-byte numbers are built from bytes in network order, and each read checks the unread
 * bit count before it moves the read position.
 */
#include "Platform/Net/BitStream.h"

#include <cstring>

#include "Platform/Net/NetAddress.h"

namespace Net
{
BitStream::BitStream(const uint8_t* data, size_t length)
{
    Assign(data, length);
}

void BitStream::Reset()
{
    m_Data.clear();
    m_BitsUsed = 0;
    m_ReadBit = 0;
}

void BitStream::Assign(const uint8_t* data, size_t length)
{
    m_Data.assign(data, data + length);
    m_BitsUsed = length * 8;
    m_ReadBit = 0;
}

void BitStream::ReserveBits(size_t count)
{
    // Rounds the needed bit total up to whole bytes, and any new bytes are zeroed. Example: 51
    // bits used plus 16 more needs (67 + 7) / 8 = 9 bytes.
    const size_t bytes = (m_BitsUsed + count + 7) / 8;
    if (bytes > m_Data.size())
        m_Data.resize(bytes, 0);
}

void BitStream::WriteBit(bool bit)
{
    ReserveBits(1);
    const size_t byte = m_BitsUsed / 8;
    // Picks the bit from the top: with 3 bits used, the mask is 0x80 >> 3 = 0x10.
    const uint8_t mask = static_cast<uint8_t>(0x80u >> (m_BitsUsed % 8));
    if (bit)
        m_Data[byte] |= mask;
    else
        m_Data[byte] &= static_cast<uint8_t>(~mask);
    ++m_BitsUsed;
}

void BitStream::WriteBits(const uint8_t* source, size_t count)
{
    const size_t whole = count / 8;
    WriteBytes(source, whole);
    const size_t rest = count % 8;
    for (size_t i = 0; i < rest; ++i)
        WriteBit(((source[whole] >> (rest - 1 - i)) & 1u) != 0);
}

void BitStream::WriteBitsValue(uint32_t value, size_t count)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    // The value is laid out low byte first, so WriteBits takes the low bytes whole and then the
    // low bits of the next byte. Counts over 32 are capped at 32.
    WriteBits(bytes, count > 32 ? 32 : count);
}

void BitStream::WriteBytes(const void* source, size_t length)
{
    if (length == 0)
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    const size_t shift = m_BitsUsed % 8;
    ReserveBits(length * 8);
    uint8_t* out = m_Data.data() + m_BitsUsed / 8;
    if (shift == 0)
        std::memcpy(out, bytes, length);
    else
    {
        // At a non-zero shift each source byte is split: its top 8 - shift bits finish the current
        // byte and its low shift bits start the next one.
        for (size_t i = 0; i < length; ++i)
        {
            // Keeps the shift bits already written at the top of out[i]. For shift 3, the mask
            // 0xFF00 >> 3 leaves 0xE0 once narrowed to a byte.
            out[i] = static_cast<uint8_t>((out[i] & (0xFF00u >> shift)) | (bytes[i] >> shift));
            // Overwrites the whole next byte; the next iteration or the next write fills in its
            // low bits.
            out[i + 1] = static_cast<uint8_t>(bytes[i] << (8 - shift));
        }
    }
    m_BitsUsed += length * 8;
}

void BitStream::WriteStream(const BitStream& other)
{
    // Copies the other stream's whole bytes first, then its trailing bits one at a time from the
    // top of its last byte. For 11 bits that is one byte, then 3 bits.
    WriteBits(other.GetData(), other.GetBitsUsed() - other.GetBitsUsed() % 8);
    for (size_t bit = other.GetBitsUsed() - other.GetBitsUsed() % 8; bit < other.GetBitsUsed(); ++bit)
        WriteBit(((other.m_Data[bit / 8] >> (7 - bit % 8)) & 1u) != 0);
}

void BitStream::WriteU16(uint16_t value)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    WriteBytes(bytes, 2);
}

void BitStream::WriteU32(uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    WriteBytes(bytes, 4);
}

void BitStream::WriteU64(uint64_t value)
{
    WriteU32(static_cast<uint32_t>(value >> 32));
    WriteU32(static_cast<uint32_t>(value));
}

void BitStream::WriteFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteU32(bits);
}

void BitStream::WriteAddress(const Address& address)
{
    WriteU32(~address.host);
    WriteU16(address.port);
}

bool BitStream::ReadBit(bool& bit)
{
    if (GetUnreadBits() < 1)
        return false;
    bit = ((m_Data[m_ReadBit / 8] >> (7 - m_ReadBit % 8)) & 1u) != 0;
    ++m_ReadBit;
    return true;
}

bool BitStream::ReadBits(uint8_t* destination, size_t count)
{
    // The check covers the whole count up front, so the ReadBytes and ReadBit calls inside cannot
    // fail part-way.
    if (GetUnreadBits() < count)
        return false;
    const size_t whole = count / 8;
    ReadBytes(destination, whole);
    const size_t rest = count % 8;
    if (rest != 0)
    {
        uint8_t value = 0;
        for (size_t i = 0; i < rest; ++i)
        {
            bool bit = false;
            ReadBit(bit);
            // Bits are shifted in from the bottom, so the last byte gets them right-aligned,
            // mirroring WriteBits.
            value = static_cast<uint8_t>((value << 1) | (bit ? 1u : 0u));
        }
        destination[whole] = value;
    }
    return true;
}

bool BitStream::ReadBitsValue(uint32_t& value, size_t count)
{
    if (count > 32)
        return false;
    uint8_t bytes[4] = {};
    if (!ReadBits(bytes, count))
        return false;
    value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
            (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

bool BitStream::ReadBytes(void* destination, size_t length)
{
    // Only whole unread bytes count: with 20 of 24 bits read, a 1-byte read fails.
    if (GetUnreadBits() / 8 < length)
        return false;
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t shift = m_ReadBit % 8;
    const uint8_t* in = m_Data.data() + m_ReadBit / 8;
    if (shift == 0)
    {
        if (length != 0)
            std::memcpy(out, in, length);
    }
    else
    {
        for (size_t i = 0; i < length; ++i)
            out[i] = static_cast<uint8_t>((in[i] << shift) | (in[i + 1] >> (8 - shift)));
    }
    m_ReadBit += length * 8;
    return true;
}

bool BitStream::ReadU8(uint8_t& value)
{
    return ReadBytes(&value, 1);
}

bool BitStream::ReadU16(uint16_t& value)
{
    uint8_t bytes[2];
    if (!ReadBytes(bytes, 2))
        return false;
    value = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
    return true;
}

bool BitStream::ReadU32(uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadBytes(bytes, 4))
        return false;
    value = (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
            (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
    return true;
}

bool BitStream::ReadU64(uint64_t& value)
{
    // Checked up front so that a short stream does not consume the high half alone.
    if (GetUnreadBits() < 64)
        return false;
    uint32_t high = 0;
    uint32_t low = 0;
    ReadU32(high);
    ReadU32(low);
    value = (static_cast<uint64_t>(high) << 32) | low;
    return true;
}

bool BitStream::ReadFloat(float& value)
{
    uint32_t bits;
    if (!ReadU32(bits))
        return false;
    std::memcpy(&value, &bits, 4);
    return true;
}

bool BitStream::ReadAddress(Address& address)
{
    // 48 bits are the 32-bit host and the 16-bit port; checking both first keeps a short stream
    // from consuming the host alone.
    if (GetUnreadBits() < 48)
        return false;
    uint32_t host = 0;
    ReadU32(host);
    ReadU16(address.port);
    address.host = ~host;
    return true;
}

bool BitStream::SkipBits(size_t count)
{
    if (GetUnreadBits() < count)
        return false;
    m_ReadBit += count;
    return true;
}
} // namespace Net
