// Reads arbitrary bytes as a movie file and decodes every frame it yields. A refused file names its reason; a
// frame is always the size the headers gave. Page checksums are set right first, so that mutations reach the
// decoder instead of being dropped by the page reader.

#include <ogg/ogg.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Services/TheoraMovieReader.h"

namespace
{
void FixPageChecksums(std::vector<uint8_t>& bytes)
{
    size_t at = 0;
    while (at + 27 <= bytes.size())
    {
        if (std::memcmp(&bytes[at], "OggS", 4) != 0)
        {
            ++at;
            continue;
        }
        const size_t segments = bytes[at + 26];
        const size_t headerLength = 27 + segments;
        if (at + headerLength > bytes.size())
            return;
        size_t bodyLength = 0;
        for (size_t i = 0; i < segments; ++i)
            bodyLength += bytes[at + 27 + i];
        if (at + headerLength + bodyLength > bytes.size())
            return;
        ogg_page page;
        page.header = &bytes[at];
        page.header_len = long(headerLength);
        page.body = &bytes[at + headerLength];
        page.body_len = long(bodyLength);
        ogg_page_checksum_set(&page);
        at += headerLength + bodyLength;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    FixPageChecksums(bytes);
    TheoraMovieReader reader;
    std::string error;
    if (!reader.OpenMemory(bytes.data(), bytes.size(), error))
    {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    std::vector<uint8_t> frame;
    for (int count = 0; count < 64 && reader.ReadFrame(frame); ++count)
        if (frame.size() != size_t(reader.GetWidth()) * size_t(reader.GetHeight()) * 4)
            __builtin_trap();
    return 0;
}
