/*
 * Answers size questions about the texture formats: which numbers are known or block compressed,
 * bytes per pixel, bytes of one image, and the mip level count and byte offsets of a chain. Image
 * sizes are computed in 64 bits and the int versions narrow those results; chain offsets sum one
 * image size per level, halving width and height down to 1.
 */
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>

namespace
{
// Formats 13-20: block width, block height, bits per pixel.
const UInt8 kBlockWidth[8] = {8, 8, 8, 4, 4, 4, 4, 8};
const UInt8 kBlockHeight[8] = {8, 4, 4, 4, 4, 4, 4, 8};
const UInt8 kBlockBits[8] = {4, 8, 8, 16, 16, 16, 32, 4};
} // namespace

bool IsKnownTextureFormat(int format)
{
    return (format >= 1 && format <= 20) || (format >= 30 && format <= 40);
}

bool IsBlockCompressedFormat(int format)
{
    return (format >= 10 && format <= 20) || (format >= 30 && format <= 36) || (format >= 38 && format <= 40);
}

int GetBytesFromTextureFormat(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGB565:
    case kTexFormatAlphaLum16:
        return 2;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
        return 4;
    case kTexFormatRGBAFloat:
        return 16;
    default:
        return 0;
    }
}

int RowBytesOfFormat(int width, int format)
{
    return width * GetBytesFromTextureFormat(format);
}

SInt64 ImageSizeOfFormat64(SInt64 w, SInt64 h, int format)
{
    if (w < 0 || h < 0)
        return 0;
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB4:
        // Whole 4x4 blocks: a 5x3 DXT1 image rounds up to 2x1 blocks of 8 bytes, 16 bytes.
        return ((w + 3) / 4) * ((h + 3) / 4) * 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8:
        return ((w + 3) / 4) * ((h + 3) / 4) * 16;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        // Padded to at least 8x8 at 4 bits per pixel, rounded up to whole bytes: a 4x4 image is
        // billed as 8x8, (8*4*8+7)/8 = 32 bytes.
        return (std::max<SInt64>(w, 8) * 4 * std::max<SInt64>(h, 8) + 7) / 8;
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        return (std::max<SInt64>(w, 16) * 2 * std::max<SInt64>(h, 8) + 7) / 8;
    case kTexFormatETC_RGB4:
        return (std::max<SInt64>(w, 4) * 4 * std::max<SInt64>(h, 4) + 7) / 8;
    case 38:
    case 39:
    case 40:
        return 0;
    default:
        break;
    }
    // Formats 13 to 20 round each side up to a whole block of the tables' size before applying
    // their bits per pixel.
    if (format >= 13 && format <= 20)
    {
        const int i = format - 13;
        const SInt64 bw = kBlockWidth[i], bh = kBlockHeight[i];
        return ((w + bw - 1) / bw * bw) * ((h + bh - 1) / bh * bh) * kBlockBits[i] / 8;
    }
    // Uncompressed formats; unknown ones get 0 bytes per pixel and so size 0.
    return w * GetBytesFromTextureFormat(format) * h;
}

int ImageSizeOfFormat(int width, int height, int format)
{
    return int(ImageSizeOfFormat64(width, height, format));
}

int FloorLog2(UInt32 value)
{
    // Counts shifts until the value is empty: 512 takes 10 shifts, giving 9; 0 gives -1.
    int result = -1;
    while (value != 0)
    {
        value >>= 1;
        ++result;
    }
    return result;
}

int MipLevelCount(int width, int height, int depth)
{
    const int largest = std::max(std::max(width, height), depth);
    return largest > 0 ? FloorLog2(UInt32(largest)) + 1 : 1;
}

SInt64 MipLevelOffset64(int width, int height, int format, int levels)
{
    if (width <= 0 || height <= 0)
        return 0;
    SInt64 offset = 0;
    // Stops at 32 levels since shifting an int by 32 or more is undefined; each level is at least
    // 1x1. RGBA32 512x512 with 4 levels: 1048576 + 262144 + 65536 + 16384 = 1392640 bytes.
    for (int i = 0; i < levels && i < 32; ++i)
        offset += ImageSizeOfFormat64(std::max(width >> i, 1), std::max(height >> i, 1), format);
    return offset;
}

int MipLevelOffset(int width, int height, int format, int levels)
{
    return int(MipLevelOffset64(width, height, format, levels));
}

SInt64 MipChainSize64(int width, int height, int format)
{
    return MipLevelOffset64(width, height, format, MipLevelCount(width, height, 1));
}

int MipChainSize(int width, int height, int format)
{
    return int(MipChainSize64(width, height, format));
}

UInt32 NextPowerOfTwo(UInt32 value)
{
    if (value == 0)
        return 0;
    // Spreads the top set bit of value-1 into every lower bit, then adds 1: 5 becomes 4, then 7,
    // then 8; an exact power stays as it is thanks to the decrement. Above 2^31 the result wraps
    // to 0.
    --value;
    value |= value >> 1;
    value |= value >> 2;
    value |= value >> 4;
    value |= value >> 8;
    value |= value >> 16;
    return value + 1;
}

bool IsPowerOfTwo(UInt32 value)
{
    // Subtracting 1 clears the lowest set bit, so only a single-bit value yields 0.
    return value != 0 && (value & (value - 1)) == 0;
}
