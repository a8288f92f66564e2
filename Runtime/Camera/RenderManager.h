#pragma once

class Camera;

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

    // The cameras' rendering, once per frame: render-texture cameras first, then those on the screen. No
    // cameras exist in this build yet.
    void RenderOffscreenCameras() {}
    void RenderOnscreenCameras() {}

    // Sets both of the manager's rectangles.
    void SetWindowRect(float x, float y, float width, float height);
    const WindowRect& GetWindowRect() const { return m_WindowRect; }

    // The camera rendering now; null outside camera rendering (always, until cameras render).
    Camera* GetCurrentCameraPtr() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }

private:
    WindowRect m_WindowRect;
    Camera* m_CurrentCamera = nullptr;
};

RenderManager& RenderManagerInstance();
