/*
 * Builds and tears down the GLES objects behind a DrawingSurface: a color renderbuffer whose
 * storage comes from the surface's layer, its framebuffer, and either a plain depth renderbuffer
 * or a multisample color and depth pair in a separate framebuffer. CreateDrawingSurface rebuilds
 * everything and ends by calling CreateDepthAndMultisampleBuffers, which is also called alone when
 * only the sample count changes. Around a present, PrepareSurfaceForPresent resolves, captures a
 * pending screenshot and discards attachments, and AfterSurfacePresent rebuilds for a changed
 * color depth or antialiasing level. ProbeGLExtensions must run first, since the flags it sets
 * gate the multisample and discard paths.
 */
#include "Classes/iPhone_GlesSupport.h"

#include "PlatformDependent/dAvodaVovoru/PlayerEntryPoints.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Set only by ProbeGLExtensions; both stay false until it runs.
bool s_DiscardExtension = false;
bool s_MultisampleExtension = false;
// Not owned; the surface ResolveMultisampleInto reads from, null until SetResolveSurface is
// called.
DrawingSurface* s_ResolveSurface = nullptr;

GLint GetInteger(GLenum name)
{
    GLint value = 0;
    GLES_CHK(GetIntegerv(name, &value));
    return value;
}
} // namespace

void CheckGLError(const char* file, int line)
{
    // GetError is reached through a pointer that may be null; a missing entry point counts as no
    // error.
    const GLenum error = GLES().GetError ? GLES().GetError() : GL_NO_ERROR;
    if (error != GL_NO_ERROR)
        ConsolePrintf("OpenGLES error 0x%04X in %s:%i\n", unsigned(error), file, line);
}

void ProbeGLExtensions()
{
    s_DiscardExtension = PlayerHasGLExtension("GL_EXT_discard_framebuffer");
    s_MultisampleExtension = PlayerHasGLExtension("GL_APPLE_framebuffer_multisample");
}

bool HasDiscardFramebufferExtension()
{
    return s_DiscardExtension;
}

bool HasMultisampleExtension()
{
    return s_MultisampleExtension;
}

void SetResolveSurface(DrawingSurface* surface)
{
    s_ResolveSurface = surface;
}

void CreateDrawingSurface(DrawingSurface& surface)
{
    // Saved so a failed storage allocation can put the renderbuffer binding back as it was.
    const GLint previousRenderbuffer = GetInteger(GL_RENDERBUFFER_BINDING_OES);
    // Releases any earlier objects, depth and multisample ones included, so calling this on a live
    // surface rebuilds it from scratch.
    DestroyDrawingSurface(surface);
    surface.layer->SetDrawableProperties(surface.use32BitColor);
    GLES_CHK(GenRenderbuffersOES(1, &surface.colorRenderbuffer));
    GLES_CHK(BindRenderbufferOES(GL_RENDERBUFFER_OES, surface.colorRenderbuffer));
    // The layer allocates storage for whichever renderbuffer is bound, so the bind above must come
    // first. On failure colorRenderbuffer and framebuffer are both left at zero.
    if (!surface.layer->RenderbufferStorage(true))
    {
        GLES_CHK(DeleteRenderbuffersOES(1, &surface.colorRenderbuffer));
        surface.colorRenderbuffer = 0;
        GLES_CHK(BindRenderbufferOES(GL_RENDERBUFFER_OES, GLuint(previousRenderbuffer)));
        ConsolePrintf("FAILED allocating render buffer storage from gles context\n");
        return;
    }
    GLES_CHK(GenFramebuffersOES(1, &surface.framebuffer));
    GLES_CHK(BindFramebufferOES(GL_FRAMEBUFFER_OES, surface.framebuffer));
    SetDefaultFramebuffer(int(surface.framebuffer));
    GLES_CHK(FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                        surface.colorRenderbuffer));
    CreateDepthAndMultisampleBuffers(surface);
}

void CreateDepthAndMultisampleBuffers(DrawingSurface& surface)
{
    // The binds are repeated after the destroy, because deleting a bound object resets that
    // binding to zero.
    GLES_CHK(BindRenderbufferOES(GL_RENDERBUFFER_OES, surface.colorRenderbuffer));
    GLES_CHK(BindFramebufferOES(GL_FRAMEBUFFER_OES, surface.framebuffer));
    SetDefaultFramebuffer(int(surface.framebuffer));
    DestroyDepthAndMultisampleBuffers(surface);
    GLES_CHK(BindRenderbufferOES(GL_RENDERBUFFER_OES, surface.colorRenderbuffer));
    GLES_CHK(BindFramebufferOES(GL_FRAMEBUFFER_OES, surface.framebuffer));
    const GLsizei width = GLsizei(surface.width), height = GLsizei(surface.height);
    // Sample counts 0 and 1 both mean no multisampling: with 1 a plain depth buffer goes onto the
    // main framebuffer, with 4 the multisample path below is taken.
    if (surface.samples < 2)
    {
        if (surface.depthFormat != 0)
        {
            GLES_CHK(GenRenderbuffersOES(1, &surface.depthRenderbuffer));
            GLES_CHK(BindRenderbufferOES(GL_RENDERBUFFER_OES, surface.depthRenderbuffer));
            GLES_CHK(RenderbufferStorageOES(GL_RENDERBUFFER_OES, surface.depthFormat, width, height));
            GLES_CHK(FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                                surface.depthRenderbuffer));
        }
        return;
    }
    // Without the extension's entry points there is nothing to make the storage with.
    if (GLES().RenderbufferStorageMultisampleAPPLE == nullptr)
        return;
    GLES_CHK(GenRenderbuffersOES(1, &surface.msaaColorRenderbuffer));
    GLES_CHK(BindRenderbufferOES(GL_RENDERBUFFER_OES, surface.msaaColorRenderbuffer));
    GLES_CHK(GenFramebuffersOES(1, &surface.msaaFramebuffer));
    GLES_CHK(BindFramebufferOES(GL_FRAMEBUFFER_OES, surface.msaaFramebuffer));
    // When multisampled, rendering goes to msaaFramebuffer, and the main framebuffer only receives
    // the resolve.
    SetDefaultFramebuffer(int(surface.msaaFramebuffer));
    GLES_CHK(RenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER_OES, GLsizei(surface.samples), surface.colorFormat,
                                                 width, height));
    GLES_CHK(FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                        surface.msaaColorRenderbuffer));
    if (surface.depthFormat != 0)
    {
        GLES_CHK(GenRenderbuffersOES(1, &surface.msaaDepthRenderbuffer));
        GLES_CHK(BindRenderbufferOES(GL_RENDERBUFFER_OES, surface.msaaDepthRenderbuffer));
        // Depth here is always 16-bit; depthFormat only decides whether a depth buffer exists.
        GLES_CHK(RenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER_OES, GLsizei(surface.samples),
                                                     GL_DEPTH_COMPONENT16_OES, width, height));
        GLES_CHK(FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                            surface.msaaDepthRenderbuffer));
    }
}

void DestroyDrawingSurface(DrawingSurface& surface)
{
    if (surface.colorRenderbuffer != 0)
    {
        GLES_CHK(BindRenderbufferOES(GL_RENDERBUFFER_OES, surface.colorRenderbuffer));
        // Called with the color renderbuffer bound, the counterpart of the allocating call in
        // CreateDrawingSurface.
        surface.layer->RenderbufferStorage(false);
        GLES_CHK(BindRenderbufferOES(GL_RENDERBUFFER_OES, 0));
        GLES_CHK(DeleteRenderbuffersOES(1, &surface.colorRenderbuffer));
        surface.colorRenderbuffer = 0;
    }
    if (surface.framebuffer != 0)
    {
        GLES_CHK(DeleteFramebuffersOES(1, &surface.framebuffer));
        surface.framebuffer = 0;
    }
    DestroyDepthAndMultisampleBuffers(surface);
}

void DestroyDepthAndMultisampleBuffers(DrawingSurface& surface)
{
    // Each handle is zeroed after deletion, so a second call does nothing.
    if (surface.depthRenderbuffer != 0)
    {
        GLES_CHK(DeleteRenderbuffersOES(1, &surface.depthRenderbuffer));
        surface.depthRenderbuffer = 0;
    }
    if (surface.msaaDepthRenderbuffer != 0)
    {
        GLES_CHK(DeleteRenderbuffersOES(1, &surface.msaaDepthRenderbuffer));
        surface.msaaDepthRenderbuffer = 0;
    }
    if (surface.msaaColorRenderbuffer != 0)
    {
        GLES_CHK(DeleteRenderbuffersOES(1, &surface.msaaColorRenderbuffer));
        surface.msaaColorRenderbuffer = 0;
    }
    if (surface.msaaFramebuffer != 0)
    {
        GLES_CHK(DeleteFramebuffersOES(1, &surface.msaaFramebuffer));
        surface.msaaFramebuffer = 0;
    }
}

void PrepareSurfaceForPresent(DrawingSurface& surface)
{
    // Needs both two or more samples and the extension, the same test ResolveMultisampleInto
    // makes.
    const bool multisampled = surface.samples >= 2 && s_MultisampleExtension;
    if (multisampled)
    {
        GLES_CHK(BindFramebufferOES(GL_READ_FRAMEBUFFER_APPLE, surface.msaaFramebuffer));
        GLES_CHK(BindFramebufferOES(GL_DRAW_FRAMEBUFFER_APPLE, surface.framebuffer));
        // Copies into the main framebuffer, so the screenshot below reads single-sample pixels.
        GLES_CHK(ResolveMultisampleFramebufferAPPLE());
    }
    if (PlayerIsScreenshotPending())
    {
        // The previous binding is restored after the capture, so rendering state is left as it
        // was.
        const GLint previous = GetInteger(GL_FRAMEBUFFER_BINDING_OES);
        GLES_CHK(BindFramebufferOES(GL_FRAMEBUFFER_OES, surface.framebuffer));
        PlayerCaptureScreenshot();
        GLES_CHK(BindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(previous)));
    }
    if (s_DiscardExtension)
    {
        // Holds at most three entries. Multisampled with depth, color, depth and stencil are
        // discarded from the read (multisample) framebuffer; single-sampled without depth, only
        // stencil is discarded from the bound framebuffer, and the presented color is kept.
        GLenum attachments[3];
        GLsizei count = 0;
        if (multisampled)
            attachments[count++] = GL_COLOR_ATTACHMENT0_OES;
        if (surface.depthFormat != 0)
            attachments[count++] = GL_DEPTH_ATTACHMENT_OES;
        attachments[count++] = GL_STENCIL_ATTACHMENT_OES;
        GLES_CHK(
            DiscardFramebufferEXT(multisampled ? GL_READ_FRAMEBUFFER_APPLE : GL_FRAMEBUFFER_OES, count, attachments));
    }
}

void AfterSurfacePresent(DrawingSurface& surface)
{
    const bool use32Bit = PlayerGetUse32BitDisplayBuffer();
    // A new color depth needs the layer storage reallocated, so the whole surface is rebuilt and
    // its color renderbuffer left bound.
    if (surface.use32BitColor != use32Bit)
    {
        surface.use32BitColor = use32Bit;
        CreateDrawingSurface(surface);
        GLES_CHK(BindRenderbufferOES(GL_RENDERBUFFER_OES, surface.colorRenderbuffer));
    }
    // Without the extension the sample count is not changed and the main framebuffer stays the
    // default.
    if (!s_MultisampleExtension)
        return;
    const GLuint level = GLuint(PlayerGetAntialiasingLevel(0));
    // Only depth and multisample buffers depend on the level, so a change rebuilds just those.
    if (level != surface.samples)
    {
        surface.samples = level;
        CreateDepthAndMultisampleBuffers(surface);
        GLES_CHK(BindRenderbufferOES(GL_RENDERBUFFER_OES, surface.colorRenderbuffer));
    }
    // Rendering of the next frame is pointed back at the multisample framebuffer.
    if (surface.samples >= 2)
    {
        GLES_CHK(BindFramebufferOES(GL_FRAMEBUFFER_OES, surface.msaaFramebuffer));
        SetDefaultFramebuffer(int(surface.msaaFramebuffer));
    }
}

bool ResolveMultisampleInto(GLuint targetFramebuffer, GLuint colorTexture, GLuint colorRenderbuffer,
                            GLuint depthTexture, GLuint depthRenderbuffer)
{
    DrawingSurface* surface = s_ResolveSurface;
    // Returns false, touching no state, when there is no multisampled source or the target is one
    // of the surface's own framebuffers; with samples 1 it returns at once.
    if (surface == nullptr || surface->samples < 2 || !s_MultisampleExtension ||
        targetFramebuffer == surface->msaaFramebuffer || targetFramebuffer == surface->framebuffer)
        return false;
    const GLint previous = GetInteger(GL_FRAMEBUFFER_BINDING_OES);
    // Only the draw binding is changed to attach color and depth; a zero texture falls back to the
    // renderbuffer argument.
    GLES_CHK(BindFramebufferOES(GL_DRAW_FRAMEBUFFER_APPLE, targetFramebuffer));
    if (colorTexture != 0)
        GLES_CHK(FramebufferTexture2DOES(GL_DRAW_FRAMEBUFFER_APPLE, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                                         colorTexture, 0));
    else
        GLES_CHK(FramebufferRenderbufferOES(GL_DRAW_FRAMEBUFFER_APPLE, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                            colorRenderbuffer));
    if (depthTexture != 0)
        GLES_CHK(FramebufferTexture2DOES(GL_DRAW_FRAMEBUFFER_APPLE, GL_DEPTH_ATTACHMENT_OES, GL_TEXTURE_2D,
                                         depthTexture, 0));
    else
        GLES_CHK(FramebufferRenderbufferOES(GL_DRAW_FRAMEBUFFER_APPLE, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                            depthRenderbuffer));
    GLES_CHK(BindFramebufferOES(GL_READ_FRAMEBUFFER_APPLE, surface->msaaFramebuffer));
    GLES_CHK(ResolveMultisampleFramebufferAPPLE());
    // Binding GL_FRAMEBUFFER_OES resets both read and draw bindings to the saved framebuffer.
    GLES_CHK(BindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(previous)));
    return true;
}
