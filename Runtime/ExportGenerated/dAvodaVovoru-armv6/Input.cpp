// Internal calls of VezudEngine.Input: the touch table, the accelerometer, the device orientation and the
// input manager's keys, axes, mouse and strings.

#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingExportUtility.h"

namespace
{
// Accepts 1 up to kKeyCount - 1. Zero answers false quietly, while negatives and values at or past
// kKeyCount raise an exception and answer false. For example, -1 raises and 0 does not.
bool ValidKeyCode(int key)
{
    if (key >= 1 && key < InputManager::kKeyCount)
        return true;
    if (key != 0)
        RaiseVezudException("Invalid KeyCode enum.");
    return false;
}

int Input_Get_Custom_PropTouchCount()
{
    return int(GetTouchCount());
}

Touch Input_CUSTOM_GetTouch(int index)
{
    Touch touch;
    // The index must lie in 0 to count - 1. Out of range, an exception is raised and a default
    // touch returned.
    if (index < 0 || index >= int(GetTouchCount()))
    {
        RaiseVezudException("Index out of bounds.");
        return touch;
    }
    // An in-range index that still yields no touch is raised as an internal error, and the default
    // touch is returned.
    if (!GetTouchByIndex(index, touch))
        RaiseVezudException("Internal error.");
    return touch;
}

Vector3f Input_Get_Custom_PropAcceleration()
{
    return GetAcceleration();
}

int Input_Get_Custom_PropDeviceOrientation()
{
    return GetDeviceOrientation();
}

float Input_CUSTOM_GetAxis(MonoString* name)
{
    InputManager* input = GetInputManagerPtr();
    // Without an input manager every axis reads 0.
    return input != nullptr ? input->GetAxis(ScriptingStringToCpp(name)) : 0.0f;
}

MonoBoolean Input_CUSTOM_GetButton(MonoString* name)
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetButton(ScriptingStringToCpp(name)) ? 1 : 0;
}

MonoBoolean Input_CUSTOM_GetKeyInt(int key)
{
    InputManager* input = GetInputManagerPtr();
    // The key is checked first, so an invalid code raises even when there is no input manager.
    return ValidKeyCode(key) && input != nullptr && input->GetKey(key) ? 1 : 0;
}

MonoBoolean Input_CUSTOM_GetKeyDownInt(int key)
{
    InputManager* input = GetInputManagerPtr();
    return ValidKeyCode(key) && input != nullptr && input->GetKeyDown(key) ? 1 : 0;
}

MonoBoolean Input_CUSTOM_GetKeyUpInt(int key)
{
    InputManager* input = GetInputManagerPtr();
    return ValidKeyCode(key) && input != nullptr && input->GetKeyUp(key) ? 1 : 0;
}

MonoBoolean Input_CUSTOM_GetMouseButton(int button)
{
    InputManager* input = GetInputManagerPtr();
    // Mouse buttons share the key table from kMouseButton0 onward. For example, button 1 reads key
    // kMouseButton0 + 1; the button number itself is not range-checked here.
    return input != nullptr && input->GetKey(InputManager::kMouseButton0 + button) ? 1 : 0;
}

MonoBoolean Input_CUSTOM_GetMouseButtonDown(int button)
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyDown(InputManager::kMouseButton0 + button) ? 1 : 0;
}

MonoBoolean Input_CUSTOM_GetMouseButtonUp(int button)
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyUp(InputManager::kMouseButton0 + button) ? 1 : 0;
}

Vector3f Input_Get_Custom_PropMousePosition()
{
    InputManager* input = GetInputManagerPtr();
    // The 2D mouse position comes back with z set to 0, and all zero when there is no manager.
    return input != nullptr ? Vector3f(input->mousePosition.x, input->mousePosition.y, 0.0f) : Vector3f();
}

MonoString* Input_Get_Custom_PropInputString()
{
    InputManager* input = GetInputManagerPtr();
    // A missing manager gives an empty managed string, not null.
    return CreateScriptingStringFromStdString(input != nullptr ? input->inputString : std::string());
}

MonoString* Input_Get_Custom_PropCompositionString()
{
    InputManager* input = GetInputManagerPtr();
    return CreateScriptingStringFromStdString(input != nullptr ? input->compositionString : std::string());
}

void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f* value)
{
    InputManager* input = GetInputManagerPtr();
    // A null value or a missing manager leaves the cursor position unchanged.
    if (input != nullptr && value != nullptr)
        input->compositionCursorPosition = *value;
}
} // namespace

void Register_VezudEngine_Input()
{
    // Each managed name is bound to the native function beside it.
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Input::get_touchCount", Input_Get_Custom_PropTouchCount);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Input::GetTouch", Input_CUSTOM_GetTouch);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Input::get_acceleration", Input_Get_Custom_PropAcceleration);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Input::get_deviceOrientation", Input_Get_Custom_PropDeviceOrientation);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Input::GetAxis", Input_CUSTOM_GetAxis);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Input::GetButton", Input_CUSTOM_GetButton);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Input::GetKeyInt", Input_CUSTOM_GetKeyInt);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Input::GetKeyDownInt", Input_CUSTOM_GetKeyDownInt);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Input::GetKeyUpInt", Input_CUSTOM_GetKeyUpInt);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Input::GetMouseButton", Input_CUSTOM_GetMouseButton);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Input::GetMouseButtonDown", Input_CUSTOM_GetMouseButtonDown);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Input::GetMouseButtonUp", Input_CUSTOM_GetMouseButtonUp);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Input::get_mousePosition", Input_Get_Custom_PropMousePosition);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Input::get_inputString", Input_Get_Custom_PropInputString);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Input::get_compositionString", Input_Get_Custom_PropCompositionString);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Input::INTERNAL_set_compositionCursorPos",
                                 Input_CUSTOM_INTERNAL_set_compositionCursorPos);
}
