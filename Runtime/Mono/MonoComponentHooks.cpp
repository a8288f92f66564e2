/*
 * Provides the table of scripting component hooks that generic scene code calls for script
 * components. The hooks check a script before it is added and add the components its
 * required-component attributes name. They also match components against managed types, give
 * script names, and support destruction, garbage collection, wrapper rebinding and unloading. Each
 * hook first checks that the component or object is a MonoBehaviour and returns null, false, an
 * empty string or true otherwise. Type matching goes through ClassOf, which falls back to the
 * script's class, so a behaviour without a resolved class can still match.
 * InstallMonoComponentHooks publishes the static table, and RemoveMonoComponentHooks clears it
 * only while that table is still installed.
 */
#include "Runtime/Mono/MonoComponentHooks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ScriptingComponentHooks.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <mono/metadata/attrdefs.h>

namespace
{

// The class id hierarchy is checked before the static_cast. A component that is not a script gives
// null, which the hooks below treat as "not a script".
MonoBehaviour* AsBehaviour(Vezud::Component& component)
{
    return component.IsDerivedFrom(kMonoBehaviourClassID) ? static_cast<MonoBehaviour*>(&component) : nullptr;
}

// The behaviour's class, or its script's when it has no script object.
MonoClass* ClassOf(MonoBehaviour& behaviour)
{
    if (behaviour.GetClass() != nullptr)
        return behaviour.GetClass();
    MonoScript* script = behaviour.GetScript();
    return script != nullptr ? script->GetClass() : nullptr;
}

// The types named by the class's required-component attributes, in their order.
std::vector<MonoClass*> RequiredTypes(MonoClass* klass)
{
    // Asks managed code for the types, through the manager's getRequiredComponents method, passing
    // the class as a reflection Type object. The result is empty when the manager, the method or
    // the class is missing. Entries that do not convert to a class are skipped, so the result can
    // be shorter than the managed array.
    std::vector<MonoClass*> types;
    ScriptingManager* manager = GetScriptingManager();
    MonoMethod* method = manager != nullptr ? manager->GetCommonClasses().getRequiredComponents : nullptr;
    if (klass == nullptr || method == nullptr)
        return types;
    void* arguments[1] = {mono_type_get_object(mono_domain_get(), mono_class_get_type(klass))};
    MonoArray* array = reinterpret_cast<MonoArray*>(CallStaticMethod(method, arguments));
    for (int i = 0; i < GetScriptingArrayLength(array); ++i)
        if (MonoClass* type = GetClassFromTypeObject(mono_array_get(array, MonoReflectionType*, i)))
            types.push_back(type);
    return types;
}

bool IsOfClass(MonoClass* klass, MonoClass* type)
{
    // True when klass is type or derives from it. The final argument also counts implemented
    // interfaces, which lets a query for an interface such as IMarker find a script that
    // implements it.
    return klass != nullptr && type != nullptr && (klass == type || mono_class_is_subclass_of(klass, type, true));
}

// A native component is mapped to its managed class by class id. This lets a native Camera satisfy
// a script that requires the managed Camera type.
bool ComponentIsOfScriptType(Vezud::Component& component, ScriptingClassPtr type)
{
    MonoClass* klass = nullptr;
    if (MonoBehaviour* behaviour = AsBehaviour(component))
        klass = ClassOf(*behaviour);
    else if (ScriptingManager* manager = GetScriptingManager())
        klass = manager->GetScriptingClassForClassID(component.GetClassID());
    return IsOfClass(klass, static_cast<MonoClass*>(type));
}

// Returns an empty string when the script can be added, and otherwise the message to report. The
// order of checks decides the message: class-not-found comes first, and for states other than
// MonoBehaviour-derived, editor scripts are reported before compile or abstract states. An
// abstract state is split into interface and abstract class by the interface flag. Even a
// MonoBehaviour-derived script is refused when it has no class, or when its class name contains
// the backtick that .NET uses in generic type names, as in GenericScript`1.
std::string CheckScriptForAdding(MonoScript& script)
{
    const std::string scriptName = script.GetName();
    const char* name = scriptName.c_str();
    const int state = script.GetScriptType();
    if (state == kScriptTypeClassNotFound)
        return Format("Can't add script behaviour %s. The scripts file name does not match the name of the class "
                      "defined in the script!",
                      name);
    if (state != kScriptTypeMonoBehaviourDerived)
    {
        if (script.IsEditorScript())
            return Format("Can't add script behaviour %s because it is an editor script. To attach a script it needs "
                          "to be outside the 'Editor' folder.",
                          name);
        if (state == kScriptTypeNotInitialized)
            return Format("Script %s has not finished compilation yet. Please wait until compilation of the script "
                          "has finished and try again.",
                          name);
        if (state == kScriptTypeClassIsAbstract)
        {
            MonoClass* klass = script.GetClass();
            if (klass != nullptr && (mono_class_get_flags(klass) & MONO_TYPE_ATTR_INTERFACE) != 0)
                return Format("Can't add script behaviour %s. The script can't be an interface!", name);
            return Format("Can't add script behaviour %s. The script class can't be abstract!", name);
        }
        return Format("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name);
    }
    MonoClass* klass = script.GetClass();
    if (klass == nullptr)
        return Format("Can't add script behaviour '%s'. The script needs to derive from MonoBehaviour!", name);
    if (std::strchr(mono_class_get_name(klass), '`') != nullptr)
        return Format("Can't add script behaviour '%s'. Generic MonoBehaviours are not supported.", name);
    return std::string();
}

// Scripts whose required components are being added now: a requirement cycle ends at them.
std::vector<MonoClass*> s_AddingScripts;

// An empty error means nothing was reported, so nothing is logged.
void LogAddError(const std::string& error, Vezud::GameObject& gameObject)
{
    if (!error.empty())
        LogStringWithLocation(error, 0, __FILE__, __LINE__, LogMode::kError, gameObject.GetInstanceID(), 0);
}

// Each required type is skipped when a script that is being added, at this level or further out,
// already satisfies it, or when a component on the game object matches it. Otherwise the type is
// added as a native component or as the script found for it. Example: CycleA requires CycleB and
// CycleB requires CycleA. Adding CycleA pushes it, adds CycleB, and CycleB's requirement on CycleA
// is then pending, so the result is Transform, CycleB, CycleA.
void AddComponentsRequiredByScript(Vezud::GameObject& gameObject, MonoScript& script)
{
    MonoClass* klass = script.GetClass();
    if (klass == nullptr)
        return;
    // Pushed before the requirements are walked and popped after. During the nested AddComponent
    // calls, the stack therefore holds every script further out in the chain.
    s_AddingScripts.push_back(klass);
    for (MonoClass* type : RequiredTypes(klass))
    {
        // The script being added, or one further out, satisfies its own type once it is added.
        bool pending = false;
        for (MonoClass* adding : s_AddingScripts)
            pending = pending || IsOfClass(adding, type);
        if (pending)
            continue;
        bool present = false;
        for (int i = 0; i < gameObject.GetComponentCount() && !present; ++i)
            if (Vezud::Component* component = gameObject.GetComponentPtrAtIndex(i))
                present = ComponentIsOfScriptType(*component, type);
        if (present)
            continue;

        std::string error;
        // An engine type is looked up by name for a native class id and is added natively only
        // when that id derives from Component. A failed native add is logged, and the loop moves
        // on without trying a script.
        if (GetClassNamespaceString(type) == "VezudEngine")
        {
            const int classID = ClassNameToID(GetClassNameString(type));
            if (classID != -1 && Object::IsDerivedFromClassID(classID, Vezud::Component::GetClassIDStatic()))
            {
                if (!CanAddRequiredComponent(gameObject, classID, &error) ||
                    AddComponent(gameObject, classID, nullptr, &error) == nullptr)
                    LogAddError(error, gameObject);
                continue;
            }
        }
        ScriptingManager* manager = GetScriptingManager();
        MonoScript* required = manager != nullptr ? manager->FindScriptByClass(type) : nullptr;
        // A managed type for which the manager knows no script is skipped without any message.
        if (required == nullptr)
            continue;
        if (!CanAddRequiredComponent(gameObject, kMonoBehaviourClassID, &error) ||
            AddComponent(gameObject, kMonoBehaviourClassID, required, &error) == nullptr)
            LogAddError(error, gameObject);
    }
    s_AddingScripts.pop_back();
}

void SetScript(Vezud::Component& component, MonoScript* script)
{
    if (MonoBehaviour* behaviour = AsBehaviour(component))
        behaviour->SetScript(PPtr<MonoScript>(script));
}

MonoScript* GetScript(Vezud::Component& component)
{
    MonoBehaviour* behaviour = AsBehaviour(component);
    return behaviour != nullptr ? behaviour->GetScript() : nullptr;
}

MonoScript* FindScriptByClassName(const std::string& name)
{
    ScriptingManager* manager = GetScriptingManager();
    return manager != nullptr ? manager->FindScriptByClassName(name) : nullptr;
}

bool ScriptRequiresComponent(Vezud::Component& entry, Vezud::Component& component)
{
    MonoBehaviour* behaviour = AsBehaviour(entry);
    // A component never counts as requiring itself, and a component that is not a script requires
    // nothing.
    if (behaviour == nullptr || &entry == &component)
        return false;
    for (MonoClass* type : RequiredTypes(ClassOf(*behaviour)))
        if (ComponentIsOfScriptType(component, type))
            return true;
    return false;
}

ScriptingClassPtr GetScriptClass(Vezud::Component& component)
{
    MonoBehaviour* behaviour = AsBehaviour(component);
    return behaviour != nullptr ? ClassOf(*behaviour) : nullptr;
}

std::string ScriptClassName(Vezud::Component& component)
{
    MonoBehaviour* behaviour = AsBehaviour(component);
    MonoClass* klass = behaviour != nullptr ? ClassOf(*behaviour) : nullptr;
    // The resolved class name is preferred. Without one, the script's stored class name is used,
    // and an empty string is returned for components that are not scripts.
    if (klass != nullptr)
        return mono_class_get_name(klass);
    MonoScript* script = behaviour != nullptr ? behaviour->GetScript() : nullptr;
    return script != nullptr ? script->GetScriptClassName() : std::string();
}

std::string ScriptName(Vezud::Component& component)
{
    MonoScript* script = GetScript(component);
    return script != nullptr ? script->GetName() : std::string();
}

bool IsBeingDestroyed(Vezud::Component& component)
{
    MonoBehaviour* behaviour = AsBehaviour(component);
    return behaviour != nullptr && behaviour->IsDestroying();
}

void CollectGarbage()
{
    // Collects only while Mono is running, up to the oldest generation, which is a full
    // collection.
    if (IsMonoRunning())
        mono_gc_collect(mono_gc_max_generation());
}

void RebindScriptObject(Object& object)
{
    // Points an existing managed wrapper's cached pointer at this object. Objects that have no
    // wrapper are left alone.
    if (MonoObject* wrapper = static_cast<MonoObject*>(object.GetManagedWrapper()))
        SetCachedPtrOnScriptingObject(wrapper, &object);
}

void RecreateScriptObject(Object& object)
{
    // Objects that are not scripts are ignored.
    if (object.IsDerivedFrom(kMonoBehaviourClassID))
        static_cast<MonoBehaviour&>(object).RebuildMonoInstance(nullptr);
}

// Objects that are not scripts, and scripts without an instance or a script, return true. Only
// ScriptableObject-derived scripts get calls here: OnDisable first, then the internal OnDisable
// slot, and the second call happens only if the instance survived the first. The result is the
// instance's liveness afterwards, so an instance destroyed during OnDisable gives false.
bool DisableBeforeUnload(Object& object)
{
    if (!object.IsDerivedFrom(kMonoBehaviourClassID))
        return true;
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(object);
    if (behaviour.GetInstance() == nullptr || behaviour.GetScript() == nullptr)
        return true;
    if (behaviour.GetScriptType() == kScriptTypeScriptableObjectDerived)
    {
        behaviour.CallScriptMethod(behaviour.GetMethod(kOnDisableSlot));
        if (behaviour.IsInstanceAlive())
            behaviour.CallScriptMethod(behaviour.GetMethod(kOnDisableInternalSlot));
    }
    return behaviour.IsInstanceAlive();
}

// Aggregate initialisation is positional, so these entries must stay in the field order of
// ScriptingComponentHooks.
const ScriptingComponentHooks kHooks = {
    &CheckScriptForAdding,
    &AddComponentsRequiredByScript,
    &SetScript,
    &GetScript,
    &FindScriptByClassName,
    &ScriptRequiresComponent,
    &ComponentIsOfScriptType,
    &GetScriptClass,
    &ScriptClassName,
    &ScriptName,
    &IsBeingDestroyed,
    &CollectGarbage,
    &RebindScriptObject,
    &RecreateScriptObject,
    &DisableBeforeUnload,
};
} // namespace

void InstallMonoComponentHooks()
{
    SetScriptingComponentHooks(&kHooks);
}

void RemoveMonoComponentHooks()
{
    // The table is cleared only if it is still this one, so a table installed later by other code
    // is left in place.
    if (GetScriptingComponentHooks() == &kHooks)
        SetScriptingComponentHooks(nullptr);
}
