// Internal calls of VezudEngine.TouchScreenKeyboard: each managed keyboard keeps its KeyboardRequest in its
// first field; all of them share the keyboard delegate's text.

#include "PlatformDependent/dAvodaVovoru/KeyboardDelegate.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingExportUtility.h"

namespace
{
// Reads the native request pointer kept in the managed keyboard's first field. That field is null
// after Destroy.
KeyboardRequest* RequestOf(MonoObject* self)
{
    return static_cast<KeyboardRequest*>(GetFirstFieldPointer(self));
}

void TouchScreenKeyboard_CUSTOM_InternalConstructorHelper(MonoObject* self, MonoString* text, int type,
                                                          MonoBoolean autocorrection, MonoBoolean multiline,
                                                          MonoBoolean secure, MonoBoolean alert,
                                                          MonoString* placeholder)
{
    // Any request already held is destroyed before the new one is created and stored, so running
    // the helper again does not keep two requests.
    DestroyKeyboardRequest(RequestOf(self));
    KeyboardRequest* request = CreateKeyboardRequest(
        ScriptingStringToCpp(text), type, ScriptingBoolToBool(autocorrection), ScriptingBoolToBool(multiline),
        ScriptingBoolToBool(secure), ScriptingBoolToBool(alert), ScriptingStringToCpp(placeholder));
    SetFirstFieldPointer(self, request);
}

// Also the finalizer's call: frees the record, never the delegate.
void TouchScreenKeyboard_CUSTOM_Destroy(MonoObject* self)
{
    // The field is cleared after destroying, so a later Destroy or the finalizer reads null
    // instead of the freed request.
    DestroyKeyboardRequest(RequestOf(self));
    SetFirstFieldPointer(self, nullptr);
}

MonoString* TouchScreenKeyboard_Get_Custom_PropText(MonoObject* self)
{
    // A new managed string is built from the request's text on each read.
    return CreateScriptingStringFromStdString(GetKeyboardRequestText(RequestOf(self)));
}

void TouchScreenKeyboard_Set_Custom_PropText(MonoObject* self, MonoString* text)
{
    SetKeyboardRequestText(RequestOf(self), ScriptingStringToCpp(text));
}

// Hiding the input is a global setting; it takes no keyboard object.
void TouchScreenKeyboard_Set_Custom_PropHideInput(MonoBoolean hide)
{
    SetKeyboardHideInput(ScriptingBoolToBool(hide));
}

MonoBoolean TouchScreenKeyboard_Get_Custom_PropActive(MonoObject* self)
{
    return GetKeyboardRequestActive(RequestOf(self)) ? 1 : 0;
}

void TouchScreenKeyboard_Set_Custom_PropActive(MonoObject* self, MonoBoolean active)
{
    SetKeyboardRequestActive(RequestOf(self), ScriptingBoolToBool(active));
}

MonoBoolean TouchScreenKeyboard_Get_Custom_PropDone(MonoObject* self)
{
    return GetKeyboardRequestDone(RequestOf(self)) ? 1 : 0;
}

// One instance exists per orientation code, so each managed setter binds to a native function that
// takes only the flag.
template <int Orientation> void SetAutorotation(MonoBoolean allowed)
{
    SetKeyboardAutorotation(Orientation, ScriptingBoolToBool(allowed));
}
} // namespace

void Register_VezudEngine_TouchScreenKeyboard()
{
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.TouchScreenKeyboard::Destroy", TouchScreenKeyboard_CUSTOM_Destroy);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
                                 TouchScreenKeyboard_CUSTOM_InternalConstructorHelper);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.TouchScreenKeyboard::get_text", TouchScreenKeyboard_Get_Custom_PropText);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.TouchScreenKeyboard::set_text", TouchScreenKeyboard_Set_Custom_PropText);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.TouchScreenKeyboard::set_hideInput",
                                 TouchScreenKeyboard_Set_Custom_PropHideInput);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.TouchScreenKeyboard::get_active",
                                 TouchScreenKeyboard_Get_Custom_PropActive);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.TouchScreenKeyboard::set_active",
                                 TouchScreenKeyboard_Set_Custom_PropActive);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.TouchScreenKeyboard::get_done", TouchScreenKeyboard_Get_Custom_PropDone);
    // Codes 1 to 4 stand for portrait, portrait upside down, landscape left and landscape right,
    // in the order of the managed setter names.
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.TouchScreenKeyboard::set_autorotateToPortrait", SetAutorotation<1>);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.TouchScreenKeyboard::set_autorotateToPortraitUpsideDown",
                                 SetAutorotation<2>);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.TouchScreenKeyboard::set_autorotateToLandscapeLeft", SetAutorotation<3>);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.TouchScreenKeyboard::set_autorotateToLandscapeRight", SetAutorotation<4>);
}
