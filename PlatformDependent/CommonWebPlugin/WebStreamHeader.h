#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Utilities/Types.h"

// The header of a web stream file: the signature ("VezudWeb", LZMA-compressed data; "VezudRaw", stored data),
// the versions, the sizes and the level table. Integers are big-endian; texts end with a zero byte.
struct VezudWebStreamHeader
{
    enum ReadResult
    {
        kHeaderComplete = 0,
        kHeaderNeedsMoreData = 1,
        kHeaderInvalid = 2,
    };

    UInt32 streamVersion = 0;
    std::string playerVersion;
    std::string engineVersion;
    UInt32 reservedSize = 0;
    UInt32 headerSize = 0;
    UInt32 completeFileSize = 0;
    UInt32 levelsBeforeStreaming = 0;
    // Per level, cumulative: (end in the stored data, end in the decoded data).
    std::vector<std::pair<UInt32, UInt32>> levels;
    bool headerParsed = false;
    bool compressed = false;

    // Reads the header from [begin, end): complete, more bytes needed, or never a web stream (a wrong
    // signature, fewer levels than must load before streaming, a level table or a raw size that does not fit
    // the header size, a version text over 1024 characters).
    static int Read(VezudWebStreamHeader& header, const UInt8* begin, const UInt8* end);
};
