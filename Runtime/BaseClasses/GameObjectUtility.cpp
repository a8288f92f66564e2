/*
 * Carries out structural changes to game objects: creating them with named components, adding
 * components after the components they require, checking and performing removal, destroying
 * objects and whole hierarchies, and finding objects by tag, type or camera role. An add runs
 * AddComponent's checks in a fixed order (component class, duplicate, generated prefab,
 * requirements, script, abstract) and then ProduceAndAddComponent builds and attaches the
 * component. A removal passes CanRemoveComponent unless it is forced. Every destroy path looks the
 * object up again by instance ID after each callback, because a hook may already have destroyed
 * it. Script behaviour goes through the optional ScriptingComponentHooks table, and those branches
 * are skipped when no hooks are installed.
 */
#include "Runtime/BaseClasses/GameObjectUtility.h"

#include <algorithm>
#include <cstdarg>
#include <set>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ComponentRequirement.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ScriptingComponentHooks.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int kAssetBundleClassID = 142;
constexpr int kCameraClassID = 20;
constexpr int kMainCameraTag = 5;
constexpr int kGeneratedPrefabHideFlag = 8;

bool IsScriptComponent(const Object& object)
{
    // True for kMonoBehaviourClassID and any class derived from it; every script-specific branch
    // in this file checks this first.
    return object.IsDerivedFrom(kMonoBehaviourClassID);
}

// The class name, or the script's name followed by " (Script)" for a script component.
std::string ComponentDisplayName(Vezud::Component& component)
{
    // Without installed hooks a script component falls through and shows its plain class name.
    const ScriptingComponentHooks* hooks = GetScriptingComponentHooks();
    if (hooks != nullptr && IsScriptComponent(component))
        return hooks->scriptName(component) + " (Script)";
    return component.GetClassName();
}

// Same class for native components, same script class for script components.
bool IsSameKind(Vezud::Component& a, Vezud::Component& b)
{
    // Different class IDs never match. With equal IDs, native components always match, and so do
    // script components when no hooks are installed; otherwise both components must report the
    // same script class.
    if (a.GetClassID() != b.GetClassID())
        return false;
    const ScriptingComponentHooks* hooks = GetScriptingComponentHooks();
    if (hooks == nullptr || !IsScriptComponent(a))
        return true;
    return hooks->getScriptClass(a) == hooks->getScriptClass(b);
}

void SetError(std::string* error, const std::string& text)
{
    // A null error pointer means the caller doesn't want the text, so the message is dropped.
    if (error != nullptr)
        *error = text;
}

bool HasComponentDerivedFrom(Vezud::GameObject& gameObject, int classID)
{
    // Counts derived classes, so a HingeJoint on the object counts as a Joint both for the
    // duplicate check and for satisfying a requirement.
    return gameObject.CountComponentsDerivedFrom(classID) > 0;
}

void LogErrorWithObject(const std::string& text, SInt32 instanceID)
{
    // Passing the instance ID ties the logged error to the object it concerns.
    LogStringWithLocation(text, 0, __FILE__, __LINE__, LogMode::kError, instanceID, 0);
}

void NoticeHierarchyDestroy(Vezud::GameObject& gameObject)
{
    // Recurses parent before children and calls WillDestroy on every game object in the subtree
    // while nothing has been freed yet. Children are reached only through a Transform, so an
    // object without one notifies only itself.
    gameObject.WillDestroy();
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            if (Vezud::GameObject* childObject = child->GetGameObjectPtr())
                NoticeHierarchyDestroy(*childObject);
}

// Frees children before their parent: each child's subtree is destroyed first, then this object's
// components, then the object itself.
void DestroyHierarchyObjects(Vezud::GameObject& gameObject)
{
    const SInt32 gameObjectID = gameObject.GetInstanceID();
    if (Transform* transform = gameObject.QueryComponent<Transform>())
    {
        // By ID: a child's destruction edits the child list.
        std::vector<SInt32> children;
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (Transform* child = transform->GetChild(i))
                children.push_back(child->GetGameObjectInstanceID());
        // A child already freed by an earlier sibling's callbacks resolves to null here and is
        // skipped.
        for (SInt32 childID : children)
            if (Vezud::GameObject* child = dynamic_cast<Vezud::GameObject*>(InstanceIDToObjectNoLock(childID)))
                DestroyHierarchyObjects(*child);
    }
    // A child's destruction may have run callbacks that freed this game object; stop rather than
    // touch it.
    if (InstanceIDToObjectNoLock(gameObjectID) != &gameObject)
        return;
    // Component IDs are copied before anything is freed, for the same reason as the child IDs:
    // destroying a component can change the container.
    std::vector<SInt32> components;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        components.push_back(gameObject.GetComponentContainerInternal()[i].second.GetInstanceID());
    for (SInt32 componentID : components)
        Object::DestroyAndUnpersist(InstanceIDToObjectNoLock(componentID));
    // Checked again because destroying the components ran more callbacks.
    if (InstanceIDToObjectNoLock(gameObjectID) == &gameObject)
        Object::DestroyAndUnpersist(&gameObject);
}

// Shared by the component path and the game-object path of DestroyObjectImmediate.
const char* kMultipleDestroyError =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in "
    "OnDisable or OnDestroy.";
} // namespace

// ---- creating --------------------------------------------------------------------------------

Vezud::GameObject* CreateGameObjectWithComponentList(const char* name, const std::vector<const char*>& components)
{
    // The instance ID is assigned under the object-map lock. The object is then reset, named,
    // finished loading and activated before any component is added, so components join a game
    // object that is already active.
    Vezud::GameObject* gameObject = VEZUD_NEW(Vezud::GameObject, kMemBaseObject)(kMemBaseObject, kCreateObjectDefault);
    ObjectMapLock();
    AssignNewInstanceIDLocked(gameObject);
    ObjectMapUnlock();
    gameObject->ResetToDefaults();
    gameObject->SetName(name);
    gameObject->OnAfterLoad(kInstantiateOrCreateFromCode);
    gameObject->Activate();
    // Each name is tried in order. A failure is logged and doesn't stop the remaining names.
    AddComponentsByName(*gameObject, components);
    return gameObject;
}

// Collects the variadic names up to the first null, so callers must end the list with nullptr. A
// null componentName yields an empty list and a game object with no components added.
Vezud::GameObject* CreateGameObject(const char* name, const char* componentName, ...)
{
    std::vector<const char*> names;
    va_list args;
    va_start(args, componentName);
    for (const char* next = componentName; next != nullptr; next = va_arg(args, const char*))
        names.push_back(next);
    va_end(args);
    return CreateGameObjectWithComponentList(name, names);
}

// ---- adding ----------------------------------------------------------------------------------

bool CanAddRequiredComponent(Vezud::GameObject& gameObject, int classID, std::string* error)
{
    // Unknown and non-abstract classes pass. An abstract required class is refused, and the error
    // lists each class FindDerivedClasses returns, sorted by class ID and joined with " or ", e.g.
    // "'AudioSource' or 'AudioReverbFilter'".
    const ClassRecord* record = ClassIDToClassRecord(classID);
    if (record == nullptr || !record->isAbstract)
        return true;
    std::vector<int> derived;
    FindDerivedClasses(classID, derived, true);
    std::sort(derived.begin(), derived.end());
    std::string names;
    for (size_t i = 0; i < derived.size(); ++i)
    {
        if (i != 0)
            names += " or ";
        names += "'" + ClassIDToName(derived[i]) + "'";
    }
    SetError(error, Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                           names.c_str(), gameObject.GetName().c_str()));
    return false;
}

Vezud::Component* ProduceAndAddComponent(Vezud::GameObject& gameObject, int classID, MonoScript* script,
                                         std::string* error)
{
    // Anything produced that isn't a Component is destroyed again, and the failure is reported by
    // class name.
    Object* produced = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
    Vezud::Component* component = dynamic_cast<Vezud::Component*>(produced);
    if (component == nullptr)
    {
        if (produced != nullptr)
            Object::DestroyLocked(produced);
        SetError(error, Format("Can't add component because the component '%s' can't be produced.",
                               ClassIDToName(classID).c_str()));
        return nullptr;
    }
    // Defaults are reset before the component joins the game object and again after the script is
    // set. ResetToSurroundings runs only once the component sits on its owner, and it comes before
    // OnAfterLoad.
    component->ResetToDefaults();
    gameObject.AddComponentInternal(component);
    if (IsScriptComponent(*component))
        if (const ScriptingComponentHooks* hooks = GetScriptingComponentHooks())
            hooks->setScript(*component, script);
    component->ResetToDefaults();
    component->ResetToSurroundings();
    component->OnAfterLoad(kInstantiateOrCreateFromCode);
    return component;
}

Vezud::Component* AddComponent(Vezud::GameObject& gameObject, int classID, MonoScript* script, std::string* error)
{
    const std::string& className = ClassIDToName(classID);
    if (ClassIDToClassRecord(classID) == nullptr ||
        !Object::IsDerivedFromClassID(classID, Vezud::Component::GetClassIDStatic()))
    {
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className.c_str()));
        return nullptr;
    }
    const std::string gameObjectName = gameObject.GetName();
    // The duplicate check counts derived classes. Asking for Joint while a HingeJoint is present
    // is refused as a duplicate unless Joint itself allows multiples.
    if (HasComponentDerivedFrom(gameObject, classID) && !AllowsMultipleComponents(classID))
    {
        SetError(error, Format("Can't add component '%s' to %s because such a component is already added to the game "
                               "object!",
                               className.c_str(), gameObjectName.c_str()));
        return nullptr;
    }
    // The game object must be both persistent and flagged kGeneratedPrefabHideFlag to be refused.
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & kGeneratedPrefabHideFlag) != 0)
    {
        SetError(error, Format("Can't add component '%s' to %s because the game object is a generated prefab and can "
                               "only be modified through an AssetPostprocessor.",
                               className.c_str(), gameObjectName.c_str()));
        return nullptr;
    }

    // A copy: nested additions may create entries in the table.
    const RequiredComponents required = FindRequiredComponents(classID);
    // Each missing requirement is added first by recursion, so a HingeJoint on a bare object
    // brings its Rigidbody along before itself. A failed requirement is logged against the game
    // object, not written to error, and it aborts the whole add.
    for (int requiredID : required)
    {
        if (HasComponentDerivedFrom(gameObject, requiredID))
            continue;
        std::string requiredError;
        if (!CanAddRequiredComponent(gameObject, requiredID, &requiredError) ||
            AddComponent(gameObject, requiredID, nullptr, &requiredError) == nullptr)
        {
            if (!requiredError.empty())
                LogErrorWithObject(requiredError, gameObject.GetInstanceID());
            return nullptr;
        }
    }

    // Script path: a null script is refused. With hooks installed, a non-empty refusal text is
    // returned as the error, and the script's own required components are added next. Without
    // hooks the script goes unchecked.
    if (classID == kMonoBehaviourClassID)
    {
        if (script == nullptr)
        {
            SetError(error, "Can't add script behaviour because the script couldn't be found.");
            return nullptr;
        }
        if (const ScriptingComponentHooks* hooks = GetScriptingComponentHooks())
        {
            const std::string refusal = hooks->checkScriptForAdding(*script);
            if (!refusal.empty())
            {
                SetError(error, refusal);
                return nullptr;
            }
            hooks->addComponentsRequiredByScript(gameObject, *script);
        }
    }

    // The abstract check comes after the requirements, so requirements of an abstract class may
    // already be on the object when it is refused.
    if (ClassIDToClassRecord(classID)->isAbstract)
    {
        SetError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that "
                               "is derived from '%s' instead.",
                               className.c_str(), className.c_str()));
        return nullptr;
    }
    return ProduceAndAddComponent(gameObject, classID, script, error);
}

Vezud::Component* AddComponentByName(Vezud::GameObject& gameObject, const char* name, std::string* error)
{
    // A null name is treated as empty, and a leading "VezudEngine." is stripped, so
    // "VezudEngine.HingeJoint" and "HingeJoint" resolve alike. A native Component class wins over
    // a script of the same name; scripts are looked up only otherwise.
    std::string className = name != nullptr ? name : "";
    static const std::string kPrefix = "VezudEngine.";
    if (className.compare(0, kPrefix.size(), kPrefix) == 0)
        className.erase(0, kPrefix.size());
    const int classID = ClassNameToID(className);
    if (classID != -1 && Object::IsDerivedFromClassID(classID, Vezud::Component::GetClassIDStatic()))
        return AddComponent(gameObject, classID, nullptr, error);
    if (const ScriptingComponentHooks* hooks = GetScriptingComponentHooks())
        if (MonoScript* script = hooks->findScriptByClassName(className))
            return AddComponent(gameObject, kMonoBehaviourClassID, script, error);
    // An existing class that isn't a Component reaches this point only after the script lookup
    // also failed. The -1 test separates an unknown name from a non-Component class.
    if (classID == -1)
        SetError(error, Format("Can't add component because class '%s' doesn't exist!", className.c_str()));
    else
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className.c_str()));
    return nullptr;
}

void AddComponentsByName(Vezud::GameObject& gameObject, const std::vector<const char*>& names)
{
    for (const char* name : names)
    {
        std::string error;
        if (AddComponentByName(gameObject, name, &error) == nullptr && !error.empty())
            LogErrorWithObject(error, gameObject.GetInstanceID());
    }
}

// ---- removing and destroying -----------------------------------------------------------------

bool CanRemoveComponent(Vezud::Component& component, std::string* error)
{
    // A component that has no game object, or isn't listed on it, is refused, and error is left
    // untouched.
    Vezud::GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->IndexOfComponent(&component) == -1)
        return false;
    const int classID = component.GetClassID();
    if (classID == Transform::GetClassIDStatic())
    {
        SetError(error, "Can't destroy Transform component. If you want to destroy the game object please call "
                        "'Destroy' on the game object instead. Destroying the transform component is not allowed.");
        return false;
    }
    const ScriptingComponentHooks* hooks = GetScriptingComponentHooks();
    std::string dependents;
    auto addDependent = [&dependents](const std::string& name)
    {
        if (!dependents.empty())
            dependents += ", ";
        dependents += name;
    };
    // For every entry on the game object, its class's requirement rows and, for scripts, the hooks
    // say whether it depends on the component being removed. Dependent names are joined with ", ".
    // sameKind counts entries of the same kind, including the component itself.
    int sameKind = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        // The requirement row is read before the null check, so an entry that isn't loaded still
        // blocks removal through its class.
        const int entryClassID = gameObject->GetComponentClassIDAtIndex(i);
        const RequiredComponents& required = FindRequiredComponents(entryClassID);
        if (std::find(required.begin(), required.end(), classID) != required.end())
            addDependent(ClassIDToName(entryClassID));
        Vezud::Component* entry = gameObject->GetComponentPtrAtIndex(i);
        if (entry == nullptr)
            continue;
        if (hooks != nullptr && IsScriptComponent(*entry) && hooks->scriptRequiresComponent(*entry, component))
            addDependent(hooks->scriptClassName(*entry) + " (Script)");
        if (IsSameKind(*entry, component))
            ++sameKind;
    }
    // Removal is allowed when nothing depends on the component or another of its kind remains.
    // With two HingeJoints each requiring the only Rigidbody, the Rigidbody is refused (sameKind
    // is 1), but either joint can go. Success clears error.
    if (dependents.empty() || sameKind >= 2)
    {
        SetError(error, std::string());
        return true;
    }
    SetError(error, Format("Can't remove %s because %s depends on it", ComponentDisplayName(component).c_str(),
                           dependents.c_str()));
    return false;
}

void DestroyObjectImmediate(Object* object, bool force)
{
    // Refused, and logged, even when the object is null. After that the object's type decides: a
    // component, a game object, an asset bundle, or anything else.
    if (Object::IsImmediateDestroyDisallowed())
    {
        LogErrorWithObject("Destroying object immediately is not permitted during physics trigger and contact "
                           "callbacks. You must use Destroy instead.",
                           object != nullptr ? object->GetInstanceID() : 0);
        return;
    }
    if (object == nullptr)
        return;
    const SInt32 instanceID = object->GetInstanceID();

    if (Vezud::Component* component = dynamic_cast<Vezud::Component*>(object))
    {
        const ScriptingComponentHooks* hooks = GetScriptingComponentHooks();
        // A script component its hooks report as already being destroyed is not destroyed a second
        // time.
        if (hooks != nullptr && IsScriptComponent(*component) && hooks->isBeingDestroyed(*component))
        {
            LogErrorWithObject(kMultipleDestroyError, instanceID);
            return;
        }
        Vezud::GameObject* gameObject = component->GetGameObjectPtr();
        // A component with no game object only gets its notification and is freed if it still
        // exists afterwards.
        if (gameObject == nullptr)
        {
            component->WillDestroyGameObject();
            if (InstanceIDToObjectNoLock(instanceID) == component)
                Object::DestroyAndUnpersist(component);
            return;
        }
        if (gameObject->IsDestroying())
        {
            LogErrorWithObject(kMultipleDestroyError, instanceID);
            return;
        }
        // force skips CanRemoveComponent, so a component others depend on, or a Transform, can be
        // removed.
        if (!force)
        {
            std::string error;
            if (!CanRemoveComponent(*component, &error))
            {
                if (!error.empty())
                    LogErrorWithObject(error, instanceID);
                return;
            }
        }
        const SInt32 gameObjectID = gameObject->GetInstanceID();
        // Deactivation runs only on an active game object. After Deactivate and after
        // WillDestroyGameObject the component is looked up again, because either callback may have
        // destroyed it, and then nothing more is done.
        if (gameObject->IsActive())
            component->Deactivate(kWillDestroySingleComponentDeactivate);
        if (InstanceIDToObjectNoLock(instanceID) != component)
            return;
        component->WillDestroyGameObject();
        if (InstanceIDToObjectNoLock(instanceID) != component)
            return;
        // The owner is looked up again as well. An owner that is gone, or no longer lists the
        // component, is logged, and the component is still freed.
        Vezud::GameObject* owner = dynamic_cast<Vezud::GameObject*>(InstanceIDToObjectNoLock(gameObjectID));
        const int index = owner != nullptr ? owner->IndexOfComponent(component) : -1;
        if (index == -1)
            LogErrorWithObject("Component Removing internal failure", instanceID);
        else
            owner->RemoveComponentAtIndex(index);
        Object::DestroyAndUnpersist(component);
        return;
    }
    if (Vezud::GameObject* gameObject = dynamic_cast<Vezud::GameObject*>(object))
    {
        if (gameObject->IsDestroying())
            LogErrorWithObject(kMultipleDestroyError, instanceID);
        else
            DestroyGameObjectHierarchy(*gameObject);
        return;
    }
    if (object->GetClassID() == kAssetBundleClassID)
    {
        LogErrorWithObject("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
                           "destroy an asset bundle.",
                           instanceID);
        return;
    }
    Object::DestroyAndUnpersist(object);
}

void DestroyGameObjectHierarchy(Vezud::GameObject& gameObject)
{
    // Two passes. NoticeHierarchyDestroy notifies the whole subtree parent-first; then, if the
    // root survived those callbacks, it is detached from its parent and DestroyHierarchyObjects
    // frees the subtree children-first.
    const SInt32 instanceID = gameObject.GetInstanceID();
    NoticeHierarchyDestroy(gameObject);
    if (InstanceIDToObjectNoLock(instanceID) != &gameObject)
        return;
    if (Transform* transform = gameObject.QueryComponent<Transform>())
        transform->RemoveFromParent();
    DestroyHierarchyObjects(gameObject);
}

void DeleteGameObjectWithComponents(Vezud::GameObject* gameObject)
{
    // Deletes by label under a single hold of the object-map lock, with no destroy callbacks.
    // Components that no longer resolve by ID are skipped.
    if (gameObject == nullptr)
        return;
    ObjectMapLock();
    for (Vezud::GameObject::ComponentPair& entry : gameObject->GetComponentContainerInternal())
        if (Object* component = InstanceIDToObjectNoLock(entry.second.GetInstanceID()))
            Object::DeleteWithLabel(component);
    Object::DeleteWithLabel(gameObject);
    ObjectMapUnlock();
}

// ---- finding and messaging -------------------------------------------------------------------

Vezud::GameObject* FindGameObjectWithTag(UInt32 tag)
{
    // Walks ActiveGameObjectLists' tagged list from First until null or the root sentinel and
    // returns the first match in list order.
    ListHead<Vezud::GameObject>& tagged = ActiveGameObjectLists().tagged;
    for (ListNode<Vezud::GameObject>* node = tagged.First(); node != nullptr && node != &tagged.Root();
         node = node->GetNextNode())
        if (node->GetData()->GetTag() == tag)
            return node->GetData();
    return nullptr;
}

void FindGameObjectsWithTag(UInt32 tag, std::vector<Vezud::GameObject*>& out)
{
    // Appends to out without clearing it.
    ListHead<Vezud::GameObject>& tagged = ActiveGameObjectLists().tagged;
    for (ListNode<Vezud::GameObject>* node = tagged.First(); node != nullptr && node != &tagged.Root();
         node = node->GetNextNode())
        if (node->GetData()->GetTag() == tag)
            out.push_back(node->GetData());
}

Vezud::Component* FindMainCamera()
{
    // Only game objects carrying kMainCameraTag are tried, in tagged-list order. The first whose
    // kCameraClassID component is an enabled Behaviour wins; a missing camera or a non-Behaviour
    // casts to null and is skipped.
    std::vector<Vezud::GameObject*> tagged;
    FindGameObjectsWithTag(kMainCameraTag, tagged);
    for (Vezud::GameObject* gameObject : tagged)
    {
        Vezud::Component* camera = gameObject->QueryComponentDerived(kCameraClassID);
        if (Behaviour* behaviour = dynamic_cast<Behaviour*>(camera))
            if (behaviour->GetEnabled())
                return camera;
    }
    return nullptr;
}

Vezud::Component* QueryComponentOfType(Vezud::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass)
{
    // Native classes go straight to QueryComponentDerived. For kMonoBehaviourClassID both a script
    // class and installed hooks are needed, and the first script component the hooks match is
    // returned.
    if (classID != kMonoBehaviourClassID)
        return gameObject.QueryComponentDerived(classID);
    const ScriptingComponentHooks* hooks = GetScriptingComponentHooks();
    if (scriptClass == nullptr || hooks == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vezud::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && IsScriptComponent(*component) &&
            hooks->componentIsOfScriptType(*component, scriptClass))
            return component;
    }
    return nullptr;
}

void BroadcastToActiveGameObjects(const MessageIdentifier& message, MessagePayload& data)
{
    // Takes a snapshot of the active game objects' instance IDs before sending anything; the
    // std::set orders them ascending. Each one is looked up and checked for activity again right
    // before its message, because an earlier receiver may have destroyed or deactivated it.
    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(Vezud::GameObject::GetClassIDStatic(), &objects, false);
    std::set<SInt32> active;
    for (Object* object : objects)
        if (static_cast<Vezud::GameObject*>(object)->IsActive())
            active.insert(object->GetInstanceID());
    for (SInt32 instanceID : active)
    {
        Vezud::GameObject* gameObject = dynamic_cast<Vezud::GameObject*>(InstanceIDToObjectNoLock(instanceID));
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessage(message, data);
    }
}

std::string ObjectToString(Object* object)
{
    if (object == nullptr)
        return "null";
    const ScriptingComponentHooks* hooks = GetScriptingComponentHooks();
    // Without hooks, a script component falls through and prints as "VezudEngine.<ClassName>".
    if (hooks != nullptr && IsScriptComponent(*object))
        return Format("%s (%s)", object->GetName().c_str(),
                      hooks->scriptClassName(static_cast<Vezud::Component&>(*object)).c_str());
    return Format("%s (VezudEngine.%s)", object->GetName().c_str(), object->GetClassName().c_str());
}
