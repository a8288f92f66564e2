/*
 * Adds a component to a game object on behalf of managed code, either from a managed type or from
 * a class name. It returns the component's managed wrapper, or null after logging the error
 * against the game object's instance ID.
 */
#include "Runtime/Export/GameObjectExport.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"

MonoObject* ScriptingAddComponentWithType(Vezud::GameObject& gameObject, MonoReflectionType* type)
{
    MonoClass* klass = GetClassFromTypeObject(type);
    // A type that yields no class returns null without logging anything.
    if (klass == nullptr)
        return nullptr;
    int classID;
    MonoScript* script = nullptr;
    // Engine classes map to their class ID by name. Any other managed class becomes a
    // MonoBehaviour backed by its script, and a script is created for the class when none is
    // found.
    if (IsNativeEngineClass(klass))
        classID = ClassNameToID(mono_class_get_name(klass));
    else
    {
        script = GetScriptingManager()->FindScriptByClass(klass);
        if (script == nullptr)
            script = CreateMonoScriptForClass(klass);
        classID = kMonoBehaviourClassID;
    }
    std::string error;
    Vezud::Component* component = AddComponent(gameObject, classID, script, &error);
    if (component == nullptr)
    {
        LogStringWithLocation(error, 0, __FILE__, __LINE__, LogMode::kError, gameObject.GetInstanceID(), 0);
        return nullptr;
    }
    return GetOrCreateScriptingWrapper(component);
}

MonoObject* ScriptingAddComponentByName(Vezud::GameObject& gameObject, MonoString* className)
{
    const std::string name = ScriptingStringToCpp(className);
    std::string error;
    Vezud::Component* component = AddComponentByName(gameObject, name.c_str(), &error);
    if (component == nullptr)
    {
        LogStringWithLocation(error, 0, __FILE__, __LINE__, LogMode::kError, gameObject.GetInstanceID(), 0);
        return nullptr;
    }
    return GetOrCreateScriptingWrapper(component);
}
