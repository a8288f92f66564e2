#include "Runtime/Graphics/CompressedImageDecoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Testing/PlayerClasses.h"

namespace
{
// Blocks of (modulation, colour) words, in block-index order.
std::vector<UInt8> Blocks(const std::vector<std::pair<UInt32, UInt32>>& words)
{
    std::vector<UInt8> bytes(words.size() * 8);
    for (size_t i = 0; i < words.size(); ++i)
    {
        std::memcpy(&bytes[i * 8], &words[i].first, 4);
        std::memcpy(&bytes[i * 8 + 4], &words[i].second, 4);
    }
    return bytes;
}

std::vector<UInt8> Decode(int format, const std::vector<UInt8>& blocks, int width, int height)
{
    std::vector<UInt8> pixels(size_t(width) * height * 4, 0xEE);
    EXPECT_TRUE(DecodeCompressedImage(format, blocks.data(), width, height, pixels.data(), width, height));
    return pixels;
}

const UInt8* Pixel(const std::vector<UInt8>& pixels, int width, int x, int y)
{
    return &pixels[(size_t(y) * width + x) * 4];
}

bool Is(const UInt8* p, int r, int g, int b, int a)
{
    return p[0] == r && p[1] == g && p[2] == b && p[3] == a;
}

// Colour words: A in the low half (bit 0 the mode flag), B in the high half; opaque 5-bit colours.
constexpr UInt32 kRed = 0xFC00, kGreen = 0x83E0, kBlue = 0x801F, kWhite = 0xFFFF, kBlack = 0x8000;
UInt32 Colours(UInt32 a, UInt32 b, bool mode = false)
{
    return (a & 0xFFFE) | (mode ? 1U : 0U) | (b << 16);
}
} // namespace

// Solid blocks decode to their colour; modulation weights are 0, 3/8, 5/8, 1 of the way from A to B; in
// punch-through mode value 2 is half way and transparent.
TEST(PVRTCDecoding, FourBitSolidsWeightsAndPunchThrough)
{
    const std::vector<UInt8> solid =
        Blocks(std::vector<std::pair<UInt32, UInt32>>(4, {0x1B2C3D4E, Colours(kRed, kRed)}));
    const std::vector<UInt8> red = Decode(kTexFormatPVRTC_RGB4, solid, 8, 8);
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(Is(&red[size_t(i) * 4], 255, 0, 0, 255)) << i;

    // Pixel (x, y) of each block gets modulation value (x + y) & 3.
    UInt32 modulation = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            modulation |= UInt32((x + y) & 3) << (2 * (y * 4 + x));
    const std::vector<UInt8> ramp =
        Decode(kTexFormatPVRTC_RGBA4,
               Blocks(std::vector<std::pair<UInt32, UInt32>>(4, {modulation, Colours(kBlack, kWhite)})), 8, 8);
    const int standard[4] = {0, 95, 159, 255};
    const std::vector<UInt8> punch =
        Decode(kTexFormatPVRTC_RGBA4,
               Blocks(std::vector<std::pair<UInt32, UInt32>>(4, {modulation, Colours(kBlack, kWhite, true)})), 8, 8);
    const int punchThrough[4] = {0, 127, 127, 255};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const int value = (x % 4 + y % 4) & 3;
            const int s = standard[value], p = punchThrough[value];
            EXPECT_TRUE(Is(Pixel(ramp, 8, x, y), s, s, s, 255)) << x << "," << y;
            EXPECT_TRUE(Is(Pixel(punch, 8, x, y), p, p, p, value == 2 ? 0 : 255)) << x << "," << y;
        }
}

// An 8x8 image is one 2x2 grid of blocks: pixels at block centres take their block's colour, a corner pixel
// blends all four, wrapping round the edges.
TEST(PVRTCDecoding, EightByEightWrapsRoundItsFourBlocks)
{
    // Twiddled order in a 2x2 grid: (0,0), (0,1), (1,0), (1,1).
    const std::vector<UInt8> blocks = Blocks({{0, Colours(kRed, kRed)},
                                              {0, Colours(kBlue, kBlue)},
                                              {0, Colours(kGreen, kGreen)},
                                              {0, Colours(kWhite, kWhite)}});
    const std::vector<UInt8> pixels = Decode(kTexFormatPVRTC_RGB4, blocks, 8, 8);
    EXPECT_TRUE(Is(Pixel(pixels, 8, 2, 2), 255, 0, 0, 255));
    EXPECT_TRUE(Is(Pixel(pixels, 8, 6, 2), 0, 255, 0, 255));
    EXPECT_TRUE(Is(Pixel(pixels, 8, 2, 6), 0, 0, 255, 255));
    EXPECT_TRUE(Is(Pixel(pixels, 8, 6, 6), 255, 255, 255, 255));
    for (int corner : {0, 4})
    {
        const UInt8* p = Pixel(pixels, 8, corner, corner);
        EXPECT_TRUE(Is(p, 127, 127, 127, 255)) << corner << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    }
    // Translucent colours keep alpha: bits 12-14 doubled, 4-bit channels widened.
    const std::vector<UInt8> glass = Decode(
        kTexFormatPVRTC_RGBA4, Blocks(std::vector<std::pair<UInt32, UInt32>>(4, {0, Colours(0x5F00, 0x5F00)})), 8, 8);
    EXPECT_TRUE(Is(Pixel(glass, 8, 3, 3), 255, 0, 0, 170)) << int(Pixel(glass, 8, 3, 3)[3]);
}

// 2 bpp: 8x4 blocks; direct mode takes one bit a pixel, the interpolated modes fill the pixels between the
// stored ones from both neighbour pairs, the horizontal pair or the vertical pair.
TEST(PVRTCDecoding, TwoBitModes)
{
    const std::vector<UInt8> solid =
        Decode(kTexFormatPVRTC_RGB2,
               Blocks(std::vector<std::pair<UInt32, UInt32>>(4, {0xDEADBEEF, Colours(kBlue, kBlue)})), 16, 8);
    for (int i = 0; i < 128; ++i)
        ASSERT_TRUE(Is(&solid[size_t(i) * 4], 0, 0, 255, 255)) << i;

    const UInt32 checker = 0x5A5A5A5A;
    const std::vector<UInt8> direct =
        Decode(kTexFormatPVRTC_RGB2,
               Blocks(std::vector<std::pair<UInt32, UInt32>>(4, {checker, Colours(kBlack, kWhite)})), 16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const int v = ((checker >> ((y % 4) * 8 + x % 8)) & 1) != 0 ? 255 : 0;
            EXPECT_TRUE(Is(Pixel(direct, 16, x, y), v, v, v, 255)) << x << "," << y;
        }

    // Stored values 3 in block rows 0 and 2, 0 in rows 1 and 3.
    auto interpolated = [](UInt32 modulation)
    {
        return Decode(kTexFormatPVRTC_RGB2,
                      Blocks(std::vector<std::pair<UInt32, UInt32>>(4, {modulation, Colours(kBlack, kWhite, true)})),
                      16, 8);
    };
    const std::vector<UInt8> horizontal = interpolated(0x00EF00FF), vertical = interpolated(0x00FF00FF);
    EXPECT_TRUE(Is(Pixel(horizontal, 16, 1, 0), 255, 255, 255, 255));
    EXPECT_TRUE(Is(Pixel(horizontal, 16, 0, 1), 0, 0, 0, 255));
    EXPECT_TRUE(Is(Pixel(vertical, 16, 0, 1), 255, 255, 255, 255));
    EXPECT_TRUE(Is(Pixel(vertical, 16, 1, 0), 0, 0, 0, 255));
    // Both pairs: an interpolated pixel of row 1 averages 0, 0 (its row) and 8, 8 (rows 0 and 2): weight 4.
    const std::vector<UInt8> both = interpolated(0x00FF00FE);
    EXPECT_TRUE(Is(Pixel(both, 16, 2, 1), 127, 127, 127, 255)) << int(Pixel(both, 16, 2, 1)[0]);
}

// Only PVRTC with power-of-two sides decodes; nothing is written otherwise.
TEST(PVRTCDecoding, OtherFormatsAndSizesAreRefused)
{
    const std::vector<UInt8> source(512, 0x77);
    struct Case
    {
        int format, width, height, destinationWidth;
    };
    const Case cases[] = {
        {kTexFormatDXT1, 8, 8, 8},         {kTexFormatDXT5, 8, 8, 8},         {kTexFormatETC_RGB4, 8, 8, 8},
        {kTexFormatPVRTC_RGB4, 12, 8, 12}, {kTexFormatPVRTC_RGB2, 16, 6, 16}, {kTexFormatPVRTC_RGB4, 0, 8, 8},
        {kTexFormatPVRTC_RGB4, 8, 8, 4},
    };
    for (const Case& c : cases)
    {
        std::vector<UInt8> destination(16 * 16 * 4, 0xEE);
        EXPECT_FALSE(DecodeCompressedImage(c.format, source.data(), c.width, c.height, destination.data(),
                                           c.destinationWidth, 8))
            << c.format << " " << c.width << "x" << c.height;
        EXPECT_EQ(destination, std::vector<UInt8>(16 * 16 * 4, 0xEE));
    }
    // Levels below two blocks read the blocks that hold them.
    std::vector<UInt8> small(4 * 4, 0);
    const std::vector<UInt8> red = Blocks(std::vector<std::pair<UInt32, UInt32>>(4, {0, Colours(kRed, kRed)}));
    ASSERT_TRUE(DecodeCompressedImage(kTexFormatPVRTC_RGB4, red.data(), 2, 2, small.data(), 2, 2));
    EXPECT_TRUE(Is(&small[12], 255, 0, 0, 255));
}

// A PVRTC texture's scaled copy is decoded; a DXT one has no decoder and no copy.
TEST(PVRTCDecoding, TexturesCopyTheirDecodedPixels)
{
    RegisterPlayerClassesOnce();
    Texture2D* pvrtc = ProduceObject<Texture2D>();
    ASSERT_TRUE(pvrtc->InitTexture(8, 8, kTexFormatPVRTC_RGBA4, 0, 1));
    const std::vector<UInt8> red = Blocks(std::vector<std::pair<UInt32, UInt32>>(4, {0, Colours(kRed, kRed)}));
    std::memcpy(pvrtc->GetRawImageData(), red.data(), red.size());
    Image copy(4, 4, kTexFormatRGBA32);
    ASSERT_TRUE(pvrtc->CopyImageScaled(copy, 0));
    EXPECT_TRUE(Is(copy.GetRowPtr(3) + 12, 255, 0, 0, 255));

    Texture2D* dxt = ProduceObject<Texture2D>();
    ASSERT_TRUE(dxt->InitTexture(8, 8, kTexFormatDXT1, 0, 1));
    EXPECT_FALSE(dxt->CopyImageScaled(copy, 0));
    Object::DestroyLocked(pvrtc);
    Object::DestroyLocked(dxt);
}
