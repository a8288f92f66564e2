/*
 * Creates an OpenGL ES context with EGL on the surfaceless platform and makes it current with no
 * surface. Create gets the display, initialises it, chooses a pbuffer configuration, then creates
 * and binds the context. It stops with an EGL error message at the first step that fails. The
 * display and context are stored only when every step succeeds, so IsCreated is false after any
 * failure. Destroy releases and deletes the context but leaves the display initialised.
 */
#include "Platform/Window/HeadlessGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

namespace
{
std::string EGLFailure(const char* what)
{
    // A message longer than the buffer is cut off by snprintf rather than overflowing it.
    char text[96];
    std::snprintf(text, sizeof(text), "%s failed (EGL error 0x%04X)", what, static_cast<unsigned>(eglGetError()));
    return text;
}
} // namespace

HeadlessGLContext::~HeadlessGLContext()
{
    Destroy();
}

bool HeadlessGLContext::Create(int clientVersion)
{
    Destroy();
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
    {
        m_Error = "eglGetPlatformDisplayEXT is not available";
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
    {
        m_Error = EGLFailure("eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA)");
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
    {
        m_Error = EGLFailure("eglInitialize");
        return false;
    }
    // For example, clientVersion 1 asks for configurations with EGL_OPENGL_ES_BIT, and 2 or more
    // asks for EGL_OPENGL_ES2_BIT.
    const EGLint renderable = clientVersion >= 2 ? EGL_OPENGL_ES2_BIT : EGL_OPENGL_ES_BIT;
    // Surfaceless configurations offer pbuffers, not windows.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, renderable, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // Only the first matching configuration is taken; configCount < 1 covers a call that succeeded
    // but matched none.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1)
    {
        m_Error = EGLFailure("eglChooseConfig");
        return false;
    }
    // The ES API must be bound before eglCreateContext for it to create an ES context.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, clientVersion, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        m_Error = EGLFailure("eglCreateContext");
        return false;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    {
        m_Error = EGLFailure("eglMakeCurrent without a surface");
        // The context was never stored in m_Context, so it is deleted here rather than by Destroy.
        eglDestroyContext(display, context);
        return false;
    }
    m_Display = display;
    m_Context = context;
    m_Error.clear();
    return true;
}

// The display stays initialised: it is one per process, shared by every context, and its driver stays loaded.
void HeadlessGLContext::Destroy()
{
    if (m_Context == nullptr)
        return;
    // The context is released from the calling thread before it is deleted.
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_Display, m_Context);
    m_Context = nullptr;
    m_Display = nullptr;
}

void* HeadlessGLContext::GetProcAddress(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
