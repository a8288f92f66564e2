// The two download cache info-file readers over arbitrary text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/DownloadCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    std::string text(reinterpret_cast<const char*>(bytes), size);
    SInt64 time = 0;
    std::vector<std::string> names;
    // The download reader runs twice, once without a name list and once with one, on the same
    // text.
    ParseDownloadInfo(text, &time, nullptr);
    ParseDownloadInfo(text, &time, &names);
    SInt64 expiration = 0;
    // The cache-info reader gets the same text with its own expiration output.
    ParseCacheInfo(text, &expiration);
    return 0;
}
