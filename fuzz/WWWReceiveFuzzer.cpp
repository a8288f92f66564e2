// A download's receive path over arbitrary bodies: the bytes arrive in chunks whose size the first two bytes
// choose, under a size cap the third picks, then the download completes. The body kept is the prefix received;
// a body that starts a web stream goes on through its decoder.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStream.h"
#include "PlatformDependent/dAvodaVovoru/iPhoneWWW.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void Quiet(LogType, const char*, void*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static bool configured = []
    {
        SetWebStreamDecodedSizeLimit(8u << 20);
        SetConsoleHook(&Quiet, nullptr);
        return true;
    }();
    (void)configured;
    if (size < 3)
        return 0;
    const size_t chunk = 1 + ((size_t(bytes[0]) << 8 | bytes[1]) % 40000);
    const UInt64 cap = (bytes[2] & 1) != 0 ? UInt64(bytes[2]) * 97 : UInt64(64) << 20;
    bytes += 3;
    size -= 3;

    SetWWWDownloadLimit(cap);
    iPhoneWWW* download = iPhoneWWW::CreateForFeeding("http://fuzzed/");
    size_t position = 0;
    bool accepted = true;
    while (position < size && accepted)
    {
        const size_t part = size - position < chunk ? size - position : chunk;
        accepted = download->Receive(bytes + position, part);
        if (accepted)
            position += part;
    }
    download->Complete(CURLE_OK);
    // What was kept is what was accepted, never past the cap.
    if (download->GetSize() != position || download->GetSize() > cap ||
        (position > 0 && std::memcmp(download->GetData(), bytes, position) != 0) ||
        accepted != download->GetError().empty())
        __builtin_trap();
    if (VezudWebStream* stream = download->GetVezudWebStream())
    {
        stream->WaitAndUpdate();
        if (!download->IsDone())
            __builtin_trap();
    }
    download->Release();
    SetWWWDownloadLimit(UInt64(512) << 20);
    return 0;
}
