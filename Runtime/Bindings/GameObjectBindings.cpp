// Internal calls of VezudEngine.GameObject: components by type and name, messages, tags.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Adding failures are logged against the game object and answer null.
MonoObject* AddedComponentOrLog(Vezud::Component* component, const std::string& error, Vezud::GameObject& gameObject)
{
    if (component == nullptr)
    {
        LogStringWithLocation(error, 0, __FILE__, __LINE__, LogMode::kError, gameObject.GetInstanceID(), 0);
        return nullptr;
    }
    return GetOrCreateScriptingWrapper(component);
}

MonoObject* GameObject_AddComponent(MonoObject* self, MonoString* className)
{
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    if (gameObject == nullptr)
        return nullptr;
    const std::string name = ScriptingStringToCpp(className);
    std::string error;
    Vezud::Component* component = AddComponentByName(*gameObject, name.c_str(), &error);
    return AddedComponentOrLog(component, error, *gameObject);
}

// An engine class by its class ID; a script class through its script, made for the class when there is none.
MonoObject* GameObject_Internal_AddComponentWithType(MonoObject* self, MonoReflectionType* type)
{
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    if (gameObject == nullptr)
        return nullptr;
    MonoClass* klass = GetClassFromTypeObject(type);
    if (klass == nullptr)
        return nullptr;
    int classID;
    MonoScript* script = nullptr;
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
    Vezud::Component* component = AddComponent(*gameObject, classID, script, &error);
    return AddedComponentOrLog(component, error, *gameObject);
}

MonoObject* GameObject_GetComponent(MonoObject* self, MonoReflectionType* type)
{
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    return gameObject != nullptr ? ScriptingGetComponentOfType(*gameObject, type) : nullptr;
}

MonoObject* GameObject_GetComponentByName(MonoObject* self, MonoString* typeName)
{
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    return gameObject != nullptr ? ScriptingGetComponentByName(*gameObject, ScriptingStringToCpp(typeName).c_str())
                                 : nullptr;
}

MonoArray* GameObject_GetComponentsInternal(MonoObject* self, MonoReflectionType* type, MonoBoolean typedResult,
                                            MonoBoolean recursive, MonoBoolean includeInactive)
{
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    return gameObject != nullptr
               ? ScriptingGetComponentsOfType(*gameObject, type, ScriptingBoolToBool(typedResult),
                                              ScriptingBoolToBool(recursive), ScriptingBoolToBool(includeInactive))
               : nullptr;
}

void GameObject_SendMessageUpwards(MonoObject* self, MonoString* methodName, MonoObject* value, int options)
{
    if (Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self))
        CheckMessageReceived(SendMessageUpwardsByManagedName(*gameObject, methodName, value), options, *gameObject,
                             "SendMessageUpwards", methodName);
}

void GameObject_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int options)
{
    if (Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self))
        CheckMessageReceived(SendMessageByManagedName(*gameObject, methodName, value), options, *gameObject,
                             "SendMessage", methodName);
}

void GameObject_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int options)
{
    if (Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self))
        CheckMessageReceived(BroadcastMessageByManagedName(*gameObject, methodName, value), options, *gameObject,
                             "BroadcastMessage", methodName);
}

MonoString* GameObject_get_tag(MonoObject* self)
{
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    if (gameObject == nullptr)
        return nullptr;
    const std::string name = TagToString(gameObject->GetTag());
    if (name.empty())
    {
        RaiseVezudException("GameObject has undefined tag!");
        return nullptr;
    }
    return CreateScriptingStringFromStdString(name);
}

void GameObject_set_tag(MonoObject* self, MonoString* value)
{
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    if (gameObject == nullptr)
        return;
    const UInt32 tag = TagFromScriptingString(value);
    if (tag != kUndefinedScriptingTag)
        gameObject->SetTag(tag);
}

// The tag is converted before the game object, so an undefined tag raises first.
MonoBoolean GameObject_CompareTag(MonoObject* self, MonoString* tagName)
{
    const UInt32 tag = TagFromScriptingString(tagName);
    if (tag == kUndefinedScriptingTag)
        return 0;
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    return gameObject != nullptr && gameObject->GetTag() == tag ? 1 : 0;
}

MonoObject* GameObject_FindGameObjectWithTag(MonoString* tagName)
{
    const UInt32 tag = TagFromScriptingString(tagName);
    return tag != kUndefinedScriptingTag ? GetOrCreateScriptingWrapper(FindGameObjectWithTag(tag)) : nullptr;
}

MonoArray* GameObject_FindGameObjectsWithTag(MonoString* tagName)
{
    const UInt32 tag = TagFromScriptingString(tagName);
    if (tag == kUndefinedScriptingTag)
        return nullptr;
    std::vector<Vezud::GameObject*> found;
    FindGameObjectsWithTag(tag, found);
    ScriptingObjectList objects(found.begin(), found.end());
    return MakeScriptingArrayOfWrappers(
        objects, GetScriptingManager()->GetScriptingClassForClassID(Vezud::GameObject::GetClassIDStatic()));
}
} // namespace

void RegisterGameObjectBindings()
{
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_tag);
    VEZUD_BIND_INTERNAL_CALL(GameObject, set_tag);
    VEZUD_BIND_INTERNAL_CALL(GameObject, CompareTag);
    VEZUD_BIND_INTERNAL_CALL(GameObject, FindGameObjectWithTag);
    VEZUD_BIND_INTERNAL_CALL(GameObject, FindGameObjectsWithTag);
    VEZUD_BIND_INTERNAL_CALL(GameObject, AddComponent);
    VEZUD_BIND_INTERNAL_CALL(GameObject, Internal_AddComponentWithType);
    VEZUD_BIND_INTERNAL_CALL(GameObject, GetComponent);
    VEZUD_BIND_INTERNAL_CALL(GameObject, GetComponentByName);
    VEZUD_BIND_INTERNAL_CALL(GameObject, GetComponentsInternal);
    VEZUD_BIND_INTERNAL_CALL(GameObject, SendMessageUpwards);
    VEZUD_BIND_INTERNAL_CALL(GameObject, SendMessage);
    VEZUD_BIND_INTERNAL_CALL(GameObject, BroadcastMessage);
}
