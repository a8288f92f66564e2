#include "PlatformDependent/CommonWebPlugin/WebStreamHeader.h"

#include <cstring>

namespace
{
const char* const kCompressedSignature = "VezudWeb";
const char* const kRawSignature = "VezudRaw";
// The signature is 8 letters; version texts are short. Bounding the scans keeps a download that is no web stream
// from being searched through for a zero byte each time more of it arrives.
const size_t kSignatureLength = 8;
const size_t kVersionLimit = 1024;

// Reads forward over the bytes available; every read fails once they run out.
struct HeaderReader
{
    const UInt8* position;
    const UInt8* end;

    bool ReadU32(UInt32& value)
    {
        if (end - position < 4)
            return false;
        value = (UInt32(position[0]) << 24) | (UInt32(position[1]) << 16) | (UInt32(position[2]) << 8) |
                UInt32(position[3]);
        position += 4;
        return true;
    }

    // A text longer than the limit is never found: the caller tells it from one cut short by the bytes at hand.
    bool ReadString(std::string& text, size_t limit, bool* tooLong)
    {
        size_t available = size_t(end - position);
        const void* zero = std::memchr(position, 0, available < limit + 1 ? available : limit + 1);
        if (zero == nullptr)
        {
            *tooLong = available > limit;
            return false;
        }
        const UInt8* stop = static_cast<const UInt8*>(zero);
        text.assign(reinterpret_cast<const char*>(position), size_t(stop - position));
        position = stop + 1;
        return true;
    }
};
} // namespace

int VezudWebStreamHeader::Read(VezudWebStreamHeader& header, const UInt8* begin, const UInt8* end)
{
    header.headerParsed = false;
    if (begin == nullptr || end < begin)
        return kHeaderNeedsMoreData;
    HeaderReader reader{begin, end};
    std::string signature;
    bool tooLong = false;
    if (!reader.ReadString(signature, kSignatureLength, &tooLong))
        return tooLong ? kHeaderInvalid : kHeaderNeedsMoreData;
    if (signature != kCompressedSignature && signature != kRawSignature)
        return kHeaderInvalid;
    header.compressed = signature == kCompressedSignature;

    UInt32 levelCount = 0;
    if (!reader.ReadU32(header.streamVersion) || !reader.ReadString(header.playerVersion, kVersionLimit, &tooLong) ||
        !reader.ReadString(header.engineVersion, kVersionLimit, &tooLong) || !reader.ReadU32(header.reservedSize) ||
        !reader.ReadU32(header.headerSize))
        return tooLong ? kHeaderInvalid : kHeaderNeedsMoreData;
    if (UInt64(end - begin) < header.headerSize)
        return kHeaderNeedsMoreData;
    if (!reader.ReadU32(header.levelsBeforeStreaming) || !reader.ReadU32(levelCount))
        return kHeaderNeedsMoreData;
    if (levelCount < header.levelsBeforeStreaming)
        return kHeaderInvalid;

    // The level table and the version's tail must lie inside the header size; this also bounds the table
    // by the bytes at hand before it is allocated.
    UInt64 tail = header.streamVersion >= 3 ? 8 : header.streamVersion >= 2 ? 4 : 0;
    UInt64 fieldsEnd = UInt64(reader.position - begin) + UInt64(levelCount) * 8 + tail;
    if (fieldsEnd > header.headerSize)
        return kHeaderInvalid;

    header.levels.assign(levelCount, std::make_pair(0u, 0u));
    for (std::pair<UInt32, UInt32>& level : header.levels)
        if (!reader.ReadU32(level.first) || !reader.ReadU32(level.second))
            return kHeaderNeedsMoreData;
    header.completeFileSize = 0;
    if (header.streamVersion >= 2 && !reader.ReadU32(header.completeFileSize))
        return kHeaderNeedsMoreData;
    UInt32 dataHeaderSize = 0;
    if (header.streamVersion >= 3 && !reader.ReadU32(dataHeaderSize))
        return kHeaderNeedsMoreData;
    // Stored data is complete file size minus header size bytes long.
    if (!header.compressed && header.completeFileSize < header.headerSize)
        return kHeaderInvalid;
    header.headerParsed = true;
    return kHeaderComplete;
}
