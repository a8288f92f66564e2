// Texture pixels from scripts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/ScriptGraphicsTest.h"

namespace
{
using Texture2DBindings = ScriptGraphicsTest;
} // namespace

// MakeTexture returns a managed wrapper; converting it with ScriptingObjectToNative gives the
// engine Texture2D whose defaults are checked here: ARGB32, a mip chain and colour space 1.
TEST_F(Texture2DBindings, DefaultsLevelSizesAndRefusedBlocks)
{
    MonoObject* managed = MonoTestHost::CallTestMethod("GraphicsProbe", "MakeTexture");
    Texture2D* texture = ScriptingObjectToNative<Texture2D>(managed);
    // ASSERT rather than EXPECT, so a wrapper without a native texture ends the test before the
    // pointer is used.
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_TRUE(texture->HasMipChain());
    EXPECT_EQ(texture->GetColorSpace(), 1); // not linear
    // Level 9 of a 256 x 64 texture is past its last: a 1 x 1 block, and the texture says so.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GraphicsProbe", "TextureSizes"), "");
    // With each side halved and floored at 1, a 256 x 64 chain runs 256x64, 128x32, 64x16, 32x8,
    // 16x4, 8x2, 4x1, 2x1, 1x1. That is levels 0 to 8, so asking for level 9 must leave this
    // message in the log.
    EXPECT_TRUE(log.Contains("Invalid mip level"));
}

TEST_F(Texture2DBindings, InvalidSizesAndUnreadableTexturesRaise)
{
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GraphicsProbe", "InvalidTexture"), "");
    // The messages logged by the invalid-size call are taken here, before the Unreadable call
    // runs.
    log.Take();
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GraphicsProbe", "Unreadable"), "");
}

TEST_F(Texture2DBindings, EncodedPixelsDecodeBack)
{
    MonoArray* png = reinterpret_cast<MonoArray*>(MonoTestHost::CallTestMethod("GraphicsProbe", "EncodeRedGreen"));
    ASSERT_NE(png, nullptr);
    const UInt8* bytes = mono_array_addr(png, UInt8, 0);
    // The managed bytes are copied into a native vector, which LoadPNGMemoryToImage then reads by
    // pointer and size.
    const std::vector<UInt8> data(bytes, bytes + GetScriptingArrayLength(png));
    Image image;
    std::string error;
    ASSERT_TRUE(LoadPNGMemoryToImage(data.data(), data.size(), image, error)) << error;
    ASSERT_EQ(image.GetWidth(), 2);
    ASSERT_EQ(image.GetHeight(), 1);
    // Pixels (0, 0) and (1, 0) of the 2 x 1 decoded image should come back as opaque red and
    // opaque green, in components from 0 to 255.
    const ColorRGBA left = GetImagePixel(image.GetImageData(), 2, 1, image.GetFormat(), 1, 0, 0);
    const ColorRGBA right = GetImagePixel(image.GetImageData(), 2, 1, image.GetFormat(), 1, 1, 0);
    EXPECT_EQ((std::vector<int>{left.r, left.g, left.b, left.a}), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ((std::vector<int>{right.r, right.g, right.b, right.a}), (std::vector<int>{0, 255, 0, 255}));
}
