/*
 * Helpers for GUI drawing. One loads an orthographic projection in pixels with an identity view.
 * The other saves the device's projection, view and world matrices when constructed and writes
 * them back when destroyed, so drawing in between may change them freely.
 */
#include "Runtime/Camera/RenderLayers/GUIMatrices.h"

#include "Runtime/GfxDevice/GfxDevice.h"

void LoadGUIPixelMatrix(GfxDevice& device, const Rectf& rect)
{
    Matrix4x4f projection;
    projection.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0F, 100.0F);
    device.SetProjectionMatrix(projection);
    const Matrix4x4f identity;
    device.SetViewMatrix(identity);
}

GUIDeviceMatrixScope::GUIDeviceMatrixScope(GfxDevice& device)
    : m_Device(device)
    , m_Projection(device.GetProjectionMatrix())
    , m_View(device.GetViewMatrix())
    , m_World(device.GetWorldMatrix())
{
}

GUIDeviceMatrixScope::~GUIDeviceMatrixScope()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
}
