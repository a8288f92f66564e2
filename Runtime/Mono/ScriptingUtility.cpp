/*
 * Bridges managed scripting calls to native game objects: it sends messages by method name, looks
 * up components, finds objects by managed type, destroys objects for scripts, resolves tags and
 * creates script assets. Traversals first gather instance IDs into a vector and only then act,
 * looking each ID up again, because the scripts they call may add, remove, reparent or destroy
 * objects midway. Component and search queries turn a managed class into either a native class ID
 * or a script class, then filter with Mono's subclass test. Script assets are made by
 * FindScriptForScriptableObjectClass followed by CreateScriptAsset, which builds a MonoBehaviour
 * with no game object and links it to a managed instance.
 */
#include "Runtime/Mono/ScriptingUtility.h"

#include <string>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/SceneUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Objects derived from this class ID, like those derived from MonoBehaviour, get the extra
// managed-class check in FindAllObjectsOfType.
constexpr int kCubemapClassID = 89;
// Hide-flag bit tested in FindAllObjectsOfType; objects carrying it are returned only in
// kFindAllObjectsIncludingDontSave mode.
constexpr int kDontSaveHideFlag = 4;

// Depth first in child order; the IDs are taken before any script runs, so scripts may change the hierarchy.
void CollectHierarchy(Vezud::GameObject& gameObject, std::vector<SInt32>& out)
{
    // The node goes in before its children, so Root > Child > Grandchild yields Root, Child,
    // Grandchild, with siblings following in GetChild order.
    out.push_back(gameObject.GetInstanceID());
    Transform* transform = gameObject.QueryComponent<Transform>();
    // A game object without a Transform contributes only itself.
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        if (child != nullptr && child->GetGameObjectPtr() != nullptr)
            CollectHierarchy(*child->GetGameObjectPtr(), out);
    }
}

// Visits the IDs in list order and skips any whose game object has been destroyed since it was
// collected.
bool SendToEach(const std::vector<SInt32>& gameObjects, const char* methodName, MonoObject* argument)
{
    bool received = false;
    for (SInt32 id : gameObjects)
    {
        if (Vezud::GameObject* gameObject = InstanceIDToGameObject(id))
            received |= SendMessageToScripts(*gameObject, methodName, argument);
    }
    return received;
}

// Appends matches to result. With scriptClass null it takes components whose class ID derives from
// classID, otherwise MonoBehaviours whose managed class is scriptClass or a subclass. firstOnly
// stops at the first match anywhere in the walk, and recursive descends depth first in child
// order.
void AddComponentsOfType(Vezud::GameObject& gameObject, int classID, MonoClass* scriptClass, bool firstOnly,
                         bool recursive, bool includeInactive, ScriptingObjectList& result)
{
    // The activity test covers only this game object's own components; the recursion below runs
    // either way, so the children of an inactive game object are still searched.
    if (includeInactive || gameObject.IsActive())
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            const int componentClassID = gameObject.GetComponentClassIDAtIndex(i);
            Vezud::Component* component = gameObject.GetComponentPtrAtIndex(i);
            bool matches;
            if (scriptClass == nullptr)
                matches = Object::IsDerivedFromClassID(componentClassID, classID);
            else
            {
                // Only MonoBehaviour-derived components have a managed class, so any other
                // component never matches a script class.
                MonoClass* klass =
                    Object::IsDerivedFromClassID(componentClassID, kMonoBehaviourClassID) && component != nullptr
                        ? static_cast<MonoBehaviour*>(component)->GetClass()
                        : nullptr;
                // The true argument lets interfaces count, so an interface type matches every
                // script that implements it.
                matches = klass != nullptr && mono_class_is_subclass_of(klass, scriptClass, true);
            }
            if (matches && component != nullptr)
            {
                result.push_back(component);
                if (firstOnly)
                    return;
            }
        }
    }
    if (!recursive)
        return;
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        // Checked before each child, so a match inside the first child wins over one in a later
        // sibling, and a list that is already non-empty on entry ends the descent at once.
        if (firstOnly && !result.empty())
            return;
        Transform* child = transform->GetChild(i);
        if (child != nullptr && child->GetGameObjectPtr() != nullptr)
            AddComponentsOfType(*child->GetGameObjectPtr(), classID, scriptClass, firstOnly, true, includeInactive,
                                result);
    }
}

// Game objects and components count as scene objects when their game object is active.
bool IsTakenAsSceneObject(Object& object)
{
    // A persistent object is never a scene object, whatever its class.
    if (object.IsPersistent())
        return false;
    if (object.GetClassID() == Vezud::GameObject::GetClassIDStatic())
        return static_cast<Vezud::GameObject&>(object).IsActive();
    if (object.IsDerivedFrom(Vezud::Component::GetClassIDStatic()))
    {
        // A scriptable-object script has no game object, so it counts whenever it is not
        // persistent.
        if (object.IsDerivedFrom(kMonoBehaviourClassID) &&
            static_cast<MonoBehaviour&>(object).GetScriptType() == kScriptTypeScriptableObjectDerived)
            return true;
        return static_cast<Vezud::Component&>(object).IsGameObjectActive();
    }
    // Any other non-persistent object counts as a scene object.
    return true;
}
} // namespace

bool SendMessageToScripts(Vezud::GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    // An inactive game object answers false without its components being looked at, which
    // CheckMessageReceived then reports as a missing receiver.
    if (!gameObject.IsActive())
        return false;
    // Scripts may add and remove components while they receive the message.
    std::vector<SInt32> behaviours;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // The class ID must equal kMonoBehaviourClassID exactly; classes merely derived from it
        // are not collected here.
        if (gameObject.GetComponentClassIDAtIndex(i) == kMonoBehaviourClassID)
        {
            if (Vezud::Component* component = gameObject.GetComponentPtrAtIndex(i))
                behaviours.push_back(component->GetInstanceID());
        }
    }
    bool received = false;
    for (SInt32 id : behaviours)
    {
        Object* object = InstanceIDToObject(id);
        // Each ID is looked up again, so a component destroyed by an earlier receiver is skipped.
        if (object == nullptr || object->GetClassID() != kMonoBehaviourClassID)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        MonoMethod* method = behaviour->FindMethodByName(methodName);
        if (method == nullptr)
            continue;
        // received turns true as soon as the method exists, whatever the call itself then does.
        received = true;
        behaviour->StartCoroutineByMethod(method, argument);
    }
    return received;
}

bool SendMessageUpwardsToScripts(Vezud::GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    // The chain is built before any script runs; for Grandchild under Child under Root the order
    // is Grandchild, Child, Root.
    std::vector<SInt32> chain;
    Transform* transform = gameObject.QueryComponent<Transform>();
    chain.push_back(gameObject.GetInstanceID());
    // Without a Transform the chain holds only the game object itself.
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        if (parent->GetGameObjectPtr() != nullptr)
            chain.push_back(parent->GetGameObjectPtr()->GetInstanceID());
    }
    return SendToEach(chain, methodName, argument);
}

bool BroadcastMessageToScripts(Vezud::GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    std::vector<SInt32> hierarchy;
    // The whole subtree is collected, inactive game objects included; SendMessageToScripts then
    // answers false for those.
    CollectHierarchy(gameObject, hierarchy);
    return SendToEach(hierarchy, methodName, argument);
}

bool SendMessageByManagedName(Vezud::GameObject& gameObject, MonoString* methodName, MonoObject* argument)
{
    // The converted string is a temporary that lives until the end of the full expression, so the
    // c_str pointer stays valid for the whole send.
    return SendMessageToScripts(gameObject, ScriptingStringToCpp(methodName).c_str(), argument);
}

bool SendMessageUpwardsByManagedName(Vezud::GameObject& gameObject, MonoString* methodName, MonoObject* argument)
{
    return SendMessageUpwardsToScripts(gameObject, ScriptingStringToCpp(methodName).c_str(), argument);
}

bool BroadcastMessageByManagedName(Vezud::GameObject& gameObject, MonoString* methodName, MonoObject* argument)
{
    return BroadcastMessageToScripts(gameObject, ScriptingStringToCpp(methodName).c_str(), argument);
}

void CheckMessageReceived(bool received, int options, Vezud::GameObject& gameObject, const char* call,
                          MonoString* methodName)
{
    // Only the require-receiver option with no receiver logs; every other option value stays
    // silent.
    if (received || options != kSendMessageRequireReceiver)
        return;
    // call is the managed API name, such as SendMessage or BroadcastMessage, and the error is
    // attached to the game object's instance ID.
    VEZUD_LOG_AT(Format("%s: object %s does not have receiver for function %s!", call, gameObject.GetName().c_str(),
                        ScriptingStringToCpp(methodName).c_str()),
                 LogMode::kError, gameObject.GetInstanceID());
}

void GetComponentsOfType(Vezud::GameObject& gameObject, MonoClass* klass, bool firstOnly, bool recursive,
                         bool includeInactive, ScriptingObjectList& result)
{
    // A null class yields no results and leaves result untouched.
    if (klass == nullptr)
        return;
    int classID = -1;
    MonoClass* scriptClass = nullptr;
    // A native engine class is resolved by its managed name to a class ID, and a name with no
    // registered ID yields nothing; a script class keeps classID at -1 and matches by managed
    // class instead.
    if (IsNativeEngineClass(klass))
    {
        classID = ClassNameToID(mono_class_get_name(klass));
        if (classID == -1)
            return;
    }
    else
        scriptClass = klass;
    AddComponentsOfType(gameObject, classID, scriptClass, firstOnly, recursive, includeInactive, result);
}

MonoObject* ScriptingGetComponentOfType(Vezud::GameObject& gameObject, MonoReflectionType* type)
{
    ScriptingObjectList result;
    // Only this game object is searched, inactive or not, and the walk stops at the first match;
    // null when nothing matched.
    GetComponentsOfType(gameObject, GetClassFromTypeObject(type), true, false, true, result);
    return result.empty() ? nullptr : GetOrCreateScriptingWrapper(result.front());
}

MonoArray* ScriptingGetComponentsOfType(Vezud::GameObject& gameObject, MonoReflectionType* type, bool typedResult,
                                        bool recursive, bool includeInactive)
{
    MonoClass* klass = GetClassFromTypeObject(type);
    ScriptingObjectList result;
    GetComponentsOfType(gameObject, klass, false, recursive, includeInactive, result);
    // Without typedResult, or when the type did not resolve, the element class is Component, so a
    // bad type gives an empty Component array.
    MonoClass* elementClass =
        typedResult && klass != nullptr
            ? klass
            : GetScriptingManager()->GetScriptingClassForClassID(Vezud::Component::GetClassIDStatic());
    return MakeScriptingArrayOfWrappers(result, elementClass);
}

MonoObject* ScriptingGetComponentByName(Vezud::GameObject& gameObject, const char* className)
{
    // A null name is looked up as an empty string, here and in the script search below.
    const int classID = ClassNameToID(className != nullptr ? className : "");
    // Only native classes derived from Component take this path; a name such as GameObject falls
    // through to the script search.
    if (classID != -1 && Object::IsDerivedFromClassID(classID, Vezud::Component::GetClassIDStatic()))
        return GetOrCreateScriptingWrapper(gameObject.QueryComponentDerived(classID));
    MonoScript* script = GetScriptingManager()->FindScriptByClassName(className != nullptr ? className : "");
    MonoClass* scriptClass = script != nullptr ? script->GetClass() : nullptr;
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), kMonoBehaviourClassID))
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        MonoClass* klass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
        // Interfaces are not considered here, unlike the type-based searches, and the script's
        // managed instance is returned directly.
        if (klass != nullptr && mono_class_is_subclass_of(klass, scriptClass, false))
            return behaviour->GetInstance();
    }
    return nullptr;
}

int ScriptingClassToClassID(MonoClass* klass)
{
    // Walks from the class toward its root and ignores classes outside the VezudEngine namespace;
    // for a script deriving from VezudEngine.MonoBehaviour the first engine class met is
    // MonoBehaviour, whose ID is returned.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        if (GetClassNamespaceString(current) != "VezudEngine")
            continue;
        std::string name = GetClassNameString(current);
        // A ScriptableObject instance is a native MonoBehaviour, so the ScriptableObject name is
        // looked up as MonoBehaviour.
        if (name == "ScriptableObject")
            name = "MonoBehaviour";
        const int classID = ClassNameToID(name);
        if (classID != -1)
            return classID;
    }
    return -1;
}

MonoArray* FindAllObjectsOfType(MonoReflectionType* type, int mode)
{
    MonoClass* klass = GetClassFromTypeObject(type);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    // A managed class outside the engine hierarchy, such as System.String, has no class ID and is
    // rejected with an error.
    const int classID = ScriptingClassToClassID(klass);
    if (classID == -1)
    {
        ErrorString("FindAllObjectsOfType: The type has to be derived from VezudEngine.Object. Type is " +
                    GetClassNameString(klass) + ".");
        return nullptr;
    }
    std::vector<SInt32> instanceIDs;
    // The native search returns every object of the native class, which for MonoBehaviour means
    // every script whatever its managed class.
    Object::FindAllDerivedObjects(classID, &instanceIDs, true);
    std::vector<MonoObject*, STLAllocator<MonoObject*, kMemMono>> wrappers;
    for (SInt32 instanceID : instanceIDs)
    {
        Object* object = DereferencePPtr(instanceID);
        if (object == nullptr)
            continue;
        if ((object->GetHideFlags() & kDontSaveHideFlag) != 0 && mode != kFindAllObjectsIncludingDontSave)
            continue;
        // The scene filter applies only in kFindSceneObjects mode; the other two modes keep
        // inactive and persistent objects.
        if (mode == kFindSceneObjects && !IsTakenAsSceneObject(*object))
            continue;
        MonoObject* wrapper = GetOrCreateScriptingWrapper(object);
        if (wrapper == nullptr)
            continue;
        // Many managed classes share one native class, so the wrapper's managed class must also
        // derive from klass: a search for script class A finds every MonoBehaviour natively, and
        // one whose script is an unrelated class B is dropped here.
        if ((object->IsDerivedFrom(kMonoBehaviourClassID) || object->IsDerivedFrom(kCubemapClassID)) &&
            !mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, true))
            continue;
        wrappers.push_back(wrapper);
    }
    // The array is typed by the requested class, so managed callers can use it as an array of that
    // type.
    return MakeScriptingArrayFromObjects(wrappers.data(), wrappers.size(), klass);
}

void DestroyObjectDelayed(SInt32 instanceID, float delaySeconds)
{
    // Outside play mode the call only logs an error and destroys nothing.
    if (!IsInPlayMode())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                    "really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    Object* object = DereferencePPtr(instanceID);
    // A missing object is not an error.
    if (object == nullptr)
        return;
    if (delaySeconds <= 0.0F)
    {
        // Scripts see the disabling at once; their OnDisable may destroy things, so each step looks up again.
        if (Behaviour* behaviour = CastToBehaviour(object))
            behaviour->SetEnabled(false);
        else if (Vezud::GameObject* gameObject = InstanceIDToGameObject(instanceID))
        {
            // Direct children are taken before any OnDisable runs, so handlers that reparent or
            // destroy them do not disturb the loop; grandchildren are not disabled here.
            std::vector<SInt32> children;
            if (Transform* transform = gameObject->QueryComponent<Transform>())
            {
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                {
                    Transform* child = transform->GetChild(i);
                    if (child != nullptr && child->GetGameObjectPtr() != nullptr)
                        children.push_back(child->GetGameObjectPtr()->GetInstanceID());
                }
            }
            DisableBehavioursOfGameObject(*gameObject);
            for (SInt32 child : children)
            {
                if (Vezud::GameObject* childObject = InstanceIDToGameObject(child))
                    DisableBehavioursOfGameObject(*childObject);
            }
        }
        // An OnDisable handler may have destroyed the object itself, in which case nothing is
        // scheduled.
        object = InstanceIDToObjectNoLock(instanceID);
        if (object == nullptr)
            return;
    }
    // Hands the object to the Object* overload, which schedules the destruction.
    DestroyObjectDelayed(object, delaySeconds);
}

void DestroyObjectImmediateForScript(Object* object)
{
    DestroyObjectImmediate(object, false);
}

// Disables every Behaviour-derived component, not only scripts; IDs are gathered first and looked
// up again because OnDisable may destroy other components.
void DisableBehavioursOfGameObject(Vezud::GameObject& gameObject)
{
    std::vector<SInt32> behaviours;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), Behaviour::GetClassIDStatic()))
            continue;
        if (Vezud::Component* component = gameObject.GetComponentPtrAtIndex(i))
            behaviours.push_back(component->GetInstanceID());
    }
    for (SInt32 id : behaviours)
    {
        if (Behaviour* behaviour = InstanceIDToBehaviour(id))
            behaviour->SetEnabled(false);
    }
}

UInt32 TagFromScriptingString(MonoString* name)
{
    const std::string text = ScriptingStringToCpp(name);
    const UInt32 tag = StringToTag(text);
    // An unknown name raises a managed exception carrying the name, e.g. "Tag: Boss is not
    // defined!"; the code then returns the kUndefinedScriptingTag value it got.
    if (tag == kUndefinedScriptingTag)
        RaiseVezudException("Tag: %s is not defined!", text.c_str());
    return tag;
}

MonoScript* FindScriptForScriptableObjectClass(MonoClass* klass)
{
    if (klass == nullptr)
    {
        ErrorString("Instance couldn't be created because type was null.");
        return nullptr;
    }
    // Taken up front so every error below can name the class.
    const std::string name = GetClassNameString(klass);
    ScriptingManager* manager = GetScriptingManager();
    // A missing scripting manager is reported the same way as an unregistered class.
    MonoScript* script = manager != nullptr ? manager->FindScriptByClass(klass) : nullptr;
    if (script == nullptr)
    {
        ErrorString(
            Format("Instance of %s couldn't be created because there is no script with that name.", name.c_str()));
        return nullptr;
    }
    // Only scripts of scriptable-object type qualify; one whose class did not load gets the
    // compile message, any other script type the derivation message.
    if (script->GetScriptType() == kScriptTypeScriptableObjectDerived)
    {
        if (script->GetClass() != nullptr)
            return script;
        ErrorString(Format("Instance of %s couldn't be created. All script needs to successfully compile first!",
                           name.c_str()));
        return nullptr;
    }
    ErrorString(Format("Instance of %s couldn't be created. The the script class needs to derive from "
                       "ScriptableObject.",
                       name.c_str()));
    return nullptr;
}

namespace
{
// A script asset without a game object; the instance is the given one or a new one of the script's class.
MonoBehaviour* CreateScriptAsset(MonoScript& script, MonoObject* instance)
{
    MonoBehaviour* behaviour = ProduceObject<MonoBehaviour>();
    if (behaviour == nullptr)
        return nullptr;
    behaviour->SetScript(PPtr<MonoScript>(&script), instance);
    behaviour->ResetToDefaults();
    behaviour->ResetToSurroundings();
    behaviour->OnAfterLoad(kInstantiateOrCreateFromCode);
    return behaviour;
}
} // namespace

Object* CreateScriptableObjectNative(MonoObject* object)
{
    if (object == nullptr)
        return nullptr;
    // A managed object that already has a native side is returned as it is, with no warning.
    if (const SInt32 instanceID = GetInstanceIDFromScriptingObject(object))
        return DereferencePPtr(instanceID);
    MonoClass* klass = mono_object_get_class(object);
    const std::string nameSpace = GetClassNamespaceString(klass);
    const std::string name = GetClassNameString(klass);
    // The namespace and its dot appear only when the class has a namespace, e.g.
    // "VezudTests.MadeAsset"; the warning is logged with instance ID 0, so it is attached to no
    // object.
    VEZUD_LOG_AT(
        Format("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
               nameSpace.c_str(), nameSpace.empty() ? "" : ".", name.c_str(), name.c_str()),
        LogMode::kWarning, 0);
    MonoScript* script = FindScriptForScriptableObjectClass(klass);
    // The given managed object becomes the asset's instance instead of a fresh one being made.
    return script != nullptr ? CreateScriptAsset(*script, object) : nullptr;
}

MonoObject* CreateScriptableObjectInstance(MonoClass* klass)
{
    MonoScript* script = FindScriptForScriptableObjectClass(klass);
    MonoBehaviour* behaviour = script != nullptr ? CreateScriptAsset(*script, nullptr) : nullptr;
    if (behaviour == nullptr)
        return nullptr;
    MonoObject* instance = behaviour->GetInstance();
    // A behaviour that ended up without a managed instance is destroyed at once, so no native
    // object is left that no script can reach.
    if (instance == nullptr)
        DestroyObjectImmediate(behaviour);
    return instance;
}

Behaviour* CastToBehaviour(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(Behaviour::GetClassIDStatic()) ? static_cast<Behaviour*>(object)
                                                                                     : nullptr;
}

Vezud::GameObject* InstanceIDToGameObject(SInt32 instanceID)
{
    Object* object = DereferencePPtr(instanceID);
    return object != nullptr && object->IsDerivedFrom(Vezud::GameObject::GetClassIDStatic())
               ? static_cast<Vezud::GameObject*>(object)
               : nullptr;
}

Behaviour* InstanceIDToBehaviour(SInt32 instanceID)
{
    return CastToBehaviour(DereferencePPtr(instanceID));
}

MonoClass* GetMethodReturnClass(MonoMethod* method)
{
    // A null method gives null instead of being passed into Mono's signature calls.
    MonoType* type = method != nullptr ? mono_signature_get_return_type(mono_method_signature(method)) : nullptr;
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}

const char* GetMethodName(MonoMethod* method)
{
    return method != nullptr ? mono_method_get_name(method) : nullptr;
}

MonoArray* MakeScriptingArrayFromObjects(MonoObject* const* objects, size_t count, MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    // The array is made in the current domain; a count of 0 gives an empty array, and
    // mono_array_setref stores each reference through the garbage collector's write barrier.
    MonoArray* array = mono_array_new(mono_domain_get(), klass, count);
    for (size_t i = 0; i < count; ++i)
        mono_array_setref(array, i, objects[i]);
    return array;
}

MonoArray* MakeScriptingArrayOfWrappers(const ScriptingObjectList& objects, MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = mono_array_new(mono_domain_get(), klass, objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        mono_array_setref(array, i, GetOrCreateScriptingWrapper(objects[i]));
    return array;
}
