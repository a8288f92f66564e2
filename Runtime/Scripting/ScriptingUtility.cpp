/*
 * Bridges engine objects and managed scripts. It delivers named messages to script components,
 * finds components by native class, script class or name, and lists every loaded object of a
 * managed type. Message sending first gathers instance IDs: the script components of one object,
 * the game objects up the parent chain, or a whole hierarchy. Only then does it resolve and call
 * them, since a script may add, remove or destroy objects while it runs. Component searches turn a
 * managed class into either a native class ID or a script class, then walk components (and
 * children when asked) into a ScriptingObjectList that callers wrap as managed objects.
 */
#include "Runtime/Scripting/ScriptingUtility.h"

#include <string>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr int kScriptClassID = 114;
constexpr int kCubemapClassID = 89;
constexpr int kDontSaveHideFlag = 4;

// Depth first in child order; the IDs are taken before any script runs, so scripts may change the hierarchy.
void CollectHierarchy(Vezud::GameObject& gameObject, std::vector<SInt32>& out)
{
    // The root goes first; a child without a game object is skipped together with its subtree.
    out.push_back(gameObject.GetInstanceID());
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        if (child != nullptr && child->GetGameObjectPtr() != nullptr)
            CollectHierarchy(*child->GetGameObjectPtr(), out);
    }
}

bool SendToEach(const std::vector<SInt32>& gameObjects, const char* methodName, MonoObject* argument)
{
    bool received = false;
    for (SInt32 id : gameObjects)
    {
        // Each ID is resolved again, so objects destroyed by earlier receivers, or IDs no longer
        // naming a game object, are skipped.
        Object* object = InstanceIDToObject(id);
        // The |= still calls every object after the first receiver; the result is true when any of
        // them had the method.
        if (object != nullptr && object->GetClassID() == Vezud::GameObject::GetClassIDStatic())
            received |= SendMessageToScripts(*static_cast<Vezud::GameObject*>(object), methodName, argument);
    }
    return received;
}

void AddComponentsOfType(Vezud::GameObject& gameObject, int classID, MonoClass* scriptClass, bool firstOnly,
                         bool recursive, bool includeInactive, ScriptingObjectList& result)
{
    // This activity test covers only this object's own components. The recursion below still
    // visits its children, each with its own test.
    if (includeInactive || gameObject.IsActive())
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            const int componentClassID = gameObject.GetComponentClassIDAtIndex(i);
            Vezud::Component* component = gameObject.GetComponentPtrAtIndex(i);
            // Without a script class, a component matches by native class derivation. With one,
            // only script components whose managed class derives from it match, interfaces
            // counted.
            bool matches;
            if (scriptClass == nullptr)
                matches = Object::IsDerivedFromClassID(componentClassID, classID);
            else
            {
                MonoClass* klass =
                    Object::IsDerivedFromClassID(componentClassID, kScriptClassID) && component != nullptr
                        ? static_cast<MonoBehaviour*>(component)->GetClass()
                        : nullptr;
                matches = klass != nullptr && mono_class_is_subclass_of(klass, scriptClass, true);
            }
            if (matches && component != nullptr)
            {
                result.push_back(component);
                // Returns on the first match in depth-first order, so an object's own components
                // come before any child's.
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
    // Before each child, a firstOnly search stops once an earlier child has produced a match.
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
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
    // Persistent objects never count. An object that is neither a game object nor a component
    // counts whenever it isn't persistent.
    if (object.IsPersistent())
        return false;
    if (object.GetClassID() == Vezud::GameObject::GetClassIDStatic())
        return static_cast<Vezud::GameObject&>(object).IsActive();
    if (object.IsDerivedFrom(Vezud::Component::GetClassIDStatic()))
    {
        // Script components of the ScriptableObject-derived kind count whatever the state of their
        // game object.
        if (object.IsDerivedFrom(kScriptClassID) &&
            static_cast<MonoBehaviour&>(object).GetScriptType() == kScriptTypeScriptableObjectDerived)
            return true;
        return static_cast<Vezud::Component&>(object).IsGameObjectActive();
    }
    return true;
}
} // namespace

bool SendMessageToScripts(Vezud::GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    // An inactive object gets no message and reports false.
    if (!gameObject.IsActive())
        return false;
    // Scripts may add and remove components while they receive the message.
    std::vector<SInt32> behaviours;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // Only components of exactly the script class ID are collected, not classes derived from
        // it.
        if (gameObject.GetComponentClassIDAtIndex(i) == kScriptClassID)
        {
            if (Vezud::Component* component = gameObject.GetComponentPtrAtIndex(i))
                behaviours.push_back(component->GetInstanceID());
        }
    }
    bool received = false;
    for (SInt32 id : behaviours)
    {
        Object* object = InstanceIDToObject(id);
        if (object == nullptr || object->GetClassID() != kScriptClassID)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        MonoMethod* method = behaviour->FindMethodByName(methodName);
        if (method == nullptr)
            continue;
        // Counts as received once the method is found; what the started call then does does not
        // change the result.
        received = true;
        behaviour->StartCoroutineByMethod(method, argument);
    }
    return received;
}

bool SendMessageUpwardsToScripts(Vezud::GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    std::vector<SInt32> chain;
    Transform* transform = gameObject.QueryComponent<Transform>();
    // The chain starts with the object itself, so it receives before its parents.
    chain.push_back(gameObject.GetInstanceID());
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        // A parent without a game object is left out, but the climb continues past it.
        if (parent->GetGameObjectPtr() != nullptr)
            chain.push_back(parent->GetGameObjectPtr()->GetInstanceID());
    }
    return SendToEach(chain, methodName, argument);
}

bool BroadcastMessageToScripts(Vezud::GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    std::vector<SInt32> hierarchy;
    CollectHierarchy(gameObject, hierarchy);
    return SendToEach(hierarchy, methodName, argument);
}

bool SendMessageByManagedName(Vezud::GameObject& gameObject, MonoString* methodName, MonoObject* argument)
{
    // The converted std::string lives until the end of this full expression, so its c_str stays
    // valid for the whole call.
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

void GetComponentsOfType(Vezud::GameObject& gameObject, MonoClass* klass, bool firstOnly, bool recursive,
                         bool includeInactive, ScriptingObjectList& result)
{
    if (klass == nullptr)
        return;
    int classID = -1;
    MonoClass* scriptClass = nullptr;
    // A native class is looked up by its class name; a name with no class ID yields no results.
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
    // Takes the first match only, from this object only, with inactive objects included.
    GetComponentsOfType(gameObject, GetClassFromTypeObject(type), true, false, true, result);
    return result.empty() ? nullptr : GetOrCreateScriptingWrapper(result.front());
}

MonoArray* ScriptingGetComponentsOfType(Vezud::GameObject& gameObject, MonoReflectionType* type, bool typedResult,
                                        bool recursive, bool includeInactive)
{
    MonoClass* klass = GetClassFromTypeObject(type);
    ScriptingObjectList result;
    GetComponentsOfType(gameObject, klass, false, recursive, includeInactive, result);
    // With typedResult false, or no class, the array's element type is the Component class.
    MonoClass* elementClass =
        typedResult && klass != nullptr
            ? klass
            : GetScriptingManager()->GetScriptingClassForClassID(Vezud::Component::GetClassIDStatic());
    return MakeScriptingArrayOfWrappers(result, elementClass);
}

MonoObject* ScriptingGetComponentByName(Vezud::GameObject& gameObject, const char* className)
{
    // A null name is treated as empty here and in the script lookup below.
    const int classID = ClassNameToID(className != nullptr ? className : "");
    // A native component class is answered with the component derived from it; any other name goes
    // on to the script lookup.
    if (classID != -1 && Object::IsDerivedFromClassID(classID, Vezud::Component::GetClassIDStatic()))
        return GetOrCreateScriptingWrapper(gameObject.QueryComponentDerived(classID));
    MonoScript* script = GetScriptingManager()->FindScriptByClassName(className != nullptr ? className : "");
    MonoClass* scriptClass = script != nullptr ? script->GetClass() : nullptr;
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), kScriptClassID))
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        MonoClass* klass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
        // Unlike the type search, interfaces are not counted here.
        if (klass != nullptr && mono_class_is_subclass_of(klass, scriptClass, false))
            return behaviour->GetInstance();
    }
    return nullptr;
}

int ScriptingClassToClassID(MonoClass* klass)
{
    // Walks from the class up through its parents and returns the first engine-namespace class
    // that has a class ID. A user script deriving from MonoBehaviour skips its own class and stops
    // at MonoBehaviour, and ScriptableObject is looked up under the MonoBehaviour name.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        if (GetClassNamespaceString(current) != "VezudEngine")
            continue;
        std::string name = GetClassNameString(current);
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
    const int classID = ScriptingClassToClassID(klass);
    if (classID == -1)
    {
        ErrorString("FindAllObjectsOfType: The type has to be derived from VezudEngine.Object. Type is " +
                    GetClassNameString(klass) + ".");
        return nullptr;
    }
    std::vector<SInt32> instanceIDs;
    // Collects every loaded object derived from the class ID; the filters below then drop some of
    // them.
    Object::FindAllDerivedObjects(classID, &instanceIDs, true);
    std::vector<MonoObject*, STLAllocator<MonoObject*, kMemMono>> wrappers;
    for (SInt32 instanceID : instanceIDs)
    {
        Object* object = DereferencePPtr(instanceID);
        if (object == nullptr)
            continue;
        // Objects carrying the DontSave flag are kept only in the mode that includes them.
        if ((object->GetHideFlags() & kDontSaveHideFlag) != 0 && mode != kFindAllObjectsIncludingDontSave)
            continue;
        if (mode == kFindSceneObjects && !IsTakenAsSceneObject(*object))
            continue;
        MonoObject* wrapper = GetOrCreateScriptingWrapper(object);
        if (wrapper == nullptr)
            continue;
        // For objects derived from the script or cubemap class IDs, the wrapper's managed class
        // must also derive from the requested class, interfaces counted. Every script shares the
        // script class ID whatever its managed class, so the class ID alone does not settle the
        // type.
        if ((object->IsDerivedFrom(kScriptClassID) || object->IsDerivedFrom(kCubemapClassID)) &&
            !mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, true))
            continue;
        wrappers.push_back(wrapper);
    }
    // The array is sized after filtering, so it holds exactly the kept wrappers.
    MonoArray* array = mono_array_new(mono_domain_get(), klass, wrappers.size());
    for (size_t i = 0; i < wrappers.size(); ++i)
        mono_array_setref(array, i, wrappers[i]);
    return array;
}

MonoArray* MakeScriptingArrayOfWrappers(const ScriptingObjectList& objects, MonoClass* klass)
{
    // Without a class no array is made, and null is returned.
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = mono_array_new(mono_domain_get(), klass, objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        mono_array_setref(array, i, GetOrCreateScriptingWrapper(objects[i]));
    return array;
}
