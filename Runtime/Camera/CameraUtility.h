#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Camera;
class GfxDevice;

// Pixel-space and clearing helpers of camera rendering, the GUI, image filters and scripted GL drawing.
// Main thread.

// x and y rounded to the nearest pixel, sizes truncated after + 0.5.
void RoundRectToPixels(const Rectf& rect, int* viewport);
// A pixel rectangle in the device's orientation (unchanged on this device, which keeps GL's lower-left origin).
void MirrorRectForDevice(int* viewport);
void SetDeviceViewportFromRect(const Rectf& rect);

// Clears the rectangle of the target by a camera's clear flags: 3 depth and stencil, 4 nothing, 1 depth and
// stencil when a sky will draw over it, else colour too.
void ClearTargetArea(int clearFlags, const Rectf& rect, const ColorRGBAf& color, bool skyWillDraw);

// (0, 0) unless the device needs half-pixel offsets (never this one).
Vector2f HalfPixelOffset();
void ShiftByHalfPixel(bool flip, Matrix4x4f& matrix);
// The unit orthographic projection [0, 1] x [0, 1] with an identity view.
void SetUnitOrthoProjection(float nearPlane, float farPlane, bool skipHalfPixel);
// An orthographic projection over the pixel rectangle, near -1 and far 100.
Matrix4x4f BuildPixelProjection(const Rectf& rect);
void ApplyPixelProjection(const Rectf& rect, GfxDevice& device, bool identityView, bool flipHalfPixelY);
// The render manager's window as viewport and pixel projection.
void SetPixelSpaceForWindow();

// The device's world, view and projection matrices, copied out and loaded back.
struct DeviceMatrices
{
    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;
};
DeviceMatrices SnapshotDeviceMatrices();
void ReloadDeviceMatrices(const DeviceMatrices& matrices);

// "VezudEngine.GL::ClearWithSkybox": the camera's matrices, a depth clear when asked, then its sky.
void ClearWithSkybox(bool clearDepth, Camera* camera);
