/*
 * Keeps the GUI clip stack and the GUI matrix, and after every change rewrites the current event
 * into the innermost region's local space. Begin seeds one huge root record. Push cuts each new
 * region to its parent, Pop and End remove records, and SetMatrix swaps the matrix together with
 * its inverse. Each of these ends in Apply, which remaps the stored absolute mouse position and,
 * for a repaint, sets the device projection through SetupRepaint. The stack, matrices and mouse
 * positions are shared by every call of a pass, so Begin must come first.
 */
#include "Runtime/GUI/GUIClipState.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Full 4x4 transform with the perspective divide; it is used with the inverse GUI matrix to take
// absolute points back to pre-matrix space.
Vector2f ProjectPoint(const Matrix4x4f& matrix, const Vector2f& point)
{
    Vector3f result;
    matrix.PerspectiveMultiplyPoint3(Vector3f(point.x, point.y, 0.0F), result);
    return Vector2f(result.x, result.y);
}

// Affine only, with no divide; Unclip uses it with the forward matrix.
Vector2f TransformPoint(const Matrix4x4f& matrix, const Vector2f& point)
{
    const Vector3f result = matrix.MultiplyPoint3(Vector3f(point.x, point.y, 0.0F));
    return Vector2f(result.x, result.y);
}
} // namespace

void GUIClipState::Begin(GUIInputEvent& event, int type)
{
    m_AbsoluteMousePosition = event.mousePosition;
    // The previous position is rebuilt from the delta so Apply can recompute the delta in each
    // local space: a mouse at (40, 40) with delta (0, -3) stores (40, 43).
    m_AbsolutePreviousMousePosition = event.mousePosition - event.delta;
    m_Stack.clear();
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    GUIClipRecord top;
    top.rect = Rectf(-10000.0F, -10000.0F, 40000.0F, 40000.0F);
    // The root spans -10000 to 30000 on each axis, and a scroll of base + 10000 cancels its
    // position, so absolute = local + base; with a zero base, Clip and Unclip are identity.
    top.scrollOffset = m_BaseOffset + Vector2f(10000.0F, 10000.0F);
    top.globalScrollOffset = m_BaseOffset;
    top.renderOffset = Vector2f(0.0F, 0.0F);
    m_Stack.push_back(top);
    Apply(event, type);
}

void GUIClipState::Push(GUIInputEvent& event, int type, const Rectf& r, Vector2f s, const Vector2f& o, bool resetOffset)
{
    if (m_Stack.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipRecord& parent = m_Stack.back();
    const Rectf& t = parent.rect;
    // The child's edges are moved from the parent's local space to absolute space by adding the
    // parent's position and scroll.
    float left = r.x + t.x + parent.scrollOffset.x;
    float right = parent.scrollOffset.x + t.x + r.x + r.width;
    float top = r.y + t.y + parent.scrollOffset.y;
    float bottom = parent.scrollOffset.y + t.y + r.y + r.height;
    // A child starting left of or above its parent is cut, and the cut goes into its scroll so
    // absolute = local + rect + scroll still holds: a child at x -5 in a parent at 0 gets rect x 0
    // and scroll -5, and local 0 still maps to -5.
    if (left < t.x)
    {
        s.x += left - t.x;
        left = t.x;
    }
    if (top < t.y)
    {
        s.y += top - t.y;
        top = t.y;
    }
    // Clamped to the parent but never before left or top, so a child wholly outside ends with zero
    // size rather than a negative one.
    right = std::max(std::min(right, t.x + t.width), left);
    bottom = std::max(std::min(bottom, t.y + t.height), top);
    GUIClipRecord record;
    record.rect = Rectf(left, top, right - left, bottom - top);
    record.scrollOffset = s;
    record.globalScrollOffset = parent.globalScrollOffset + s;
    // Without a reset the child inherits the parent's render offset; with one it takes the cut
    // position plus both offsets.
    record.renderOffset = resetOffset ? Vector2f(left + s.x + o.x, top + s.y + o.y) : parent.renderOffset;
    m_Stack.push_back(record);
    Apply(event, type);
}

void GUIClipState::Pop(GUIInputEvent& event, int type)
{
    // The root record can only be removed by End; this check also refuses an empty stack.
    if (m_Stack.size() <= 1)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Stack.pop_back();
    Apply(event, type);
}

void GUIClipState::End(int type)
{
    // A balanced pass, or an ignored or used event, drops exactly one record without logging, even
    // when more remain.
    if (m_Stack.size() == 1 || type == GUIInputEvent::kIgnore || type == GUIInputEvent::kUsed)
    {
        if (!m_Stack.empty())
            m_Stack.pop_back();
        return;
    }
    // Too many pushes: logs, then removes only one record, so a stack one push too deep is left
    // with just the root.
    if (m_Stack.size() > 1)
    {
        ErrorString(Format("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are "
                           "balanced (type:%d)",
                           type));
        m_Stack.pop_back();
        return;
    }
    // Reached only with an empty stack.
    ErrorString(Format(
        "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced (type:%d)", type));
}

void GUIClipState::SetMatrix(GUIInputEvent& event, int type, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    // A singular matrix is rejected before either member changes, so the matrix and its inverse
    // stay paired.
    if (!InvertMatrix4x4Full(matrix, inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale "
                    "by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    // Apply reads the top record, so it is skipped outside a pass.
    if (!m_Stack.empty())
        Apply(event, type);
}

Vector2f GUIClipState::ClipWithoutMatrix(const Vector2f& point) const
{
    // Needs a non-empty stack; Clip checks that before calling.
    const GUIClipRecord& top = m_Stack.back();
    return Vector2f(point.x - top.rect.x - top.scrollOffset.x, point.y - top.rect.y - top.scrollOffset.y);
}

Vector2f GUIClipState::Clip(const Vector2f& absolute) const
{
    if (m_Stack.empty())
        return Vector2f(0.0F, 0.0F);
    return ClipWithoutMatrix(ProjectPoint(m_InverseMatrix, absolute));
}

Vector2f GUIClipState::Unclip(const Vector2f& local) const
{
    if (m_Stack.empty())
        return Vector2f(0.0F, 0.0F);
    const GUIClipRecord& top = m_Stack.back();
    // The matrix is applied to the local point first and the region offsets are added afterwards:
    // with a translation of (5, 6) under the root, (1, 1) gives (6, 7).
    const Vector2f p = TransformPoint(m_Matrix, local);
    return Vector2f(p.x + top.scrollOffset.x + top.rect.x, p.y + top.scrollOffset.y + top.rect.y);
}

Rectf GUIClipState::UnclipRect(const Rectf& local) const
{
    if (m_Stack.empty())
        return Rectf(0.0F, 0.0F, 0.0F, 0.0F);
    const GUIClipRecord& top = m_Stack.back();
    // Offsets only; the matrix is not applied and the size passes through.
    return Rectf(local.x + top.rect.x + top.scrollOffset.x, local.y + top.rect.y + top.scrollOffset.y, local.width,
                 local.height);
}

void GUIClipState::Apply(GUIInputEvent& event, int type)
{
    const GUIClipRecord& top = m_Stack.back();
    event.mousePosition = Clip(m_AbsoluteMousePosition);
    const Vector2f unprojected = ProjectPoint(m_InverseMatrix, m_AbsoluteMousePosition);
    // The inside test compares the unprojected absolute point with the absolute rectangle, not the
    // local position.
    m_MouseInside = top.rect.Contains(unprojected.x, unprojected.y);
    // Scroll-wheel deltas keep their value; others become the difference of the two mapped points,
    // so (0, -3) under a scale of 2 becomes (0, -1.5).
    if (type != GUIInputEvent::kScrollWheel)
        event.delta = event.mousePosition - Clip(m_AbsolutePreviousMousePosition);
    // Visible rectangle in local space: the region's corner maps to minus its scroll.
    m_VisibleRect = Rectf(-top.scrollOffset.x, -top.scrollOffset.y, top.rect.width, top.rect.height);
    if (type == GUIInputEvent::kRepaint)
        SetupRepaint(top);
}

void GUIClipState::SetupRepaint(const GUIClipRecord& top)
{
    GfxDevice* device = GfxDeviceInstance();
    const RenderManager* renderManager = GetRenderManagerPtr();
    if (device == nullptr || renderManager == nullptr)
        return;
    const Rectf screen = renderManager->GetWindowSizeRect();
    // Without a device, render manager or a window of positive size there is nothing to set up,
    // and the divisions below would be by zero.
    if (screen.width <= 0.0F || screen.height <= 0.0F)
        return;
    const float w = std::max(top.rect.width, 0.0F);
    const float h = std::max(top.rect.height, 0.0F);
    const float rx = std::floor(top.rect.x - top.renderOffset.x + 0.5F);
    const float ry = std::floor(top.rect.y - top.renderOffset.y + 0.5F);
    // Sizes are rounded half up; each scale is region size over window size, so a 200-wide region
    // in an 800-wide window gives 0.25.
    const Vector3f k(float(int(w + 0.5F)) / screen.width, float(int(h + 0.5F)) / screen.height, 1.0F);
    const Vector3f a = m_Matrix.MultiplyPoint3(Vector3f(rx, ry, 0.0F));
    Matrix4x4f placement;
    placement.SetTRS(Vector3f(a.x * k.x, a.y * k.y, 0.0F), Quaternionf::identity(), k);

    SetDeviceViewportFromRect(screen);
    GUIStyle::SetClipRect(m_VisibleRect);

    Vector3f b = m_Matrix.MultiplyPoint3(Vector3f(-top.scrollOffset.x, -top.scrollOffset.y, 0.0F));
    b.x *= k.x;
    b.y *= k.y;
    Matrix4x4f projection;
    // Bottom and top are swapped so that y grows downward, as in GUI space.
    projection.SetOrtho(b.x, b.x + std::floor(top.rect.width + 0.5F), b.y + std::floor(top.rect.height + 0.5F), b.y,
                        -1.0F, 100.0F);
    // The products apply right to left: a point passes through the GUI matrix, then the placement,
    // then the orthographic projection.
    projection *= placement;
    projection *= m_Matrix;
    ShiftByHalfPixel(true, projection);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(Matrix4x4f::identity);
}

GUIClipState& GetGUIClipState()
{
    // Constructed on the first call and shared by all callers.
    static GUIClipState state;
    return state;
}
