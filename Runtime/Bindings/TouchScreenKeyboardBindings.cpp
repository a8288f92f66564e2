// Internal calls of VezudEngine.TouchScreenKeyboard: each managed keyboard keeps its KeyboardRequest in its
// first field; all of them share the keyboard delegate's text.

#include "PlatformDependent/dAvodaVovoru/KeyboardDelegate.h"
#include "Runtime/Bindings/TouchScreenKeyboardConstructorArguments.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// The managed keyboard keeps its request pointer in its first field, and every call below reaches
// the request through this lookup.
KeyboardRequest* RequestOf(MonoObject* self)
{
    return GetTrackedReferenceRecord<KeyboardRequest>(self);
}

// Also the finalizer's call: frees the record, never the delegate.
void TouchScreenKeyboard_Destroy(MonoObject* self)
{
    // The record is freed first and then the field is cleared. A second Destroy, such as the
    // finalizer after an explicit call, therefore reads null instead of the freed record.
    DestroyKeyboardRequest(RequestOf(self));
    SetFirstFieldPointer(self, nullptr);
}

// Passed by value; a flag is 1 or 0.
void TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(
    MonoObject* self, TouchScreenKeyboardConstructorArguments arguments)
{
    // Running the constructor helper again on the same object frees the earlier request before the
    // field is overwritten, so no record is left unreferenced.
    DestroyKeyboardRequest(RequestOf(self));
    // keyboardType is cast to int, and each UInt32 flag turns into a bool through != 0. Both
    // strings are converted to std::string before the request is created.
    KeyboardRequest* request =
        CreateKeyboardRequest(ScriptingStringToCpp(arguments.text), int(arguments.keyboardType),
                              arguments.autocorrection != 0, arguments.multiline != 0, arguments.secure != 0,
                              arguments.alert != 0, ScriptingStringToCpp(arguments.placeholder));
    SetFirstFieldPointer(self, request);
}

MonoString* TouchScreenKeyboard_get_text(MonoObject* self)
{
    // Each read builds a new managed string from the request's current text.
    return CreateScriptingStringFromStdString(GetKeyboardRequestText(RequestOf(self)));
}

void TouchScreenKeyboard_set_text(MonoObject* self, MonoString* text)
{
    SetKeyboardRequestText(RequestOf(self), ScriptingStringToCpp(text));
}

// There is no self, so this sets hiding for the keyboard delegate as a whole, not for one request.
void TouchScreenKeyboard_set_hideInput(MonoBoolean hide)
{
    SetKeyboardHideInput(ScriptingBoolToBool(hide));
}

MonoBoolean TouchScreenKeyboard_get_active(MonoObject* self)
{
    // The native bool is returned as MonoBoolean 1 or 0; get_done does the same.
    return GetKeyboardRequestActive(RequestOf(self)) ? 1 : 0;
}

void TouchScreenKeyboard_set_active(MonoObject* self, MonoBoolean active)
{
    SetKeyboardRequestActive(RequestOf(self), ScriptingBoolToBool(active));
}

MonoBoolean TouchScreenKeyboard_get_done(MonoObject* self)
{
    return GetKeyboardRequestDone(RequestOf(self)) ? 1 : 0;
}

// The interface orientations 1 to 4 the keyboard may rotate to.
void TouchScreenKeyboard_set_autorotateToPortrait(MonoBoolean allowed)
{
    // The orientation codes are portrait 1, upside down 2, landscape left 3 and landscape right 4.
    SetKeyboardAutorotation(1, ScriptingBoolToBool(allowed));
}

void TouchScreenKeyboard_set_autorotateToPortraitUpsideDown(MonoBoolean allowed)
{
    SetKeyboardAutorotation(2, ScriptingBoolToBool(allowed));
}

void TouchScreenKeyboard_set_autorotateToLandscapeLeft(MonoBoolean allowed)
{
    SetKeyboardAutorotation(3, ScriptingBoolToBool(allowed));
}

void TouchScreenKeyboard_set_autorotateToLandscapeRight(MonoBoolean allowed)
{
    SetKeyboardAutorotation(4, ScriptingBoolToBool(allowed));
}
} // namespace

// Twelve calls are bound, all in the default form.
void RegisterTouchScreenKeyboardBindings()
{
    VEZUD_BIND_INTERNAL_CALL(TouchScreenKeyboard, Destroy);
    VEZUD_BIND_INTERNAL_CALL(TouchScreenKeyboard, TouchScreenKeyboard_InternalConstructorHelper);
    VEZUD_BIND_INTERNAL_CALL(TouchScreenKeyboard, get_text);
    VEZUD_BIND_INTERNAL_CALL(TouchScreenKeyboard, set_text);
    VEZUD_BIND_INTERNAL_CALL(TouchScreenKeyboard, set_hideInput);
    VEZUD_BIND_INTERNAL_CALL(TouchScreenKeyboard, get_active);
    VEZUD_BIND_INTERNAL_CALL(TouchScreenKeyboard, set_active);
    VEZUD_BIND_INTERNAL_CALL(TouchScreenKeyboard, get_done);
    VEZUD_BIND_INTERNAL_CALL(TouchScreenKeyboard, set_autorotateToPortrait);
    VEZUD_BIND_INTERNAL_CALL(TouchScreenKeyboard, set_autorotateToPortraitUpsideDown);
    VEZUD_BIND_INTERNAL_CALL(TouchScreenKeyboard, set_autorotateToLandscapeLeft);
    VEZUD_BIND_INTERNAL_CALL(TouchScreenKeyboard, set_autorotateToLandscapeRight);
}
