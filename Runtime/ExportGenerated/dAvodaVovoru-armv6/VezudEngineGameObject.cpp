// Internal calls of VezudEngine.GameObject and VezudEngine.Component: messages, components by type and name.

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingExportUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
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
    Vezud::Component* component = ScriptingObjectToNative<Vezud::Component>(self);
    if (component == nullptr)
    {
        RaiseNullReferenceException(self);
        return nullptr;
    }
    Vezud::GameObject* gameObject = component->GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseVezudException("The component is not attached to any game object!");
    return gameObject;
}

// ---- GameObject ----

MonoObject* GameObject_CUSTOM_AddComponent(MonoObject* self, MonoString* className)
{
    Vezud::GameObject* gameObject = ToGameObject(self);
    return gameObject != nullptr ? ScriptingAddComponentByName(*gameObject, className) : nullptr;
}

MonoObject* GameObject_CUSTOM_Internal_AddComponentWithType(MonoObject* self, MonoReflectionType* type)
{
    Vezud::GameObject* gameObject = ToGameObject(self);
    return gameObject != nullptr ? ScriptingAddComponentWithType(*gameObject, type) : nullptr;
}

MonoObject* GameObject_CUSTOM_GetComponent(MonoObject* self, MonoReflectionType* type)
{
    Vezud::GameObject* gameObject = ToGameObject(self);
    return gameObject != nullptr ? ScriptingGetComponentOfType(*gameObject, type) : nullptr;
}

MonoObject* GameObject_CUSTOM_GetComponentByName(MonoObject* self, MonoString* typeName)
{
    Vezud::GameObject* gameObject = ToGameObject(self);
    return gameObject != nullptr ? ScriptingGetComponentByName(*gameObject, ScriptingStringToCpp(typeName).c_str())
                                 : nullptr;
}

MonoArray* GameObject_CUSTOM_GetComponentsInternal(MonoObject* self, MonoReflectionType* type, MonoBoolean typedResult,
                                                   MonoBoolean recursive, MonoBoolean includeInactive)
{
    Vezud::GameObject* gameObject = ToGameObject(self);
    return gameObject != nullptr
               ? ScriptingGetComponentsOfType(*gameObject, type, ScriptingBoolToBool(typedResult),
                                              ScriptingBoolToBool(recursive), ScriptingBoolToBool(includeInactive))
               : nullptr;
}

void GameObject_CUSTOM_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int /*options*/)
{
    if (Vezud::GameObject* gameObject = ToGameObject(self))
        SendMessageByManagedName(*gameObject, methodName, value);
}

void GameObject_CUSTOM_SendMessageUpwards(MonoObject* self, MonoString* methodName, MonoObject* value, int /*options*/)
{
    if (Vezud::GameObject* gameObject = ToGameObject(self))
        SendMessageUpwardsByManagedName(*gameObject, methodName, value);
}

void GameObject_CUSTOM_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int /*options*/)
{
    if (Vezud::GameObject* gameObject = ToGameObject(self))
        BroadcastMessageByManagedName(*gameObject, methodName, value);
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
    return GetOrCreateScriptingWrapper(component->GetGameObjectPtr());
}

MonoObject* Component_CUSTOM_GetComponent(MonoObject* self, MonoReflectionType* type)
{
    Vezud::GameObject* gameObject = GameObjectOfComponent(self);
    return gameObject != nullptr ? ScriptingGetComponentOfType(*gameObject, type) : nullptr;
}

MonoArray* Component_CUSTOM_GetComponents(MonoObject* self, MonoReflectionType* type)
{
    Vezud::GameObject* gameObject = GameObjectOfComponent(self);
    return gameObject != nullptr ? ScriptingGetComponentsOfType(*gameObject, type, false, false, true) : nullptr;
}

MonoArray* Component_CUSTOM_GetComponentsWithCorrectReturnType(MonoObject* self, MonoReflectionType* type)
{
    Vezud::GameObject* gameObject = GameObjectOfComponent(self);
    return gameObject != nullptr ? ScriptingGetComponentsOfType(*gameObject, type, true, false, true) : nullptr;
}

void Component_CUSTOM_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int /*options*/)
{
    if (Vezud::GameObject* gameObject = GameObjectOfComponent(self))
        SendMessageByManagedName(*gameObject, methodName, value);
}

void Component_CUSTOM_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int /*options*/)
{
    if (Vezud::GameObject* gameObject = GameObjectOfComponent(self))
        BroadcastMessageByManagedName(*gameObject, methodName, value);
}
} // namespace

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
}
