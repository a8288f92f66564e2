// Reads arbitrary bytes as a movie file and decodes every frame it yields. A refused file names its reason; a
// frame is always the size the headers gave.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Services/TheoraMovieReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    TheoraMovieReader reader;
    std::string error;
    if (!reader.OpenMemory(data, size, error))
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
