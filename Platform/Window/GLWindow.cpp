/*
 * Creates an SDL window with two OpenGL ES 1.1 contexts that share no objects, and shows finished
 * RGBA frames in it. Create sets up the video subsystem, the window, the presenting context and
 * then the rendering context, leaving the rendering context current. Destroy undoes all of it and
 * is the cleanup path for Create's failures once the window exists. Present and SetSwapInterval
 * switch to the presenting context for their work and, once it is done, switch back to the
 * rendering context. Only the presenting context holds the texture that frames are uploaded into.
 */
#include "Platform/Window/GLWindow.h"

#include <GLES/gl.h>
#include <SDL2/SDL.h>

GLWindow::~GLWindow()
{
    Destroy();
}

bool GLWindow::Create(const char* title, int width, int height, std::string& error)
{
    // Releases any earlier window and contexts, so a second Create starts from nothing.
    Destroy();
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // The caller handles SIGINT and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The two contexts share no objects, so the texture made in Present exists only in the
    // presenting context.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    m_Window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (m_Window == nullptr)
    {
        error = std::string("SDL window: ") + SDL_GetError();
        // Balances the SDL_InitSubSystem above. Destroy cannot do it here because it returns early
        // while m_Window is null.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    m_PresentContext = SDL_GL_CreateContext(m_Window);
    // The rendering context is created only when the presenting one was. If either fails,
    // m_RenderContext is null and Destroy below deletes whichever exists.
    m_RenderContext = m_PresentContext != nullptr ? SDL_GL_CreateContext(m_Window) : nullptr;
    if (m_RenderContext == nullptr)
    {
        error = std::string("OpenGL ES 1.1 context: ") + SDL_GetError();
        Destroy();
        return false;
    }
    if (!MakeRenderingContextCurrent())
    {
        error = std::string("making the context current: ") + SDL_GetError();
        Destroy();
        return false;
    }
    return true;
}

void GLWindow::Destroy()
{
    if (m_Window == nullptr)
        return;
    if (m_PresentContext != nullptr)
    {
        // The texture name belongs to the presenting context, so that context must be current to
        // delete it.
        SDL_GL_MakeCurrent(m_Window, m_PresentContext);
        if (m_Texture != 0)
            glDeleteTextures(1, &m_Texture);
        m_Texture = 0;
        m_TextureWidth = m_TextureHeight = 0;
    }
    // No context is left current before both are deleted.
    SDL_GL_MakeCurrent(m_Window, nullptr);
    if (m_RenderContext != nullptr)
        SDL_GL_DeleteContext(m_RenderContext);
    if (m_PresentContext != nullptr)
        SDL_GL_DeleteContext(m_PresentContext);
    m_RenderContext = m_PresentContext = nullptr;
    SDL_DestroyWindow(m_Window);
    m_Window = nullptr;
    // Matches the SDL_InitSubSystem of a successful Create; this point is reached only when a
    // window exists.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GLWindow::SetSize(int width, int height)
{
    if (m_Window != nullptr)
        SDL_SetWindowSize(m_Window, width, height);
}

bool GLWindow::SetSwapInterval(int interval)
{
    if (m_Window == nullptr || SDL_GL_MakeCurrent(m_Window, m_PresentContext) != 0)
        return false;
    // The swap interval applies to the current context, which is why the presenting one is made
    // current first.
    const bool set = SDL_GL_SetSwapInterval(interval) == 0;
    MakeRenderingContextCurrent();
    return set;
}

bool GLWindow::MakeRenderingContextCurrent()
{
    return m_Window != nullptr && SDL_GL_MakeCurrent(m_Window, m_RenderContext) == 0;
}

bool GLWindow::Present(const uint8_t* rgba, int width, int height, std::vector<uint8_t>* readBack)
{
    if (m_Window == nullptr || SDL_GL_MakeCurrent(m_Window, m_PresentContext) != 0)
        return false;
    int windowWidth = 0, windowHeight = 0;
    SDL_GL_GetDrawableSize(m_Window, &windowWidth, &windowHeight);
    // The texture is made lazily on the first frame; zeroing its recorded size forces the
    // glTexImage2D path below.
    if (m_Texture == 0)
    {
        glGenTextures(1, &m_Texture);
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_TextureWidth = m_TextureHeight = 0;
    }
    else
        glBindTexture(GL_TEXTURE_2D, m_Texture);
    // Rows of rgba are read tightly packed, width x 4 bytes each, with no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The texture's storage is made once per frame size; later frames of that size only replace its pixels.
    if (width != m_TextureWidth || height != m_TextureHeight)
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        m_TextureWidth = width;
        m_TextureHeight = height;
    }
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);

    // The viewport is the drawable size in pixels, so a frame of any size is stretched over the
    // whole window.
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Corners are in strip order: bottom-left, bottom-right, top-left, top-right. Texture
    // coordinate t = 0 at the bottom puts the first row of rgba at the bottom of the window.
    static const GLfloat kCorners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    static const GLfloat kTexCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, kCorners);
    glTexCoordPointer(2, GL_FLOAT, 0, kTexCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (readBack != nullptr)
    {
        // Computed in size_t so width x height x 4 does not overflow int; for example, 1920 x 1080
        // needs 8294400 bytes.
        readBack->resize(size_t(windowWidth) * size_t(windowHeight) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Read before the swap, so the pixels are the frame just drawn into the back buffer.
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, readBack->data());
    }
    // Errors are checked before swapping; the swap and the context switch afterwards do not change
    // the returned value.
    const bool drawn = glGetError() == GL_NO_ERROR;
    SDL_GL_SwapWindow(m_Window);
    MakeRenderingContextCurrent();
    return drawn;
}

void* GLWindow::GetProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}
