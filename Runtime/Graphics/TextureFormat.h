#pragma once

#include "Runtime/Utilities/Types.h"

// Texture formats as stored in files ("m_TextureFormat"), and their sizes.
enum TextureFormat
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatRGBAFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatAlphaLum16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatBGRA32 = 37,
};

// 1-20 and 30-40.
bool IsKnownTextureFormat(int format);
// 10-20, 30-36 and 38-40.
bool IsBlockCompressedFormat(int format);
// Bytes of one pixel; 0 for block formats and unknown ones.
int GetBytesFromTextureFormat(int format);
int RowBytesOfFormat(int width, int format);

// Bytes of one w x h image; 64-bit so that sizes from files cannot wrap. Negative sizes give 0.
SInt64 ImageSizeOfFormat64(SInt64 width, SInt64 height, int format);
int ImageSizeOfFormat(int width, int height, int format);
int FloorLog2(UInt32 value);
// floor(log2(max(w, h, d))) + 1; 1 for sizes of 0.
int MipLevelCount(int width, int height, int depth = 1);
// Bytes of the first levels levels of a w x h chain.
SInt64 MipLevelOffset64(int width, int height, int format, int levels);
int MipLevelOffset(int width, int height, int format, int levels);
SInt64 MipChainSize64(int width, int height, int format);
int MipChainSize(int width, int height, int format);
// The smallest power of two at or above value; 0 gives 0.
UInt32 NextPowerOfTwo(UInt32 value);
bool IsPowerOfTwo(UInt32 value);
