#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

// An SDL2 window with two OpenGL ES 1.1 contexts through EGL: the rendering context, which draws into its own
// framebuffer objects, and a presenting context that shows a finished frame's pixels in the window, so that
// presenting never touches the rendering context's state.
class GLWindow
{
public:
    GLWindow() = default;
    ~GLWindow();
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    // Initialises SDL's video, opens the window of that size and makes the rendering context current. False with
    // a reason when there is no display or no ES 1.1 context.
    bool Create(const char* title, int width, int height, std::string& error);
    void Destroy();
    bool IsCreated() const { return m_Window != nullptr; }
    SDL_Window* GetWindow() const { return m_Window; }

    void SetSize(int width, int height);
    // Vertical sync every `interval` refreshes in the presenting context; false when SDL cannot.
    bool SetSwapInterval(int interval);
    // Draws the RGBA pixels (rows bottom to top) over the whole window and swaps; with readBack, the window's
    // pixels as drawn (rows bottom to top). The rendering context is current again afterwards.
    bool Present(const uint8_t* rgba, int width, int height, std::vector<uint8_t>* readBack);
    bool MakeRenderingContextCurrent();

    static void* GetProcAddress(const char* name);

private:
    SDL_Window* m_Window = nullptr;
    void* m_RenderContext = nullptr;
    void* m_PresentContext = nullptr;
    unsigned m_Texture = 0;
    int m_TextureWidth = 0;
    int m_TextureHeight = 0;
};
