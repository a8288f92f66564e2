/*
 * Google Test cases for the image helpers: PNG save and load round trips and their failures,
 * coordinate wrapping, bilinear and block pixel access, blitting, edge padding, mip chains and
 * format sizes. TemporaryFolder supplies the file paths for the PNG tests. LogCapture collects the
 * log, so refusals are checked by their messages. Each test builds its own images or raw pixel
 * arrays, so no test depends on another.
 */
#include "Runtime/Graphics/Image.h"

#include "Runtime/Graphics/PNGCoding.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Testing/LogCapture.h"
#include "Testing/TemporaryFolder.h"

// Rows are stored bottom to top: the PNG's first row is the image's last; RGB24 keeps three channels.
TEST(Image, PNGKeepsRowOrderAndChannels)
{
    const TemporaryFolder folder("vezud-image");
    Image image(3, 2, kTexFormatRGBA32);
    // Pixel (x, y) gets red 10x + 1 and green 100y + 2, so the texel at x = 2, y = 1 holds 21,
    // 102, 7.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            UInt8* p = image.GetRowPtr(y) + x * 4;
            p[0] = UInt8(10 * x + 1);
            p[1] = UInt8(100 * y + 2);
            p[2] = 7;
            p[3] = 0; // dropped by the conversion
        }
    // Going to RGB24 drops alpha, so each row shrinks from 3 x 4 = 12 bytes to 3 x 3 = 9.
    ASSERT_TRUE(ReformatImage(image, 3, 2, kTexFormatRGB24, 0));
    EXPECT_EQ(image.GetRowBytes(), 9);
    const std::string path = folder.File("rows.png");
    ASSERT_TRUE(SaveImageToPNGFile(image, path));

    Image loaded;
    std::string error;
    ASSERT_TRUE(LoadPNGFileToImage(path, loaded, error)) << error;
    ASSERT_EQ(loaded.GetWidth(), 3);
    ASSERT_EQ(loaded.GetHeight(), 2);
    // The loaded image has four bytes per pixel with alpha set to 255. Row 1 written before saving
    // is row 1 after loading, so saving and loading order the rows the same way.
    const UInt8* topRight = loaded.GetRowPtr(1) + 2 * 4;
    EXPECT_EQ(topRight[0], 21);
    EXPECT_EQ(topRight[1], 102);
    EXPECT_EQ(topRight[2], 7);
    EXPECT_EQ(topRight[3], 255);

    // The file says RGB, 8 bits: colour type 2 at byte 25 of the header chunk.
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char header[26];
    ASSERT_EQ(std::fread(header, 1, sizeof(header), file), sizeof(header));
    std::fclose(file);
    // Byte 24 is the bit depth: it comes after the 8-byte signature, the chunk's 4-byte length and
    // 4-byte type, and 4-byte width and height.
    EXPECT_EQ(header[24], 8);
    EXPECT_EQ(header[25], 2);
}

TEST(Image, BrokenPNGFails)
{
    const TemporaryFolder folder("vezud-image");
    const std::string path = folder.File("broken.png");
    FILE* file = std::fopen(path.c_str(), "wb");
    // The PNG signature followed by text that forms no valid chunk, so loading must fail and leave
    // a reason.
    std::fputs("\x89PNG\r\n\x1a\n not really", file);
    std::fclose(file);
    Image image;
    std::string error;
    EXPECT_FALSE(LoadPNGFileToImage(path, image, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(LoadPNGFileToImage(folder.File("missing.png"), image, error));

    // Larger than the reader takes: refused before any pixel is allocated.
    Image wide(kMaxPNGImageSize + 1, 1, kTexFormatRGB24);
    // The image is one row high, so zeroing the first row zeroes all of it.
    std::memset(wide.GetImageData(), 0, size_t(wide.GetRowBytes()));
    ASSERT_TRUE(SaveImageToPNGFile(wide, folder.File("wide.png")));
    EXPECT_FALSE(LoadPNGFileToImage(folder.File("wide.png"), image, error));
    EXPECT_NE(error.find("exceeds user limit"), std::string::npos) << error;

    LogCapture log;
    Image small(2, 2, kTexFormatRGBA32);
    // A folder that does not exist makes the save fail, and the log names the path.
    EXPECT_FALSE(SaveImageToPNGFile(small, "/nonexistent-folder/x.png"));
    EXPECT_TRUE(log.Contains("Failed to open file at path: /nonexistent-folder/x.png"));
}

TEST(Image, WrapCoordinate)
{
    struct Case
    {
        int coordinate, size, mode, expected;
    } cases[] = {{-1, 8, 0, 7}, {-9, 8, 0, 7}, {9, 8, 1, 7}, {3, 0, 0, 0},
                 {-5, 8, 1, 0}, {16, 8, 0, 0}, {3, 0, 1, 0}, {INT_MIN, 8, 0, 0}};
    // Mode 0 repeats: -1 and -9 land on 7, 16 on 0, and INT_MIN, a multiple of 8, on 0. Mode 1
    // clamps: 9 to 7 and -5 to 0. A size of 0 gives 0 in either mode.
    for (const Case& c : cases)
        EXPECT_EQ(WrapCoordinate(c.coordinate, c.size, c.mode), c.expected) << c.coordinate << " " << c.size;
}

// A 2x2 repeat image: texel (0,0) alone at u = v = 0; columns 1 and 0 (wrapped) half and half at u = 0.75;
// coordinates that are not finite give white, huge ones wrap in floating point.
TEST(Image, BilinearSampling)
{
    // Texels in memory order: (0,0) red, (1,0) green, (0,1) blue, (1,1) white.
    const UInt8 pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ColorRGBAf c = GetImagePixelBilinear(pixels, 2, 2, kTexFormatRGBA32, 0, 0.0F, 0.0F);
    EXPECT_EQ(c, ColorRGBAf(1, 0, 0, 1));
    // 0.75 x 2 = 1.5 lies halfway between column 1 and column 2, which wraps to 0. That gives red
    // 0.5 from texel 0 and green 0.5 from texel 1.
    c = GetImagePixelBilinear(pixels, 2, 2, kTexFormatRGBA32, 0, 0.75F, 0.0F);
    EXPECT_FLOAT_EQ(c.r, 0.5F);
    EXPECT_FLOAT_EQ(c.g, 0.5F);
    EXPECT_EQ(GetImagePixelBilinear(pixels, 2, 2, kTexFormatRGBA32, 0, NAN, 0.0F), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(GetImagePixelBilinear(pixels, 2, 2, kTexFormatRGBA32, 1, INFINITY, 0.0F), ColorRGBAf(1, 1, 1, 1));
    // 4e9 x 2 is a whole multiple of the width of 2, so it wraps back onto texel (0,0).
    c = GetImagePixelBilinear(pixels, 2, 2, kTexFormatRGBA32, 0, 4.0e9F, 0.0F);
    EXPECT_EQ(c, ColorRGBAf(1, 0, 0, 1));
    // In mode 1 both coordinates clamp: u to column 0 and v to row 1, which is the blue texel.
    c = GetImagePixelBilinear(pixels, 2, 2, kTexFormatRGBA32, 1, -3.0e9F, 3.0e9F);
    EXPECT_EQ(c, ColorRGBAf(0, 0, 1, 1));
}

// Bounds are compared in 64 bits; the message names the last bound violated.
TEST(Image, BlockBoundsAndFormats)
{
    LogCapture log;
    UInt8 pixels[64] = {};
    ColorRGBAf out[16];
    // Both x = -1 and y + height = 5 are out of range; the message quoted is the one for y.
    EXPECT_FALSE(GetImagePixelBlock(pixels, 4, 4, kTexFormatRGBA32, -1, 2, 2, 3, out));
    EXPECT_TRUE(log.Contains("Texture rectangle is out of bounds (2 + 3 > 4)"));
    // 2 + 2147483647 overflows a 32-bit int; the message still shows the true sum.
    EXPECT_FALSE(GetImagePixelBlock(pixels, 4, 4, kTexFormatRGBA32, 2, 0, 0x7FFFFFFF, 1, out));
    EXPECT_TRUE(log.Contains("Texture rectangle is out of bounds (2 + 2147483647 > 4)"));
    EXPECT_FALSE(SetImagePixelBlock(pixels, 4, 4, kTexFormatRGBA32, 0x7FFFFFFF, 0, 1, 1, 1, out));
    EXPECT_TRUE(log.Contains("Texture rectangle is out of bounds"));
    // 65536 x 65536 is 2^32, which would wrap to 0 in 32 bits; the 16-entry array must still be
    // refused.
    EXPECT_FALSE(SetImagePixelBlock(pixels, 4, 4, kTexFormatRGBA32, 0, 0, 0x10000, 0x10000, 16, out));
    EXPECT_TRUE(log.Contains("Array size must be at least width*height"));
    EXPECT_FALSE(SetImagePixelBlock(pixels, 4, 4, kTexFormatBGRA32, 0, 0, 1, 1, 1, out));
    EXPECT_TRUE(log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));
    EXPECT_FALSE(GetImagePixelBlock(pixels, 4, 4, kTexFormatDXT1, 0, 0, 1, 1, out));
    EXPECT_TRUE(log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT"));
    EXPECT_FALSE(GetImagePixelBlock(pixels, 4, 4, kTexFormatRGBA32, 0, 0, 0, 1, out));
    EXPECT_TRUE(log.Contains("Width and height must be positive"));
}

// Float images are never blitted: the kit's message, the destination untouched. Padding repeats the edges.
TEST(Image, FloatRefusedAndEdgesPadded)
{
    LogCapture log;
    Image floats(2, 2, kTexFormatRGBAFloat);
    Image target(2, 2, kTexFormatRGBA32);
    std::memset(target.GetImageData(), 0x33, 16);
    // The refusal must leave the destination as it was, so one byte of the 0x33 fill is checked.
    EXPECT_FALSE(target.BlitImage(floats, kImageBlitCopy));
    EXPECT_TRUE(log.Contains("Float blitting is not supported in the standalone player"));
    EXPECT_EQ(target.GetImageData()[5], 0x33);

    Image padded(4, 3, kTexFormatAlpha8);
    std::memset(padded.GetImageData(), 0, 12);
    padded.GetRowPtr(0)[0] = 1;
    padded.GetRowPtr(0)[1] = 2;
    padded.GetRowPtr(1)[0] = 3;
    padded.GetRowPtr(1)[1] = 4;
    // The 2 x 2 corner stays; column 1 is copied into columns 2 and 3, and row 1 into row 2.
    padded.PadEdges(2, 2);
    const UInt8 expected[12] = {1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4};
    EXPECT_EQ(std::memcmp(padded.GetImageData(), expected, 12), 0);

    // A mip chain: each level the bilinear half of the one before.
    std::vector<UInt8> chain(size_t(MipChainSize(4, 4, kTexFormatAlpha8)), 0);
    // Columns alternate 100 and 200, so every 2 x 2 block averages 150.
    for (int i = 0; i < 16; ++i)
        chain[size_t(i)] = UInt8(i % 2 ? 200 : 100);
    BuildMipChain(chain.data(), 4, 4, kTexFormatAlpha8);
    // 4 x 4 + 2 x 2 + 1 x 1 = 21 bytes; the 2 x 2 level starts at byte 16 and the 1 x 1 level at
    // byte 20.
    EXPECT_EQ(chain.size(), 21u);
    EXPECT_NEAR(chain[16], 150, 1);
    EXPECT_NEAR(chain[20], 150, 1);
}

TEST(TextureFormat, SizesOfFormats)
{
    // Block formats round up to whole 4 x 4 blocks: 5 x 5 needs 2 x 2 DXT1 blocks of 8 bytes, 32
    // in all. One DXT5 block is 16 bytes and one ETC block 8.
    EXPECT_EQ(ImageSizeOfFormat(5, 5, kTexFormatDXT1), 32);
    EXPECT_EQ(ImageSizeOfFormat(4, 4, kTexFormatDXT5), 16);
    EXPECT_EQ(ImageSizeOfFormat(4, 4, kTexFormatPVRTC_RGB2), 32);
    EXPECT_EQ(ImageSizeOfFormat(2, 2, kTexFormatETC_RGB4), 8);
    EXPECT_EQ(ImageSizeOfFormat(3, 2, kTexFormatRGB24), 18);
    // Halving with a floor of 1: 100, 50, 25, 12, 6, 3, 1 makes seven levels.
    EXPECT_EQ(MipLevelCount(100, 60, 1), 7);
    // (16 + 4 + 1) texels x 4 bytes = 84.
    EXPECT_EQ(MipChainSize(4, 4, kTexFormatRGBA32), 84);
    EXPECT_EQ(NextPowerOfTwo(100), 128u);
    EXPECT_EQ(NextPowerOfTwo(0), 0u);
    // 10000 x 10000 texels x 16 bytes for four floats.
    EXPECT_EQ(ImageSizeOfFormat64(10000, 10000, kTexFormatRGBAFloat), 1600000000);
    EXPECT_FALSE(IsKnownTextureFormat(25));
    EXPECT_TRUE(IsBlockCompressedFormat(38));
}
