/*
 * Tests texture IDs, sampling settings and uploads against a device whose OpenGL ES calls are
 * recorded instead of executed. Each test forces graphics caps, installs a fresh device and a
 * default Texture2D, then inspects the recorded calls by name and argument position. The fixture
 * puts back the caps, the device and the global texture modes afterwards.
 */
#include "Runtime/Graphics/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Testing/GLESRecorder.h"
#include "Testing/LogCapture.h"
#include "Testing/PlayerClasses.h"

namespace
{
// A device on the recording table as the instance.
class TextureSettingsRecorded : public ::testing::Test
{
protected:
    GLESRecorder gl;
    LogCapture log;
    // Copied when the fixture is built, before SetUp changes the caps, so TearDown can restore
    // them.
    GraphicsCaps savedCaps = GetGraphicsCaps();
    GfxDevice* device = nullptr;
    Texture2D* texture = nullptr;

    void SetUp() override
    {
        RegisterPlayerClassesOnce();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxTexUnits = 2;
        caps.hasAnisoFilter = true;
        caps.maxAnisoLevel = 16;
        caps.maxTextureSize = 1024;
        caps.hasMipMaxLevel = true;
        device = VEZUD_NEW(GfxDevice, kMemRenderer)();
        SetGfxDeviceInstance(device);
        texture = ProduceObject<Texture2D>();
        texture->ResetToDefaults();
        // Drops the calls made while creating the device and texture, so each test sees only its
        // own.
        gl.Clear();
        log.Clear();
    }
    void TearDown() override
    {
        // Destroys the texture while the device is still installed, then resets the global
        // anisotropic mode and master limit, which outlive the test.
        Object::DestroyLocked(texture);
        Texture::SetAnisotropicFilteringMode(1);
        Texture::SetMasterTextureLimit(0, false);
        SetGfxDeviceInstance(nullptr);
        VezudDelete(device, kMemRenderer);
        GetGraphicsCaps() = savedCaps;
    }

    // The anisotropy sent last, -1 when none.
    double SentAnisotropy()
    {
        double value = -1;
        // Take empties the recording; the last matching call wins, so several applies report the
        // latest value.
        for (const GLCall& call : gl.Take())
            if (call.name == "TexParameterf" && call.args[1] == GL_TEXTURE_MAX_ANISOTROPY_EXT)
                value = call.args[2];
        return value;
    }
    GLCalls TexImages()
    {
        GLCalls calls = gl.Named("TexImage2D");
        gl.Clear();
        return calls;
    }
};
} // namespace

TEST_F(TextureSettingsRecorded, TextureIDsComeFromOneCounter)
{
    // Consecutive calls give consecutive positive IDs.
    const int first = CreateTextureID();
    EXPECT_EQ(CreateTextureID(), first + 1);
    EXPECT_GT(first, 0);
    EXPECT_NE(texture->GetTextureID(), texture->GetPaddedTextureID() == texture->GetTextureID() ? 0 : -1);
}

// The anisotropy a texture gets from its level, its filter and the global mode.
TEST_F(TextureSettingsRecorded, AnisotropyFollowsTheModeAndLimits)
{
    // mode is the global anisotropic mode, aniso and filter the texture's settings, expected the
    // anisotropy the recorder must see.
    struct Case
    {
        int mode, aniso, filter;
        double expected;
    } cases[] = {
        {1, 1, kTexFilterBilinear, 1},   {2, 1, kTexFilterBilinear, 9}, {0, 8, kTexFilterBilinear, 1},
        {2, 0, kTexFilterBilinear, 1},   {2, 4, kTexFilterNearest, 1},  {1, 20, kTexFilterTrilinear, 16},
        {2, 12, kTexFilterBilinear, 12},
    };
    // Mode 0 turns anisotropy off even at level 8, a zero level or point filtering gives 1, and a
    // level of 20 is cut to the maximum limit of 16.
    for (const Case& c : cases)
    {
        Texture::SetAnisotropicFilteringMode(c.mode);
        texture->GetSettings().m_Aniso = c.aniso;
        texture->GetSettings().m_FilterMode = c.filter;
        gl.Clear();
        texture->ApplySettings();
        EXPECT_EQ(SentAnisotropy(), c.expected) << c.mode << " " << c.aniso << " " << c.filter;
    }
    // A change re-applies every texture; the same mode again applies nothing.
    Texture::SetAnisotropicFilteringMode(1);
    gl.Clear();
    Texture::SetAnisotropicFilteringMode(2);
    // The last case left the level at 12 with bilinear filtering, so switching from mode 1 to 2
    // re-sends 12.
    EXPECT_EQ(SentAnisotropy(), 12);
    Texture::SetAnisotropicFilteringMode(2);
    EXPECT_TRUE(gl.Take().empty());
    // Setting the filter mode it already has issues no calls.
    texture->SetFilterMode(texture->GetSettings().m_FilterMode);
    EXPECT_TRUE(gl.Take().empty());

    GLTextureSettings::SetAnisoLimits(0, 17);
    EXPECT_TRUE(log.Contains("gUserMinAniso < 1"));
    EXPECT_TRUE(log.Contains("gUserMaxAniso > 16"));
    // Puts the default limits back, since TearDown does not reset them.
    GLTextureSettings::SetAnisoLimits(1, 16);
}

// Ten levels with two to skip under a 1024 maximum: level 2 becomes GL level 0; the master limit drives the skip.
TEST_F(TextureSettingsRecorded, UploadSkipsLevelsOfTheMasterLimit)
{
    // 512x512 with mips has 10 levels; skipping 2 leaves 8, the first 512 >> 2 = 128 wide and the
    // last 1 wide.
    ASSERT_TRUE(texture->InitTexture(512, 512, kTexFormatRGBA32, Texture2D::kMipmapMask, 1));
    Texture::SetMasterTextureLimit(2, false);
    gl.Clear();
    texture->UploadToGfxDevice(false);
    const GLCalls images = gl.Named("TexImage2D");
    ASSERT_EQ(images.size(), 8u);
    EXPECT_EQ(images[0].args[1], 0);   // level
    EXPECT_EQ(images[0].args[3], 128); // width
    EXPECT_EQ(images[7].args[3], 1);
    // A whole chain needs no highest level; a chain that stops short does.
    const GLCall maxLevel{"TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, 3}};
    GLCalls parameters = gl.Named("TexParameteri");
    EXPECT_EQ(std::count_if(parameters.begin(), parameters.end(),
                            [](const GLCall& call) { return call.args[1] == GL_TEXTURE_MAX_LEVEL_APPLE; }),
              0);
    // Room for the first 4 levels of a 512x512 RGBA32 chain: 1392640 bytes.
    std::vector<UInt8> partial(size_t(MipLevelOffset(512, 512, kTexFormatRGBA32, 4)));
    gl.Clear();
    // Uploads 4 levels for a 512x512 texture, a chain that stops short of its 10 levels; the
    // recorder must then show the highest level set to 3.
    device->UploadTexture2D(CreateTextureID(), 2, partial.data(), int(partial.size()), 512, 512, kTexFormatRGBA32, 4, 1,
                            0, 0, 0);
    parameters = gl.Named("TexParameteri");
    EXPECT_NE(std::find(parameters.begin(), parameters.end(), maxLevel), parameters.end());

    // A limit change with reload uploads again at the new limit.
    gl.Clear();
    // Reload true re-uploads at once: with no skip all 10 levels go up, the first 512 wide.
    Texture::SetMasterTextureLimit(0, true);
    const GLCalls again = TexImages();
    ASSERT_EQ(again.size(), 10u);
    EXPECT_EQ(again[0].args[3], 512);
}

// What each format goes up as: ARGB32 converted to RGBA32, 16-bit types, ETC natively, 3-D and cube refused.
TEST_F(TextureSettingsRecorded, FormatsUploadAsTheTableSays)
{
    // Marks ETC and BGRA32 as supported so they go up unconverted.
    GetGraphicsCaps().supportsTextureFormat[kTexFormatETC_RGB4] = true;
    GetGraphicsCaps().supportsTextureFormat[kTexFormatBGRA32] = true;
    struct Case
    {
        int format;
        double internalFormat, glFormat, type;
    } cases[] = {
        {kTexFormatARGB32, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
        {kTexFormatRGB565, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {kTexFormatARGB4444, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
        {kTexFormatAlpha8, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
        {kTexFormatBGRA32, GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE},
    };
    for (const Case& c : cases)
    {
        // Flags 0 gives a single 4x4 level, so each format makes exactly one TexImage2D; args 2, 6
        // and 7 are the internal format, format and type.
        ASSERT_TRUE(texture->InitTexture(4, 4, c.format, 0, 1));
        gl.Clear();
        texture->UploadToGfxDevice(false);
        const GLCalls images = TexImages();
        ASSERT_EQ(images.size(), 1u) << c.format;
        EXPECT_EQ(images[0].args[2], c.internalFormat) << c.format;
        EXPECT_EQ(images[0].args[6], c.glFormat) << c.format;
        EXPECT_EQ(images[0].args[7], c.type) << c.format;
    }
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatETC_RGB4, 0, 1));
    gl.Clear();
    texture->UploadToGfxDevice(false);
    EXPECT_EQ(gl.Named("CompressedTexImage2D").size(), 1u);

    // Volume and cube uploads and a 2D upload with dimension 3 are refused, each with its own
    // logged message.
    device->UploadTexture3D(1, nullptr, 4, 4, 4, kTexFormatRGBA32, 1);
    device->UploadTextureCube(1, nullptr, 64, 4, kTexFormatRGBA32, 1);
    device->UploadTexture2D(1, 3, nullptr, 0, 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    EXPECT_TRUE(log.Contains("3D textures are not supported by OpenGLES!"));
    EXPECT_TRUE(log.Contains("Cube textures are not supported by OpenGLES!"));
    EXPECT_TRUE(log.Contains("Incorrect texture dimension! (dimension = 3)"));
    // Data shorter than the chain it claims stops before reading past it.
    const UInt8 few[8] = {};
    gl.Clear();
    device->UploadTexture2D(1, 2, few, 8, 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    EXPECT_TRUE(TexImages().empty());
    EXPECT_TRUE(log.Contains("Texture data of 8 bytes is too short for its mip chain"));
}

// The PVRTC warning is printed once per upload, however many levels.
TEST_F(TextureSettingsRecorded, PVRTCWarnsOncePerUpload)
{
    // Without PVRTC support the data is decompressed to RGBA; 16x16 with mips is 5 levels (16, 8,
    // 4, 2, 1), each uploaded.
    GetGraphicsCaps().supportsTextureFormat[kTexFormatPVRTC_RGB4] = false;
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatPVRTC_RGB4, Texture2D::kMipmapMask, 1));
    log.Clear();
    texture->UploadToGfxDevice(false);
    const std::string text = log.Take();
    const std::string warning = "WARNING: PVRTC texture format is not supported, decompressing texture";
    // The first and last occurrence coincide only when the warning appears at most once; the next
    // check makes it exactly once.
    EXPECT_EQ(text.find(warning), text.rfind(warning));
    EXPECT_NE(text.find(warning), std::string::npos);
    const GLCalls images = TexImages();
    ASSERT_EQ(images.size(), 5u);
    EXPECT_EQ(images[0].args[2], GL_RGBA);
}
