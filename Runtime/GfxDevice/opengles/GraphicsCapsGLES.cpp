/*
 * Fills the GraphicsCaps record for an OpenGL ES 1.1 context. Strings, limits and extension flags
 * are read from the driver, and the compressed formats the extensions claim are confirmed by test
 * uploads. The vertex-array-object extension is tried once, and renderable colour formats are
 * tested by attaching textures to a temporary framebuffer. That framebuffer's texture and depth
 * buffer live in two file statics: ProbeCapabilities creates them, FramebufferFormatProbe uses
 * them, then ProbeCapabilities deletes and zeroes them, so the probe only works between those
 * steps. CreateGfxDeviceGLES runs the probe into the global record before it constructs the
 * device.
 */
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Machine.h"

namespace
{
// The probe framebuffer's objects while ProbeCapabilities runs.
GLuint s_ProbeTexture = 0;
// Both statics are zero outside the probe section of ProbeCapabilities.
GLuint s_ProbeDepth = 0;

bool HasFramebufferFunctions(const GLESFunctions& gl)
{
    // Render-to-texture needs all ten framebuffer-object entry points; if any one is missing, it
    // is turned off.
    return gl.GenFramebuffersOES && gl.DeleteFramebuffersOES && gl.BindFramebufferOES && gl.FramebufferTexture2DOES &&
           gl.FramebufferRenderbufferOES && gl.CheckFramebufferStatusOES && gl.GenRenderbuffersOES &&
           gl.DeleteRenderbuffersOES && gl.BindRenderbufferOES && gl.RenderbufferStorageOES;
}

void DrainGLErrors(const GLESFunctions& gl)
{
    // Reads at most 64 errors, so a driver that keeps reporting errors cannot hang the loop.
    for (int i = 0; i < 64 && gl.GetError() != GL_NO_ERROR; ++i)
    {
    }
}

const char* GLString(const GLESFunctions& gl, GLenum name)
{
    const GLubyte* text = gl.GetString(name);
    // A null string becomes "<unknown>", so the caps strings are never built from null.
    return text ? reinterpret_cast<const char*>(text) : "<unknown>";
}

int GetGLInteger(const GLESFunctions& gl, GLenum name, int assumed)
{
    // The fallback survives when the driver does not write the value, as with a GL error, which
    // leaves outputs unchanged.
    GLint value = assumed;
    gl.GetIntegerv(name, &value);
    return value;
}

// One 4x4 upload of zeros per compressed format the extensions claim; a GL error clears the claim.
void ConfirmCompressedFormats(GraphicsCaps& caps, const GLESFunctions& gl)
{
    struct Trial
    {
        int format;
        GLenum internalFormat;
        GLsizei bytes;
    };
    // format is the index into supportsTextureFormat and bytes is the size of one 4x4 upload; the
    // zeros buffer is sized for the largest entry.
    static const Trial kTrials[] = {
        {10, 0x83F0, 8},  // DXT1
        {11, 0x83F2, 16}, // DXT3
        {12, 0x83F3, 16}, // DXT5
        {30, 0x8C01, 32}, // PVRTC 2 bpp RGB (8x8 blocks at least)
        {31, 0x8C03, 32}, // PVRTC 2 bpp RGBA
        {32, 0x8C00, 32}, // PVRTC 4 bpp RGB
        {33, 0x8C02, 32}, // PVRTC 4 bpp RGBA
        {34, 0x8D64, 8},  // ETC1
        {35, 0x8C92, 8},  // ATC RGB
        {36, 0x87EE, 16}, // ATC RGBA, interpolated alpha
    };
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    // Errors left by earlier calls are cleared so they cannot be blamed on the first trial.
    DrainGLErrors(gl);
    const UInt8 zeros[32] = {};
    for (const Trial& trial : kTrials)
    {
        // Formats the extensions did not claim are never uploaded, so a trial can only remove
        // support, never add it.
        if (!caps.supportsTextureFormat[trial.format])
            continue;
        gl.CompressedTexImage2D(GL_TEXTURE_2D, 0, trial.internalFormat, 4, 4, 0, trial.bytes, zeros);
        if (gl.GetError() != GL_NO_ERROR)
        {
            caps.supportsTextureFormat[trial.format] = false;
            // Any further queued errors are cleared so the next trial starts clean.
            DrainGLErrors(gl);
        }
    }
    // The trial texture is unbound and deleted, which leaves binding 0 on the active unit.
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.DeleteTextures(1, &texture);
}
} // namespace

bool FramebufferFormatProbe(GLenum internalFormat, GLenum format, GLenum type)
{
    const GLESFunctions& gl = GLES();
    // Binds on whichever unit is active. Nearest, clamped sampling with only level 0 keeps the
    // texture complete without mipmaps.
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, s_ProbeTexture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Null data only allocates storage; the 8x8 size matches the depth renderbuffer made in
    // ProbeCapabilities.
    gl.TexImage2D(GL_TEXTURE_2D, 0, internalFormat, 8, 8, 0, format, type, nullptr);
    gl.FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, s_ProbeTexture, 0);
    gl.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, s_ProbeDepth);
    // Framebuffer completeness is the whole test; nothing is drawn or read back.
    const bool complete = gl.CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    gl.BindTexture(GL_TEXTURE_2D, 0);
    return complete;
}

void GfxDevice::ProbeCapabilities(GraphicsCaps& caps)
{
    const GLESFunctions& gl = GLES();
    // The IDs are not queried on this API and stay 0.
    caps.rendererID = 0;
    caps.vendorID = 0;
    caps.rendererString = GLString(gl, GL_RENDERER);
    caps.vendorString = GLString(gl, GL_VENDOR);
    caps.versionString = GLString(gl, GL_VERSION);
    caps.driverVersionString = caps.versionString;
    // The cache is cleared before any HasGLExtension query, so the list is read from this context.
    ResetGLExtensionCache();
    const GLubyte* extensions = gl.GetString(GL_EXTENSIONS);
    ConsolePrintf("Renderer: %s\n", caps.rendererString.c_str());
    ConsolePrintf("Vendor:   %s\n", caps.vendorString.c_str());
    ConsolePrintf("Version:  %s\n", caps.versionString.c_str());
    ConsolePrintf("%s\n",
                  extensions ? reinterpret_cast<const char*>(extensions) : "glGetString(GL_EXTENSIONS) - failure");

    const int physicalMB = GetPhysicalMemoryMB();
    // Video memory keeps its earlier value when physical memory is unknown.
    if (physicalMB > 0)
        caps.videoMemoryMB = static_cast<float>(EstimateVideoMemoryMB(physicalMB));

    caps.capabilityLevel = 6;
    caps.maxLights = 8;
    caps.hasAnisoFilter = HasGLExtension("GL_EXT_texture_filter_anisotropic");
    // Falls back to 1 without the extension, or when the query writes nothing.
    caps.maxAnisoLevel = caps.hasAnisoFilter ? GetGLInteger(gl, GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
    caps.reservedLimits[0] = 0;
    caps.reservedLimits[1] = 2;
    const int units = GetGLInteger(gl, GL_MAX_TEXTURE_UNITS, 2);
    // Clamped to 1..8: a driver reporting 16 units gives 8, and one reporting 0 gives 1.
    caps.maxTexUnits = units < 1 ? 1 : (units > 8 ? 8 : units);
    caps.maxTextureSize = GetGLInteger(gl, GL_MAX_TEXTURE_SIZE, 1024);
    caps.maxCubeMapSize = 0;
    caps.maxRenderTextureSize = GetGLInteger(gl, GL_MAX_RENDERBUFFER_SIZE_OES, 1024);
    caps.maxTexCoords = 1;
    caps.hasMipLevelBias = HasGLExtension("GL_EXT_texture_lod_bias");
    caps.hasMipMaxLevel = HasGLExtension("GL_APPLE_texture_max_level");
    static const bool kFeatureFlags[GraphicsCaps::kFeatureFlagCount] = {1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(caps.featureFlags, kFeatureFlags, sizeof(kFeatureFlags));

    caps.npotRT = 0;
    // The second test runs after the first, so full NPOT support (2) overrides limited support
    // (1).
    if (HasGLExtension("GL_APPLE_texture_2D_limited_npot") || HasGLExtension("GL_IMG_texture_npot"))
        caps.npotRT = 1;
    if (HasGLExtension("GL_OES_texture_npot") || HasGLExtension("GL_ARB_texture_non_power_of_two"))
        caps.npotRT = 2;

    // Each compressed format from its extension, present or absent, then confirmed by an upload.
    const bool s3tc = HasGLExtension("GL_EXT_texture_compression_s3tc");
    // The s3tc extension also covers DXT1, while indices 11 and 12 need s3tc itself.
    caps.supportsTextureFormat[10] = s3tc || HasGLExtension("GL_EXT_texture_compression_dxt1");
    caps.supportsTextureFormat[11] = caps.supportsTextureFormat[12] = s3tc;
    const bool pvrtc = HasGLExtension("GL_IMG_texture_compression_pvrtc");
    for (int format = 30; format <= 33; ++format)
        caps.supportsTextureFormat[format] = pvrtc;
    caps.supportsTextureFormat[34] = HasGLExtension("GL_OES_compressed_ETC1_RGB8_texture");
    caps.supportsTextureFormat[35] = caps.supportsTextureFormat[36] =
        HasGLExtension("GL_AMD_compressed_ATC_texture") || HasGLExtension("GL_ATI_texture_compression_atitc");
    caps.supportsTextureFormat[5] = false;
    caps.supportsTextureFormat[8] = false;
    caps.supportsTextureFormat[9] = false;
    caps.supportsTextureFormat[37] = true;
    caps.supportsRenderTextureFormat[0] = true;
    // Runs after all the claims above are set, so exactly those claims are tested.
    ConfirmCompressedFormats(caps, gl);

    caps.hasVertexArrayObject = HasGLExtension("GL_OES_vertex_array_object") && gl.GenVertexArraysOES &&
                                gl.BindVertexArrayOES && gl.DeleteVertexArraysOES;
    if (caps.hasVertexArrayObject)
    {
        // Mesa advertises the extension on ES 1.1 but refuses its calls there: keep it only when a trial
        // object can be made and bound.
        DrainGLErrors(gl);
        GLuint trial = 0;
        gl.GenVertexArraysOES(1, &trial);
        if (trial != 0)
        {
            gl.BindVertexArrayOES(trial);
            gl.BindVertexArrayOES(0);
            gl.DeleteVertexArraysOES(1, &trial);
        }
        // A zero name or any GL error raised by the trial turns the capability off.
        caps.hasVertexArrayObject = trial != 0 && gl.GetError() == GL_NO_ERROR;
        DrainGLErrors(gl);
    }
    caps.has24bitDepth = HasGLExtension("GL_OES_depth24");
    // A substring match on the renderer string.
    caps.isPVRGPU = caps.rendererString.find("PowerVR") != std::string::npos;

    // Renderable colour formats, through a probe framebuffer with a 16-bit depth buffer.
    caps.hasRenderToTexture = HasFramebufferFunctions(gl);
    if (caps.hasRenderToTexture)
    {
        // The current bindings are saved so that after the probe the caller's framebuffer and
        // renderbuffer are bound again.
        const GLint savedFramebuffer = GetGLInteger(gl, GL_FRAMEBUFFER_BINDING_OES, 0);
        const GLint savedRenderbuffer = GetGLInteger(gl, GL_RENDERBUFFER_BINDING_OES, 0);
        GLuint framebuffer = 0;
        gl.GenFramebuffersOES(1, &framebuffer);
        gl.BindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
        gl.GenRenderbuffersOES(1, &s_ProbeDepth);
        gl.BindRenderbufferOES(GL_RENDERBUFFER_OES, s_ProbeDepth);
        // One depth buffer is shared by all three probes.
        gl.RenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, 8, 8);
        gl.GenTextures(1, &s_ProbeTexture);

        // Index 4 is tested as 565 RGB, index 5 as 4444 RGBA and index 6 as 5551 RGBA.
        caps.supportsRenderTextureFormat[4] = FramebufferFormatProbe(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        caps.supportsRenderTextureFormat[5] = FramebufferFormatProbe(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
        caps.supportsRenderTextureFormat[6] = FramebufferFormatProbe(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);

        // Attachments are detached before the objects are deleted, and the statics are zeroed so
        // stale names do not outlive the probe.
        gl.FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0);
        gl.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
        gl.BindFramebufferOES(GL_FRAMEBUFFER_OES, savedFramebuffer);
        gl.DeleteFramebuffersOES(1, &framebuffer);
        gl.BindRenderbufferOES(GL_RENDERBUFFER_OES, savedRenderbuffer);
        gl.DeleteRenderbuffersOES(1, &s_ProbeDepth);
        gl.DeleteTextures(1, &s_ProbeTexture);
        s_ProbeDepth = 0;
        s_ProbeTexture = 0;
    }
    else
    {
        for (int format = 4; format <= 6; ++format)
            caps.supportsRenderTextureFormat[format] = false;
    }
    // These render-texture formats are reported unsupported whatever the probe found.
    for (int format : {1, 2, 3, 8, 10})
        caps.supportsRenderTextureFormat[format] = false;
    caps.hasRenderToCubemap = false;
    caps.has3DTexture = false;
    // Errors raised by the probes are cleared so later GetError checks do not see them.
    DrainGLErrors(gl);
}

GfxDevice* CreateGfxDeviceGLES()
{
    const GLESFunctions& gl = GLES();
    // Both entry points must be loaded; otherwise nothing is probed and no device is made.
    if (gl.GetString == nullptr || gl.Enable == nullptr)
    {
        ErrorString("No OpenGL ES functions are loaded: the graphics device cannot be created");
        return nullptr;
    }
    // The global caps are filled before the device is constructed.
    GfxDevice::ProbeCapabilities(GetGraphicsCaps());
    return VEZUD_NEW(GfxDevice, kMemRenderer)();
}
