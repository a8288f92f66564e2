#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class GfxDevice;

// The device's projection in pixels of the rectangle (left x, bottom y, y up, near -1, far 100), with the view
// and world matrices identity. This device has no half-texel offset.
void LoadGUIPixelMatrix(GfxDevice& device, const Rectf& rect);

// The device's projection, view and world matrices, put back when the scope ends.
class GUIDeviceMatrixScope
{
public:
    explicit GUIDeviceMatrixScope(GfxDevice& device);
    ~GUIDeviceMatrixScope();
    GUIDeviceMatrixScope(const GUIDeviceMatrixScope&) = delete;
    GUIDeviceMatrixScope& operator=(const GUIDeviceMatrixScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_Projection;
    Matrix4x4f m_View;
    Matrix4x4f m_World;
};
