// Internal calls of VezudEngine.Object (finding objects), VezudEngine.ScriptableObject and VezudEngine.Coroutine.

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingExportUtility.h"
#include "Runtime/Mono/ScriptingUtility.h"

namespace
{
MonoBoolean Object_CUSTOM_CompareBaseObjectsInternal(MonoObject* lhs, MonoObject* rhs)
{
    // Converts the native comparison to the managed boolean values 1 or 0.
    return CompareBaseObjectsInternal(lhs, rhs) ? 1 : 0;
}

MonoArray* Object_CUSTOM_FindObjectsOfType(MonoReflectionType* type)
{
    // Always searches with kFindSceneObjects. FindSceneObjectsOfType is registered to this same
    // function, so the two managed calls behave alike.
    return FindAllObjectsOfType(type, kFindSceneObjects);
}

void ScriptableObject_CUSTOM_ctor(MonoObject* self)
{
    // Creates the native side for the managed object that is being constructed.
    CreateScriptableObjectNative(self);
}

MonoObject* ScriptableObject_CUSTOM_CreateInstanceFromType(MonoReflectionType* type)
{
    return CreateScriptableObjectInstance(GetClassFromTypeObject(type));
}

// The collector's finalizer thread: the record is only handed to the main thread.
void Coroutine_CUSTOM_ReleaseCoroutine(MonoObject* self)
{
    // The native record lives in the managed object's first field.
    Coroutine* coroutine = static_cast<Coroutine*>(GetFirstFieldPointer(self));
    if (coroutine == nullptr)
        return;
    // The field is cleared before queuing, so a repeated call finds null and the record is queued
    // only once.
    SetFirstFieldPointer(self, nullptr);
    QueueCoroutineRelease(coroutine);
}
} // namespace

void Register_VezudEngine_Object_CompareBaseObjectsInternal()
{
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Object::CompareBaseObjectsInternal",
                                 Object_CUSTOM_CompareBaseObjectsInternal);
}

void Register_VezudEngine_Object_FindObjectsOfType()
{
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Object::FindObjectsOfType", Object_CUSTOM_FindObjectsOfType);
    // Two managed names share one native function.
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Object::FindSceneObjectsOfType", Object_CUSTOM_FindObjectsOfType);
}

void Register_VezudEngine_ScriptableObject()
{
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.ScriptableObject::.ctor", ScriptableObject_CUSTOM_ctor);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.ScriptableObject::CreateInstanceFromType",
                                 ScriptableObject_CUSTOM_CreateInstanceFromType);
}

void Register_VezudEngine_Coroutine_ReleaseCoroutine()
{
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Coroutine::ReleaseCoroutine", Coroutine_CUSTOM_ReleaseCoroutine);
}
