/*
 * Creates the headless context, loads its GL ES functions, and builds an RGBA8 + DEPTH24
 * framebuffer object of the given size before installing the table for the device. Any failure
 * stores a reason, destroys the context and leaves the object invalid, and the destructor then
 * does nothing. On success the destructor restores the previous table before deleting the GL
 * objects.
 */
#include "Testing/HeadlessGL.h"

#include <cstdlib>
#include <string>

namespace
{
// Software rendering, and the build's own shader cache instead of one under the home folder (settings from
// the environment win).
void PrepareMesaEnvironment()
{
    // The final 0 keeps any value already in the environment; the cache folder is set only when
    // caching is not disabled.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (std::getenv("MESA_SHADER_CACHE_DISABLE") == nullptr)
        setenv("MESA_SHADER_CACHE_DIR", VEZUD_MESA_SHADER_CACHE_DIR, 0);
}
} // namespace

bool IsGLContextRequired()
{
    const char* ci = std::getenv("CI");
    // An empty CI counts as unset.
    return ci != nullptr && *ci != '\0';
}

HeadlessGL::HeadlessGL(int width, int height)
{
    PrepareMesaEnvironment();
    if (!m_Context.Create(1))
    {
        m_Error = m_Context.GetError();
        return;
    }
    LoadGLESFunctions(m_Functions, &HeadlessGLContext::GetProcAddress);
    const GLESFunctions& gl = m_Functions;
    // Every one of these entry points is called below, so a missing one stops construction before
    // a null pointer is called.
    if (!gl.GenFramebuffersOES || !gl.GenRenderbuffersOES || !gl.BindFramebufferOES || !gl.BindRenderbufferOES ||
        !gl.RenderbufferStorageOES || !gl.FramebufferRenderbufferOES || !gl.CheckFramebufferStatusOES)
    {
        m_Error = "GL_OES_framebuffer_object entry points are missing";
        m_Context.Destroy();
        return;
    }
    gl.GenRenderbuffersOES(2, m_Renderbuffers);
    gl.BindRenderbufferOES(GL_RENDERBUFFER_OES, m_Renderbuffers[0]);
    gl.RenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGBA8_OES, width, height);
    gl.BindRenderbufferOES(GL_RENDERBUFFER_OES, m_Renderbuffers[1]);
    gl.RenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT24_OES, width, height);
    gl.BindRenderbufferOES(GL_RENDERBUFFER_OES, 0);
    gl.GenFramebuffersOES(1, &m_Framebuffer);
    gl.BindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
    gl.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                  m_Renderbuffers[0]);
    gl.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, m_Renderbuffers[1]);
    // Checked before the viewport and table are set, so an incomplete object is never installed.
    if (gl.CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES)
    {
        m_Error = "the RGBA8 + DEPTH24 framebuffer object is not complete";
        m_Context.Destroy();
        return;
    }
    gl.Viewport(0, 0, width, height);
    m_PreviousFunctions = SetGLESFunctions(&m_Functions);
    m_Valid = true;
}

HeadlessGL::~HeadlessGL()
{
    if (!m_Valid)
        return;
    SetGLESFunctions(m_PreviousFunctions);
    const GLESFunctions& gl = m_Functions;
    gl.BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    gl.DeleteFramebuffersOES(1, &m_Framebuffer);
    gl.DeleteRenderbuffersOES(2, m_Renderbuffers);
    m_Context.Destroy();
}

void HeadlessGL::ReadPixel(int x, int y, unsigned char rgba[4]) const
{
    // Reads from the bound framebuffer, where y counts up from the bottom row as glReadPixels
    // does.
    m_Functions.PixelStorei(GL_PACK_ALIGNMENT, 1);
    m_Functions.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}
