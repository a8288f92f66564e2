#pragma once

#include <string>
#include <vector>

#include "Runtime/Utilities/Types.h"

// Appends integers in a chosen byte order, texts and padding to a byte run.
class ByteBuilder
{
public:
    explicit ByteBuilder(bool bigEndian = false)
        : m_BigEndian(bigEndian)
    {
    }

    ByteBuilder& U8(UInt8 value);
    ByteBuilder& U16(UInt16 value);
    ByteBuilder& U32(UInt32 value);
    ByteBuilder& U64(UInt64 value);
    ByteBuilder& S16(SInt16 value) { return U16(UInt16(value)); }
    ByteBuilder& S32(SInt32 value) { return U32(UInt32(value)); }
    ByteBuilder& F32(float value);
    // The text and its terminating NUL.
    ByteBuilder& CString(const std::string& text);
    ByteBuilder& Bytes(const void* data, size_t size);
    ByteBuilder& Bytes(const std::vector<UInt8>& data) { return Bytes(data.data(), data.size()); }
    // A string as the binary transfer writes it: SInt32 length, bytes, zero padding to 4.
    ByteBuilder& String(const std::string& text);
    ByteBuilder& Align4();
    ByteBuilder& Zeros(size_t count);

    size_t Size() const { return m_Bytes.size(); }
    const std::vector<UInt8>& Get() const { return m_Bytes; }

private:
    std::vector<UInt8> m_Bytes;
    bool m_BigEndian;
};
