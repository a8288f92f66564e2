// Internal calls of VezudEngine.Object: names, comparing, cloning, finding and destroying objects.

#include <string>

#include "Runtime/BaseClasses/CloneObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
MonoString* Object_get_name(MonoObject* self)
{
    Object* object = RequireNativeObject<Object>(self);
    // Returns null when RequireNativeObject yields no live object behind the wrapper; otherwise
    // the engine name is copied into a new managed string.
    return object != nullptr ? CreateScriptingStringFromStdString(object->GetName()) : nullptr;
}

void Object_set_name(MonoObject* self, MonoString* value)
{
    // The converted std::string is a temporary that lives until the end of the full expression, so
    // its c_str pointer stays valid for the whole SetName call; with no live object nothing is
    // renamed.
    if (Object* object = RequireNativeObject<Object>(self))
        object->SetName(ScriptingStringToCpp(value).c_str());
}

void Object_set_hideFlags(MonoObject* self, int value)
{
    // The flags go to the object as a plain int, unchecked; nothing happens without a live object.
    if (Object* object = RequireNativeObject<Object>(self))
        object->SetHideFlags(value);
}

// "name (type)": a script behaviour's type is its script class with the namespace, an engine object's the
// managed engine class.
MonoString* Object_ToString(MonoObject* self)
{
    // ScriptingObjectToNative rather than RequireNativeObject, so a destroyed or null wrapper
    // still gets a string: ObjectToString of a null object, which the tests expect to read "null".
    Object* object = ScriptingObjectToNative<Object>(self);
    // Everything that is not a script behaviour, null included, takes the common format, e.g. "Box
    // (VezudEngine.Transform)".
    if (object == nullptr || object->GetClassID() != MonoBehaviour::GetClassIDStatic())
        return CreateScriptingStringFromStdString(ObjectToString(object));
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*object);
    std::string typeName;
    // The loaded class wins; with no class the script's stored full name is used, and with
    // neither, typeName stays empty and the result reads "name ()". Class Marked in namespace
    // VezudTests gives "VezudTests.Marked"; a class with no namespace gives just its name.
    if (MonoClass* klass = behaviour.GetClass())
        typeName = GetClassNamespaceString(klass).empty()
                       ? GetClassNameString(klass)
                       : GetClassNamespaceString(klass) + "." + GetClassNameString(klass);
    else if (MonoScript* script = behaviour.GetScript())
        typeName = GetScriptFullClassName(*script);
    return CreateScriptingStringFromStdString(Format("%s (%s)", object->GetName().c_str(), typeName.c_str()));
}

MonoBoolean Object_CompareBaseObjects(MonoObject* lhs, MonoObject* rhs)
{
    // The comparison's bool becomes the managed boolean 1 or 0.
    return CompareBaseObjectsInternal(lhs, rhs) ? 1 : 0;
}

MonoObject* Object_Internal_CloneSingle(MonoObject* data)
{
    Object* object = RequireNativeObject<Object>(data);
    // The copy gets a wrapper of its own; per the tests a cloned game object keeps its children
    // and position and takes the name suffix "(Clone)".
    return object != nullptr ? GetOrCreateScriptingWrapper(CloneObject(*object)) : nullptr;
}

// A game object or component clone is placed at the world pose; other clones are returned as they are.
MonoObject* Object_INTERNAL_CALL_Internal_InstantiateSingle(MonoObject* data, const Vector3f* position,
                                                            const Quaternionf* rotation)
{
    Object* object = RequireNativeObject<Object>(data);
    // position and rotation arrive by pointer and are read without a null check; the result wraps
    // the copy, which for a component is the copy of that component.
    return object != nullptr ? GetOrCreateScriptingWrapper(InstantiateObject(*object, *position, *rotation)) : nullptr;
}

// The reference is taken as it is: a destroyed or null object is no error.
void Object_Destroy(MonoObject* object, float delay)
{
    // The instance ID is read off the wrapper itself, so no live native object is needed to
    // schedule the destruction.
    DestroyObjectDelayed(GetInstanceIDFromScriptingObject(object), delay);
}

void Object_DestroyObject(MonoObject* object, float delay)
{
    // Behaves exactly as Destroy, delay included.
    Object_Destroy(object, delay);
}

void Object_DestroyImmediate(MonoObject* object, MonoBoolean /*allowDestroyingAssets*/)
{
    // A dead wrapper becomes a null native pointer here; the assets flag is not passed on.
    DestroyObjectImmediateForScript(ScriptingObjectToNative<Object>(object));
}

void Object_DontDestroyOnLoad(MonoObject* target)
{
    // A null or destroyed target is ignored without error.
    if (Object* object = ScriptingObjectToNative<Object>(target))
        PlayerDontDestroyOnLoad(object);
}

MonoArray* Object_FindObjectsOfType(MonoReflectionType* type)
{
    return FindAllObjectsOfType(type, kFindSceneObjects);
}

MonoArray* Object_FindSceneObjectsOfType(MonoReflectionType* type)
{
    // Searches with the same kFindSceneObjects flag as FindObjectsOfType, so both calls return the
    // same set.
    return FindAllObjectsOfType(type, kFindSceneObjects);
}
} // namespace

void RegisterObjectBindings()
{
    // Each entry ties a managed internal call of Object to the function of the matching name; all
    // must be registered before script code calls them.
    VEZUD_BIND_INTERNAL_CALL(Object, get_name);
    VEZUD_BIND_INTERNAL_CALL(Object, set_name);
    VEZUD_BIND_INTERNAL_CALL(Object, set_hideFlags);
    VEZUD_BIND_INTERNAL_CALL(Object, ToString);
    VEZUD_BIND_INTERNAL_CALL(Object, CompareBaseObjects);
    VEZUD_BIND_INTERNAL_CALL(Object, Internal_CloneSingle);
    VEZUD_BIND_INTERNAL_CALL(Object, INTERNAL_CALL_Internal_InstantiateSingle);
    VEZUD_BIND_INTERNAL_CALL(Object, Destroy);
    VEZUD_BIND_INTERNAL_CALL(Object, DestroyObject);
    VEZUD_BIND_INTERNAL_CALL(Object, DestroyImmediate);
    VEZUD_BIND_INTERNAL_CALL(Object, DontDestroyOnLoad);
    VEZUD_BIND_INTERNAL_CALL(Object, FindObjectsOfType);
    VEZUD_BIND_INTERNAL_CALL(Object, FindSceneObjectsOfType);
}
