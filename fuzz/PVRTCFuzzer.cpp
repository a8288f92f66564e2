// Compressed levels from files through the CPU decoder: the first byte picks the format, the next two the side
// exponents, the rest is the level's data (only as many bytes as the level needs are read).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Graphics/CompressedImageDecoding.h"
#include "Runtime/Graphics/TextureFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    static const int kFormats[] = {kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA2, kTexFormatPVRTC_RGB4,
                                   kTexFormatPVRTC_RGBA4, kTexFormatDXT1};
    const int format = kFormats[data[0] % 5];
    // Sides up to 256, powers of two or (odd second byte) not.
    const int width = (1 << (data[1] % 9)) + ((data[1] & 0x80) != 0 ? 3 : 0);
    const int height = 1 << (data[2] % 9);
    const SInt64 needed = ImageSizeOfFormat64(width, height, format);
    // A copy of exactly the level, so reads past it are caught.
    const std::vector<UInt8> level(data + 3, data + size);
    if (SInt64(level.size()) < needed)
        return 0;
    std::vector<UInt8> pixels(size_t(width) * size_t(height) * 4);
    DecodeCompressedImage(format, level.data(), width, height, pixels.data(), width, height);
    return 0;
}
