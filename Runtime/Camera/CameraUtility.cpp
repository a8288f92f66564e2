/*
 * Converts float rectangles into the device's integer viewport and scissor boxes, clears camera
 * target areas by clear flag, and loads orthographic projections for pixel-space or unit-space
 * drawing. Most entry points fetch the device through GfxDeviceInstance and return without effect
 * when there is none. RoundRectToPixels feeds both the viewport and the scissor paths, always
 * through MirrorRectForDevice. Several helpers overwrite the device's projection and view
 * matrices; SnapshotDeviceMatrices and ReloadDeviceMatrices let a caller save them first and
 * restore them afterwards.
 */
#include "Runtime/Camera/CameraUtility.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"

void RoundRectToPixels(const Rectf& rect, int* viewport)
{
    const float values[2] = {rect.x + 0.5f, rect.y + 0.5f};
    for (int i = 0; i < 2; ++i)
    {
        float v = values[i];
        // Subtracting just under 1 from a negative value before truncating toward zero makes the
        // cast round down, e.g. x = -1.2 gives -0.7, then -1.69999994, then -1, while x = 2.3
        // gives 2.8, then 2.
        if (v < 0.0f)
            v -= 0.99999994f;
        viewport[i] = int(v);
    }
    // A negative size clamps to 0 before the cast, so width -3 gives 0 and width 239.6 gives 240.
    viewport[2] = int(unsigned(std::max(rect.width + 0.5f, 0.0f)));
    viewport[3] = int(unsigned(std::max(rect.height + 0.5f, 0.0f)));
}

void MirrorRectForDevice(int*)
{
    // The device uses GL's conventions and never flips its target: nothing to mirror.
}

void SetDeviceViewportFromRect(const Rectf& rect)
{
    GfxDevice* device = GfxDeviceInstance();
    if (device == nullptr)
        return;
    int viewport[4];
    RoundRectToPixels(rect, viewport);
    MirrorRectForDevice(viewport);
    device->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void ClearTargetArea(int clearFlags, const Rectf& rect, const ColorRGBAf& color, bool skyWillDraw)
{
    UInt32 mask;
    switch (clearFlags)
    {
    case 3:
        mask = kGfxClearDepth | kGfxClearStencil;
        break;
    // Clear flag 4 returns before the device lookup, so nothing is cleared at all.
    case 4:
        return;
    case 1:
        // When a sky will draw over the area, the colour clear is dropped because the sky covers
        // it.
        mask = skyWillDraw ? kGfxClearDepth | kGfxClearStencil : kGfxClearAll;
        break;
    default:
        mask = kGfxClearAll;
        break;
    }
    GfxDevice* device = GfxDeviceInstance();
    if (device == nullptr)
        return;
    int viewport[4];
    RoundRectToPixels(rect, viewport);
    MirrorRectForDevice(viewport);
    // The scissor limits the clear to the rectangle, since Clear itself has no rectangle; it is
    // disabled afterwards so later drawing is not clipped.
    device->SetScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    device->Clear(mask, rgba, 1.0f, 0);
    device->DisableScissor();
}

Vector2f HalfPixelOffset()
{
    return Vector2f(0.0f, 0.0f);
}

void ShiftByHalfPixel(bool flip, Matrix4x4f& matrix)
{
    const Vector2f offset = HalfPixelOffset();
    // Each translation entry loses the matching axis scale times the offset; with HalfPixelOffset
    // at (0, 0) the matrix is left unchanged.
    matrix[12] -= matrix[0] * offset.x;
    matrix[13] -= matrix[5] * (flip ? -offset.y : offset.y);
}

// The third parameter is ignored.
void SetUnitOrthoProjection(float nearPlane, float farPlane, bool)
{
    GfxDevice* device = GfxDeviceInstance();
    if (device == nullptr)
        return;
    // No half-pixel offsets on this device.
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, nearPlane, farPlane);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(Matrix4x4f::identity);
}

Matrix4x4f BuildPixelProjection(const Rectf& rect)
{
    Matrix4x4f projection;
    // For rect (0, 0, 480, 320), x from 0 to 480 and y from 0 to 320 span the full clip range.
    projection.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    return projection;
}

void ApplyPixelProjection(const Rectf& rect, GfxDevice& device, bool identityView, bool flipHalfPixelY)
{
    Matrix4x4f projection = BuildPixelProjection(rect);
    ShiftByHalfPixel(flipHalfPixelY, projection);
    device.SetProjectionMatrix(projection);
    // Without identityView the device's current view matrix stays and still transforms the
    // drawing.
    if (identityView)
        device.SetViewMatrix(Matrix4x4f::identity);
}

void SetPixelSpaceForWindow()
{
    GfxDevice* device = GfxDeviceInstance();
    RenderManager* manager = GetRenderManagerPtr();
    if (device == nullptr || manager == nullptr)
        return;
    const Rectf window = manager->GetWindowRect();
    SetDeviceViewportFromRect(window);
    ApplyPixelProjection(window, *device, true, false);
}

DeviceMatrices SnapshotDeviceMatrices()
{
    // Without a device the members keep their default-constructed values.
    DeviceMatrices matrices;
    if (GfxDevice* device = GfxDeviceInstance())
    {
        matrices.world = device->GetWorldMatrix();
        matrices.view = device->GetViewMatrix();
        matrices.projection = device->GetProjectionMatrix();
    }
    return matrices;
}

void ReloadDeviceMatrices(const DeviceMatrices& matrices)
{
    GfxDevice* device = GfxDeviceInstance();
    if (device == nullptr)
        return;
    device->SetProjectionMatrix(matrices.projection);
    device->SetViewMatrix(matrices.view);
    device->SetWorldMatrix(matrices.world);
}

void ClearWithSkybox(bool clearDepth, Camera* camera)
{
    GfxDevice* device = GfxDeviceInstance();
    if (camera == nullptr || device == nullptr)
        return;
    // With no skybox material it returns before any matrix change or depth clear, even when
    // clearDepth is set.
    Vezud::Material* sky = camera->FindSkyboxMaterial();
    if (sky == nullptr)
        return;
    // The camera's matrices stay loaded on the device after the sky draws.
    device->SetProjectionMatrix(camera->GetProjectionMatrix());
    device->SetViewMatrix(camera->GetWorldToCameraMatrix());
    if (clearDepth)
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device->Clear(kGfxClearDepth | kGfxClearStencil, black, 1.0f, 0);
    }
    RenderSkybox(sky, *camera);
}
