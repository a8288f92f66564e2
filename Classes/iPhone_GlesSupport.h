// The OpenGL ES framebuffers behind the shell's drawing surface: the main framebuffer with the colour
// renderbuffer whose storage comes from the layer and a depth renderbuffer, or with multisampling a separate
// multisample framebuffer resolved into the main one before presenting. Main thread, shell's context current.
#pragma once

#include <GLES/gl.h>
#include <GLES/glext.h>

struct DrawingSurface;

// What the colour renderbuffer's storage comes from and what presents it: the window or the headless target.
class DrawableLayer
{
public:
    virtual ~DrawableLayer() = default;
    // Opaque, with the drawable's colour format: RGBA8 for 32-bit colour, else RGB565.
    virtual void SetDrawableProperties(bool rgba8) = 0;
    // Gives the bound renderbuffer storage of the layer's size (false when refused), or takes it back.
    virtual bool RenderbufferStorage(bool attach) = 0;
    // Presents the colour renderbuffer (bound) of the surface; false when refused.
    virtual bool PresentRenderbuffer(const DrawingSurface& surface) = 0;
    // The layer's size in pixels of one point.
    virtual float GetBoundsWidth() const = 0;
    virtual float GetBoundsHeight() const = 0;
};

struct DrawingSurface
{
    GLenum colorFormat = 0;
    GLenum depthFormat = 0; // 0: no depth buffer
    GLuint framebuffer = 0;
    GLuint colorRenderbuffer = 0; // 0: no surface yet
    GLuint depthRenderbuffer = 0;
    GLuint samples = 0; // 2 or more: multisampling
    GLuint msaaFramebuffer = 0;
    GLuint msaaColorRenderbuffer = 0;
    GLuint msaaDepthRenderbuffer = 0;
    float width = 0.0f;
    float height = 0.0f;
    DrawableLayer* layer = nullptr; // not owned
    bool use32BitColor = false;
};

// Both extension flags from the device's extension query; once, by the run-loop preparation.
void ProbeGLExtensions();
bool HasDiscardFramebufferExtension();
bool HasMultisampleExtension();

void CreateDrawingSurface(DrawingSurface& surface);
void CreateDepthAndMultisampleBuffers(DrawingSurface& surface);
void DestroyDrawingSurface(DrawingSurface& surface);
void DestroyDepthAndMultisampleBuffers(DrawingSurface& surface);
// Resolve, screenshot capture and discard, right before presenting.
void PrepareSurfaceForPresent(DrawingSurface& surface);
// Re-creates what a changed display-buffer or antialiasing setting needs, right after presenting.
void AfterSurfacePresent(DrawingSurface& surface);
// Resolves the multisampled screen into a render texture's framebuffer; false (and nothing done) without
// multisampling or for the surface's own framebuffers.
bool ResolveMultisampleInto(GLuint targetFramebuffer, GLuint colorTexture, GLuint colorRenderbuffer,
                            GLuint depthTexture, GLuint depthRenderbuffer);
// Prints a pending GL error with the place.
void CheckGLError(const char* file, int line);

// A GL call through the device's function table, followed by an error check naming its place.
#define GLES_CHK(call)                                                                                                 \
    do                                                                                                                 \
    {                                                                                                                  \
        GLES().call;                                                                                                   \
        CheckGLError(__FILE__, __LINE__);                                                                              \
    } while (false)

// The surface the engine's resolve reaches (the shell's); null when none.
void SetResolveSurface(DrawingSurface* surface);
