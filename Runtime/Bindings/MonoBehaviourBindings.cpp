// Internal calls of VezudEngine.MonoBehaviour: coroutines and invokes.

#include <string>

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// The engine makes the script component before the managed object; the managed constructor adds nothing.
void MonoBehaviour_ctor(MonoObject* /*self*/) {}

void MonoBehaviour_Invoke(MonoObject* self, MonoString* methodName, float time)
{
    // A repeat rate of 0 makes this a single delayed call, after time seconds.
    if (MonoBehaviour* behaviour = RequireNativeObject<MonoBehaviour>(self))
        behaviour->InvokeDelayed(methodName, time, 0.0F);
}

void MonoBehaviour_InvokeRepeating(MonoObject* self, MonoString* methodName, float time, float repeatRate)
{
    // Shares InvokeDelayed with Invoke, differing only in the non-zero repeat rate.
    if (MonoBehaviour* behaviour = RequireNativeObject<MonoBehaviour>(self))
        behaviour->InvokeDelayed(methodName, time, repeatRate);
}

void MonoBehaviour_CancelInvoke(MonoObject* self, MonoString* methodName)
{
    if (MonoBehaviour* behaviour = RequireNativeObject<MonoBehaviour>(self))
        behaviour->CancelInvoke(ScriptingStringToCpp(methodName).c_str());
}

void MonoBehaviour_Internal_CancelInvokeAll(MonoObject* self)
{
    if (MonoBehaviour* behaviour = RequireNativeObject<MonoBehaviour>(self))
        behaviour->CancelAllInvokes();
}

MonoObject* MonoBehaviour_StartCoroutine(MonoObject* self, MonoString* methodName, MonoObject* value)
{
    MonoBehaviour* behaviour = RequireNativeObject<MonoBehaviour>(self);
    if (behaviour == nullptr)
        return nullptr;
    // The name is held in a local so its c_str outlives the call. The native coroutine is then
    // wrapped for script by CreateManagedCoroutine.
    const std::string name = ScriptingStringToCpp(methodName);
    return CreateManagedCoroutine(behaviour->StartCoroutineByName(name.c_str(), value));
}

MonoObject* MonoBehaviour_StartCoroutine_Auto(MonoObject* self, MonoObject* routine)
{
    // A null routine raises NullReferenceException before the behaviour is resolved, so no
    // coroutine is started.
    if (routine == nullptr)
    {
        RaiseNullReferenceExceptionFormat("(null)");
        return nullptr;
    }
    MonoBehaviour* behaviour = RequireNativeObject<MonoBehaviour>(self);
    return behaviour != nullptr ? behaviour->StartCoroutineAuto(routine) : nullptr;
}

void MonoBehaviour_StopCoroutine(MonoObject* self, MonoString* methodName)
{
    if (MonoBehaviour* behaviour = RequireNativeObject<MonoBehaviour>(self))
        behaviour->StopCoroutine(ScriptingStringToCpp(methodName).c_str());
}

void MonoBehaviour_StopAllCoroutines(MonoObject* self)
{
    if (MonoBehaviour* behaviour = RequireNativeObject<MonoBehaviour>(self))
        behaviour->StopAllCoroutines();
}
} // namespace

// Besides the internal calls, registers the empty constructor, so the managed constructor has a
// native target.
void RegisterMonoBehaviourBindings()
{
    VEZUD_BIND_INTERNAL_CALL(MonoBehaviour, Invoke);
    VEZUD_BIND_INTERNAL_CALL(MonoBehaviour, InvokeRepeating);
    VEZUD_BIND_INTERNAL_CALL(MonoBehaviour, CancelInvoke);
    VEZUD_BIND_INTERNAL_CALL(MonoBehaviour, Internal_CancelInvokeAll);
    VEZUD_BIND_INTERNAL_CALL(MonoBehaviour, StartCoroutine);
    VEZUD_BIND_INTERNAL_CALL(MonoBehaviour, StartCoroutine_Auto);
    VEZUD_BIND_INTERNAL_CALL(MonoBehaviour, StopCoroutine);
    VEZUD_BIND_INTERNAL_CALL(MonoBehaviour, StopAllCoroutines);
    VEZUD_BIND_CONSTRUCTOR(MonoBehaviour);
}
