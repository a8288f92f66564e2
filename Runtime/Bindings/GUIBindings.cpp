// Internal calls of VezudEngine.GUI: the GUI-wide drawing state, the depth of the running script and the GUI
// materials.

#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GUI/GUIStyleResources.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Scripts are always told that page scrollbars are in use; the answer is the constant 1 and reads
// no state.
MonoBoolean GUI_get_usePageScrollbars()
{
    return 1;
}

// The call is bound so scripts can make it, but its body does nothing.
void GUI_InternalRepaintEditorWindow() {}

MonoObject* GUI_get_blitMaterial()
{
    return GetOrCreateScriptingWrapper(GetGUIBlitMaterial());
}

MonoObject* GUI_get_blendMaterial()
{
    // The blend material handed to scripts is the engine's GUI clip material, wrapped the same way
    // as the blit material.
    return GetOrCreateScriptingWrapper(GetGUIClipMaterial());
}

void GUI_InitializeGUIClipTexture()
{
    InitializeGUIClipTexture();
}

void GUI_set_depth(int depth)
{
    // The depth is kept by the GUI event manager, so get_depth returns the last value set here.
    GUIEventManagerInstance().SetDepth(depth);
}

int GUI_get_depth()
{
    return GUIEventManagerInstance().GetDepth();
}

void GUI_Internal_SetEnabled(MonoBoolean enabled)
{
    // Any nonzero MonoBoolean counts as enabled.
    GUIStyle::SetGUIEnabled(enabled != 0);
}

void GUI_INTERNAL_CALL_Internal_UpdateColors(const ColorRGBAf* color, const ColorRGBAf* backgroundColor,
                                             const ColorRGBAf* contentColor)
{
    // The three colours arrive by pointer from the managed wrapper and are passed on dereferenced,
    // in the order colour, background colour, content colour.
    GUIStyle::SetGUIColors(*color, *backgroundColor, *contentColor);
}
} // namespace

// Each function is bound by its name under the GUI class; a function defined above but not bound
// here cannot be reached from scripts.
void RegisterGUIBindings()
{
    VEZUD_BIND_INTERNAL_CALL(GUI, get_usePageScrollbars);
    VEZUD_BIND_INTERNAL_CALL(GUI, InternalRepaintEditorWindow);
    VEZUD_BIND_INTERNAL_CALL(GUI, get_blitMaterial);
    VEZUD_BIND_INTERNAL_CALL(GUI, get_blendMaterial);
    VEZUD_BIND_INTERNAL_CALL(GUI, InitializeGUIClipTexture);
    VEZUD_BIND_INTERNAL_CALL(GUI, set_depth);
    VEZUD_BIND_INTERNAL_CALL(GUI, get_depth);
    VEZUD_BIND_INTERNAL_CALL(GUI, Internal_SetEnabled);
    VEZUD_BIND_INTERNAL_CALL(GUI, INTERNAL_CALL_Internal_UpdateColors);
}
