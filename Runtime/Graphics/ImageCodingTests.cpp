/*
 * Tests decoding PNG and JPEG data into Texture2D objects, encoding textures back to PNG, and the
 * image-level file reader and writer. The ImageCoding fixture registers player classes, keeps
 * every texture made through Make and destroys them in TearDown, where it also turns the forced
 * allocation failure off so it cannot leak into the next test. Expected pixels come from the
 * fixture generators through ExpectedARGB, and Top addresses textures from the top row because
 * their stored row 0 is the bottom. Failure cases check for the 8 x 8 error image and the captured
 * log.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Graphics/JPEGDecoding.h"
#include "Runtime/Graphics/LoadImageIntoTexture.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Testing/ImageFixtures.h"
#include "Testing/LogCapture.h"
#include "Testing/PlayerClasses.h"
#include "Testing/TemporaryFolder.h"

namespace
{
class ImageCoding : public ::testing::Test
{
protected:
    std::vector<Texture2D*> textures;

    void SetUp() override { RegisterPlayerClassesOnce(); }
    void TearDown() override
    {
        Texture2D::SetAllocationFailureForTests(false);
        for (Texture2D* texture : textures)
            Object::DestroyLocked(texture);
    }
    Texture2D* Make()
    {
        Texture2D* texture = ProduceObject<Texture2D>();
        texture->ResetToDefaults();
        textures.push_back(texture);
        return texture;
    }
    // Pixel (x, y) counted from the top row, as bytes of the texture's format.
    static const UInt8* Top(const Texture2D& texture, int x, int y)
    {
        ImageReference image;
        if (!texture.GetImageReference(image, 0, 0))
            return nullptr;
        // Top row y is stored row height - 1 - y; the x offset uses the bytes per pixel of the
        // texture's own format, and a texture without a level 0 reference gives null.
        return image.GetRowPtr(image.GetHeight() - 1 - y) + x * GetBytesFromTextureFormat(image.GetFormat());
    }
    static bool IsErrorImage(const Texture2D& texture)
    {
        ImageReference image;
        // The error image is 8 x 8 RGB24, so its pixels fill 8 * 8 * 3 = 192 bytes, compared with
        // the reference from GetErrorImageRGB24.
        return texture.GetImageWidth() == 8 && texture.GetImageHeight() == 8 &&
               texture.GetTextureFormat() == kTexFormatRGB24 && texture.GetImageReference(image, 0, 0) &&
               std::memcmp(image.GetImageData(), GetErrorImageRGB24(), 192) == 0;
    }
};

// Expected ARGB of a fixture pixel.
void ExpectedARGB(const PNGFixture& f, int x, int y, UInt8 out[4])
{
    // 16-bit fixtures are expected at their 8-bit samples; other depths scale to bytes by sample *
    // 255 / maximum, so a 2-bit sample of 2 gives 2 * 255 / 3 = 170.
    const int depth = f.bitDepth == 16 ? 8 : f.bitDepth;
    const int maximum = (1 << depth) - 1;
    auto scaled = [&](int channel) { return UInt8(FixtureSample(x, y, channel, depth) * 255 / maximum); };
    // out is in ARGB32 byte order: alpha first, opaque unless the colour type carries alpha or the
    // palette has transparency.
    out[0] = 255;
    switch (f.colorType)
    {
    case PNG_COLOR_TYPE_GRAY:
        out[1] = out[2] = out[3] = scaled(0);
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        out[1] = out[2] = out[3] = scaled(0);
        out[0] = scaled(1);
        break;
    case PNG_COLOR_TYPE_PALETTE:
    {
        // Palette samples are indices, and only their low 4 bits pick a fixture palette entry.
        const int index = FixtureSample(x, y, 0, depth) & 15;
        FixturePaletteColor(index, out + 1);
        if (f.transparency)
            out[0] = UInt8(FixturePaletteAlpha(index));
        break;
    }
    default:
        out[1] = scaled(0);
        out[2] = scaled(1);
        out[3] = scaled(2);
        if (f.colorType == PNG_COLOR_TYPE_RGB_ALPHA)
            out[0] = scaled(3);
    }
}
} // namespace

// Every colour type and depth decodes into ARGB32 with the file's first row on top.
TEST_F(ImageCoding, PNGVariantsDecodeToARGB32)
{
    struct Case
    {
        const char* name;
        int colorType, bitDepth;
        bool transparency;
    };
    // The numbers are PNG colour types: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA;
    // depths cover sub-byte grey and palette packings and the 16-bit forms.
    const Case cases[] = {
        {"grey 8", 0, 8, false},           {"grey 1", 0, 1, false},     {"grey 2", 0, 2, false},
        {"grey 4", 0, 4, false},           {"grey alpha", 4, 8, false}, {"palette", 3, 4, false},
        {"palette with tRNS", 3, 8, true}, {"rgb", 2, 8, false},        {"rgba", 6, 8, false},
        {"rgb 16", 2, 16, false},          {"rgba 16", 6, 16, false},   {"grey 16", 0, 16, false},
    };
    for (const Case& c : cases)
    {
        PNGFixture fixture;
        fixture.width = 7;
        fixture.height = 5;
        fixture.colorType = c.colorType;
        fixture.bitDepth = c.bitDepth;
        fixture.transparency = c.transparency;
        const std::vector<UInt8> png = MakePNG(fixture);
        Texture2D* texture = Make();
        std::string error;
        ASSERT_TRUE(LoadPNGIntoTexture(*texture, png.data(), png.size(), error)) << c.name << ": " << error;
        ASSERT_EQ(texture->GetTextureFormat(), kTexFormatARGB32) << c.name;
        ASSERT_EQ(texture->GetImageWidth(), 7);
        ASSERT_EQ(texture->GetImageHeight(), 5);
        // Comparing through Top checks that the file's first row ends up on top, pixel by pixel.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
            {
                UInt8 want[4];
                ExpectedARGB(fixture, x, y, want);
                const UInt8* got = Top(*texture, x, y);
                ASSERT_EQ(std::memcmp(got, want, 4), 0)
                    << c.name << " at " << x << "," << y << ": " << int(got[0]) << " " << int(got[1]) << " "
                    << int(got[2]) << " " << int(got[3]) << " want " << int(want[0]) << " " << int(want[1]) << " "
                    << int(want[2]) << " " << int(want[3]);
            }
    }
}

// Interlaced files give the pixels of their twin; a gAMA chunk is corrected for a screen gamma of 2.0.
TEST_F(ImageCoding, PNGInterlaceAndGamma)
{
    // Sizes of one row or one column leave some interlace passes without pixels, which decoding
    // must still handle.
    const int sizes[][2] = {{13, 11}, {1, 1}, {5, 1}, {1, 5}, {9, 2}};
    for (const auto& size : sizes)
    {
        PNGFixture plain;
        plain.width = size[0];
        plain.height = size[1];
        plain.colorType = 6;
        PNGFixture interlaced = plain;
        interlaced.interlaced = true;
        const std::vector<UInt8> a = MakePNG(plain), b = MakePNG(interlaced);
        // The two files must differ, or matching outputs would not show that interlacing was
        // decoded.
        ASSERT_NE(a, b);
        Texture2D* first = Make();
        Texture2D* second = Make();
        std::string error;
        ASSERT_TRUE(LoadPNGIntoTexture(*first, a.data(), a.size(), error)) << error;
        ASSERT_TRUE(LoadPNGIntoTexture(*second, b.data(), b.size(), error)) << error;
        ASSERT_EQ(first->GetRawImageDataSize(), second->GetRawImageDataSize());
        // The decoded buffers must match byte for byte; the last pixel of the top row is also
        // checked against the expectation directly.
        EXPECT_EQ(std::memcmp(first->GetRawImageData(), second->GetRawImageData(), size_t(size[0]) * size[1] * 4), 0)
            << size[0] << "x" << size[1];
        UInt8 want[4];
        ExpectedARGB(plain, size[0] - 1, 0, want);
        EXPECT_EQ(std::memcmp(Top(*second, size[0] - 1, 0), want, 4), 0) << size[0] << "x" << size[1];
    }

    std::string error;
    PNGFixture gamma;
    gamma.colorType = 2;
    // A file gamma of 0.45455 against a screen gamma of 2.0 gives an exponent of 1 / (0.45455 *
    // 2), about 1.1, with 1.5 of tolerance for rounding.
    gamma.gamma = 0.45455;
    const std::vector<UInt8> g = MakePNG(gamma);
    Texture2D* corrected = Make();
    ASSERT_TRUE(LoadPNGIntoTexture(*corrected, g.data(), g.size(), error)) << error;
    for (int x = 0; x < gamma.width; ++x)
        for (int c = 0; c < 3; ++c)
        {
            const double in = FixtureSample(x, 0, c, 8) / 255.0;
            const double want = 255.0 * std::pow(in, 1.0 / (0.45455 * 2.0));
            EXPECT_NEAR(Top(*corrected, x, 0)[1 + c], want, 1.5) << x << " " << c;
        }
}

// Encoding keeps the channels and puts the texture's top row first in the file (read back by the library).
TEST_F(ImageCoding, EncodeToPNGRoundTripsWithTheTopRowFirst)
{
    for (int format : {kTexFormatRGB24, kTexFormatARGB32})
    {
        Texture2D* texture = Make();
        ASSERT_TRUE(texture->InitTexture(5, 3, format, 0, 1));
        ImageReference image;
        ASSERT_TRUE(texture->GetImageReference(image, 0, 0));
        const int bytes = GetBytesFromTextureFormat(format);
        // i * 7 + 3 wraps modulo 256, so neighbouring channel bytes differ and swapped channels
        // would show.
        for (int i = 0; i < 5 * 3 * bytes; ++i)
            image.GetImageData()[i] = UInt8(i * 7 + 3);
        std::vector<UInt8> png;
        ASSERT_TRUE(texture->EncodeToPNG(png));
        // Byte 25 is the IHDR colour type, after the 8-byte signature and the chunk length, type,
        // width, height and bit depth: 2 for RGB, 6 for RGBA.
        EXPECT_EQ(png[25], format == kTexFormatRGB24 ? 2 : 6) << "colour type";

        png_image reader;
        std::memset(&reader, 0, sizeof(reader));
        reader.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&reader, png.data(), png.size()));
        reader.format = PNG_FORMAT_RGBA;
        std::vector<UInt8> rgba(5 * 3 * 4);
        // The library returns RGBA rows top first, so row y of rgba is compared with Top row y.
        ASSERT_TRUE(png_image_finish_read(&reader, nullptr, rgba.data(), 0, nullptr));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
            {
                const UInt8* p = Top(*texture, x, y);
                const UInt8* q = &rgba[size_t(y * 5 + x) * 4];
                // RGB24 bytes read back with alpha 255; ARGB32 stores alpha first, so its colour
                // is p[1] to p[3] and its alpha p[0].
                const UInt8 want[4] = {format == kTexFormatRGB24 ? p[0] : p[1], format == kTexFormatRGB24 ? p[1] : p[2],
                                       format == kTexFormatRGB24 ? p[2] : p[3],
                                       format == kTexFormatRGB24 ? UInt8(255) : p[0]};
                EXPECT_EQ(std::memcmp(q, want, 4), 0) << format << " at " << x << "," << y;
            }

        Texture2D* decoded = Make();
        ASSERT_TRUE(LoadImageIntoTexture(*decoded, png.data(), png.size(), 0, false));
        EXPECT_EQ(decoded->GetTextureFormat(), kTexFormatARGB32);
        EXPECT_EQ(decoded->GetImageWidth(), 5);
    }

    LogCapture log;
    Texture2D* alpha = Make();
    // Alpha8 cannot be encoded: false, a logged message and the vector left empty.
    ASSERT_TRUE(alpha->InitTexture(2, 2, kTexFormatAlpha8, 0, 1));
    std::vector<UInt8> png;
    EXPECT_FALSE(alpha->EncodeToPNG(png));
    EXPECT_TRUE(log.Contains("Unsupported image format - the texture needs to be ARGB32 or RGB24"));
    EXPECT_TRUE(png.empty());
}

// JPEG colour keeps R, G, B in order and the first scanline on top; grey becomes (Y, Y, Y).
TEST_F(ImageCoding, JPEGColourAndGrey)
{
    const UInt8 red[4] = {230, 20, 30, 0}, blue[4] = {10, 40, 220, 0};
    const std::vector<UInt8> colour = MakeJPEG(16, 16, 3, red, blue);
    Texture2D* texture = Make();
    // The texture starts 4 x 4 with a mip chain; loading must give it the image's width and RGB24
    // while keeping the mips.
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatARGB32, Texture2D::kMipmapMask, 1));
    std::string error;
    ASSERT_TRUE(LoadJPEGIntoTexture(*texture, colour.data(), colour.size(), error)) << error;
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_EQ(texture->GetImageWidth(), 16);
    EXPECT_TRUE(texture->HasMipChain());
    for (int c = 0; c < 3; ++c)
    {
        // Row 2 must be near red and row 13 near blue, with 8 of tolerance for JPEG loss, which
        // shows the first scanline stays on top.
        EXPECT_NEAR(Top(*texture, 3, 2)[c], red[c], 8) << c;
        EXPECT_NEAR(Top(*texture, 3, 13)[c], blue[c], 8) << c;
    }

    // Only the first byte of each grey colour is set; loading into the same texture must give
    // three equal channels per pixel.
    const UInt8 light[4] = {200}, dark[4] = {30};
    const std::vector<UInt8> grey = MakeJPEG(8, 8, 1, light, dark);
    ASSERT_TRUE(LoadJPEGIntoTexture(*texture, grey.data(), grey.size(), error)) << error;
    const UInt8* top = Top(*texture, 1, 1);
    EXPECT_EQ(top[0], top[1]);
    EXPECT_EQ(top[1], top[2]);
    EXPECT_NEAR(top[0], 200, 6);
    EXPECT_NEAR(Top(*texture, 1, 6)[0], 30, 6);
}

// What neither decoder takes leaves the 8x8 error image, logged, and true.
TEST_F(ImageCoding, UndecodableDataGiveTheErrorImage)
{
    const UInt8 cyan[4] = {200, 0, 0, 0}, black[4] = {0, 0, 0, 255};
    PNGFixture fixture;
    fixture.width = 32;
    fixture.height = 32;
    std::vector<UInt8> truncated = MakePNG(fixture);
    // Cutting 30 bytes off a valid PNG drops the end of its data.
    truncated.resize(truncated.size() - 30);
    PNGFixture wide;
    // One pixel wider than kMaxDecodedImageSide, so it exceeds the decoder's size limit.
    wide.width = kMaxDecodedImageSide + 1;
    wide.height = 1;
    wide.colorType = 0;
    const std::vector<UInt8> widePNG = MakePNG(wide);
    struct Case
    {
        const char* name;
        std::vector<UInt8> bytes;
    };
    const Case cases[] = {
        {"CMYK JPEG", MakeJPEG(8, 8, 4, cyan, black)},
        {"7 bytes", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}},
        {"truncated PNG", truncated},
        {"oversize PNG", widePNG},
        {"oversize JPEG", MakeJPEG(kMaxDecodedImageSide + 1, 8, 1, cyan, black)},
        {"nothing", {}},
        // A palette chunk declaring 1.9 GB in 103 bytes: skipped unread, never buffered.
        {"huge ancillary chunk",
         {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
          0x00, 0x09, 0x00, 0x00, 0x00, 0x07, 0x02, 0x03, 0x00, 0x00, 0x00, 0xA7, 0xF5, 0x8F, 0xF3, 0x00, 0x00, 0x00,
          0x0C, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73,
          0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x50, 0x4C, 0x54, 0x45, 0x00, 0xFF, 0x00, 0x10, 0xEF, 0x07,
          0x20, 0xDF, 0x06, 0x30, 0xCF, 0x15, 0xF5, 0x47, 0xBF, 0x79, 0x00, 0x00, 0x00, 0x23, 0x01, 0x00, 0x00, 0x00,
          0xF4, 0x00, 0x85, 0x32, 0x09, 0xE5, 0xE5, 0xF1, 0x49, 0x45, 0x4E, 0x44, 0x82}},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        Texture2D* texture = Make();
        ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatARGB32, 0, 1));
        // Loading returns true even when nothing decodes; the texture becomes the error image and
        // the log names the failure.
        EXPECT_TRUE(LoadImageIntoTexture(*texture, c.bytes.data(), c.bytes.size(), 1, false)) << c.name;
        EXPECT_TRUE(IsErrorImage(*texture)) << c.name;
        EXPECT_TRUE(log.Contains("The image could not be decoded")) << c.name;
    }
    // The top row of the question mark: white, white, four red, white, white.
    Texture2D* texture = textures.back();
    // textures.back() is the last case's texture; in RGB24 byte 0 is red and byte 1 green, so
    // white reads green 255 and red reads green 0 with red 255.
    EXPECT_EQ(Top(*texture, 1, 0)[1], 255);
    EXPECT_EQ(Top(*texture, 2, 0)[1], 0);
    EXPECT_EQ(Top(*texture, 2, 0)[0], 255);
}

// A texture that cannot be made the image's size is not written into: the decoder fails and the texture keeps
// its pixels; made unreadable, the texture says so.
TEST_F(ImageCoding, FailedInitTextureLeavesTheOldPixelsAlone)
{
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatARGB32, 0, 1));
    // 2 x 2 ARGB32 is 16 bytes, all set to 0x33 so any overwrite would show.
    std::memset(texture->GetRawImageData(), 0x33, 16);
    PNGFixture fixture;
    fixture.width = 64;
    fixture.height = 64;
    const std::vector<UInt8> png = MakePNG(fixture);
    LogCapture log;
    log.AllowUncheckedErrors();
    // With allocation forced to fail the resize to 64 x 64 cannot happen, so the decoder must
    // report an error and leave the old size and pixels.
    Texture2D::SetAllocationFailureForTests(true);
    std::string error;
    EXPECT_FALSE(LoadPNGIntoTexture(*texture, png.data(), png.size(), error));
    EXPECT_FALSE(error.empty());
    Texture2D::SetAllocationFailureForTests(false);
    EXPECT_EQ(texture->GetImageWidth(), 2);
    EXPECT_EQ(texture->GetRawImageData()[15], 0x33);

    // With the flag off again, loading with true as the last argument takes the new size and
    // leaves the texture reporting that it is not readable.
    EXPECT_TRUE(LoadImageIntoTexture(*texture, png.data(), png.size(), 0, true));
    EXPECT_EQ(texture->GetImageWidth(), 64);
    EXPECT_FALSE(texture->IsReadable());
}

// The image-level reader and writer: RGBA32 rows bottom first, a missing folder fails.
TEST_F(ImageCoding, ImageLevelFilesAndFailures)
{
    const TemporaryFolder folder("vezud-image-coding");
    // An RGB565 image of all 0xFF bytes is white; the writer encodes it and the reader returns it
    // as RGBA32.
    Image image(3, 2, kTexFormatRGB565);
    std::memset(image.GetImageData(), 0xFF, size_t(image.GetRowBytes()) * 2);
    ASSERT_TRUE(EncodeImageToPNGFile(image, folder.File("white.png")));
    Image loaded;
    std::string error;
    ASSERT_TRUE(LoadPNGFileToImage(folder.File("white.png"), loaded, error)) << error;
    EXPECT_EQ(loaded.GetFormat(), kTexFormatRGBA32);
    // Byte 2 of pixel 2 in row 1 is that RGBA32 pixel's blue channel, expected at 255.
    EXPECT_EQ(loaded.GetRowPtr(1)[2 * 4 + 2], 255);

    LogCapture log;
    // A path in a missing folder makes the writer fail with a logged open error; an image without
    // data fails as well.
    EXPECT_FALSE(EncodeImageToPNGFile(image, "/nonexistent-folder/x.png"));
    EXPECT_TRUE(log.Contains("Failed to open file"));
    EXPECT_FALSE(EncodeImageToPNGFile(Image(), folder.File("empty.png")));
}
