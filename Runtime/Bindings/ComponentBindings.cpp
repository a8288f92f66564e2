// Internal calls of VezudEngine.Component: its game object, the game object's components and their shortcuts, and
// messages.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Bindings/ComponentShortcuts.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Mono/ScriptingUtility.h"

namespace
{
// The component's game object; raises for a missing component or one without a game object.
Vezud::GameObject* GameObjectOfComponent(MonoObject* self)
{
    // A null component returns null before the game object is checked.
    Vezud::Component* component = RequireNativeObject<Vezud::Component>(self);
    if (component == nullptr)
        return nullptr;
    Vezud::GameObject* gameObject = component->GetGameObjectPtr();
    // After the raise, null is still returned. Every caller of this function checks for null
    // before using the result.
    if (gameObject == nullptr)
        RaiseVezudException("The component is not attached to any game object!");
    return gameObject;
}

// Forwards the game object, the class ID and the exactness flag to ComponentShortcut.
MonoObject* ShortcutOfComponent(MonoObject* self, int classID, bool exact)
{
    Vezud::GameObject* gameObject = GameObjectOfComponent(self);
    return gameObject != nullptr ? ComponentShortcut(*gameObject, classID, exact) : nullptr;
}

MonoObject* Component_get_transform(MonoObject* self)
{
    // Only the transform and light shortcuts require the exact class; all the others accept
    // derived classes.
    return ShortcutOfComponent(self, ShortcutClassID::kTransform, true);
}

MonoObject* Component_get_light(MonoObject* self)
{
    return ShortcutOfComponent(self, ShortcutClassID::kLight, true);
}

MonoObject* Component_get_camera(MonoObject* self)
{
    return ShortcutOfComponent(self, ShortcutClassID::kCamera, false);
}

MonoObject* Component_get_renderer(MonoObject* self)
{
    return ShortcutOfComponent(self, ShortcutClassID::kRenderer, false);
}

MonoObject* Component_get_rigidbody(MonoObject* self)
{
    return ShortcutOfComponent(self, ShortcutClassID::kRigidbody, false);
}

MonoObject* Component_get_collider(MonoObject* self)
{
    return ShortcutOfComponent(self, ShortcutClassID::kCollider, false);
}

MonoObject* Component_get_hingeJoint(MonoObject* self)
{
    return ShortcutOfComponent(self, ShortcutClassID::kHingeJoint, false);
}

MonoObject* Component_get_audio(MonoObject* self)
{
    return ShortcutOfComponent(self, ShortcutClassID::kAudioSource, false);
}

MonoObject* Component_get_particleEmitter(MonoObject* self)
{
    return ShortcutOfComponent(self, ShortcutClassID::kParticleEmitter, false);
}

MonoObject* Component_get_animation(MonoObject* self)
{
    return ShortcutOfComponent(self, ShortcutClassID::kAnimation, false);
}

MonoObject* Component_get_guiTexture(MonoObject* self)
{
    return ShortcutOfComponent(self, ShortcutClassID::kGUITexture, false);
}

MonoObject* Component_get_guiText(MonoObject* self)
{
    return ShortcutOfComponent(self, ShortcutClassID::kGUIText, false);
}

MonoObject* Component_get_gameObject(MonoObject* self)
{
    // This does not go through GameObjectOfComponent, so a detached component raises nothing here
    // and the wrapper call gets a null pointer.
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
    // This differs from GetComponents only in passing true as the first flag.
    return gameObject != nullptr ? ScriptingGetComponentsOfType(*gameObject, type, true, false, true) : nullptr;
}

void Component_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int options)
{
    // The result of the send goes to CheckMessageReceived, along with the options and the call's
    // name for its message.
    if (Vezud::GameObject* gameObject = GameObjectOfComponent(self))
        CheckMessageReceived(SendMessageByManagedName(*gameObject, methodName, value), options, *gameObject,
                             "SendMessage", methodName);
}

void Component_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int options)
{
    // Same as SendMessage, but uses the broadcast send.
    if (Vezud::GameObject* gameObject = GameObjectOfComponent(self))
        CheckMessageReceived(BroadcastMessageByManagedName(*gameObject, methodName, value), options, *gameObject,
                             "BroadcastMessage", methodName);
}
} // namespace

void RegisterComponentBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Component, get_transform);
    VEZUD_BIND_INTERNAL_CALL(Component, get_light);
    VEZUD_BIND_INTERNAL_CALL(Component, get_camera);
    VEZUD_BIND_INTERNAL_CALL(Component, get_renderer);
    VEZUD_BIND_INTERNAL_CALL(Component, get_rigidbody);
    VEZUD_BIND_INTERNAL_CALL(Component, get_collider);
    VEZUD_BIND_INTERNAL_CALL(Component, get_hingeJoint);
    VEZUD_BIND_INTERNAL_CALL(Component, get_audio);
    VEZUD_BIND_INTERNAL_CALL(Component, get_particleEmitter);
    VEZUD_BIND_INTERNAL_CALL(Component, get_animation);
    VEZUD_BIND_INTERNAL_CALL(Component, get_guiTexture);
    VEZUD_BIND_INTERNAL_CALL(Component, get_guiText);
    VEZUD_BIND_INTERNAL_CALL(Component, get_gameObject);
    VEZUD_BIND_INTERNAL_CALL(Component, GetComponent);
    VEZUD_BIND_INTERNAL_CALL(Component, GetComponents);
    VEZUD_BIND_INTERNAL_CALL(Component, GetComponentsWithCorrectReturnType);
    VEZUD_BIND_INTERNAL_CALL(Component, SendMessage);
    VEZUD_BIND_INTERNAL_CALL(Component, BroadcastMessage);
}
