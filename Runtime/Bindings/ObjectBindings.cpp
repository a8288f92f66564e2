// Internal calls of VezudEngine.Object: comparing, finding and destroying objects.

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Mono/ScriptingUtility.h"

namespace
{
MonoBoolean Object_CompareBaseObjectsInternal(MonoObject* lhs, MonoObject* rhs)
{
    return CompareBaseObjectsInternal(lhs, rhs) ? 1 : 0;
}

MonoArray* Object_FindObjectsOfType(MonoReflectionType* type)
{
    return FindAllObjectsOfType(type, kFindSceneObjects);
}

MonoArray* Object_FindSceneObjectsOfType(MonoReflectionType* type)
{
    return FindAllObjectsOfType(type, kFindSceneObjects);
}

// The reference is taken as it is: a destroyed or null object is no error.
void Object_Destroy(MonoObject* object, float delay)
{
    DestroyObjectDelayed(GetInstanceIDFromScriptingObject(object), delay);
}

void Object_DestroyObject(MonoObject* object, float delay)
{
    Object_Destroy(object, delay);
}

void Object_DestroyImmediate(MonoObject* object, MonoBoolean /*allowDestroyingAssets*/)
{
    DestroyObjectImmediateForScript(ScriptingObjectToNative<Object>(object));
}
} // namespace

void RegisterObjectBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Object, CompareBaseObjectsInternal);
    VEZUD_BIND_INTERNAL_CALL(Object, FindObjectsOfType);
    VEZUD_BIND_INTERNAL_CALL(Object, FindSceneObjectsOfType);
    VEZUD_BIND_INTERNAL_CALL(Object, Destroy);
    VEZUD_BIND_INTERNAL_CALL(Object, DestroyObject);
    VEZUD_BIND_INTERNAL_CALL(Object, DestroyImmediate);
}
