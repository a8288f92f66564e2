// Render surfaces, the switch between them and the main framebuffer, copies and read-back.
#include <algorithm>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void DrainErrors(const GLESFunctions& gl)
{
    // Bounded drain; SwitchRenderTarget uses it so that its next GetError reflects only its own
    // binding query.
    for (int i = 0; i < 64 && gl.GetError() != GL_NO_ERROR; ++i)
    {
    }
}

// Maps the four colour codes that have a direct GL form, with the internal format equal to the
// pixel format as ES 1.1 TexImage2D requires; other codes return false and leave the outputs
// unset.
bool ColorFormatGL(int format, GLenum& internalFormat, GLenum& glFormat, GLenum& type)
{
    switch (format)
    {
    case kRTFormatARGB32:
        internalFormat = glFormat = GL_RGBA;
        type = GL_UNSIGNED_BYTE;
        return true;
    case kRTFormatRGB565:
        internalFormat = glFormat = GL_RGB;
        type = GL_UNSIGNED_SHORT_5_6_5;
        return true;
    case kRTFormatARGB4444:
        internalFormat = glFormat = GL_RGBA;
        type = GL_UNSIGNED_SHORT_4_4_4_4;
        return true;
    case kRTFormatARGB1555:
        internalFormat = glFormat = GL_RGBA;
        type = GL_UNSIGNED_SHORT_5_5_5_1;
        return true;
    default:
        return false;
    }
}

bool RenderTextureFormatSupported(int format)
{
    // The bounds check comes before indexing the caps array, so negative or too-large codes count
    // as unsupported.
    return format >= 0 && format < kRTFormatCount && GetGraphicsCaps().supportsRenderTextureFormat[format];
}
} // namespace

void GfxDevice::EnsureFramebuffer()
{
    const GLESFunctions& gl = GLES();
    // One framebuffer object is created on first need and shared by every offscreen target; it
    // stays 0 when render-to-texture is unavailable.
    if (m_Framebuffer == 0 && GetGraphicsCaps().hasRenderToTexture && gl.GenFramebuffersOES != nullptr)
        gl.GenFramebuffersOES(1, &m_Framebuffer);
}

RenderColorSurface* GfxDevice::CreateRenderColorSurface(int textureID, int width, int height, int flags, int format)
{
    // Returns null when render-to-texture is off or the caps do not list the format.
    if (!GetGraphicsCaps().hasRenderToTexture || !RenderTextureFormatSupported(format))
        return nullptr;
    EnsureFramebuffer();
    RenderColorSurface* surface = VEZUD_NEW(RenderColorSurface, kMemRenderer)();
    surface->textureID = textureID;
    surface->width = width;
    surface->height = height;
    surface->isColor = true;
    surface->format = format;
    surface->flags = flags;
    // Depth-format colour surfaces get a record but no colour storage.
    if (IsDepthRTFormat(format))
        return surface;
    GLenum internalFormat, glFormat, type;
    if (!ColorFormatGL(format, internalFormat, glFormat, type))
    {
        // Supported codes without a GL form (none on this device) draw into RGBA.
        internalFormat = glFormat = GL_RGBA;
        type = GL_UNSIGNED_BYTE;
    }
    const GLESFunctions& gl = GLES();
    // Binding goes through SetTexture so unit 0's cached state stays consistent; it leaves unit 0
    // bound to this texture.
    SetTexture(0, textureID, 2);
    // Nearest, clamped sampling keeps the single-level texture complete without mipmaps.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Null data allocates width x height storage without uploading any pixels.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, glFormat, type, nullptr);
    // Mipmaps are built once here, and again each time the surface stops being the active target.
    if ((flags & kSurfaceCreateMipmap) && gl.GenerateMipmapOES != nullptr)
        gl.GenerateMipmapOES(GL_TEXTURE_2D);
    return surface;
}

RenderDepthSurface* GfxDevice::CreateRenderDepthSurface(int textureID, int width, int height, int depthFormat)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture)
        return nullptr;
    EnsureFramebuffer();
    const GLESFunctions& gl = GLES();
    RenderDepthSurface* surface = VEZUD_NEW(RenderDepthSurface, kMemRenderer)();
    surface->textureID = textureID;
    surface->width = width;
    surface->height = height;
    surface->isColor = false;
    surface->depthFormat = depthFormat;
    // With a textureID of 0 and kDepthFormatNone, the returned surface has no depth storage at
    // all.
    if (textureID != 0)
    {
        // Depth textures need an extension this device lacks; the capability record keeps them off.
        SetTexture(0, textureID, 2);
        gl.TexImage2D(GL_TEXTURE_2D, 0, 0x1902 /* DEPTH_COMPONENT */, width, height, 0, 0x1902 /* DEPTH_COMPONENT */,
                      GL_UNSIGNED_SHORT, nullptr);
    }
    else if (depthFormat != kDepthFormatNone)
    {
        gl.GenRenderbuffersOES(1, &surface->renderBuffer);
        gl.BindRenderbufferOES(GL_RENDERBUFFER_OES, surface->renderBuffer);
        // 24-bit storage is used only when it is requested and the caps report 24-bit depth; every
        // other case gets 16 bits.
        const GLenum storage =
            depthFormat == kDepthFormat24 && caps.has24bitDepth ? GL_DEPTH_COMPONENT24_OES : GL_DEPTH_COMPONENT16_OES;
        gl.RenderbufferStorageOES(GL_RENDERBUFFER_OES, storage, width, height);
    }
    return surface;
}

void GfxDevice::DestroyRenderSurface(RenderColorSurface*& surface)
{
    // The caller's pointer is nulled so the surface cannot be destroyed twice through it.
    DestroySurface(surface);
    surface = nullptr;
}

void GfxDevice::DestroyRenderSurface(RenderDepthSurface*& surface)
{
    DestroySurface(surface);
    surface = nullptr;
}

void GfxDevice::DestroySurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // Deleting through DeleteTexture also resets the texture units that cached this name.
    if (surface->textureID != 0)
        DeleteTexture(surface->textureID);
    // An active surface is unbound, returning rendering to the main framebuffer, before its
    // renderbuffer is deleted.
    if (surface == m_ActiveColorSurface || surface == m_ActiveDepthSurface)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        SwitchRenderTarget(nullptr, nullptr, -1);
    }
    if (surface->renderBuffer != 0)
        GLES().DeleteRenderbuffersOES(1, &surface->renderBuffer);
    // isColor picks the concrete type so that the matching deleter runs.
    if (surface->isColor)
        VezudDelete(static_cast<RenderColorSurface*>(surface), kMemRenderer);
    else
        VezudDelete(static_cast<RenderDepthSurface*>(surface), kMemRenderer);
    // Cached device state is dropped after each destruction.
    InvalidateState();
}

bool GfxDevice::SetRenderTargets(int count, RenderColorSurface** colors, RenderDepthSurface* depth, int face)
{
    // Only the first colour surface is used; a zero count or a null array means the main
    // framebuffer.
    RenderColorSurface* color = count > 0 && colors != nullptr ? colors[0] : nullptr;
    EnsureFramebuffer();
    const bool switched = SwitchRenderTarget(color, depth, face);
    if (switched)
        m_State->blendState = nullptr; // the colour mask depends on the target
    return switched;
}

bool GfxDevice::SwitchRenderTarget(RenderColorSurface* color, RenderDepthSurface* depth, int face)
{
    // Returns false, with no GL calls, when colour, depth and face are all unchanged.
    if (color == m_ActiveColorSurface && depth == m_ActiveDepthSurface && face == m_ActiveTargetFace)
        return false;
    const GLESFunctions& gl = GLES();
    // The main framebuffer is resolved once. If the platform gives none (-1), whatever is bound at
    // the first switch is taken as main, so the first switch must happen while the main
    // framebuffer is bound.
    if (m_MainFramebuffer == -1)
        m_MainFramebuffer = GetDefaultFramebuffer();
    if (m_MainFramebuffer == -1)
    {
        GLint bound = 0;
        gl.GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
        m_MainFramebuffer = bound;
    }
    ++m_Stats.renderTargetChanges;
    // Offscreen rendering needs both a colour and a depth surface; if either is null, the main
    // framebuffer is used.
    if (color != nullptr && depth != nullptr)
    {
        gl.BindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
        // For the colour attachment, a texture takes precedence over a renderbuffer.
        if (color->textureID != 0)
            gl.FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                                       GLuint(color->textureID), 0);
        else if (color->renderBuffer != 0)
            gl.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                          color->renderBuffer);
        // Depth uses its texture when there is one, otherwise its renderbuffer, which is 0 for a
        // surface without depth storage and so detaches depth.
        if (depth->textureID != 0)
            gl.FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_TEXTURE_2D,
                                       GLuint(depth->textureID), 0);
        else
            gl.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                          depth->renderBuffer);
    }
    else
    {
        // Pending errors are cleared so that a failed binding query can be detected; on failure
        // the main framebuffer is assumed.
        DrainErrors(gl);
        GLint bound = m_MainFramebuffer;
        gl.GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
        if (gl.GetError() != GL_NO_ERROR)
            bound = m_MainFramebuffer;
        // When an offscreen framebuffer is bound, its attachments are detached by their kind
        // before switching away, so it keeps no references to surfaces that may later be deleted.
        if (bound != m_MainFramebuffer)
        {
            GLint type = 0;
            gl.GetFramebufferAttachmentParameterivOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
                                                      GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_OES, &type);
            if (type == GL_RENDERBUFFER_OES)
                gl.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, 0);
            else
                gl.FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0);
            gl.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
        }
        gl.BindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(m_MainFramebuffer));
    }
    RenderColorSurface* previous = m_ActiveColorSurface;
    // Leaving a mipmapped surface rebuilds its mipmaps from what was just rendered, through unit
    // 0.
    if (previous != nullptr && (previous->flags & kSurfaceCreateMipmap) && previous->textureID != 0 &&
        gl.GenerateMipmapOES != nullptr)
    {
        SetTexture(0, previous->textureID, 2);
        gl.GenerateMipmapOES(GL_TEXTURE_2D);
    }
    m_ActiveColorSurface = color;
    m_ActiveDepthSurface = depth;
    m_ActiveTargetFace = face;
    return true;
}

RenderColorSurface* GfxDevice::GetActiveRenderColorSurface() const
{
    return m_ActiveColorSurface;
}

RenderDepthSurface* GfxDevice::GetActiveRenderDepthSurface() const
{
    return m_ActiveDepthSurface;
}

int GfxDevice::GetCurrentTargetFormat() const
{
    // An offscreen target reports its own format; otherwise the bound renderbuffer or the channel
    // sizes are inspected.
    if (m_ActiveColorSurface != nullptr)
        return m_ActiveColorSurface->format;
    const GLESFunctions& gl = GLES();
    GLint renderbuffer = 0;
    gl.GetIntegerv(GL_RENDERBUFFER_BINDING_OES, &renderbuffer);
    if (renderbuffer != 0 && gl.GetRenderbufferParameterivOES != nullptr)
    {
        GLint internalFormat = 0;
        gl.GetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_INTERNAL_FORMAT_OES, &internalFormat);
        // Unrecognised internal formats report ARGB32.
        switch (internalFormat)
        {
        case GL_RGBA4_OES:
            return kRTFormatARGB4444;
        case GL_RGB5_A1_OES:
            return kRTFormatARGB1555;
        case GL_RGB565_OES:
            return kRTFormatRGB565;
        default:
            return kRTFormatARGB32;
        }
    }
    GLint r = 0, g = 0, b = 0, a = 0;
    gl.GetIntegerv(GL_RED_BITS, &r);
    gl.GetIntegerv(GL_GREEN_BITS, &g);
    gl.GetIntegerv(GL_BLUE_BITS, &b);
    gl.GetIntegerv(GL_ALPHA_BITS, &a);
    // Channel sizes of 5/6/5/0 bits, for example, give RGB565; any combination not listed reports
    // ARGB32.
    if (r == 4 && g == 4 && b == 4 && a == 4)
        return kRTFormatARGB4444;
    if (r == 5 && g == 5 && b == 5 && a == 1)
        return kRTFormatARGB1555;
    if (r == 5 && g == 6 && b == 5 && a == 0)
        return kRTFormatRGB565;
    return kRTFormatARGB32;
}

int GfxDevice::GetCurrentTargetFormatIfSupported() const
{
    const int format = GetCurrentTargetFormat();
    // Formats the caps do not list report 0.
    return RenderTextureFormatSupported(format) ? format : 0;
}

bool GfxDevice::IsColorTargetWritable() const
{
    // The main framebuffer always counts as writable, and an offscreen colour surface only when
    // its format is not a depth format.
    return m_ActiveColorSurface == nullptr || !IsDepthRTFormat(m_ActiveColorSurface->format);
}

bool GfxDevice::GrabIntoRenderTexture(RenderColorSurface* color, RenderDepthSurface*, int x, int y, int width,
                                      int height)
{
    if (color == nullptr)
        return false;
    const GLESFunctions& gl = GLES();
    // This shell renders single-sampled: there is no resolve to ask first.
    SetTexture(0, color->textureID, 2);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Copies the width x height region at x, y of the current read framebuffer into level 0 of the
    // texture at its origin; the depth surface is ignored.
    gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    return true;
}

bool GfxDevice::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destinationX,
                              int destinationY)
{
    const int format = image.GetFormat();
    // Only these four destination formats can be read back; any other returns false.
    if (format != kTexFormatAlpha8 && format != kTexFormatRGB24 && format != kTexFormatRGBA32 &&
        format != kTexFormatARGB32)
        return false;
    if (!image.IsValid())
        return false;
    // Clipped to the image: a negative destination moves the source with it, nothing is written outside.
    if (destinationX < 0)
    {
        // Example: destinationX -3, x 10 and width 20 become x 13, width 17 and destinationX 0.
        x -= destinationX;
        width += destinationX;
        destinationX = 0;
    }
    if (destinationY < 0)
    {
        y -= destinationY;
        height += destinationY;
        destinationY = 0;
    }
    // Worked out in 64 bits, then clamped to what fits in the image from the destination: a
    // 16-wide image at destinationX 0 limits a width of 17 to 16.
    width = std::min<SInt64>(width, SInt64(image.GetWidth()) - destinationX);
    height = std::min<SInt64>(height, SInt64(image.GetHeight()) - destinationY);
    // Nothing left to copy still counts as success.
    if (width <= 0 || height <= 0)
        return true;
    const GLESFunctions& gl = GLES();
    // Pack alignment 1 makes GL write rows tightly, which is what the RowBytesOfFormat comparison
    // below assumes.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    const ImageReference target = image.ClipImage(destinationX, destinationY, width, height);
    // A clipped sub-image whose rows are wider than the copied width cannot take a direct read.
    const bool wholeRows = target.GetRowBytes() == RowBytesOfFormat(width, format);
    int internalFormat, glFormat, glType;
    GetUploadFormatGL(format, internalFormat, glFormat, glType);
    GLint readFormat = 0, readType = 0;
    // RGBA with unsigned bytes is always readable, so the implementation's preferred read format
    // is asked for only with the other formats.
    if (format != kTexFormatRGBA32)
    {
        gl.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT_OES, &readFormat);
        gl.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE_OES, &readType);
    }
    // A direct read needs tight rows and either RGBA32, or a preferred read format and type equal
    // to the image's upload format.
    const bool direct =
        wholeRows && (format == kTexFormatRGBA32 || (readFormat == glFormat && readType == glType && glFormat > 0));
    if (direct)
    {
        gl.ReadPixels(x, y, width, height, format == kTexFormatRGBA32 ? GL_RGBA : GLenum(glFormat),
                      format == kTexFormatRGBA32 ? GL_UNSIGNED_BYTE : GLenum(glType), target.GetImageData());
        return true;
    }
    // Otherwise the pixels are read as RGBA into a temporary buffer with 16 bytes of slack and
    // then blitted into the clipped destination.
    std::vector<UInt8, STLAllocator<UInt8, kMemTexture>> rgba(size_t(width) * size_t(height) * 4 + 16);
    gl.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    ImageReference read(width, height, width * 4, kTexFormatRGBA32, rgba.data());
    ImageReference destination = target;
    return destination.BlitImage(read, kImageBlitCopy);
}
