/*
 * Tests capability probing against a recording GL table that is set up to answer like a small ES
 * 1.1 device, and once against Mesa's software rasterizer. They cover the whole-token extension
 * search, the video-memory formula, the clamping of reported limits, flags derived from extensions
 * and the renderer string, trial uploads and objects that clear advertised features, and the
 * fallbacks when GL strings are null. The extension cache is process-wide, so each fake device and
 * each test resets it before probing.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Testing/GLESRecorder.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"

namespace
{
// A recorder answering like a small ES 1.1 device with the given extensions.
struct FakeDevice
{
    GLESRecorder gl;
    explicit FakeDevice(const char* extensions, const char* renderer = "Fake Renderer")
    {
        gl.strings[GL_RENDERER] = renderer;
        gl.strings[GL_VENDOR] = "Fake Vendor";
        gl.strings[GL_VERSION] = "OpenGL ES-CM 1.1";
        if (extensions)
            gl.strings[GL_EXTENSIONS] = extensions;
        gl.integers[GL_MAX_TEXTURE_UNITS] = 2;
        gl.integers[GL_MAX_TEXTURE_SIZE] = 2048;
        gl.integers[GL_MAX_RENDERBUFFER_SIZE_OES] = 2048;
        // The cache is cleared here and again in the destructor, so an extension string kept from
        // an earlier recorder cannot leak into this probe or into the next test.
        ResetGLExtensionCache();
    }
    ~FakeDevice() { ResetGLExtensionCache(); }
    GraphicsCaps Probe()
    {
        // Takes whatever the probe logs; nothing reads it here.
        LogCapture log;
        GraphicsCaps caps;
        GfxDevice::ProbeCapabilities(caps);
        return caps;
    }
};
} // namespace

TEST(GraphicsCaps, ExtensionNamesMatchWholeTokensOnly)
{
    const char* list = "GL_OES_depth24 GL_OES_texture_npot";
    EXPECT_TRUE(FindGLExtension(list, "GL_OES_depth24"));
    EXPECT_TRUE(FindGLExtension(list, "GL_OES_texture_npot"));
    EXPECT_FALSE(FindGLExtension(list, "GL_OES_dept"));
    EXPECT_FALSE(FindGLExtension(list, "GL_OES_depth24 GL_OES_texture_npot"));
    EXPECT_FALSE(FindGLExtension(list, ""));
    EXPECT_FALSE(FindGLExtension(list, nullptr));
    EXPECT_FALSE(FindGLExtension(nullptr, "GL_OES_depth24"));
    // A later occurrence must follow a space too, not merely the end of an earlier partial match.
    EXPECT_FALSE(FindGLExtension("GL_fooGL_foo", "GL_foo"));
    EXPECT_TRUE(FindGLExtension("GL_foo_bar GL_foo", "GL_foo"));
    EXPECT_FALSE(FindGLExtension("XGL_foo", "GL_foo"));
}

TEST(GraphicsCaps, VideoMemoryEstimate)
{
    // 128 is its own next power of two, so min(0, 32) = 0 and 128 / 16 = 8 wins. For 24576, p =
    // 32768, min(8192, 8192) = 8192, and that beats 1536.
    EXPECT_EQ(EstimateVideoMemoryMB(128), 8);
    EXPECT_EQ(EstimateVideoMemoryMB(200), 56);
    EXPECT_EQ(EstimateVideoMemoryMB(24576), 8192);
}

TEST(GraphicsCaps, ProbeReadsLimitsAndFlags)
{
    struct UnitCase
    {
        int reported, kept;
    };
    // As these cases show, the reported unit count is held between 1 and 8: 12 comes out as 8, and
    // 0 comes out as 1.
    for (const UnitCase& c : {UnitCase{6, 6}, UnitCase{12, 8}, UnitCase{0, 1}})
    {
        // A fresh device for each case, so the extension cache is reset every time.
        FakeDevice device("GL_OES_depth24");
        device.gl.integers[GL_MAX_TEXTURE_UNITS] = c.reported;
        EXPECT_EQ(device.Probe().maxTexUnits, c.kept) << c.reported;
    }

    FakeDevice pvr("GL_IMG_texture_npot GL_OES_texture_npot GL_IMG_texture_compression_pvrtc",
                   "Imagination PowerVR SGX");
    const GraphicsCaps caps = pvr.Probe();
    EXPECT_TRUE(caps.isPVRGPU);
    EXPECT_EQ(caps.npotRT, 2);
    EXPECT_TRUE(caps.supportsTextureFormat[30] && caps.supportsTextureFormat[33]);
    EXPECT_FALSE(caps.supportsTextureFormat[10]);
    // This list has no GL_OES_depth24, so 24-bit depth stays off; the texture size is the
    // recorder's 2048.
    EXPECT_FALSE(caps.has24bitDepth);
    EXPECT_EQ(caps.maxTextureSize, 2048);

    FakeDevice limited("GL_APPLE_texture_2D_limited_npot");
    // Each Probe call starts from a new record and probes again.
    EXPECT_EQ(limited.Probe().npotRT, 1);
    EXPECT_FALSE(limited.Probe().isPVRGPU);
    EXPECT_FALSE(limited.Probe().hasVertexArrayObject);

    // Vertex-array objects when advertised and a trial object can be made and bound.
    FakeDevice vao("GL_OES_vertex_array_object");
    EXPECT_TRUE(vao.Probe().hasVertexArrayObject);
    // The recorder logs each call by name, and the trial makes exactly two bind calls.
    EXPECT_EQ(vao.gl.Named("BindVertexArrayOES").size(), 2u);
}

TEST(GraphicsCaps, AdvertisedCompressedFormatThatFailsToUploadIsCleared)
{
    FakeDevice device("GL_EXT_texture_compression_dxt1 GL_OES_compressed_ETC1_RGB8_texture");
    // The recorder refuses uploads in this one compressed format. Its trial upload fails, so the
    // advertised flag at index 10 is cleared, while the format at 34 uploads and stays set.
    device.gl.rejectedCompressedFormats = {0x83F0};
    const GraphicsCaps caps = device.Probe();
    EXPECT_FALSE(caps.supportsTextureFormat[10]);
    EXPECT_TRUE(caps.supportsTextureFormat[34]);
    // Formats whose extension is absent are written 0, whatever the record held.
    for (int format : {11, 12, 30, 31, 32, 33, 35, 36})
        EXPECT_FALSE(caps.supportsTextureFormat[format]) << format;
    // Index 37 is set and index 5 is cleared even though the defaults are the opposite, so the
    // probe writes these flags as well.
    EXPECT_TRUE(caps.supportsTextureFormat[37]);
    EXPECT_FALSE(caps.supportsTextureFormat[5]);
}

TEST(GraphicsCaps, NullStringsAreReported)
{
    // Nothing is set on this recorder, so every string query the probe makes has nothing to
    // return.
    GLESRecorder gl;
    ResetGLExtensionCache();
    LogCapture log;
    GraphicsCaps caps;
    GfxDevice::ProbeCapabilities(caps);
    EXPECT_EQ(caps.rendererString, "<unknown>");
    EXPECT_TRUE(log.Contains("glGetString(GL_EXTENSIONS) - failure\n"));
    // The failed read left the cache marked unread, so this asks again and still gets no list.
    EXPECT_FALSE(HasGLExtension("GL_OES_depth24"));
    // With no extension list, non-power-of-two render textures stay at none.
    EXPECT_EQ(caps.npotRT, 0);
}

// On Mesa's ES 1.1 software rasterizer.
TEST(GraphicsCaps, ProbeOnMesa)
{
    HeadlessGL context;
    VEZUD_REQUIRE_GL(context);
    ResetGLExtensionCache();
    LogCapture log;
    // Creating the device probes into the global record, which is read back below through
    // GetGraphicsCaps.
    GfxDevice* device = CreateGfxDeviceGLES();
    ASSERT_NE(device, nullptr);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Take hands back everything logged so far, including the probe's information lines and the
    // creation message.
    const std::string text = log.Take();
    EXPECT_NE(text.find("Renderer: " + caps.rendererString + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Vendor:   " + caps.vendorString + "\n"), std::string::npos);
    EXPECT_NE(text.find("Version:  OpenGL ES-CM 1.1"), std::string::npos);
    EXPECT_NE(text.find("GL_OES_framebuffer_object"), std::string::npos);
    EXPECT_NE(text.find("Creating OpenGLES1.x graphics device\n"), std::string::npos);

    EXPECT_EQ(caps.versionString.rfind("OpenGL ES-CM 1.1", 0), 0u);
    EXPECT_EQ(caps.driverVersionString, caps.versionString);
    EXPECT_EQ(caps.capabilityLevel, 6);
    EXPECT_EQ(caps.maxTexUnits, 8);
    EXPECT_GE(caps.maxTextureSize, 2048);
    EXPECT_GT(caps.videoMemoryMB, 0.0F);
    EXPECT_TRUE(caps.hasAnisoFilter);
    EXPECT_GE(caps.maxAnisoLevel, 2);
    EXPECT_TRUE(caps.hasMipLevelBias);
    EXPECT_TRUE(caps.hasMipMaxLevel);
    EXPECT_EQ(caps.npotRT, 2);
    // Vertex-array objects are advertised but their calls fail on ES 1: the trial turns them off.
    EXPECT_FALSE(caps.hasVertexArrayObject);
    EXPECT_TRUE(caps.has24bitDepth);
    EXPECT_TRUE(caps.hasRenderToTexture);
    EXPECT_FALSE(caps.isPVRGPU);
    // DXT is advertised but its uploads fail on ES 1; ETC1 uploads.
    for (int format : {10, 11, 12, 30, 31, 32, 33, 35, 36})
        EXPECT_FALSE(caps.supportsTextureFormat[format]) << format;
    EXPECT_TRUE(caps.supportsTextureFormat[34]);
    for (int format : {0, 4, 5, 6, 7, 9})
        EXPECT_TRUE(caps.supportsRenderTextureFormat[format]) << format;
    for (int format : {1, 2, 3, 8, 10})
        EXPECT_FALSE(caps.supportsRenderTextureFormat[format]) << format;
    // No GL error may be left over from the trial objects and uploads the probe made.
    EXPECT_EQ(GLES().GetError(), static_cast<GLenum>(GL_NO_ERROR));
    VezudDelete(device, kMemRenderer);
}
