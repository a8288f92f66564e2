// Internal calls of VezudEngine.Object (destruction), VezudEngine.GameObject and VezudEngine.Component:
// messages, components by type and name, tags.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/GameCode/SceneUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingExportUtility.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// SendMessageOptions of the managed API.
constexpr int kRequireReceiver = 0;

// A message that required a receiver and reached none is reported against the game object.
void CheckReceived(bool received, int options, Vezud::GameObject& gameObject, const char* call, MonoString* methodName)
{
    // Returns silently when the message reached a receiver or when options is anything but
    // kRequireReceiver (0). For example, options 1 with no receiver logs nothing, while options 0
    // with no receiver logs an error.
    if (received || options != kRequireReceiver)
        return;
    // The error carries the game object's instance ID, and its text names the calling API, the
    // object and the managed method name.
    VEZUD_LOG_AT(Format("%s: object %s does not have receiver for function %s!", call, gameObject.GetName().c_str(),
                        ScriptingStringToCpp(methodName).c_str()),
                 LogMode::kError, gameObject.GetInstanceID());
}

// Resolves the managed GameObject to its native object and raises a null reference exception when
// there is none. The null is still returned, and every caller below tests it before use.
Vezud::GameObject* ToGameObject(MonoObject* self)
{
    Vezud::GameObject* gameObject = ScriptingObjectToNative<Vezud::GameObject>(self);
    if (gameObject == nullptr)
        RaiseNullReferenceException(self);
    return gameObject;
}

// The component's game object; raises for a missing component or one without a game object.
Vezud::GameObject* GameObjectOfComponent(MonoObject* self)
{
    // A component that does not resolve raises the managed null reference exception and yields
    // null.
    Vezud::Component* component = ScriptingObjectToNative<Vezud::Component>(self);
    if (component == nullptr)
    {
        RaiseNullReferenceException(self);
        return nullptr;
    }
    // A resolved component with no game object raises a different exception, and the null pointer
    // is returned so callers skip their work.
    Vezud::GameObject* gameObject = component->GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseVezudException("The component is not attached to any game object!");
    return gameObject;
}

// ---- GameObject ----

MonoObject* GameObject_CUSTOM_AddComponent(MonoObject* self, MonoString* className)
{
    Vezud::GameObject* gameObject = ToGameObject(self);
    // Adds by class name; the typed overload below takes a reflection type instead. Both return
    // null without adding when self does not resolve.
    return gameObject != nullptr ? ScriptingAddComponentByName(*gameObject, className) : nullptr;
}

MonoObject* GameObject_CUSTOM_Internal_AddComponentWithType(MonoObject* self, MonoReflectionType* type)
{
    Vezud::GameObject* gameObject = ToGameObject(self);
    return gameObject != nullptr ? ScriptingAddComponentWithType(*gameObject, type) : nullptr;
}

MonoObject* GameObject_CUSTOM_GetComponent(MonoObject* self, MonoReflectionType* type)
{
    // The Component version below runs the same lookup on the component's game object.
    Vezud::GameObject* gameObject = ToGameObject(self);
    return gameObject != nullptr ? ScriptingGetComponentOfType(*gameObject, type) : nullptr;
}

MonoObject* GameObject_CUSTOM_GetComponentByName(MonoObject* self, MonoString* typeName)
{
    Vezud::GameObject* gameObject = ToGameObject(self);
    // The temporary std::string lives until the end of the full expression, so its c_str pointer
    // stays valid for the whole lookup.
    return gameObject != nullptr ? ScriptingGetComponentByName(*gameObject, ScriptingStringToCpp(typeName).c_str())
                                 : nullptr;
}

MonoArray* GameObject_CUSTOM_GetComponentsInternal(MonoObject* self, MonoReflectionType* type, MonoBoolean typedResult,
                                                   MonoBoolean recursive, MonoBoolean includeInactive)
{
    Vezud::GameObject* gameObject = ToGameObject(self);
    // The three managed booleans are converted to bool and passed through in the same order.
    return gameObject != nullptr
               ? ScriptingGetComponentsOfType(*gameObject, type, ScriptingBoolToBool(typedResult),
                                              ScriptingBoolToBool(recursive), ScriptingBoolToBool(includeInactive))
               : nullptr;
}

void GameObject_CUSTOM_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int options)
{
    // The if-initialiser sends nothing when ToGameObject yields null. Otherwise the send result
    // feeds CheckReceived, which reports only under kRequireReceiver.
    if (Vezud::GameObject* gameObject = ToGameObject(self))
        CheckReceived(SendMessageByManagedName(*gameObject, methodName, value), options, *gameObject, "SendMessage",
                      methodName);
}

void GameObject_CUSTOM_SendMessageUpwards(MonoObject* self, MonoString* methodName, MonoObject* value, int options)
{
    // This follows the same pattern as SendMessage; only the send function and the name in the
    // error text differ.
    if (Vezud::GameObject* gameObject = ToGameObject(self))
        CheckReceived(SendMessageUpwardsByManagedName(*gameObject, methodName, value), options, *gameObject,
                      "SendMessageUpwards", methodName);
}

void GameObject_CUSTOM_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int options)
{
    if (Vezud::GameObject* gameObject = ToGameObject(self))
        CheckReceived(BroadcastMessageByManagedName(*gameObject, methodName, value), options, *gameObject,
                      "BroadcastMessage", methodName);
}

MonoString* GameObject_CUSTOM_get_tag(MonoObject* self)
{
    Vezud::GameObject* gameObject = ToGameObject(self);
    if (gameObject == nullptr)
        return nullptr;
    // An empty name is treated as an undefined tag and raised as an exception rather than returned
    // as an empty managed string.
    const std::string name = TagToString(gameObject->GetTag());
    if (name.empty())
    {
        // The null return after raising keeps CreateScriptingStringFromStdString from running on
        // the empty name.
        RaiseVezudException("GameObject has undefined tag!");
        return nullptr;
    }
    return CreateScriptingStringFromStdString(name);
}

void GameObject_CUSTOM_set_tag(MonoObject* self, MonoString* value)
{
    Vezud::GameObject* gameObject = ToGameObject(self);
    if (gameObject == nullptr)
        return;
    // An undefined tag name leaves the current tag unchanged. The game object is resolved first,
    // so a null self raises before the tag is looked at.
    const UInt32 tag = TagFromScriptingString(value);
    if (tag != kUndefinedScriptingTag)
        gameObject->SetTag(tag);
}

// The tag is converted before the game object, so an undefined tag raises first.
MonoBoolean GameObject_CUSTOM_CompareTag(MonoObject* self, MonoString* tagName)
{
    const UInt32 tag = TagFromScriptingString(tagName);
    if (tag == kUndefinedScriptingTag)
        return 0;
    Vezud::GameObject* gameObject = ToGameObject(self);
    // A null game object or a different tag gives false; numeric tag values are compared, not
    // strings.
    return gameObject != nullptr && gameObject->GetTag() == tag ? 1 : 0;
}

MonoObject* GameObject_CUSTOM_FindGameObjectWithTag(MonoString* tagName)
{
    const UInt32 tag = TagFromScriptingString(tagName);
    // An undefined tag returns null without searching.
    return tag != kUndefinedScriptingTag ? GetOrCreateScriptingWrapper(FindGameObjectWithTag(tag)) : nullptr;
}

MonoArray* GameObject_CUSTOM_FindGameObjectsWithTag(MonoString* tagName)
{
    const UInt32 tag = TagFromScriptingString(tagName);
    // An undefined tag returns null instead of an empty array.
    if (tag == kUndefinedScriptingTag)
        return nullptr;
    std::vector<Vezud::GameObject*> found;
    // Matches are collected natively into found, then copied into a ScriptingObjectList for
    // conversion.
    FindGameObjectsWithTag(tag, found);
    ScriptingObjectList objects(found.begin(), found.end());
    // Each element is wrapped as a managed object, and the array's element class is the managed
    // class registered for GameObject's class ID.
    return MakeScriptingArrayOfWrappers(
        objects, GetScriptingManager()->GetScriptingClassForClassID(Vezud::GameObject::GetClassIDStatic()));
}

// ---- Object ----

// The reference is taken as it is: a destroyed or null object is no error.
void Object_CUSTOM_Destroy(MonoObject* object, float delay)
{
    // The object is passed by instance ID rather than by native pointer, and the delay goes
    // through unchanged.
    DestroyObjectDelayed(GetInstanceIDFromScriptingObject(object), delay);
}

void Object_CUSTOM_DestroyImmediate(MonoObject* object, MonoBoolean /*allowDestroyingAssets*/)
{
    // The object is resolved against Object's class ID, the base class, so any engine object kind
    // is accepted.
    DestroyObjectImmediateForScript(ScriptingObjectToNativeObject(object, Object::GetClassIDStatic()));
}

// ---- Component ----

MonoObject* Component_CUSTOM_get_gameObject(MonoObject* self)
{
    Vezud::Component* component = ScriptingObjectToNative<Vezud::Component>(self);
    if (component == nullptr)
    {
        RaiseNullReferenceException(self);
        return nullptr;
    }
    // Unlike GameObjectOfComponent, a component whose game object pointer is null raises nothing
    // here; that pointer goes to GetOrCreateScriptingWrapper as it is.
    return GetOrCreateScriptingWrapper(component->GetGameObjectPtr());
}

MonoObject* Component_CUSTOM_GetComponent(MonoObject* self, MonoReflectionType* type)
{
    Vezud::GameObject* gameObject = GameObjectOfComponent(self);
    // GameObjectOfComponent raises for a missing component or game object, so the search runs only
    // on a resolved game object.
    return gameObject != nullptr ? ScriptingGetComponentOfType(*gameObject, type) : nullptr;
}

MonoArray* Component_CUSTOM_GetComponents(MonoObject* self, MonoReflectionType* type)
{
    Vezud::GameObject* gameObject = GameObjectOfComponent(self);
    // Searches only this game object (recursive false) and includes inactive components. The only
    // difference from the next function is typedResult false versus true.
    return gameObject != nullptr ? ScriptingGetComponentsOfType(*gameObject, type, false, false, true) : nullptr;
}

MonoArray* Component_CUSTOM_GetComponentsWithCorrectReturnType(MonoObject* self, MonoReflectionType* type)
{
    Vezud::GameObject* gameObject = GameObjectOfComponent(self);
    return gameObject != nullptr ? ScriptingGetComponentsOfType(*gameObject, type, true, false, true) : nullptr;
}

void Component_CUSTOM_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int options)
{
    // Component messages go to the component's game object, and the error text uses the same call
    // names as the GameObject versions.
    if (Vezud::GameObject* gameObject = GameObjectOfComponent(self))
        CheckReceived(SendMessageByManagedName(*gameObject, methodName, value), options, *gameObject, "SendMessage",
                      methodName);
}

void Component_CUSTOM_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int options)
{
    if (Vezud::GameObject* gameObject = GameObjectOfComponent(self))
        CheckReceived(BroadcastMessageByManagedName(*gameObject, methodName, value), options, *gameObject,
                      "BroadcastMessage", methodName);
}
} // namespace

// Each registration binds one managed method name to a native function; the string has to match
// the managed declaration for the binding to be found.
void Register_VezudEngine_Component()
{
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Component::get_gameObject", Component_CUSTOM_get_gameObject);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Component::GetComponent", Component_CUSTOM_GetComponent);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Component::GetComponents", Component_CUSTOM_GetComponents);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Component::GetComponentsWithCorrectReturnType",
                                 Component_CUSTOM_GetComponentsWithCorrectReturnType);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Component::SendMessage", Component_CUSTOM_SendMessage);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Component::BroadcastMessage", Component_CUSTOM_BroadcastMessage);
}

void Register_VezudEngine_Object_Destroy()
{
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Object::Destroy", Object_CUSTOM_Destroy);
    // DestroyObject is a second managed name bound to the same function as Destroy.
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Object::DestroyObject", Object_CUSTOM_Destroy);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Object::DestroyImmediate", Object_CUSTOM_DestroyImmediate);
}

// Registers the GameObject calls; the two functions above register the Component and Object calls.
void Register_VezudEngine_GameObject()
{
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.GameObject::AddComponent", GameObject_CUSTOM_AddComponent);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.GameObject::Internal_AddComponentWithType",
                                 GameObject_CUSTOM_Internal_AddComponentWithType);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.GameObject::GetComponent", GameObject_CUSTOM_GetComponent);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.GameObject::GetComponentByName", GameObject_CUSTOM_GetComponentByName);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.GameObject::GetComponentsInternal",
                                 GameObject_CUSTOM_GetComponentsInternal);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.GameObject::SendMessage", GameObject_CUSTOM_SendMessage);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.GameObject::SendMessageUpwards", GameObject_CUSTOM_SendMessageUpwards);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.GameObject::BroadcastMessage", GameObject_CUSTOM_BroadcastMessage);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.GameObject::get_tag", GameObject_CUSTOM_get_tag);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.GameObject::set_tag", GameObject_CUSTOM_set_tag);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.GameObject::CompareTag", GameObject_CUSTOM_CompareTag);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.GameObject::FindGameObjectWithTag",
                                 GameObject_CUSTOM_FindGameObjectWithTag);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.GameObject::FindGameObjectsWithTag",
                                 GameObject_CUSTOM_FindGameObjectsWithTag);
}
