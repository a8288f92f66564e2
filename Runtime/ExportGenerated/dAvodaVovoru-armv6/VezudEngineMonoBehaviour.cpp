// Internal calls of VezudEngine.MonoBehaviour: coroutines and invokes.

#include <string>

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingExportUtility.h"

namespace
{
// A missing behaviour raises and yields null, which each caller tests before use.
MonoBehaviour* ToBehaviour(MonoObject* self)
{
    MonoBehaviour* behaviour = ScriptingObjectToNative<MonoBehaviour>(self);
    if (behaviour == nullptr)
        RaiseNullReferenceException(self);
    return behaviour;
}

void MonoBehaviour_CUSTOM_Invoke(MonoObject* self, MonoString* methodName, float time)
{
    // Invoke is InvokeDelayed with a repeat rate of 0.0F; InvokeRepeating below passes its own
    // rate, and both pass the delay unchanged.
    if (MonoBehaviour* behaviour = ToBehaviour(self))
        behaviour->InvokeDelayed(methodName, time, 0.0F);
}

void MonoBehaviour_CUSTOM_InvokeRepeating(MonoObject* self, MonoString* methodName, float time, float repeatRate)
{
    if (MonoBehaviour* behaviour = ToBehaviour(self))
        behaviour->InvokeDelayed(methodName, time, repeatRate);
}

void MonoBehaviour_CUSTOM_CancelInvoke(MonoObject* self, MonoString* methodName)
{
    // The converted name is a temporary whose c_str stays valid until this statement ends;
    // StopCoroutine below does the same.
    if (MonoBehaviour* behaviour = ToBehaviour(self))
        behaviour->CancelInvoke(ScriptingStringToCpp(methodName).c_str());
}

// Cancels every pending invoke with no name filter; the managed Internal_CancelInvokeAll maps
// here.
void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(MonoObject* self)
{
    if (MonoBehaviour* behaviour = ToBehaviour(self))
        behaviour->CancelAllInvokes();
}

MonoObject* MonoBehaviour_CUSTOM_StartCoroutine(MonoObject* self, MonoString* methodName, MonoObject* value)
{
    MonoBehaviour* behaviour = ToBehaviour(self);
    if (behaviour == nullptr)
        return nullptr;
    // The converted name is kept in a local so the pointer given to StartCoroutineByName stays
    // valid until this function returns.
    const std::string name = ScriptingStringToCpp(methodName);
    // The native coroutine result is wrapped by CreateManagedCoroutine before it reaches managed
    // code.
    return CreateManagedCoroutine(behaviour->StartCoroutineByName(name.c_str(), value));
}

MonoObject* MonoBehaviour_CUSTOM_StartCoroutine_Auto(MonoObject* self, MonoObject* routine)
{
    // A null routine raises with the text (null) before self is checked, so it raises even when
    // the behaviour is also missing.
    if (routine == nullptr)
    {
        RaiseNullReferenceExceptionFormat("(null)");
        return nullptr;
    }
    MonoBehaviour* behaviour = ToBehaviour(self);
    // The result of StartCoroutineAuto is returned as it is, without the wrapping used by the
    // by-name form.
    return behaviour != nullptr ? behaviour->StartCoroutineAuto(routine) : nullptr;
}

void MonoBehaviour_CUSTOM_StopCoroutine(MonoObject* self, MonoString* methodName)
{
    if (MonoBehaviour* behaviour = ToBehaviour(self))
        behaviour->StopCoroutine(ScriptingStringToCpp(methodName).c_str());
}

void MonoBehaviour_CUSTOM_StopAllCoroutines(MonoObject* self)
{
    if (MonoBehaviour* behaviour = ToBehaviour(self))
        behaviour->StopAllCoroutines();
}
} // namespace

void Register_VezudEngine_MonoBehaviour()
{
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.MonoBehaviour::Invoke", MonoBehaviour_CUSTOM_Invoke);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.MonoBehaviour::InvokeRepeating", MonoBehaviour_CUSTOM_InvokeRepeating);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.MonoBehaviour::CancelInvoke", MonoBehaviour_CUSTOM_CancelInvoke);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.MonoBehaviour::Internal_CancelInvokeAll",
                                 MonoBehaviour_CUSTOM_Internal_CancelInvokeAll);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.MonoBehaviour::StartCoroutine", MonoBehaviour_CUSTOM_StartCoroutine);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.MonoBehaviour::StartCoroutine_Auto",
                                 MonoBehaviour_CUSTOM_StartCoroutine_Auto);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.MonoBehaviour::StopCoroutine", MonoBehaviour_CUSTOM_StopCoroutine);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.MonoBehaviour::StopAllCoroutines",
                                 MonoBehaviour_CUSTOM_StopAllCoroutines);
}
