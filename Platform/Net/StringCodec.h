#pragma once

#include <string>

#include "Platform/Net/BitStream.h"

namespace Net
{
// Strings on the wire: a u16 byte count, then the bytes. At most 4096 bytes.
class StringCodec
{
public:
    static constexpr size_t kMaxLength = 4096;

    // False (nothing written) for a longer string.
    static bool Encode(const std::string& text, BitStream& stream);
    // False, with the read position restored, for a length above the maximum or cut-short bytes.
    static bool Decode(BitStream& stream, std::string& text);
};
} // namespace Net
