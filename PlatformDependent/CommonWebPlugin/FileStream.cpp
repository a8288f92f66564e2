/*
 * Reads the directory at the start of a stream's decoded data and keeps the process-wide limit on
 * the decoded length a stream may announce. ReadDirectory first parses every entry into a local
 * list. It hands the entries to the kind's AddFile only when the whole directory parsed and every
 * entry fits within the total size, so a failed read adds no files.
 */
#include "PlatformDependent/CommonWebPlugin/FileStream.h"

#include <atomic>
#include <cstring>

const char* const kWebStreamHeaderError = "Invalid Vezud Web File (Can't parse header).";
const char* const kWebStreamDirectoryError = "Invalid Vezud Web File (Can't read Directory).";

namespace
{
// Atomic because the limit may be set on one thread while a decoding thread reads it; 1 << 30 is 1
// GiB.
std::atomic<UInt64> s_DecodedSizeLimit{UInt64(1) << 30};

struct DirectoryReader
{
    const UInt8* position;
    const UInt8* end;

    bool ReadU32(UInt32& value)
    {
        if (end - position < 4)
            return false;
        // Big-endian: the bytes 00 00 01 02 give 258.
        value = (UInt32(position[0]) << 24) | (UInt32(position[1]) << 16) | (UInt32(position[2]) << 8) |
                UInt32(position[3]);
        position += 4;
        return true;
    }

    bool ReadString(std::string& text)
    {
        // Fails when no zero byte remains, so a name cut off by the end of the bytes is not taken;
        // an empty name is read as is.
        const void* zero = std::memchr(position, 0, size_t(end - position));
        if (zero == nullptr)
            return false;
        const UInt8* stop = static_cast<const UInt8*>(zero);
        text.assign(reinterpret_cast<const char*>(position), size_t(stop - position));
        position = stop + 1;
        return true;
    }
};
} // namespace

void SetWebStreamDecodedSizeLimit(UInt64 bytes)
{
    s_DecodedSizeLimit.store(bytes, std::memory_order_relaxed);
}

UInt64 GetWebStreamDecodedSizeLimit()
{
    return s_DecodedSizeLimit.load(std::memory_order_relaxed);
}

const UInt8* FileStream::GetFirstBlock(size_t* validBytes) const
{
    if (validBytes != nullptr)
        *validBytes = 0;
    return nullptr;
}

bool FileStream::ReadDirectory(const UInt8* bytes, size_t count, bool tolerant)
{
    bool hadError = HasError();
    m_Files.clear();
    DirectoryReader reader{bytes, bytes + (bytes != nullptr ? count : 0)};
    UInt32 fileCount = 0;
    bool read = bytes != nullptr && reader.ReadU32(fileCount);
    // Each entry takes at least 9 bytes: a bound before anything is reserved.
    if (read && UInt64(fileCount) * 9 > UInt64(reader.end - reader.position))
        read = false;
    struct Pending
    {
        std::string name;
        UInt64 start;
        UInt64 end;
    };
    std::vector<Pending> pending;
    if (read)
        pending.reserve(fileCount);
    bool outOfRange = false;
    for (UInt32 i = 0; read && i < fileCount; ++i)
    {
        Pending entry;
        UInt32 offset = 0;
        UInt32 size = 0;
        read = reader.ReadString(entry.name) && reader.ReadU32(offset) && reader.ReadU32(size);
        entry.start = offset;
        // Summed in 64 bits so that a large offset plus size cannot wrap around below the total
        // size.
        entry.end = UInt64(offset) + size;
        if (read && entry.end > GetTotalSize())
        {
            read = false;
            outOfRange = true;
        }
        if (read)
            pending.push_back(std::move(entry));
    }
    if (!read)
    {
        // An entry past the end never becomes valid, more data or not.
        if (!tolerant || hadError || outOfRange)
            SetError(kWebStreamDirectoryError);
        return false;
    }
    for (const Pending& entry : pending)
        AddFile(entry.name, entry.start, entry.end);
    return true;
}
