#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Platform/Blitter/Blitter.h"

// Shared by the plain and the fast blit paths: channel layout, pixel access and the sampling positions.
namespace blitter::detail
{
struct Channel
{
    int shift = 0;
    int width = 0; // 0: the format lacks the channel
};

// Channels in the order red, green, blue, alpha; an intensity format keeps its intensity in red.
struct Layout
{
    int bytes = 0;
    Channel channels[4];
    bool intensity = false;
};

Layout DescribeFormat(const PixelFormat& format);

// A channel value of one width rounded to another.
uint32_t ConvertChannel(uint32_t value, int fromWidth, int toWidth);

// One pixel word of the source layout as a word of the destination layout.
uint32_t ConvertPixel(uint32_t word, const Layout& source, const Layout& destination);

inline uint32_t ReadPixel(const uint8_t* pixel, int bytes)
{
    switch (bytes)
    {
    case 1:
        return pixel[0];
    case 2:
        return uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8;
    case 3:
        return uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16;
    default:
        return uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16 | uint32_t(pixel[3]) << 24;
    }
}

inline void WritePixel(uint8_t* pixel, int bytes, uint32_t word)
{
    for (int i = 0; i < bytes; ++i)
        pixel[i] = uint8_t(word >> (8 * i));
}

// Bilinear position of a destination pixel centre in the source: between i0 and i1, weight/256 towards i1.
struct Sample
{
    int i0 = 0;
    int i1 = 0;
    int weight = 0;
};

Sample BilinearSample(int destination, int sourceSize, int destinationSize);
// The source pixel holding the destination pixel centre.
int PointSample(int destination, int sourceSize, int destinationSize);

inline uint8_t* RowOf(const Surface& surface, int y)
{
    return static_cast<uint8_t*>(surface.pixels) + std::ptrdiff_t(y) * surface.pitch;
}

// Both surfaces validated. False when no fast path covers the pair of formats and the mode.
bool BlitFast(const Surface& destination, const Surface& source, int mode);
} // namespace blitter::detail
