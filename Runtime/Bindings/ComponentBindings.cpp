// Internal calls of VezudEngine.Component: its game object, and the game object's components and messages.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Mono/ScriptingUtility.h"

namespace
{
// The component's game object; raises for a missing component or one without a game object.
Vezud::GameObject* GameObjectOfComponent(MonoObject* self)
{
    Vezud::Component* component = RequireNativeObject<Vezud::Component>(self);
    if (component == nullptr)
        return nullptr;
    Vezud::GameObject* gameObject = component->GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseVezudException("The component is not attached to any game object!");
    return gameObject;
}

MonoObject* Component_get_gameObject(MonoObject* self)
{
    Vezud::Component* component = RequireNativeObject<Vezud::Component>(self);
    return component != nullptr ? GetOrCreateScriptingWrapper(component->GetGameObjectPtr()) : nullptr;
}

MonoObject* Component_GetComponent(MonoObject* self, MonoReflectionType* type)
{
    Vezud::GameObject* gameObject = GameObjectOfComponent(self);
    return gameObject != nullptr ? ScriptingGetComponentOfType(*gameObject, type) : nullptr;
}

MonoArray* Component_GetComponents(MonoObject* self, MonoReflectionType* type)
{
    Vezud::GameObject* gameObject = GameObjectOfComponent(self);
    return gameObject != nullptr ? ScriptingGetComponentsOfType(*gameObject, type, false, false, true) : nullptr;
}

MonoArray* Component_GetComponentsWithCorrectReturnType(MonoObject* self, MonoReflectionType* type)
{
    Vezud::GameObject* gameObject = GameObjectOfComponent(self);
    return gameObject != nullptr ? ScriptingGetComponentsOfType(*gameObject, type, true, false, true) : nullptr;
}

void Component_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int options)
{
    if (Vezud::GameObject* gameObject = GameObjectOfComponent(self))
        CheckMessageReceived(SendMessageByManagedName(*gameObject, methodName, value), options, *gameObject,
                             "SendMessage", methodName);
}

void Component_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int options)
{
    if (Vezud::GameObject* gameObject = GameObjectOfComponent(self))
        CheckMessageReceived(BroadcastMessageByManagedName(*gameObject, methodName, value), options, *gameObject,
                             "BroadcastMessage", methodName);
}
} // namespace

void RegisterComponentBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Component, get_gameObject);
    VEZUD_BIND_INTERNAL_CALL(Component, GetComponent);
    VEZUD_BIND_INTERNAL_CALL(Component, GetComponents);
    VEZUD_BIND_INTERNAL_CALL(Component, GetComponentsWithCorrectReturnType);
    VEZUD_BIND_INTERNAL_CALL(Component, SendMessage);
    VEZUD_BIND_INTERNAL_CALL(Component, BroadcastMessage);
}
