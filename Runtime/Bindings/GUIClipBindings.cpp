// Internal calls of VezudEngine.GUIClip: the engine's clip stack. The stack calls run on a copy of the managed
// event and copy it back, so the event's position follows the new region.

#include "Runtime/GUI/GUIClipState.h"
#include "Runtime/Mono/GUIEventToScripting.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// Runs the operation on a copy of the managed event and copies it back.
template <class Operation> void WithEvent(MonoObject* managedEvent, Operation operation)
{
    // A native event is built from the managed one first, because the clip state works only on
    // native events.
    GUIInputEvent event;
    GUIEventFromScripting(managedEvent, event);
    operation(event);
    // The write-back runs after every operation, including those that leave the event unchanged,
    // so the managed object always ends up matching the native copy.
    GUIEventToScripting(event, managedEvent);
}

// The rectangle and both offsets are passed dereferenced, and resetOffset becomes true for any
// nonzero value.
void GUIClip_INTERNAL_CALL_Push(MonoObject* evt, int type, const Rectf* screenRect, const Vector2f* scrollOffset,
                                const Vector2f* renderOffset, MonoBoolean resetOffset)
{
    WithEvent(evt, [&](GUIInputEvent& event)
              { GetGUIClipState().Push(event, type, *screenRect, *scrollOffset, *renderOffset, resetOffset != 0); });
}

void GUIClip_Begin(MonoObject* evt, int type)
{
    WithEvent(evt, [&](GUIInputEvent& event) { GetGUIClipState().Begin(event, type); });
}

void GUIClip_INTERNAL_CALL_SetMatrix(MonoObject* evt, int type, const Matrix4x4f* matrix)
{
    WithEvent(evt, [&](GUIInputEvent& event) { GetGUIClipState().SetMatrix(event, type, *matrix); });
}

void GUIClip_Pop(MonoObject* evt, int type)
{
    WithEvent(evt, [&](GUIInputEvent& event) { GetGUIClipState().Pop(event, type); });
}

// End takes no event, so unlike Push, Begin, SetMatrix and Pop it leaves the managed event
// untouched.
void GUIClip_End(int type)
{
    GetGUIClipState().End(type);
}

// Like End, it changes only the clip state and none of the managed event.
void GUIClip_EndThroughException()
{
    GetGUIClipState().EndThroughException();
}

// The result goes into the caller's Vector2f through the output pointer rather than as a return
// value.
void GUIClip_INTERNAL_GetAbsoluteMousePosition(Vector2f* output)
{
    *output = GetGUIClipState().GetAbsoluteMousePosition();
}

// The visible rectangle is returned by value, straight from the clip state.
Rectf GUIClip_get_visibleRect()
{
    return GetGUIClipState().GetVisibleRect();
}

Matrix4x4f GUIClip_GetMatrix()
{
    return GetGUIClipState().GetMatrix();
}

// The point is converted in place: the caller's value is overwritten with the clipped one.
void GUIClip_INTERNAL_CALL_Clip_Vector2_icall(Vector2f* point)
{
    *point = GetGUIClipState().Clip(*point);
}

// This is the same in-place pattern as Clip, overwriting the caller's point with its unclipped
// value.
void GUIClip_INTERNAL_CALL_Unclip_Vector2_icall(Vector2f* point)
{
    *point = GetGUIClipState().Unclip(*point);
}

// The rectangle is overwritten in place with its unclipped form.
void GUIClip_INTERNAL_CALL_Unclip_Rect_icall(Rectf* rect)
{
    *rect = GetGUIClipState().UnclipRect(*rect);
}

// The bool is narrowed to 1 or 0 for the managed side.
MonoBoolean GUIClip_get_enabled()
{
    return GetGUIClipState().GetEnabled() ? 1 : 0;
}
} // namespace

// Thirteen calls are bound under GUIClip, one for each function above.
void RegisterGUIClipBindings()
{
    VEZUD_BIND_INTERNAL_CALL(GUIClip, INTERNAL_CALL_Push);
    VEZUD_BIND_INTERNAL_CALL(GUIClip, Begin);
    VEZUD_BIND_INTERNAL_CALL(GUIClip, INTERNAL_CALL_SetMatrix);
    VEZUD_BIND_INTERNAL_CALL(GUIClip, Pop);
    VEZUD_BIND_INTERNAL_CALL(GUIClip, End);
    VEZUD_BIND_INTERNAL_CALL(GUIClip, EndThroughException);
    VEZUD_BIND_INTERNAL_CALL(GUIClip, INTERNAL_GetAbsoluteMousePosition);
    VEZUD_BIND_INTERNAL_CALL(GUIClip, get_visibleRect);
    VEZUD_BIND_INTERNAL_CALL(GUIClip, GetMatrix);
    VEZUD_BIND_INTERNAL_CALL(GUIClip, INTERNAL_CALL_Clip_Vector2_icall);
    VEZUD_BIND_INTERNAL_CALL(GUIClip, INTERNAL_CALL_Unclip_Vector2_icall);
    VEZUD_BIND_INTERNAL_CALL(GUIClip, INTERNAL_CALL_Unclip_Rect_icall);
    VEZUD_BIND_INTERNAL_CALL(GUIClip, get_enabled);
}
