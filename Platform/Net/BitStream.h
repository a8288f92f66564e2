#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Net
{
struct Address;

// A stream of bits. Bits fill each byte from its top bit down. Multi-byte numbers travel in network byte order.
// Every read checks the unread bits first: a read past the end fails, leaves the value untouched and reads
// nothing.
class BitStream
{
public:
    BitStream() = default;
    // Copies the bytes.
    BitStream(const uint8_t* data, size_t length);

    // Drops the content and rewinds.
    void Reset();
    // Starts reading from the first bit again.
    void ResetRead() { m_ReadBit = 0; }
    // Takes the bytes as the content (copied), reading from the start.
    void Assign(const uint8_t* data, size_t length);

    void WriteBit(bool bit);
    // The low `count` bits of a value held low byte first: whole bytes from their top bit, then the low
    // count % 8 bits of the last byte from the highest of them down.
    void WriteBits(const uint8_t* source, size_t count);
    void WriteBitsValue(uint32_t value, size_t count);
    void WriteBytes(const void* source, size_t length);
    void WriteStream(const BitStream& other);
    void WriteU8(uint8_t value) { WriteBitsValue(value, 8); }
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    void WriteU64(uint64_t value);
    void WriteFloat(float value);
    // The 32 address bits inverted, then the port.
    void WriteAddress(const Address& address);

    bool ReadBit(bool& bit);
    bool ReadBits(uint8_t* destination, size_t count);
    bool ReadBitsValue(uint32_t& value, size_t count);
    bool ReadBytes(void* destination, size_t length);
    bool ReadU8(uint8_t& value);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadU64(uint64_t& value);
    bool ReadFloat(float& value);
    bool ReadAddress(Address& address);
    // Skips bits; fails without moving when fewer are unread.
    bool SkipBits(size_t count);
    bool SkipBytes(size_t count) { return SkipBits(count * 8); }

    size_t GetBitsUsed() const { return m_BitsUsed; }
    size_t GetBytesUsed() const { return (m_BitsUsed + 7) / 8; }
    size_t GetReadOffset() const { return m_ReadBit; }
    size_t GetUnreadBits() const { return m_BitsUsed - m_ReadBit; }
    const uint8_t* GetData() const { return m_Data.data(); }
    const std::vector<uint8_t>& GetBytes() const { return m_Data; }

private:
    void ReserveBits(size_t count);

    std::vector<uint8_t> m_Data;
    size_t m_BitsUsed = 0;
    size_t m_ReadBit = 0;
};
} // namespace Net
