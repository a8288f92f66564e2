// Internal calls of VezudEngine.ScriptableObject.

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Mono/ScriptingUtility.h"

namespace
{
// The managed constructor creates the native counterpart for the wrapper being constructed.
void ScriptableObject_ctor(MonoObject* self)
{
    CreateScriptableObjectNative(self);
}

// The reflection type is resolved to a class first; a type that does not resolve passes null on.
MonoObject* ScriptableObject_CreateInstanceFromType(MonoReflectionType* type)
{
    return CreateScriptableObjectInstance(GetClassFromTypeObject(type));
}
} // namespace

void RegisterScriptableObjectBindings()
{
    VEZUD_BIND_CONSTRUCTOR(ScriptableObject);
    VEZUD_BIND_INTERNAL_CALL(ScriptableObject, CreateInstanceFromType);
}
