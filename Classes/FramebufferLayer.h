#pragma once

#include <string>
#include <vector>

#include "Classes/iPhone_GlesSupport.h"

class GLWindow;

// The drawable behind the drawing surface on this machine: the colour renderbuffer's storage is made at the
// layer's drawable size; presenting shows the frame in the window (when there is one) and writes every N-th
// presented frame as a PNG into an output folder.
class FramebufferLayer : public DrawableLayer
{
public:
    explicit FramebufferLayer(GLWindow* window)
        : m_Window(window)
    {
    }

    void SetBounds(float width, float height)
    {
        m_BoundsWidth = width;
        m_BoundsHeight = height;
    }
    void SetDrawableSize(int width, int height)
    {
        m_DrawableWidth = width;
        m_DrawableHeight = height;
    }
    // Every `every`-th presented frame (counting from 1) as "frameNNNNN.png" in folder; 0 writes none.
    void SetFrameOutput(const std::string& folder, int every)
    {
        m_OutputFolder = folder;
        m_OutputEvery = every;
    }
    int GetPresentCount() const { return m_PresentCount; }
    bool IsRGBA8() const { return m_RGBA8; }

    void SetDrawableProperties(bool rgba8) override { m_RGBA8 = rgba8; }
    bool RenderbufferStorage(bool attach) override;
    bool PresentRenderbuffer(const DrawingSurface& surface) override;
    float GetBoundsWidth() const override { return m_BoundsWidth; }
    float GetBoundsHeight() const override { return m_BoundsHeight; }

    // The file a presented frame is written to.
    static std::string FrameFileName(int frame);

private:
    void WriteFrame(const unsigned char* rgba, int width, int height);

    GLWindow* m_Window;
    float m_BoundsWidth = 0.0f;
    float m_BoundsHeight = 0.0f;
    int m_DrawableWidth = 0;
    int m_DrawableHeight = 0;
    bool m_RGBA8 = false;
    std::string m_OutputFolder;
    int m_OutputEvery = 0;
    int m_PresentCount = 0;
    std::vector<unsigned char> m_Pixels;
    std::vector<unsigned char> m_WindowPixels;
};
