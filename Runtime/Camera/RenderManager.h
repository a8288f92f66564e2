#pragma once

// The render manager's window rectangle, which the screen code sets and the screenshot code reads.
class RenderManager
{
public:
    struct WindowRect
    {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };

    // Sets both of the manager's rectangles.
    void SetWindowRect(float x, float y, float width, float height);
    const WindowRect& GetWindowRect() const { return m_WindowRect; }

    // Renders every on-screen camera; there are no cameras yet, so nothing is drawn.
    void RenderOnscreenCameras() {}

private:
    WindowRect m_WindowRect;
};

RenderManager& RenderManagerInstance();
