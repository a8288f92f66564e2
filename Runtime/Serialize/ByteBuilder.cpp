/*
 * Builds byte runs by appending fixed-width values in the byte order chosen at construction, along
 * with raw bytes, texts and zero padding; each call returns the builder so calls chain.
 */
#include "Runtime/Serialize/ByteBuilder.h"

#include <cstring>

ByteBuilder& ByteBuilder::U8(UInt8 value)
{
    m_Bytes.push_back(value);
    return *this;
}

ByteBuilder& ByteBuilder::U16(UInt16 value)
{
    if (m_BigEndian)
        return U8(UInt8(value >> 8)).U8(UInt8(value));
    // Wider values split into halves, so U32(0x11223344) appends 44 33 22 11 little-endian and 11
    // 22 33 44 big-endian.
    return U8(UInt8(value)).U8(UInt8(value >> 8));
}

ByteBuilder& ByteBuilder::U32(UInt32 value)
{
    if (m_BigEndian)
        return U16(UInt16(value >> 16)).U16(UInt16(value));
    return U16(UInt16(value)).U16(UInt16(value >> 16));
}

ByteBuilder& ByteBuilder::U64(UInt64 value)
{
    if (m_BigEndian)
        return U32(UInt32(value >> 32)).U32(UInt32(value));
    return U32(UInt32(value)).U32(UInt32(value >> 32));
}

ByteBuilder& ByteBuilder::F32(float value)
{
    UInt32 bits;
    // Copying the bits avoids reading the float through an integer pointer.
    std::memcpy(&bits, &value, 4);
    return U32(bits);
}

ByteBuilder& ByteBuilder::CString(const std::string& text)
{
    Bytes(text.data(), text.size());
    return U8(0);
}

ByteBuilder& ByteBuilder::Bytes(const void* data, size_t size)
{
    const UInt8* bytes = static_cast<const UInt8*>(data);
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    return *this;
}

ByteBuilder& ByteBuilder::String(const std::string& text)
{
    S32(SInt32(text.size()));
    Bytes(text.data(), text.size());
    return Align4();
}

ByteBuilder& ByteBuilder::Align4()
{
    // Pads relative to the start of the whole run: String("abc") on an empty run gives 4 + 3
    // bytes, then one zero to reach 8.
    while (m_Bytes.size() % 4 != 0)
        m_Bytes.push_back(0);
    return *this;
}

ByteBuilder& ByteBuilder::Zeros(size_t count)
{
    m_Bytes.insert(m_Bytes.end(), count, 0);
    return *this;
}
