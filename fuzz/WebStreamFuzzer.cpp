// The web stream reader over arbitrary downloads: the header reader on the bytes, then the whole stream fed in
// chunks whose size the first two bytes choose, decoded into the in-memory file streams under a small decoded
// size limit, and its ready levels published.

#include <cstddef>
#include <cstdint>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamHeader.h"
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
    if (size < 2)
        return 0;
    size_t chunk = 1 + ((size_t(bytes[0]) << 8 | bytes[1]) % 40000);
    bytes += 2;
    size -= 2;

    VezudWebStreamHeader header;
    VezudWebStreamHeader::Read(header, bytes, bytes + size);

    VezudWebStream* stream = new VezudWebStream(std::string(), 0);
    size_t position = 0;
    do
    {
        size_t part = size - position < chunk ? size - position : chunk;
        stream->FeedData(bytes + position, part, position + part == size);
        position += part;
        if (position % (4 * chunk) == 0)
            stream->UpdateReadyLevels();
    } while (position < size);
    stream->WaitAndUpdate();
    if (FileStream* files = stream->GetFileStream())
        for (const FileStream::Entry& entry : files->GetFiles())
            if (entry.data != nullptr && entry.end > entry.start)
            {
                // Touch the first and last stored byte of every published file.
                volatile UInt8 first =
                    entry.data[entry.start / FileStream::kBlockSize][entry.start % FileStream::kBlockSize];
                volatile UInt8 last =
                    entry.data[(entry.end - 1) / FileStream::kBlockSize][(entry.end - 1) % FileStream::kBlockSize];
                (void)first;
                (void)last;
            }
    stream->Release();
    return 0;
}
