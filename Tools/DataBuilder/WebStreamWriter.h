#pragma once

#include <string>
#include <vector>

#include "Runtime/Utilities/Types.h"

// One file packed into a web stream file.
struct WebStreamMember
{
    std::string name;
    std::vector<UInt8> bytes;
};

// The form of a web stream file: compressed ("VezudWeb") or stored ("VezudRaw"), its stream version (1 to 3)
// and its levels, each the count of the members that complete it.
struct WebStreamLayout
{
    bool compressed = true;
    UInt32 streamVersion = 3;
    UInt32 levelsBeforeStreaming = 1;
    std::vector<UInt32> levelMemberCounts;
    std::string playerVersion = "3.x.x";
    std::string engineVersion;
    // The LZMA encoder's level, 0 (fastest) to 9.
    int compressionLevel = 9;
};

// The decoded data: the directory (count, then name, offset and size per member, big-endian) and the members.
std::vector<UInt8> BuildWebStreamData(const std::vector<WebStreamMember>& members);

// The whole web stream file. Compressed data is one LZMA stream with the real decoded length in its 13-byte
// header; the compressed level ends come from the encoder's progress. False with the reason for a layout the
// members do not fit.
bool WriteWebStream(const WebStreamLayout& layout, const std::vector<WebStreamMember>& members,
                    std::vector<UInt8>& output, std::string& error);
