// Internal calls of VezudEngine.iPhoneKeyboard: the handle owns its keyboard record.

#include "PlatformDependent/dAvodaVovoru/KeyboardDelegate.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// The finalizer's call: frees the record once and clears the pointer, so a second call does nothing.
void iPhoneKeyboard_Destroy(MonoObject* self)
{
    DestroyKeyboardRequest(GetTrackedReferenceRecord<KeyboardRequest>(self));
    SetFirstFieldPointer(self, nullptr);
}
} // namespace

void RegisteriPhoneKeyboardBindings()
{
    VEZUD_BIND_INTERNAL_CALL(iPhoneKeyboard, Destroy);
}
