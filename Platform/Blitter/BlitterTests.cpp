/*
 * Tests the public blitter entry points. Each format encodes and decodes a known colour, and small
 * Alpha8 images scale to hand-worked values in each mode. Bad formats, surfaces and modes return
 * their codes without writing, and the fast path matches the plain path byte for byte over every
 * format pair, size and mode. Picture gives each image padded rows prefilled with 0xEE, so any
 * stray write shows, and BlitBoth runs Blit and BlitPlain on copies of one destination and
 * requires identical bytes.
 */
#include "Platform/Blitter/Blitter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace blitter;

namespace
{
// No intensity mask and an 8-bit alpha: the same format the row kernels call Alpha8.
const PixelFormat kAlpha8 = MakeIntensityFormat(8, 0, 0xFF);
const PixelFormat kRGB24 = MakePixelFormat(24, 0xFF, 0xFF00, 0xFF0000, 0);
const PixelFormat kRGBA32 = MakePixelFormat(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
const PixelFormat kARGB32 = MakePixelFormat(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF);
const PixelFormat kBGRA32 = MakePixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
const PixelFormat kRGB565 = MakePixelFormat(16, 0xF800, 0x07E0, 0x001F, 0);
const PixelFormat kARGB4444 = MakePixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
const PixelFormat kRGBA4444 = MakePixelFormat(16, 0xF000, 0x0F00, 0x00F0, 0x000F);
// Formats no row kernel knows: they take the plain path in both entry points.
const PixelFormat kGrey8 = MakeIntensityFormat(8, 0xFF, 0);
const PixelFormat kGreyAlpha16 = MakeIntensityFormat(16, 0xFF, 0xFF00);
const PixelFormat kRGB10A2 = MakePixelFormat(32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000);
// A 128-bit format that Blit and BlitPlain refuse with kBlitFloatUnsupported but FlipVertical
// accepts.
const PixelFormat kFloat = MakePixelFormat(128, 2, 4, 8, 1, false);

// Pixels with a row pitch of their own; padding bytes start as 0xEE and must stay so.
struct Picture
{
    // pitch is the packed row plus padding bytes, and every byte, padding included, starts at
    // 0xEE.
    Picture(int width, int height, const PixelFormat& format, int padding = 0)
        : width(width)
        , height(height)
        , pitch(width * BytesPerPixel(format) + padding)
        , format(format)
        , bytes(size_t(pitch) * height, 0xEE)
    {
    }
    Surface AsSurface() { return MakeSurface(width, height, pitch, format, bytes.data()); }
    // Returns the address of pixel (x, y) with no bounds check.
    uint8_t* Pixel(int x, int y) { return bytes.data() + y * pitch + x * BytesPerPixel(format); }
    int width;
    int height;
    int pitch;
    PixelFormat format;
    std::vector<uint8_t> bytes;
};

Picture FromBytes(int width, int height, const PixelFormat& format, const std::vector<uint8_t>& pixels)
{
    Picture picture(width, height, format);
    // Replaces the whole buffer, so pixels must hold exactly pitch*height bytes, which here is
    // packed rows with no padding.
    picture.bytes = pixels;
    return picture;
}

// Runs both entry points into copies of the destination; they must agree.
std::vector<uint8_t> BlitBoth(Picture& destination, Picture& source, int mode)
{
    // The copy is taken before either blit, so both entry points start from the same bytes,
    // including untouched 0xEE.
    Picture plain = destination;
    EXPECT_EQ(BlitPlain(plain.AsSurface(), source.AsSurface(), mode), kBlitOK);
    EXPECT_EQ(Blit(destination.AsSurface(), source.AsSurface(), mode), kBlitOK);
    EXPECT_EQ(plain.bytes, destination.bytes);
    return destination.bytes;
}

// One colour, (0x33, 0x66, 0x99, 0xCC), in each format, and what that pixel reads back as in RGBA32.
struct FormatCase
{
    const char* name;
    PixelFormat format;
    std::vector<uint8_t> encoded;
    std::vector<uint8_t> decoded;
};

const std::vector<FormatCase>& FormatCases()
{
    // RGB565 shows rounding loss: 0x33, 0x66 and 0x99 round to 6, 25 and 19, which packs to
    // 0x3333, and these widen back to 0x31, 0x65 and 0x9C. The 4-bit formats round-trip exactly,
    // since 0x33 rounds to 3 and 3 widens back to 0x33. The grey values are produced by the plain
    // path, because no row kernel handles Grey8 or GreyAlpha16.
    static const std::vector<FormatCase> cases = {
        {"RGBA32", kRGBA32, {0x33, 0x66, 0x99, 0xCC}, {0x33, 0x66, 0x99, 0xCC}},
        {"ARGB32", kARGB32, {0xCC, 0x33, 0x66, 0x99}, {0x33, 0x66, 0x99, 0xCC}},
        {"BGRA32", kBGRA32, {0x99, 0x66, 0x33, 0xCC}, {0x33, 0x66, 0x99, 0xCC}},
        {"RGB24", kRGB24, {0x33, 0x66, 0x99}, {0x33, 0x66, 0x99, 0xFF}},
        {"Alpha8", kAlpha8, {0xCC}, {0xFF, 0xFF, 0xFF, 0xCC}},
        {"ARGB4444", kARGB4444, {0x69, 0xC3}, {0x33, 0x66, 0x99, 0xCC}},
        {"RGBA4444", kRGBA4444, {0x9C, 0x36}, {0x33, 0x66, 0x99, 0xCC}},
        {"RGB565", kRGB565, {0x33, 0x33}, {0x31, 0x65, 0x9C, 0xFF}},
        {"Grey8", kGrey8, {0x5D}, {0x5D, 0x5D, 0x5D, 0xFF}},
        {"GreyAlpha16", kGreyAlpha16, {0x5D, 0xCC}, {0x5D, 0x5D, 0x5D, 0xCC}},
    };
    return cases;
}

TEST(Blitter, EachFormatEncodesAndDecodesAKnownColour)
{
    for (const FormatCase& c : FormatCases())
    {
        SCOPED_TRACE(c.name);
        Picture colour = FromBytes(1, 1, kRGBA32, {0x33, 0x66, 0x99, 0xCC});
        Picture encoded(1, 1, c.format);
        // Encodes from RGBA32 with a copy blit, then decodes that result back into RGBA32.
        EXPECT_EQ(BlitBoth(encoded, colour, kBlitCopy), c.encoded);
        Picture decoded(1, 1, kRGBA32);
        EXPECT_EQ(BlitBoth(decoded, encoded, kBlitCopy), c.decoded);
    }
}

// Alpha8 pixels 0..15 in a 4x4 grid, row by row.
Picture Ramp4x4()
{
    // The pixel at (x, y) is 16*(4y+x).
    std::vector<uint8_t> pixels(16);
    for (int i = 0; i < 16; ++i)
        pixels[i] = uint8_t(i * 16);
    return FromBytes(4, 4, kAlpha8, pixels);
}

struct ScaleCase
{
    const char* name;
    Picture source;
    int width;
    int height;
    int mode;
    std::vector<uint8_t> expected; // Alpha8 destination, 0xEE where nothing is written
};

TEST(Blitter, ModesScaleKnownImages)
{
    std::vector<ScaleCase> cases = {
        {"copy keeps the overlap from row 0",
         FromBytes(3, 2, kAlpha8, {1, 2, 3, 4, 5, 6}),
         2,
         3,
         kBlitCopy,
         {1, 2, 4, 5, 0xEE, 0xEE}},
        {"point halving takes the pixels under the centres", Ramp4x4(), 2, 2, kBlitPoint, {80, 112, 208, 240}},
        {"point doubling repeats pixels",
         FromBytes(2, 2, kAlpha8, {1, 2, 3, 4}),
         4,
         4,
         kBlitPoint,
         {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}},
        {"point to odd sizes", FromBytes(3, 1, kAlpha8, {1, 2, 3}), 5, 1, kBlitPoint, {1, 1, 2, 3, 3}},
        {"bilinear halving averages 2x2 blocks", Ramp4x4(), 2, 2, kBlitBilinear, {40, 72, 168, 200}},
        {"bilinear doubling weighs the centres",
         FromBytes(2, 1, kAlpha8, {0, 255}),
         4,
         1,
         kBlitBilinear,
         {0, 64, 191, 255}},
        {"bilinear at the same size copies", FromBytes(3, 1, kAlpha8, {7, 99, 200}), 3, 1, kBlitBilinear, {7, 99, 200}},
        {"bilinear to one pixel takes the centre",
         FromBytes(3, 3, kAlpha8, {0, 0, 0, 0, 77, 0, 0, 0, 0}),
         1,
         1,
         kBlitBilinear,
         {77}},
        {"bilinear from one pixel fills", FromBytes(1, 1, kAlpha8, {9}), 3, 2, kBlitBilinear, {9, 9, 9, 9, 9, 9}},
        {"point from one pixel fills", FromBytes(1, 1, kAlpha8, {9}), 2, 3, kBlitPoint, {9, 9, 9, 9, 9, 9}},
    };
    for (ScaleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Picture destination(c.width, c.height, kAlpha8);
        EXPECT_EQ(BlitBoth(destination, c.source, c.mode), c.expected);
    }
}

TEST(Blitter, BilinearHalvingOfColourAveragesEachChannel)
{
    // 2x2 RGB24 into one RGBA32 pixel: rounded means, alpha opaque.
    Picture source = FromBytes(2, 2, kRGB24, {0, 10, 255, 1, 20, 255, 2, 30, 0, 4, 41, 0});
    Picture destination(1, 1, kRGBA32);
    // Red sums 0+1+2+4 to (7+2)>>2 = 2, green sums 101 to (101+2)>>2 = 25, and blue sums 510 to
    // (510+2)>>2 = 128. Alpha is 255 because RGB24 has none.
    EXPECT_EQ(BlitBoth(destination, source, kBlitBilinear), (std::vector<uint8_t>{2, 25, 128, 255}));
}

TEST(Blitter, FloatSurfacesAreRefusedAndNothingIsWritten)
{
    Picture floats(2, 2, kFloat);
    Picture bytes(2, 2, kRGBA32);
    for (int mode : {kBlitCopy, kBlitPoint, kBlitBilinear})
    {
        EXPECT_EQ(Blit(bytes.AsSurface(), floats.AsSurface(), mode), kBlitFloatUnsupported);
        EXPECT_EQ(Blit(floats.AsSurface(), bytes.AsSurface(), mode), kBlitFloatUnsupported);
        EXPECT_EQ(BlitPlain(bytes.AsSurface(), floats.AsSurface(), mode), kBlitFloatUnsupported);
    }
    // No refused call, in either direction, wrote to the RGBA32 picture.
    EXPECT_EQ(bytes.bytes, std::vector<uint8_t>(16, 0xEE));
    EXPECT_STREQ(BlitResultMessage(kBlitFloatUnsupported), "Float blitting is not supported in the standalone player");
}

TEST(Blitter, BadFormatsSurfacesAndModesAreRefused)
{
    Picture source(2, 2, kRGBA32);
    Picture destination(2, 2, kRGBA32);
    const std::vector<uint8_t> untouched = destination.bytes;
    struct Case
    {
        const char* name;
        Surface destination;
        Surface source;
        int mode;
        BlitResult expected;
    };
    // Takes the surface by value, so each case changes a copy and s and d stay valid.
    auto with = [](Surface surface, auto change)
    {
        change(surface);
        return surface;
    };
    const Surface s = source.AsSurface();
    const Surface d = destination.AsSurface();
    // Each case breaks one field: masks must be nonzero, contiguous, disjoint and inside the pixel
    // width, and the bit count must be whole bytes. Pixels must be non-null and sizes positive,
    // and the pitch must cover a row, here 2*4 = 8 bytes. Modes 0 to 2 are accepted, while 3 and
    // -1 are not.
    const Case cases[] = {
        {"all masks zero", with(d, [](Surface& x) { x.format = MakePixelFormat(32, 0, 0, 0, 0); }), s, 0,
         kBlitInvalidFormat},
        {"mask with a gap", with(d, [](Surface& x) { x.format.red = 0x05; }), s, 0, kBlitInvalidFormat},
        {"overlapping masks", with(d, [](Surface& x) { x.format.green = 0x1FF; }), s, 0, kBlitInvalidFormat},
        {"mask beyond the pixel",
         with(s,
              [](Surface& x)
              {
                  x.format = kRGB565;
                  x.format.red = 0x1F800;
              }),
         s, 0, kBlitInvalidFormat},
        {"12 bits", d, with(s, [](Surface& x) { x.format.bits = 12; }), 0, kBlitInvalidFormat},
        {"no pixels", d, with(s, [](Surface& x) { x.pixels = nullptr; }), 0, kBlitInvalidSurface},
        {"no width", with(d, [](Surface& x) { x.width = 0; }), s, 1, kBlitInvalidSurface},
        {"negative height", d, with(s, [](Surface& x) { x.height = -1; }), 2, kBlitInvalidSurface},
        {"pitch shorter than a row", with(d, [](Surface& x) { x.pitch = 7; }), s, 0, kBlitInvalidSurface},
        {"mode 3", d, s, 3, kBlitInvalidMode},
        {"mode -1", d, s, -1, kBlitInvalidMode},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Blit(c.destination, c.source, c.mode), c.expected);
        EXPECT_EQ(BlitPlain(c.destination, c.source, c.mode), c.expected);
        // Every result code has a non-empty message.
        EXPECT_NE(std::string(BlitResultMessage(c.expected)), "");
    }
    EXPECT_EQ(destination.bytes, untouched);
}

TEST(Blitter, FlipExchangesRowsAndKeepsThePadding)
{
    // Odd width and height, a pitch longer than the row, and a one-row picture that stays as it is.
    Picture picture(3, 3, kRGB24, 5);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            std::memset(picture.Pixel(x, y), 10 * y + x, 3);
    Picture expected = picture;
    for (int y = 0; y < 3; ++y)
        std::memcpy(expected.Pixel(0, y), picture.Pixel(0, 2 - y), 9);
    EXPECT_EQ(FlipVertical(picture.AsSurface()), kBlitOK);
    EXPECT_EQ(picture.bytes, expected.bytes);

    Picture row = FromBytes(2, 1, kRGBA32, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(FlipVertical(row.AsSurface()), kBlitOK);
    EXPECT_EQ(row.bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    Picture floats(1, 2, kFloat);
    floats.bytes[0] = 1;
    // Each float row is 16 bytes, so byte 0 of the top row moves to byte 16.
    EXPECT_EQ(FlipVertical(floats.AsSurface()), kBlitOK);
    EXPECT_EQ(floats.bytes[16], 1);
    EXPECT_EQ(FlipVertical(MakeSurface(1, 1, 4, kRGBA32, nullptr)), kBlitInvalidSurface);
}

// The fast paths against the plain one: every pair of formats, every mode, sizes that halve, grow, shrink oddly
// and keep one pixel, rows padded, seeded random pixels.
TEST(Blitter, FastPathsAgreeWithThePlainPath)
{
    const PixelFormat formats[] = {kAlpha8,   kRGB24,    kRGBA32, kARGB32,      kBGRA32, kRGB565,
                                   kARGB4444, kRGBA4444, kGrey8,  kGreyAlpha16, kRGB10A2};
    struct Size
    {
        int sourceWidth, sourceHeight, width, height;
    };
    // The sizes are a halving, the same size, growth, odd shrinking, one pixel grown, and a row
    // shrunk to one pixel.
    const Size sizes[] = {{16, 8, 8, 4}, {7, 5, 7, 5}, {5, 3, 13, 7}, {13, 9, 4, 3}, {1, 1, 3, 2}, {6, 1, 1, 1}};
    // A fixed seed keeps the random pixels, padding bytes included, the same on every run.
    std::mt19937 random(26);
    for (const PixelFormat& from : formats)
        for (const PixelFormat& to : formats)
            for (const Size& size : sizes)
                for (int mode : {kBlitCopy, kBlitPoint, kBlitBilinear})
                {
                    SCOPED_TRACE(testing::Message() << "bits " << from.bits << " red " << from.red << " to bits "
                                                    << to.bits << " red " << to.red << " mode " << mode << " size "
                                                    << size.sourceWidth << "x" << size.sourceHeight);
                    // Source rows carry 3 padding bytes and destination rows 2, so both the reads
                    // and the untouched padding are compared.
                    Picture source(size.sourceWidth, size.sourceHeight, from, 3);
                    for (uint8_t& byte : source.bytes)
                        byte = uint8_t(random());
                    Picture destination(size.width, size.height, to, 2);
                    Picture plain = destination;
                    ASSERT_EQ(Blit(destination.AsSurface(), source.AsSurface(), mode), kBlitOK);
                    ASSERT_EQ(BlitPlain(plain.AsSurface(), source.AsSurface(), mode), kBlitOK);
                    // ASSERT stops at the first mismatch, and the trace names the formats, mode
                    // and source size.
                    ASSERT_EQ(destination.bytes, plain.bytes);
                }
}
} // namespace
