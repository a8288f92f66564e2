/*
 * Tests for Texture2D on a headless GL device. Each test builds textures through the fixture's
 * Make, which resets them, names them 'tex', sets nearest filtering, initialises them and
 * registers them for TearDown. Tests then write pixels, either through SetPixels or straight into
 * the raw buffer, and upload. After that they draw a quad and read back the frame, or check logged
 * messages, stored sizes and upload flags. The queue test calls OnAfterLoadThreaded on a second
 * thread while the main thread drains UploadQueuedTextures.
 */
#include "Runtime/Graphics/Texture2D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Graphics/PNGCoding.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Testing/DeviceOnHeadlessGL.h"
#include "Testing/LogCapture.h"
#include "Testing/ReferenceImage.h"

namespace
{
// Owns every texture a test makes through Make; the list is freed only in TearDown, so every
// texture lives to the end of its test.
class Texture2DOnDevice : public DeviceOnHeadlessGL
{
protected:
    std::vector<Texture2D*> textures;

    // Flags default to 0 here, not kMipmapMask as in InitTexture, so a texture has no mip chain
    // unless a test asks for one. Nearest filtering keeps each drawn cell equal to one texel. A
    // failing InitTexture is recorded as a test failure, but the texture is still returned and
    // kept for teardown.
    Texture2D* Make(int width, int height, int format, int flags = 0)
    {
        Texture2D* texture = ProduceObject<Texture2D>();
        texture->ResetToDefaults();
        texture->SetName("tex");
        texture->SetFilterMode(kTexFilterNearest);
        EXPECT_TRUE(texture->InitTexture(width, height, format, flags, 1));
        textures.push_back(texture);
        return texture;
    }
    void TearDown() override
    {
        // Textures are destroyed first, before the base fixture's teardown runs.
        for (Texture2D* texture : textures)
            Object::DestroyLocked(texture);
        DeviceOnHeadlessGL::TearDown();
    }
};

// A fixed colour for each cell of a 4x4 grid, with x and y in 0..3. Red and green step by thirds,
// blue is their sum over 6, and alpha falls from 1 to 0.5; e.g. Cell(3, 1) = (1, 1/3, 2/3, 0.5).
ColorRGBAf Cell(int x, int y)
{
    return ColorRGBAf(x / 3.0F, y / 3.0F, (x + y) / 6.0F, 1.0F - x / 6.0F);
}
} // namespace

// Every writable format: pixels set, read back and, drawn on a quad, shown within 1 per channel.
TEST_F(Texture2DOnDevice, WritableFormatsRoundTripAndDraw)
{
    for (int format : {kTexFormatAlpha8, kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32})
    {
        Texture2D* texture = Make(4, 4, format);
        ColorRGBAf colors[16];
        // Index i maps to x = i % 4 and y = i / 4, the row-major order passed to SetPixels;
        // ReadCell gets the same x and y.
        for (int i = 0; i < 16; ++i)
            colors[i] = Cell(i % 4, i / 4);
        texture->SetPixels(0, 0, 4, 4, 16, colors);
        ColorRGBAf read[16];
        // Read back before Apply, so this check covers the CPU copy and not the uploaded texture.
        ASSERT_TRUE(texture->GetPixels(0, 0, 4, 4, 0, read));
        // No mips are rebuilt and the pixels stay readable, so the next format's pass is
        // unaffected.
        texture->Apply(false, false);
        ASSERT_TRUE(texture->IsUploaded());
        DrawTexturedQuad(texture->GetTextureID());
        for (int i = 0; i < 16; ++i)
        {
            ColorRGBAf expected = colors[i];
            // Alpha8 keeps only alpha, so the expected colour is white with that alpha.
            if (format == kTexFormatAlpha8)
                expected = ColorRGBAf(1, 1, 1, colors[i].a);
            // RGB24 has no alpha channel, so it reads back opaque.
            if (format == kTexFormatRGB24)
                expected.a = 1;
            // Only red and alpha are compared on the CPU copy; green and blue are checked on
            // screen only.
            EXPECT_NEAR(read[i].r, expected.r, 1.0F / 255) << format << " " << i;
            EXPECT_NEAR(read[i].a, expected.a, 1.0F / 255) << format << " " << i;
            // Expected bytes are rounded to nearest; e.g. 1/3 * 255 + 0.5 = 85.5 truncates to 85.
            const unsigned char want[4] = {UInt8(expected.r * 255 + 0.5F), UInt8(expected.g * 255 + 0.5F),
                                           UInt8(expected.b * 255 + 0.5F), UInt8(expected.a * 255 + 0.5F)};
            unsigned char shown[4];
            ReadCell(4, i % 4, i / 4, shown);
            EXPECT_TRUE(Near(shown, want)) << "format " << format << " pixel " << i << ": " << int(shown[0]) << " "
                                           << int(shown[1]) << " " << int(shown[2]) << " " << int(shown[3]);
        }
    }
}

// ARGB4444 keeps alpha in the top nibble in memory; what is drawn has the same colour.
TEST_F(Texture2DOnDevice, ARGB4444ShowsTheStoredColour)
{
    Texture2D* texture = Make(1, 1, kTexFormatARGB4444);
    const UInt16 word = 0x7C42; // alpha 7, red C, green 4, blue 2
    std::memcpy(texture->GetRawImageData(), &word, 2);
    texture->UploadToGfxDevice(false);
    DrawTexturedQuad(texture->GetTextureID());
    unsigned char shown[4];
    ReadCell(1, 0, 0, shown);
    // Each 4-bit value n widens to n * 17 (0xC to 0xCC, 0x7 to 0x77), so the drawn colour is the
    // stored one scaled to 8 bits.
    const unsigned char want[4] = {0xCC, 0x44, 0x22, 0x77};
    EXPECT_TRUE(Near(shown, want)) << int(shown[0]) << " " << int(shown[1]) << " " << int(shown[2]) << " "
                                   << int(shown[3]);
}

// BGRA32 goes up natively; PVRTC is decoded on the CPU; a float texture and a PVRTC one of a size that is not a
// power of two (its scaled copy) show magenta.
TEST_F(Texture2DOnDevice, BGRAUploadsPVRTCDecodesAndUndecodableLevelsShowMagenta)
{
    // BGRA32 stores blue first, so the bytes {30, 20, 10, 255} must show as red 10, green 20, blue
    // 30.
    Texture2D* bgra = Make(1, 1, kTexFormatBGRA32);
    const UInt8 bytes[4] = {30, 20, 10, 255};
    std::memcpy(bgra->GetRawImageData(), bytes, 4);
    bgra->UploadToGfxDevice(false);
    DrawTexturedQuad(bgra->GetTextureID());
    unsigned char shown[4];
    ReadCell(1, 0, 0, shown);
    const unsigned char want[4] = {10, 20, 30, 255};
    EXPECT_TRUE(Near(shown, want));

    LogCapture log;
    // Reporting PVRTC RGB4 as unsupported forces the CPU decode path, whose warning is checked
    // after the loop.
    GetGraphicsCaps().supportsTextureFormat[kTexFormatPVRTC_RGB4] = false;
    // Solid green blocks: colour words A and B opaque green.
    const UInt8 greenBlock[8] = {0, 0, 0, 0, 0xE0, 0x83, 0xE0, 0x83};
    const unsigned char green[4] = {0, 255, 0, 255};
    const unsigned char magenta[4] = {255, 0, 255, 255};
    struct Case
    {
        int format, width;
        const unsigned char* shown;
    };
    // The height is 8 in every case, so only the 12-wide PVRTC texture has a side that is not a
    // power of two.
    const Case cases[] = {
        {kTexFormatPVRTC_RGB4, 8, green}, {kTexFormatPVRTC_RGB4, 12, magenta}, {kTexFormatRGBAFloat, 8, magenta}};
    for (const Case& c : cases)
    {
        Texture2D* texture = Make(c.width, 8, c.format);
        // Fills exactly one image's bytes: the float texture with one repeated byte, the PVRTC
        // ones by repeating the 8-byte block.
        for (int i = 0; i < texture->GetCompleteImageSize(); ++i)
            texture->GetRawImageData()[i] = c.format == kTexFormatRGBAFloat ? 0x5A : greenBlock[i % 8];
        texture->UploadToGfxDevice(false);
        DrawTexturedQuad(texture->GetTextureID());
        // Only the cell at (0, 0) is checked; with every block identical, that one cell stands for
        // the whole texture.
        ReadCell(1, 0, 0, shown);
        EXPECT_TRUE(Near(shown, c.shown))
            << c.format << " " << c.width << ": " << int(shown[0]) << " " << int(shown[1]) << " " << int(shown[2]);
    }
    // Both messages are checked once after the loop, since the capture holds the log of all three
    // cases.
    EXPECT_TRUE(log.Contains("WARNING: PVRTC texture format is not supported, decompressing texture"));
    EXPECT_TRUE(log.Contains("Float blitting is not supported in the standalone player"));
}

// A size that is not a power of two uploads a scaled and a padded power-of-two copy.
TEST_F(Texture2DOnDevice, NonPowerOfTwoUploadsTwoCopies)
{
    // 100x60 rounds up to 128x64, the next powers of two, which both the GL size and the texel
    // sizes reflect.
    Texture2D* npot = Make(100, 60, kTexFormatRGB24);
    // Every byte is 200, so any texel of the padded copy, including the repeated edge, reads 200
    // in red.
    std::memset(npot->GetRawImageData(), 200, size_t(npot->GetCompleteImageSize()));
    npot->UploadToGfxDevice(false);
    EXPECT_EQ(npot->GetGLWidth(), 128);
    EXPECT_EQ(npot->GetGLHeight(), 64);
    EXPECT_FLOAT_EQ(npot->GetTexelSizeX(), 1.0F / 128);
    EXPECT_FLOAT_EQ(npot->GetTexelSizeY(), 1.0F / 64);
    EXPECT_TRUE(npot->IsPaddedUploaded());
    EXPECT_NE(npot->GetPaddedTextureID(), npot->GetTextureID());
    DrawTexturedQuad(npot->GetPaddedTextureID());
    unsigned char shown[4];
    context.ReadPixel(kSize - 1, kSize - 1, shown); // the repeated edge
    EXPECT_EQ(shown[0], 200);

    // 64x64 is already a power of two: no padded copy is made, and GetPaddedTextureID falls back
    // to the main ID.
    Texture2D* pot = Make(64, 64, kTexFormatRGB24);
    pot->UploadToGfxDevice(false);
    EXPECT_FALSE(pot->IsPaddedUploaded());
    EXPECT_EQ(pot->GetPaddedTextureID(), pot->GetTextureID());
}

// An unreadable texture drops its pixels at its first upload; pixel access then reports it.
TEST_F(Texture2DOnDevice, UnreadableTextureKeepsNoPixels)
{
    Texture2D* texture = Make(4, 4, kTexFormatRGBA32);
    texture->SetIsReadable(false);
    // The first upload of an unreadable texture frees the pixels and zeroes the stored image size.
    texture->UploadToGfxDevice(false);
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_EQ(texture->GetCompleteImageSize(), 0);
    LogCapture log;
    // Access without pixels logs and returns opaque white instead of failing.
    EXPECT_EQ(texture->GetPixel(0, 1, 1), ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(log.Contains("Texture 'tex' is not readable, the texture memory can not be accessed from scripts."));
}

// Ranges, short arrays, bad indices and allocations that fail leave the texture as it was.
TEST_F(Texture2DOnDevice, InitAndPixelAccessRefuseBadRequests)
{
    LogCapture log;
    Texture2D* texture = Make(4, 4, kTexFormatRGBA32);
    // 10001 is one past the 10000 limit; the logged text is matched exactly as written.
    EXPECT_FALSE(texture->InitTexture(10001, 1, kTexFormatARGB32, 0, 1));
    EXPECT_TRUE(log.Contains("Texture has out of range widht / height"));
    EXPECT_FALSE(texture->InitTexture(-1, 1, kTexFormatARGB32, 0, 1));
    // Format 25 is refused as unknown. After three refusals the texture keeps its 4x4 size.
    EXPECT_FALSE(texture->InitTexture(4, 4, 25, 0, 1));
    EXPECT_TRUE(log.Contains("TextureFormat is invalid!"));
    EXPECT_EQ(texture->GetImageWidth(), 4);

    // Makes the next pixel allocation fail; the old buffer pointer and width must survive the
    // failed re-init. The switch is static, so it is turned off straight after.
    Texture2D::SetAllocationFailureForTests(true);
    UInt8* before = texture->GetRawImageData();
    EXPECT_FALSE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1));
    Texture2D::SetAllocationFailureForTests(false);
    EXPECT_TRUE(log.Contains("bytes of pixel memory could not be allocated"));
    EXPECT_EQ(texture->GetRawImageData(), before);
    EXPECT_EQ(texture->GetImageWidth(), 4);

    ColorRGBAf colors[16] = {};
    log.Clear();
    // 15 colours for a 16-pixel rectangle.
    texture->SetPixels(0, 0, 4, 4, 15, colors);
    EXPECT_TRUE(log.Contains("Array size must be at least width*height"));
    // x 2 plus width 4 reaches 6, past the texture width of 4.
    texture->SetPixels(2, 0, 4, 4, 16, colors);
    EXPECT_TRUE(log.Contains("Texture rectangle is out of bounds"));
    // Script values near INT_MAX must not wrap past the bounds check.
    texture->SetPixels(0x7FFFFFFE, 0, 4, 1, 16, colors);
    EXPECT_TRUE(log.Contains("Texture rectangle is out of bounds"));
    EXPECT_FALSE(texture->GetPixels(0x7FFFFFFE, 0, 4, 1, 0, colors));
    // The logged sum appears as 2147483646 + 4 and not as a wrapped value.
    EXPECT_TRUE(log.Contains("Texture rectangle is out of bounds (2147483646 + 4 > 4)"));
    // Image index 1 on a one-image texture is refused and returns white.
    EXPECT_EQ(texture->GetPixel(1, 0, 0), ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(log.Contains("GetPixel called on an undefined image (valid values are 0 - 0"));
    // The texture was made without the mip flag, so it has one level and level 3 is invalid.
    EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 3, colors));
    EXPECT_TRUE(log.Contains("Invalid mip level"));

    // The largest size allowed: 10000 * 10000 * 4 bytes = 400000000, which still fits in an int.
    Texture2D* large = Make(10000, 10000, kTexFormatARGB32);
    EXPECT_EQ(large->GetCompleteImageSize(), 400000000);
}

// Stored sizes must describe the bytes that follow them; a texture that does not keeps no pixels.
TEST_F(Texture2DOnDevice, ReadChecksTheStoredSizes)
{
    // 4x2 RGB24 is 4 * 2 * 3 = 24 bytes, all set to 7.
    Texture2D* source = Make(4, 2, kTexFormatRGB24);
    std::memset(source->GetRawImageData(), 7, 24);
    SerializeBuffer bytes;
    WriteObjectToBuffer(*source, bytes);
    Texture2D* copy = Make(1, 1, kTexFormatRGB24);
    // Reading into a 1x1 texture replaces its size and pixels with the stored ones.
    ASSERT_TRUE(ReadObjectFromBuffer(*copy, bytes.data(), bytes.size()));
    ASSERT_NE(copy->GetRawImageData(), nullptr);
    EXPECT_EQ(copy->GetImageWidth(), 4);
    EXPECT_EQ(copy->GetRawImageData()[23], 7);

    // Width, height, image size: patch the image size, then the count.
    const SInt32 fields[3] = {4, 2, 24};
    // Scans byte by byte for width, height and image size stored next to each other as native
    // 32-bit values.
    size_t at = 0;
    for (; at + 12 <= bytes.size(); ++at)
        if (std::memcmp(bytes.data() + at, fields, 12) == 0)
            break;
    // If no match is found, the loop leaves at + 12 past the end, and this assertion stops the
    // test.
    ASSERT_LT(at + 12, bytes.size());
    LogCapture log;
    SerializeBuffer tampered = bytes;
    // Only the image size is replaced, so it no longer matches 4 * 2 * 3 = 24 while width and
    // height stay.
    const SInt32 wrongSize = 0x7FFFFFF0;
    std::memcpy(tampered.data() + at + 8, &wrongSize, 4);
    // The read's return value is not checked; only the pixels and the log are.
    ReadObjectFromBuffer(*copy, tampered.data(), tampered.size());
    EXPECT_EQ(copy->GetRawImageData(), nullptr);
    EXPECT_TRUE(log.Contains("its image size does not match its width, height and format"));
}

// Textures read on a loading thread queue for the main thread's upload; none is lost while both run.
TEST_F(Texture2DOnDevice, QueuedTexturesUploadOnTheMainThread)
{
    std::vector<Texture2D*> queued;
    // One batch above 512 KiB, the rest small.
    queued.push_back(Make(512, 512, kTexFormatRGBA32));
    for (int i = 0; i < 16; ++i)
        queued.push_back(Make(8, 8, kTexFormatRGBA32));
    // The loader queues the textures from another thread while the main loop drains the queue, so
    // queueing and draining overlap.
    std::thread loader(
        [&]
        {
            for (Texture2D* texture : queued)
                texture->OnAfterLoadThreaded();
        });
    auto allUploaded = [&]
    {
        for (Texture2D* texture : queued)
            if (!texture->IsUploaded())
                return false;
        return true;
    };
    // Up to 2000 rounds of 1 ms each, stopping as soon as every texture is uploaded.
    for (int round = 0; round < 2000 && !allUploaded(); ++round)
    {
        Texture2D::UploadQueuedTextures();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    loader.join();
    // A last drain after join picks up textures queued after the final round.
    Texture2D::UploadQueuedTextures();
    EXPECT_TRUE(allUploaded());
}

// A bilinear-filtered, mip-mapped texture drawn over the frame matches the committed reference frame within 1.
// VEZUD_WRITE_REFERENCE_IMAGES=1 writes the reference instead.
TEST_F(Texture2DOnDevice, DrawnQuadMatchesTheReferenceImage)
{
    // The mipmap flag is passed here, unlike in the other tests, so Apply(true, ...) has levels to
    // rebuild.
    Texture2D* texture = Make(8, 8, kTexFormatRGBA32, Texture2D::kMipmapMask);
    texture->SetFilterMode(kTexFilterBilinear);
    texture->SetWrapMode(kTexWrapClamp);
    ColorRGBAf colors[64];
    for (int i = 0; i < 64; ++i)
        colors[i] = ColorRGBAf((i % 8) / 7.0F, (i / 8) / 7.0F, ((i % 8) + (i / 8)) % 2 ? 1.0F : 0.0F, 1.0F);
    texture->SetPixels(0, 0, 8, 8, 64, colors);
    texture->Apply(true, false);
    DrawTexturedQuad(texture->GetTextureID());

    Image frame(kSize, kSize, kTexFormatRGBA32);
    // Pack alignment 1 makes the rows read into the image buffer lie back to back.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, frame.GetImageData());
    // Any non-empty result from the comparison fails the test.
    EXPECT_EQ(CompareWithReferenceImage(frame, std::string(VEZUD_GRAPHICS_TEST_DATA) + "/TexturedQuad.png", 1), "");
}
