// Internal calls of VezudEngine.Input: the touch table, the accelerometer, the device orientation and the
// input manager's keys, axes, mouse and strings.

#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// Codes 1 to kKeyCount-1 are valid. Zero answers false without an exception, and any other code
// raises, so -5 raises and also returns false.
bool ValidKeyCode(int key)
{
    if (key >= 1 && key < InputManager::kKeyCount)
        return true;
    if (key != 0)
        RaiseVezudException("Invalid KeyCode enum.");
    return false;
}

// The key code of a mouse button; out-of-range buttons give a code the input manager answers false for.
int MouseButtonKeyCode(int button)
{
    // Summing in long long keeps a huge button number from wrapping around into a valid code;
    // anything outside 1 to kKeyCount-1 becomes 0.
    const long long key = (long long)InputManager::kMouseButton0 + button;
    return key > 0 && key < InputManager::kKeyCount ? int(key) : 0;
}

int Input_get_touchCount()
{
    return int(GetTouchCount());
}

Touch Input_GetTouch(int index)
{
    Touch touch;
    // The range is checked before the lookup, and after raising, a default Touch is returned.
    if (index < 0 || index >= int(GetTouchCount()))
    {
        RaiseVezudException("Index out of bounds.");
        return touch;
    }
    // A failed lookup at a valid index raises, and the Touch is returned as it is.
    if (!GetTouchByIndex(index, touch))
        RaiseVezudException("Internal error.");
    return touch;
}

Vector3f Input_get_acceleration()
{
    return GetAcceleration();
}

int Input_get_deviceOrientation()
{
    return GetDeviceOrientation();
}

float Input_GetAxis(MonoString* name)
{
    InputManager* input = GetInputManagerPtr();
    // Without an input manager, axes read 0, buttons and keys read false, the mouse position is
    // the zero vector and the strings are empty.
    return input != nullptr ? input->GetAxis(ScriptingStringToCpp(name)) : 0.0f;
}

MonoBoolean Input_GetButton(MonoString* name)
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetButton(ScriptingStringToCpp(name)) ? 1 : 0;
}

MonoBoolean Input_GetKeyInt(int key)
{
    InputManager* input = GetInputManagerPtr();
    // The key code is checked first, so an invalid code raises even when there is no input
    // manager.
    return ValidKeyCode(key) && input != nullptr && input->GetKey(key) ? 1 : 0;
}

MonoBoolean Input_GetKeyDownInt(int key)
{
    InputManager* input = GetInputManagerPtr();
    return ValidKeyCode(key) && input != nullptr && input->GetKeyDown(key) ? 1 : 0;
}

MonoBoolean Input_GetKeyUpInt(int key)
{
    InputManager* input = GetInputManagerPtr();
    return ValidKeyCode(key) && input != nullptr && input->GetKeyUp(key) ? 1 : 0;
}

MonoBoolean Input_GetMouseButton(int button)
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKey(MouseButtonKeyCode(button)) ? 1 : 0;
}

MonoBoolean Input_GetMouseButtonDown(int button)
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyDown(MouseButtonKeyCode(button)) ? 1 : 0;
}

MonoBoolean Input_GetMouseButtonUp(int button)
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyUp(MouseButtonKeyCode(button)) ? 1 : 0;
}

Vector3f Input_get_mousePosition()
{
    InputManager* input = GetInputManagerPtr();
    // Only x and y come from the input manager; z is always 0.
    return input != nullptr ? Vector3f(input->mousePosition.x, input->mousePosition.y, 0.0f) : Vector3f();
}

MonoString* Input_get_inputString()
{
    InputManager* input = GetInputManagerPtr();
    return CreateScriptingStringFromStdString(input != nullptr ? input->inputString : std::string());
}

MonoString* Input_get_compositionString()
{
    InputManager* input = GetInputManagerPtr();
    return CreateScriptingStringFromStdString(input != nullptr ? input->compositionString : std::string());
}

void Input_INTERNAL_set_compositionCursorPos(const Vector2f* value)
{
    InputManager* input = GetInputManagerPtr();
    // A null value is ignored, and so is a missing input manager.
    if (input != nullptr && value != nullptr)
        input->compositionCursorPosition = *value;
}
} // namespace

void RegisterInputBindings()
{
    // Each managed Input call is registered to the function above with the same name.
    VEZUD_BIND_INTERNAL_CALL(Input, get_touchCount);
    VEZUD_BIND_INTERNAL_CALL(Input, GetTouch);
    VEZUD_BIND_INTERNAL_CALL(Input, get_acceleration);
    VEZUD_BIND_INTERNAL_CALL(Input, get_deviceOrientation);
    VEZUD_BIND_INTERNAL_CALL(Input, GetAxis);
    VEZUD_BIND_INTERNAL_CALL(Input, GetButton);
    VEZUD_BIND_INTERNAL_CALL(Input, GetKeyInt);
    VEZUD_BIND_INTERNAL_CALL(Input, GetKeyDownInt);
    VEZUD_BIND_INTERNAL_CALL(Input, GetKeyUpInt);
    VEZUD_BIND_INTERNAL_CALL(Input, GetMouseButton);
    VEZUD_BIND_INTERNAL_CALL(Input, GetMouseButtonDown);
    VEZUD_BIND_INTERNAL_CALL(Input, GetMouseButtonUp);
    VEZUD_BIND_INTERNAL_CALL(Input, get_mousePosition);
    VEZUD_BIND_INTERNAL_CALL(Input, get_inputString);
    VEZUD_BIND_INTERNAL_CALL(Input, get_compositionString);
    VEZUD_BIND_INTERNAL_CALL(Input, INTERNAL_set_compositionCursorPos);
}
