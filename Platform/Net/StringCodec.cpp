/*
 * Puts a string on the wire as a u16 byte count followed by its bytes, and reads one back only
 * when the count fits both kMaxLength and what is left in the stream.
 */
#include "Platform/Net/StringCodec.h"

namespace Net
{
bool StringCodec::Encode(const std::string& text, BitStream& stream)
{
    if (text.size() > kMaxLength)
        return false;
    stream.WriteU16(static_cast<uint16_t>(text.size()));
    stream.WriteBytes(text.data(), text.size());
    return true;
}

bool StringCodec::Decode(BitStream& stream, std::string& text)
{
    const size_t start = stream.GetReadOffset();
    uint16_t length = 0;
    // The unread check counts whole bytes only: with 20 unread bits, 20 / 8 = 2, so a length of 3
    // fails.
    if (!stream.ReadU16(length) || length > kMaxLength || stream.GetUnreadBits() / 8 < length)
    {
        // Rewinds to where this read began, so a failed decode consumes nothing, including the
        // length word.
        stream.ResetRead();
        stream.SkipBits(start);
        return false;
    }
    text.resize(length);
    stream.ReadBytes(text.data(), length);
    return true;
}
} // namespace Net
