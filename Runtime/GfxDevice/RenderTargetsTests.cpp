/*
 * Render-to-texture tests, run on a headless GL context and against a GL call recorder. They cover
 * binding, clearing and reading back a colour and depth surface, drawing its texture, copying the
 * screen into it, clipped readbacks and ReadPixels. They also check the device's storage, mipmap
 * and format choices. Fixture tests that need a target build it with MakeTarget, and TearDown
 * unbinds and frees it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Testing/DeviceOnHeadlessGL.h"
#include "Testing/GLESRecorder.h"
#include "Testing/LogCapture.h"

namespace
{
class RenderTargets : public DeviceOnHeadlessGL
{
protected:
    RenderColorSurface* color = nullptr;
    RenderDepthSurface* depth = nullptr;

    void MakeTarget(int flags = 0)
    {
        // A 16 by 16 colour surface on a fresh texture ID, and a 24-bit depth surface with texture
        // ID 0.
        color = device->CreateRenderColorSurface(CreateTextureID(), 16, 16, flags, kRTFormatARGB32);
        depth = device->CreateRenderDepthSurface(0, 16, 16, kDepthFormat24);
        ASSERT_TRUE(color != nullptr && depth != nullptr);
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            // Back to the main framebuffer first, so the surfaces are no longer active; destroying
            // an active one warns and switches, as the recorded test shows.
            device->SetRenderTargets(0, nullptr, nullptr, -1);
            device->DestroyRenderSurface(color);
            device->DestroyRenderSurface(depth);
        }
        DeviceOnHeadlessGL::TearDown();
    }
    void ClearTo(float r, float g, float b)
    {
        const float rgba[4] = {r, g, b, 1.0F};
        device->Clear(kGfxClearAll, rgba, 1.0F, 0);
    }
};
} // namespace

// Drawing into a colour and depth surface reads back; the main framebuffer keeps its own pixels.
TEST_F(RenderTargets, DrawIntoASurfaceAndReadItBack)
{
    ClearTo(0.0F, 0.0F, 1.0F);
    MakeTarget();
    device->ResetFrameStats();
    EXPECT_TRUE(device->SetRenderTargets(1, &color, depth, 0));
    // Binding the same surfaces again returns false and is not counted, so the change count stays
    // 1.
    EXPECT_FALSE(device->SetRenderTargets(1, &color, depth, 0));
    EXPECT_EQ(device->GetFrameStats().renderTargetChanges, 1);
    device->SetViewport(0, 0, 16, 16);
    ClearTo(1.0F, 0.5F, 0.0F);
    Image image(16, 16, kTexFormatRGB24);
    // RGB24 rows hold three bytes a pixel, so pixel (8, 8) starts at byte 24 of row 8.
    ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 16, 16, 0, 0));
    EXPECT_EQ(image.GetRowPtr(8)[8 * 3 + 0], 255);
    // Half of 255 is 127.5, so green may round either way.
    EXPECT_NEAR(image.GetRowPtr(8)[8 * 3 + 1], 128, 1);
    EXPECT_EQ(image.GetRowPtr(8)[8 * 3 + 2], 0);
    EXPECT_EQ(device->GetCurrentTargetFormat(), kRTFormatARGB32);

    // Colour without depth goes back to the main framebuffer.
    EXPECT_TRUE(device->SetRenderTargets(1, &color, nullptr, 0));
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    unsigned char main[4];
    // Blue without red: the main framebuffer kept the clear made before MakeTarget.
    context.ReadPixel(1, 1, main);
    EXPECT_EQ(main[2], 255);
    EXPECT_EQ(main[0], 0);

    // The surface's texture holds what was drawn: drawn on the main framebuffer it shows orange.
    device->SetViewport(0, 0, kSize, kSize);
    DrawTexturedQuad(color->textureID);
    context.ReadPixel(5, 5, main);
    EXPECT_EQ(main[0], 255);
    EXPECT_NEAR(main[1], 128, 1);
}

// A copy of the screen into the surface's texture, and reads clipped to their image.
TEST_F(RenderTargets, GrabAndClippedReads)
{
    ClearTo(0.0F, 1.0F, 0.0F);
    MakeTarget();
    // Copies the green screen region into the colour texture; a null colour surface fails.
    EXPECT_TRUE(device->GrabIntoRenderTexture(color, depth, 0, 0, 16, 16));
    EXPECT_FALSE(device->GrabIntoRenderTexture(nullptr, depth, 0, 0, 16, 16));
    device->SetRenderTargets(1, &color, depth, 0);
    Image image(8, 8, kTexFormatRGBA32);
    std::memset(image.GetImageData(), 0, 8 * 8 * 4);
    // A negative destination is clipped: nothing is written before the buffer.
    ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 8, 8, -4, -2));
    EXPECT_EQ(image.GetRowPtr(0)[1], 255);
    EXPECT_EQ(image.GetRowPtr(5)[3 * 4 + 1], 255);
    EXPECT_EQ(image.GetRowPtr(6)[1], 0);
    EXPECT_EQ(image.GetRowPtr(0)[4 * 4 + 1], 0);
    EXPECT_TRUE(device->ReadbackImage(image, 0, 0, 0, 8, 0, 0));
    Image floats(2, 2, kTexFormatRGB565);
    EXPECT_FALSE(device->ReadbackImage(floats, 0, 0, 2, 2, 0, 0));
}

// ReadPixels from x = -10 with width 50 reads 40 columns from x = 0.
TEST_F(RenderTargets, ReadPixelsClipsTheSource)
{
    ClearTo(1.0F, 0.0F, 0.0F);
    Texture2D* texture = ProduceObject<Texture2D>();
    texture->ResetToDefaults();
    ASSERT_TRUE(texture->InitTexture(64, 2, kTexFormatRGB24, 0, 1));
    // Every byte is 9, so bytes the reads leave alone still read 9.
    std::memset(texture->GetRawImageData(), 9, 64 * 2 * 3);
    LogCapture log;
    log.AllowUncheckedErrors();
    device->SetViewport(0, 0, kSize, kSize);
    texture->ReadPixels(0, -10, 0, 50, 1, 3, 0, false, false);
    const UInt8* row = texture->GetRawImageData();
    // Writing starts at pixel 3, not 13: clipping the source to x = 0 leaves the destination in
    // place. Pixel 43, past the 40 clipped columns, keeps 9.
    EXPECT_EQ(row[2 * 3], 9);
    EXPECT_EQ(row[3 * 3], 255);
    EXPECT_EQ(row[(3 + 31) * 3], 255); // the framebuffer is 32 wide
    EXPECT_EQ(row[(3 + 40) * 3], 9);
    texture->ReadPixels(0, 0, 0, 8, 1, -4, 1, false, false);
    // With destination x -4, only the last four of eight columns land, at pixels 0..3 of row 1,
    // which starts at byte 64 * 3.
    EXPECT_EQ(row[64 * 3], 255);
    EXPECT_EQ(row[64 * 3 + 4 * 3], 9);
    Object::DestroyLocked(texture);
}

// Leaving a mip-mapped target rebuilds its mips; 24-bit depth only with its extension; the main framebuffer's
// format from its renderbuffer or bits; destroying the active target warns and returns to the main one.
TEST(RenderTargetsRecorded, SwitchesAndFormats)
{
    GLESRecorder gl;
    LogCapture log;
    // The caps are global, so they are saved here and restored at the end.
    const GraphicsCaps saved = GetGraphicsCaps();
    GetGraphicsCaps().hasRenderToTexture = true;
    GetGraphicsCaps().has24bitDepth = false;
    GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGB32] = true;
    GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDepth] = false;
    GfxDevice* device = VEZUD_NEW(GfxDevice, kMemRenderer)();
    RenderColorSurface* color = device->CreateRenderColorSurface(7, 8, 8, kSurfaceCreateMipmap, kRTFormatARGB32);
    RenderDepthSurface* depth = device->CreateRenderDepthSurface(0, 8, 8, kDepthFormat24);
    ASSERT_TRUE(color != nullptr && depth != nullptr);
    // With has24bitDepth off, the 24-bit request becomes a 16-bit renderbuffer.
    const GLCalls expected = {GLCall{"RenderbufferStorageOES", {GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, 8, 8}}};
    EXPECT_EQ(gl.Named("RenderbufferStorageOES"), expected);
    EXPECT_EQ(device->CreateRenderColorSurface(8, 8, 8, 0, kRTFormatDepth), nullptr);
    device->SetRenderTargets(1, &color, depth, 0);
    // Only calls made on leaving the target are counted; the mipmap flag brings one
    // GenerateMipmapOES.
    gl.Clear();
    device->SetRenderTargets(0, nullptr, nullptr, -1);
    EXPECT_EQ(gl.Named("GenerateMipmapOES").size(), 1u);

    // No renderbuffer is bound, so the format comes from the channel bits: 5, 6, 5 and no alpha
    // give RGB565.
    gl.integers[GL_RENDERBUFFER_BINDING_OES] = 0;
    gl.integers[GL_RED_BITS] = 5;
    gl.integers[GL_GREEN_BITS] = 6;
    gl.integers[GL_BLUE_BITS] = 5;
    gl.integers[GL_ALPHA_BITS] = 0;
    EXPECT_EQ(device->GetCurrentTargetFormat(), kRTFormatRGB565);

    device->SetRenderTargets(1, &color, depth, 0);
    device->DestroyRenderSurface(color);
    // The caller's pointer is nulled; it was the active target, so the device warns and unbinds
    // it.
    EXPECT_EQ(color, nullptr);
    EXPECT_TRUE(log.Contains("RenderTexture warning: Destroying active render texture. Switching to main context."));
    EXPECT_EQ(device->GetActiveRenderColorSurface(), nullptr);
    device->DestroyRenderSurface(depth);
    VezudDelete(device, kMemRenderer);
    GetGraphicsCaps() = saved;
}
