// Internal calls of VezudEngine.GameObject: creating and finding game objects, components by type, name and
// shortcut, messages, tags, layers and the active state.

#include <string>
#include <vector>

#include "Runtime/Animation/SampleAnimation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Bindings/ComponentShortcuts.h"
#include "Runtime/GameCode/SceneUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Class ID given to ScriptingObjectToNativeObject in SampleAnimation; the argument must be a
// native object of this class to be sampled.
constexpr int kAnimationClipClassID = 74;

// A new game object with a transform, bound to the managed object that is being constructed.
void GameObject_Internal_CreateGameObject(MonoObject* self, MonoString* name)
{
    // A null name gives "New Game Object"; an empty string is kept as it is.
    const std::string text = name != nullptr ? ScriptingStringToCpp(name) : std::string("New Game Object");
    Vezud::GameObject* gameObject = CreateGameObject(text.c_str(), "Transform", nullptr);
    // The native object is tied to the managed object already under construction instead of
    // getting a fresh wrapper, so the script's new object is the one that refers to it later.
    ConnectScriptingWrapperToObject(self, gameObject);
}

MonoObject* GameObject_CreatePrimitive(int type)
{
    // The type is passed on unchecked; a wrapper is looked up or created for whatever
    // CreatePrimitive returns.
    return GetOrCreateScriptingWrapper(CreatePrimitive(type));
}

// Adding failures are logged against the game object and answer null.
MonoObject* AddedComponentOrLog(Vezud::Component* component, const std::string& error, Vezud::GameObject& gameObject)
{
    // The error text comes from the add call; logging it with the game object's instance ID lets
    // the log point at that object.
    if (component == nullptr)
    {
        LogStringWithLocation(error, 0, __FILE__, __LINE__, LogMode::kError, gameObject.GetInstanceID(), 0);
        return nullptr;
    }
    return GetOrCreateScriptingWrapper(component);
}

MonoObject* GameObject_AddComponent(MonoObject* self, MonoString* className)
{
    // The bindings below start this way: when the managed object has no native game object, they
    // stop and answer null, false or 0.
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    if (gameObject == nullptr)
        return nullptr;
    const std::string name = ScriptingStringToCpp(className);
    std::string error;
    // AddComponentByName fills error when it fails and returns null.
    Vezud::Component* component = AddComponentByName(*gameObject, name.c_str(), &error);
    return AddedComponentOrLog(component, error, *gameObject);
}

// An engine class by its class ID; a script class through its script, made for the class when there is none.
MonoObject* GameObject_Internal_AddComponentWithType(MonoObject* self, MonoReflectionType* type)
{
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    if (gameObject == nullptr)
        return nullptr;
    // A type object without a class answers null and logs nothing.
    MonoClass* klass = GetClassFromTypeObject(type);
    if (klass == nullptr)
        return nullptr;
    int classID;
    MonoScript* script = nullptr;
    // Engine classes are added by the class ID found from their name; any other class counts as a
    // script and is added as a MonoBehaviour together with its script.
    if (IsNativeEngineClass(klass))
        classID = ClassNameToID(mono_class_get_name(klass));
    else
    {
        script = GetScriptingManager()->FindScriptByClass(klass);
        // A script class with no script yet gets one made on the spot, so the component can be
        // added without a prior import.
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
    // The managed type name is converted to a C string for the lookup by name.
    return gameObject != nullptr ? ScriptingGetComponentByName(*gameObject, ScriptingStringToCpp(typeName).c_str())
                                 : nullptr;
}

MonoArray* GameObject_GetComponentsInternal(MonoObject* self, MonoReflectionType* type, MonoBoolean typedResult,
                                            MonoBoolean recursive, MonoBoolean includeInactive)
{
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    // The three managed flags are converted before the search: whether the result array is typed,
    // whether children are searched, and whether inactive ones count.
    return gameObject != nullptr
               ? ScriptingGetComponentsOfType(*gameObject, type, ScriptingBoolToBool(typedResult),
                                              ScriptingBoolToBool(recursive), ScriptingBoolToBool(includeInactive))
               : nullptr;
}

void GameObject_SendMessageUpwards(MonoObject* self, MonoString* methodName, MonoObject* value, int options)
{
    // The send's result is checked against options by CheckMessageReceived, which is given the
    // calling method's name and the message name for its report.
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
    // A tag with no name raises a managed exception instead of answering an empty string.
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
    // An undefined tag name leaves the current tag as it is.
    const UInt32 tag = TagFromScriptingString(value);
    if (tag != kUndefinedScriptingTag)
        gameObject->SetTag(tag);
}

// The tag is converted before the game object, so an undefined tag raises first.
MonoBoolean GameObject_CompareTag(MonoObject* self, MonoString* tagName)
{
    const UInt32 tag = TagFromScriptingString(tagName);
    // An undefined tag name answers false, whatever the game object.
    if (tag == kUndefinedScriptingTag)
        return 0;
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    // Compared as tag numbers, not names.
    return gameObject != nullptr && gameObject->GetTag() == tag ? 1 : 0;
}

MonoObject* GameObject_FindGameObjectWithTag(MonoString* tagName)
{
    const UInt32 tag = TagFromScriptingString(tagName);
    // An undefined tag answers null without searching; otherwise the found game object, or null,
    // is wrapped.
    return tag != kUndefinedScriptingTag ? GetOrCreateScriptingWrapper(FindGameObjectWithTag(tag)) : nullptr;
}

MonoArray* GameObject_FindGameObjectsWithTag(MonoString* tagName)
{
    const UInt32 tag = TagFromScriptingString(tagName);
    if (tag == kUndefinedScriptingTag)
        return nullptr;
    std::vector<Vezud::GameObject*> found;
    FindGameObjectsWithTag(tag, found);
    // The found objects are wrapped into an array whose element class is GameObject's.
    ScriptingObjectList objects(found.begin(), found.end());
    return MakeScriptingArrayOfWrappers(
        objects, GetScriptingManager()->GetScriptingClassForClassID(Vezud::GameObject::GetClassIDStatic()));
}

MonoBoolean GameObject_get_active(MonoObject* self)
{
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    // A missing game object reads as inactive.
    return gameObject != nullptr && gameObject->IsActive() ? 1 : 0;
}

void GameObject_set_active(MonoObject* self, MonoBoolean value)
{
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    if (gameObject == nullptr)
        return;
    if (ScriptingBoolToBool(value))
        gameObject->Activate();
    else
        gameObject->Deactivate(kNormalDeactivate);
}

void GameObject_SetActiveRecursively(MonoObject* self, MonoBoolean state)
{
    if (Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self))
        gameObject->SetActiveRecursively(ScriptingBoolToBool(state));
}

int GameObject_get_layer(MonoObject* self)
{
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    // A missing game object reads as layer 0.
    return gameObject != nullptr ? static_cast<int>(gameObject->GetLayer()) : 0;
}

void GameObject_set_layer(MonoObject* self, int value)
{
    // The value is passed on unchecked.
    if (Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self))
        gameObject->SetLayer(value);
}

// By name or path ("/" first: from a root); the tagged active game objects are searched before the untagged.
MonoObject* GameObject_Find(MonoString* name)
{
    const std::string path = ScriptingStringToCpp(name);
    // The path is searched from the root transforms; the answer is the game object of the
    // transform found.
    Transform* transform = Transform::FindByPathFromRoots(path.c_str());
    return transform != nullptr ? GetOrCreateScriptingWrapper(transform->GetGameObjectPtr()) : nullptr;
}

// Static flags are not kept in the player.
MonoBoolean GameObject_get_isStatic(MonoObject* self)
{
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    // A missing game object reads as not static.
    return gameObject != nullptr && gameObject->IsStatic() ? 1 : 0;
}

void GameObject_set_isStatic(MonoObject* self, MonoBoolean value)
{
    if (Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self))
        gameObject->SetIsStatic(ScriptingBoolToBool(value));
}

MonoBoolean GameObject_get_isStaticBatchable(MonoObject* self)
{
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    return gameObject != nullptr && gameObject->IsStaticBatchable() ? 1 : 0;
}

void GameObject_SampleAnimation(MonoObject* self, MonoObject* animation, float time)
{
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    if (gameObject == nullptr)
        return;
    // The clip must be a native object of kAnimationClipClassID; anything else, including null,
    // raises a null-reference exception for the given argument and samples nothing.
    Object* clip = ScriptingObjectToNativeObject(animation, kAnimationClipClassID);
    if (clip == nullptr)
    {
        RaiseNullReferenceException(animation);
        return;
    }
    SampleAnimation(*gameObject, *clip, time);
}

void GameObject_StopAnimation(MonoObject* self)
{
    if (Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self))
        VEZUD_LOG_AT("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();", LogMode::kError,
                     gameObject->GetInstanceID());
}

void GameObject_PlayAnimation(MonoObject* self, MonoObject* /*animation*/)
{
    if (Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self))
        VEZUD_LOG_AT("gameObject.PlayAnimation(); is not supported anymore. Use animation.Play();", LogMode::kError,
                     gameObject->GetInstanceID());
}

// Shared by the shortcut getters: the class ID picks the component and exact is passed through to
// ComponentShortcut; only transform and light pass true.
MonoObject* ShortcutOfGameObject(MonoObject* self, int classID, bool exact)
{
    Vezud::GameObject* gameObject = RequireNativeObject<Vezud::GameObject>(self);
    // A missing game object answers null.
    return gameObject != nullptr ? ComponentShortcut(*gameObject, classID, exact) : nullptr;
}

MonoObject* GameObject_get_transform(MonoObject* self)
{
    return ShortcutOfGameObject(self, ShortcutClassID::kTransform, true);
}

MonoObject* GameObject_get_light(MonoObject* self)
{
    return ShortcutOfGameObject(self, ShortcutClassID::kLight, true);
}

MonoObject* GameObject_get_camera(MonoObject* self)
{
    return ShortcutOfGameObject(self, ShortcutClassID::kCamera, false);
}

MonoObject* GameObject_get_renderer(MonoObject* self)
{
    return ShortcutOfGameObject(self, ShortcutClassID::kRenderer, false);
}

MonoObject* GameObject_get_rigidbody(MonoObject* self)
{
    return ShortcutOfGameObject(self, ShortcutClassID::kRigidbody, false);
}

MonoObject* GameObject_get_collider(MonoObject* self)
{
    return ShortcutOfGameObject(self, ShortcutClassID::kCollider, false);
}

MonoObject* GameObject_get_hingeJoint(MonoObject* self)
{
    return ShortcutOfGameObject(self, ShortcutClassID::kHingeJoint, false);
}

MonoObject* GameObject_get_audio(MonoObject* self)
{
    return ShortcutOfGameObject(self, ShortcutClassID::kAudioSource, false);
}

MonoObject* GameObject_get_particleEmitter(MonoObject* self)
{
    return ShortcutOfGameObject(self, ShortcutClassID::kParticleEmitter, false);
}

MonoObject* GameObject_get_animation(MonoObject* self)
{
    return ShortcutOfGameObject(self, ShortcutClassID::kAnimation, false);
}

MonoObject* GameObject_get_guiTexture(MonoObject* self)
{
    return ShortcutOfGameObject(self, ShortcutClassID::kGUITexture, false);
}

MonoObject* GameObject_get_guiText(MonoObject* self)
{
    return ShortcutOfGameObject(self, ShortcutClassID::kGUIText, false);
}

MonoObject* GameObject_get_constantForce(MonoObject* self)
{
    return ShortcutOfGameObject(self, ShortcutClassID::kConstantForce, false);
}

MonoObject* GameObject_get_networkView(MonoObject* self)
{
    return ShortcutOfGameObject(self, ShortcutClassID::kNetworkView, false);
}

MonoObject* GameObject_get_guiElement(MonoObject* self)
{
    return ShortcutOfGameObject(self, ShortcutClassID::kGUIElement, false);
}
} // namespace

// Each line binds one function above by class and method name, so a function added above needs its
// line here as well.
void RegisterGameObjectBindings()
{
    VEZUD_BIND_INTERNAL_CALL(GameObject, Internal_CreateGameObject);
    VEZUD_BIND_INTERNAL_CALL(GameObject, CreatePrimitive);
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
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_active);
    VEZUD_BIND_INTERNAL_CALL(GameObject, set_active);
    VEZUD_BIND_INTERNAL_CALL(GameObject, SetActiveRecursively);
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_layer);
    VEZUD_BIND_INTERNAL_CALL(GameObject, set_layer);
    VEZUD_BIND_INTERNAL_CALL(GameObject, Find);
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_isStatic);
    VEZUD_BIND_INTERNAL_CALL(GameObject, set_isStatic);
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_isStaticBatchable);
    VEZUD_BIND_INTERNAL_CALL(GameObject, SampleAnimation);
    VEZUD_BIND_INTERNAL_CALL(GameObject, StopAnimation);
    VEZUD_BIND_INTERNAL_CALL(GameObject, PlayAnimation);
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_transform);
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_light);
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_camera);
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_renderer);
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_rigidbody);
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_collider);
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_hingeJoint);
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_audio);
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_particleEmitter);
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_animation);
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_guiTexture);
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_guiText);
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_constantForce);
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_networkView);
    VEZUD_BIND_INTERNAL_CALL(GameObject, get_guiElement);
}
