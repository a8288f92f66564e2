#include "Runtime/Graphics/CompressedImageDecoding.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/TextureFormat.h"

// PVRTC (version 1): 64-bit blocks of 32 bits of modulation then 32 bits of colour, 4x4 pixels (4 bits a pixel)
// or 8x4 (2 bits), stored in twiddled order. Each pixel blends the two colour images, bilinearly upscaled from
// the four blocks around it, by its modulation weight.

namespace
{
struct BlockColours
{
    // Colour A and B: red, green, blue in 5 bits, alpha in 4.
    int a[4];
    int b[4];
};

struct Block
{
    UInt32 modulation;
    UInt32 colour;
};

int Widen4To5(int value)
{
    return (value << 1) | (value >> 3);
}

// Colour A is bits 0-15 with bit 0 (the mode flag) cleared, colour B bits 16-31.
void UnpackColour(UInt32 bits, bool isColourA, int out[4])
{
    if ((bits & 0x8000) != 0)
    {
        out[0] = int(bits >> 10) & 31;
        out[1] = int(bits >> 5) & 31;
        out[2] = int(bits) & 31;
        if (isColourA)
            out[2] |= out[2] >> 4;
        out[3] = 15;
    }
    else
    {
        out[0] = Widen4To5(int(bits >> 8) & 15);
        out[1] = Widen4To5(int(bits >> 4) & 15);
        int blue = int(bits) & 15;
        if (isColourA)
            blue |= blue >> 3;
        out[2] = Widen4To5(blue);
        out[3] = (int(bits >> 12) & 7) * 2;
    }
}

BlockColours UnpackPVRTCColours(const Block& block)
{
    BlockColours colours;
    UnpackColour(block.colour & 0xFFFE, true, colours.a);
    UnpackColour(block.colour >> 16, false, colours.b);
    return colours;
}

// The block index of block (x, y) in a grid of power-of-two sides: the bits of x and y interleaved over the
// shorter side (y in the lower place), the rest of the longer side's coordinate above.
UInt32 TwiddledIndex(UInt32 x, UInt32 y, UInt32 blocksX, UInt32 blocksY)
{
    const UInt32 shorter = std::min(blocksX, blocksY);
    UInt32 index = 0, bit = 1, shift = 0;
    while (bit < shorter)
    {
        if ((y & bit) != 0)
            index |= 1U << (2 * shift);
        if ((x & bit) != 0)
            index |= 1U << (2 * shift + 1);
        bit <<= 1;
        ++shift;
    }
    const UInt32 rest = (blocksX > blocksY ? x : y) >> shift;
    return index | (rest << (2 * shift));
}

const int kStandardWeights[4] = {0, 3, 5, 8};
const int kPunchThroughWeights[4] = {0, 4, 4, 8};

class PVRTCDecoder
{
public:
    PVRTCDecoder(const UInt8* source, int width, int height, bool twoBit)
        : m_Source(source)
        , m_TwoBit(twoBit)
        , m_BlockWidth(twoBit ? 8 : 4)
        , m_Width(std::max(width, twoBit ? 16 : 8))
        , m_Height(std::max(height, 8))
        , m_BlocksX(UInt32(m_Width / m_BlockWidth))
        , m_BlocksY(UInt32(m_Height / 4))
    {
    }

    void DecodePixel(int x, int y, UInt8* out)
    {
        // The four blocks whose centres surround the pixel, wrapping at the edges.
        const int halfWidth = m_BlockWidth / 2;
        const int px = (x - halfWidth + m_Width) % m_Width;
        const int py = (y - 2 + m_Height) % m_Height;
        const UInt32 bx0 = UInt32(px / m_BlockWidth), by0 = UInt32(py / 4);
        const UInt32 bx1 = (bx0 + 1) % m_BlocksX, by1 = (by0 + 1) % m_BlocksY;
        const int fx = px % m_BlockWidth, fy = py % 4;
        const UInt32 indices[4] = {Index(bx0, by0), Index(bx1, by0), Index(bx0, by1), Index(bx1, by1)};
        if (!m_CacheValid || std::memcmp(indices, m_CachedIndices, sizeof(indices)) != 0)
        {
            for (int i = 0; i < 4; ++i)
                m_Colours[i] = UnpackPVRTCColours(ReadBlock(indices[i]));
            std::memcpy(m_CachedIndices, indices, sizeof(indices));
            m_CacheValid = true;
        }
        const int w00 = (m_BlockWidth - fx) * (4 - fy), w10 = fx * (4 - fy), w01 = (m_BlockWidth - fx) * fy,
                  w11 = fx * fy;
        // Sums in 1/16 (4 bpp) or 1/32 (2 bpp) of a step; to 8 bits by bit replication of the top bits.
        const int fraction = m_TwoBit ? 5 : 4;
        int a[4], b[4];
        for (int c = 0; c < 4; ++c)
        {
            const int sumA =
                w00 * m_Colours[0].a[c] + w10 * m_Colours[1].a[c] + w01 * m_Colours[2].a[c] + w11 * m_Colours[3].a[c];
            const int sumB =
                w00 * m_Colours[0].b[c] + w10 * m_Colours[1].b[c] + w01 * m_Colours[2].b[c] + w11 * m_Colours[3].b[c];
            a[c] = ToByte(sumA, c == 3 ? 4 : 5, fraction);
            b[c] = ToByte(sumB, c == 3 ? 4 : 5, fraction);
        }
        bool transparent = false;
        const int weight = ModulationWeight(x, y, transparent);
        for (int c = 0; c < 4; ++c)
            out[c] = UInt8((8 * a[c] + weight * (b[c] - a[c])) / 8);
        if (transparent)
            out[3] = 0;
    }

private:
    UInt32 Index(UInt32 bx, UInt32 by) const { return TwiddledIndex(bx, by, m_BlocksX, m_BlocksY); }

    Block ReadBlock(UInt32 index) const
    {
        Block block;
        std::memcpy(&block.modulation, m_Source + size_t(index) * 8, 4);
        std::memcpy(&block.colour, m_Source + size_t(index) * 8 + 4, 4);
        return block;
    }

    // A value of bits integer and fraction fractional bits as 8 bits: its top 8 bits, with the top 8 - bits bits
    // repeated below them.
    static int ToByte(int value, int bits, int fraction)
    {
        const int total = bits + fraction;
        return ((value >> (total - 8)) | (value >> (total - (8 - bits)))) & 255;
    }

    const Block& BlockOfPixel(int x, int y)
    {
        const UInt32 bx = UInt32(((x % m_Width) + m_Width) % m_Width / m_BlockWidth);
        const UInt32 by = UInt32(((y % m_Height) + m_Height) % m_Height / 4);
        const UInt32 index = Index(bx, by);
        if (!m_PixelBlockValid || index != m_PixelBlockIndex)
        {
            m_PixelBlock = ReadBlock(index);
            m_PixelBlockIndex = index;
            m_PixelBlockValid = true;
        }
        return m_PixelBlock;
    }

    // The stored (or direct) weight of a pixel of a 2 bpp block, in eighths.
    int StoredWeight2(int x, int y)
    {
        const Block block = BlockOfPixel(x, y);
        const int lx = ((x % m_Width) + m_Width) % m_Width % 8, ly = ((y % m_Height) + m_Height) % m_Height % 4;
        if ((block.colour & 1) == 0)
            return ((block.modulation >> (ly * 8 + lx)) & 1) != 0 ? 8 : 0;
        UInt32 bits = block.modulation;
        bits = (bits & ~1U) | ((bits >> 1) & 1);
        if ((block.modulation & 1) != 0)
            bits = (bits & ~(1U << 20)) | (((bits >> 21) & 1) << 20);
        // Stored pixels are those with x + y even, two bits each in row order.
        const int stored = (ly * 8 + lx) / 2;
        return kStandardWeights[(bits >> (2 * stored)) & 3];
    }

    int ModulationWeight(int x, int y, bool& transparent)
    {
        const Block block = BlockOfPixel(x, y);
        const int lx = x % m_BlockWidth, ly = y % 4;
        if (!m_TwoBit)
        {
            const int value = int(block.modulation >> (2 * (ly * 4 + lx))) & 3;
            if ((block.colour & 1) == 0)
                return kStandardWeights[value];
            transparent = value == 2;
            return kPunchThroughWeights[value];
        }
        if ((block.colour & 1) == 0 || ((lx ^ ly) & 1) == 0)
            return StoredWeight2(x, y);
        // Interpolated pixels: from both neighbour pairs, or the horizontal or the vertical pair alone.
        const bool singleAxis = (block.modulation & 1) != 0;
        const bool vertical = singleAxis && (block.modulation & (1U << 20)) != 0;
        const int left = StoredWeight2(x - 1, y), right = StoredWeight2(x + 1, y);
        const int below = StoredWeight2(x, y - 1), above = StoredWeight2(x, y + 1);
        if (!singleAxis)
            return (left + right + below + above + 2) / 4;
        return vertical ? (below + above + 1) / 2 : (left + right + 1) / 2;
    }

    const UInt8* m_Source;
    bool m_TwoBit;
    int m_BlockWidth;
    int m_Width;
    int m_Height;
    UInt32 m_BlocksX;
    UInt32 m_BlocksY;
    BlockColours m_Colours[4];
    UInt32 m_CachedIndices[4] = {};
    bool m_CacheValid = false;
    Block m_PixelBlock = {};
    UInt32 m_PixelBlockIndex = 0;
    bool m_PixelBlockValid = false;
};

void DecodePVRTC(const UInt8* source, int width, int height, UInt8* destination, bool twoBit)
{
    PVRTCDecoder decoder(source, width, height, twoBit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            decoder.DecodePixel(x, y, destination + (size_t(y) * size_t(width) + size_t(x)) * 4);
}
} // namespace

bool DecodeCompressedImage(int format, const UInt8* source, int width, int height, UInt8* destination,
                           int destinationWidth, int destinationHeight)
{
    const bool twoBit = format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2;
    const bool fourBit = format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4;
    if (!twoBit && !fourBit)
        return false;
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0 || !IsPowerOfTwo(UInt32(width)) ||
        !IsPowerOfTwo(UInt32(height)) || SInt64(destinationWidth) * destinationHeight < SInt64(width) * height)
        return false;
    DecodePVRTC(source, width, height, destination, twoBit);
    return true;
}
