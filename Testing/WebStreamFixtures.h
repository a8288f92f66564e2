#pragma once

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStream.h"
#include "Runtime/Utilities/Types.h"
#include "Tools/DataBuilder/WebStreamWriter.h"

// Web stream files for the web stream and download cache tests, built by the data builder's writer.
namespace WebStreamFixtures
{
// Seeded bytes that compress somewhat, like serialized files.
inline std::vector<UInt8> Blob(size_t size, UInt32 seed)
{
    std::vector<UInt8> bytes(size);
    UInt32 state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        bytes[i] = (i % 16 < 8) ? UInt8(i / 16) : UInt8(state >> 24);
    }
    return bytes;
}

inline std::vector<UInt8> Stream(const std::vector<WebStreamMember>& members, bool compressed,
                                 std::vector<UInt32> levels, UInt32 version = 3)
{
    WebStreamLayout layout;
    layout.compressed = compressed;
    layout.streamVersion = version;
    layout.levelMemberCounts = levels;
    std::vector<UInt8> bytes;
    std::string error;
    if (!WriteWebStream(layout, members, bytes, error))
        bytes.clear();
    return bytes;
}

// Feeds the bytes in chunks from a thread of its own, the last chunk with done.
inline void FeedInChunks(VezudWebStream& stream, const std::vector<UInt8>& bytes, size_t chunk)
{
    std::thread feeder(
        [&]
        {
            size_t position = 0;
            do
            {
                size_t part = std::min(chunk, bytes.size() - position);
                stream.FeedData(bytes.data() + position, part, position + part == bytes.size());
                position += part;
            } while (position < bytes.size());
        });
    feeder.join();
}

// The bytes of an in-memory entry.
inline std::vector<UInt8> EntryBytes(const FileStream::Entry& entry)
{
    std::vector<UInt8> bytes;
    for (UInt64 position = entry.start; position < entry.end; ++position)
        bytes.push_back(entry.data[position / FileStream::kBlockSize][position % FileStream::kBlockSize]);
    return bytes;
}
} // namespace WebStreamFixtures
