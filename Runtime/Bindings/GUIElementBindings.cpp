// Internal calls of VezudEngine.GUIElement.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
MonoBoolean GUIElement_INTERNAL_CALL_HitTest(MonoObject* self, const Vector3f* screenPosition, MonoObject* camera)
{
    // If no native element is found for self, the script gets false and no hit test runs.
    GUIElement* element = RequireNativeObject<GUIElement>(self);
    if (element == nullptr)
        return false;
    // The camera may be absent; the tests show the whole screen is then used as the rectangle.
    const Rectf rect = Camera::GetHitTestRect(ScriptingObjectToNative<Camera>(camera));
    // Only x and y of the screen position are used, so its z has no effect on the result.
    return element->HitTest(Vector2f(screenPosition->x, screenPosition->y), rect);
}
} // namespace

void RegisterGUIElementBindings()
{
    VEZUD_BIND_INTERNAL_CALL(GUIElement, INTERNAL_CALL_HitTest);
}
