// The immediate-mode GUI's clip stack: nested regions in absolute GUI space (origin upper left, y down, before the
// GUI matrix), the GUI matrix, and the current event's mouse position mapped into the innermost region. Each change
// rewrites the event's position and delta into the new local space and, in a repaint, sets up the device so local
// coordinates draw in place. One per process; main thread only.
#pragma once

#include <vector>

#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

struct GUIClipRecord
{
    Rectf rect;                  // absolute, already cut to its parent
    Vector2f scrollOffset;       // absolute = local + rect position + scroll offset
    Vector2f globalScrollOffset; // the scroll offsets summed down the stack
    Vector2f renderOffset;       // taken from the rect's position for the repaint projection
};

class GUIClipState
{
public:
    // Starts a GUI pass with one all-covering region and an identity matrix.
    void Begin(GUIInputEvent& event, int type);
    // Enters a region given in the current local space.
    void Push(GUIInputEvent& event, int type, const Rectf& screenRect, Vector2f scrollOffset,
              const Vector2f& renderOffset, bool resetOffset);
    void Pop(GUIInputEvent& event, int type);
    // Ends a pass; an unbalanced stack is logged with the event type and repaired by one record.
    void End(int type);
    // Empties the stack silently after the script's GUI code threw.
    void EndThroughException() { m_Stack.clear(); }
    // A matrix without an inverse is refused with an error.
    void SetMatrix(GUIInputEvent& event, int type, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }

    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool GetEnabled() const { return m_MouseInside; }
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }
    size_t GetCount() const { return m_Stack.size(); }
    const GUIClipRecord& GetTop() const { return m_Stack.back(); }

    // Absolute to local, local to absolute; zero with an empty stack. The rectangle form skips the matrix.
    Vector2f Clip(const Vector2f& absolute) const;
    Vector2f Unclip(const Vector2f& local) const;
    Rectf UnclipRect(const Rectf& local) const;

private:
    void Apply(GUIInputEvent& event, int type);
    void SetupRepaint(const GUIClipRecord& top);
    Vector2f ClipWithoutMatrix(const Vector2f& point) const;

    std::vector<GUIClipRecord> m_Stack;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition{0.0F, 0.0F};
    Vector2f m_AbsolutePreviousMousePosition{0.0F, 0.0F};
    Vector2f m_BaseOffset{0.0F, 0.0F};
    Rectf m_VisibleRect;
    bool m_MouseInside = false;
};

GUIClipState& GetGUIClipState();
