/*
 * Delivers animation clip events to scripts: InstallMonoAnimationHooks registers a table of four
 * callbacks with the animation code. FireEvent hands an event to every live script behaviour on an
 * active game object, and FireEventOnScript picks the argument from the handler's single parameter
 * type. For an AnimationEvent parameter it wraps the native event in a managed object whose record
 * field points at it, then detaches that object after the call. The managed class's field offsets
 * are cached in s_EventLayout and keyed on the class pointer. The other hooks clear a managed
 * object's native pointer, match a behaviour's class against a script's class, and find a float or
 * bool instance field.
 */
#include "Runtime/Mono/MonoAnimationHooks.h"

#include <vector>

#include <mono/metadata/attrdefs.h>

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptException.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Offsets of the managed AnimationEvent's two fields (native record, ownership word), from the object's start.
struct EventLayout
{
    MonoClass* klass = nullptr;
    int recordOffset = -1;
    int sourceOffset = -1;
};

// File-scope cache shared by CreateManagedAnimationEvent and DetachManagedAnimationEvent.
EventLayout s_EventLayout;

const EventLayout* GetEventLayout()
{
    ScriptingManager* manager = GetScriptingManager();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().animationEvent : nullptr;
    if (klass == nullptr)
        return nullptr;
    if (s_EventLayout.klass != klass)
    {
        MonoClassField* record = mono_class_get_field_from_name(klass, "m_Ptr");
        MonoClassField* source = mono_class_get_field_from_name(klass, "m_Source");
        // On a missing field the cache is left untouched, so the lookup repeats on the next call
        // and nothing is written.
        if (record == nullptr || source == nullptr)
            return nullptr;
        s_EventLayout.klass = klass;
        s_EventLayout.recordOffset = int(mono_field_get_offset(record));
        s_EventLayout.sourceOffset = int(mono_field_get_offset(source));
    }
    return &s_EventLayout;
}

void LogRefusedSignature(MonoBehaviour& behaviour, const char* method)
{
    // An empty class name is used when the behaviour has no class.
    const char* className = behaviour.GetClass() != nullptr ? mono_class_get_name(behaviour.GetClass()) : "";
    LogStringWithLocation(Format("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 "
                                 "parameters and the parameter can only be: string, float, int, enum, Object and "
                                 "AnimationEvent.",
                                 method, className),
                          0, "Runtime/Animation/AnimationEvent", 140, LogMode::kError, behaviour.GetInstanceID(), 0);
}

// Calls the event's method on one script; the argument is chosen by the method's one parameter.
void FireEventOnScript(MonoBehaviour& behaviour, AnimationEvent& event, AnimationState& state)
{
    MonoObject* instance = behaviour.GetInstance();
    if (instance == nullptr)
        return;
    MonoMethod* method = behaviour.FindMethodByName(event.functionName.c_str());
    if (method == nullptr)
        return;
    const CommonScriptingClasses& common = GetScriptingManager()->GetCommonClasses();
    MonoMethodSignature* signature = mono_method_signature(method);
    const int parameterCount = int(mono_signature_get_param_count(signature));
    void* argument = nullptr;
    MonoObject* managedEvent = nullptr;
    // A method with no parameters is served without an argument; a method with one parameter stays
    // unserved until a case below matches its type.
    bool served = parameterCount == 0;
    if (parameterCount == 1)
    {
        MonoType* parameter = FirstParameterType(signature);
        MonoClass* klass = mono_class_from_mono_type(parameter);
        switch (mono_type_get_type(parameter))
        {
        // Value-type arguments are passed to mono_runtime_invoke by address, so float and int
        // handlers receive pointers to the event's own members.
        case MONO_TYPE_R4:
            argument = &event.floatParameter;
            served = true;
            break;
        case MONO_TYPE_I4:
            argument = &event.intParameter;
            served = true;
            break;
        case MONO_TYPE_STRING:
            argument = CreateScriptingStringFromStdString(event.data);
            served = true;
            break;
        case MONO_TYPE_VALUETYPE:
            // An enum receives the int parameter's address, so an intParameter of 2 becomes the
            // enum value 2.
            if (klass != nullptr && mono_class_is_enum(klass))
            {
                argument = &event.intParameter;
                served = true;
            }
            break;
        case MONO_TYPE_CLASS:
            if (klass != nullptr && klass == common.animationEvent)
            {
                managedEvent = CreateManagedAnimationEvent(&event);
                if (managedEvent != nullptr)
                {
                    // stateSender is set only when the managed wrapper exists, and it is cleared
                    // again after the call.
                    event.stateSender = &state;
                    argument = managedEvent;
                    served = true;
                }
            }
            else if (klass != nullptr && common.engineObject != nullptr &&
                     (klass == common.engineObject || mono_class_is_subclass_of(klass, common.engineObject, false)))
            {
                argument = GetOrCreateScriptingWrapper(event.objectReferenceParameter.Get());
                served = true;
            }
            break;
        default:
            break;
        }
    }
    // Any other parameter type, or more than one parameter, logs the refusal and skips the call.
    if (!served)
    {
        LogRefusedSignature(behaviour, event.functionName.c_str());
        return;
    }
    void* arguments[1] = {argument};
    MonoObject* exception = nullptr;
    // The argument array is passed only for one-parameter methods.
    MonoObject* result = mono_runtime_invoke(method, instance, parameterCount == 1 ? arguments : nullptr, &exception);
    // A returned object becomes a coroutine only if the behaviour is still alive, since the
    // handler may have destroyed it.
    if (exception != nullptr)
        LogScriptException(exception, behaviour.GetInstanceID());
    else if (result != nullptr && behaviour.IsInstanceAlive())
        behaviour.StartCoroutineIfEnumerator(method, result);
    // Detaching after the call stops a managed event kept by the script from pointing at the copy,
    // which lives only for the length of FireEvent.
    if (managedEvent != nullptr)
    {
        event.stateSender = nullptr;
        DetachManagedAnimationEvent(managedEvent);
    }
}

bool FireEvent(AnimationEvent& event, AnimationState& state, Vezud::GameObject* owner)
{
    // Returns false without firing when there is no owner or it is inactive.
    if (owner == nullptr || !owner->IsActive())
        return false;
    // The scripts are taken first: a handler may add or remove components, or destroy the game object.
    std::vector<SInt32> scripts;
    for (int i = 0; i < owner->GetComponentCount(); ++i)
        if (owner->GetComponentClassIDAtIndex(i) == kMonoBehaviourClassID)
            if (Vezud::Component* component = owner->GetComponentPtrAtIndex(i))
                scripts.push_back(component->GetInstanceID());
    // The event is copied: a handler may add events to the clip and move its records.
    AnimationEvent fired = event;
    // Each behaviour is found again by instance ID, so one destroyed by an earlier handler comes
    // back null or destroying and is skipped.
    for (SInt32 id : scripts)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(PPtr<Object>(id).Get());
        if (behaviour != nullptr && !behaviour->IsDestroying())
            FireEventOnScript(*behaviour, fired, state);
    }
    return true;
}

void ClearNativePointer(UInt32 gcHandle)
{
    // Does nothing when the handle no longer has a target.
    if (MonoObject* managed = static_cast<MonoObject*>(ScriptingGCHandleGetTarget(gcHandle)))
        SetFirstFieldPointer(managed, nullptr);
}

bool BehaviourIsOfScript(Vezud::Component& component, SInt32 scriptInstanceID)
{
    MonoScript* script = PPtr<MonoScript>(scriptInstanceID).Get();
    MonoClass* wanted = script != nullptr ? script->GetClass() : nullptr;
    MonoClass* own = static_cast<MonoBehaviour&>(component).GetClass();
    // Matches the script's class or any subclass of it; a missing script or class gives false.
    return wanted != nullptr && own != nullptr && (own == wanted || mono_class_is_subclass_of(own, wanted, false));
}

// An instance field of the script object, looked up through the class and its parents.
bool FindScriptField(Vezud::Component& component, const char* name, int* offset, int* kind)
{
    MonoObject* instance = static_cast<MonoBehaviour&>(component).GetInstance();
    if (instance == nullptr || name == nullptr)
        return false;
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(instance), name);
    if (field == nullptr || (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0)
        return false;
    // Only float and bool fields are accepted; for any other type the function returns false and
    // leaves offset and kind unwritten.
    const int type = mono_type_get_type(mono_field_get_type(field));
    if (type != MONO_TYPE_R4 && type != MONO_TYPE_BOOLEAN)
        return false;
    *offset = int(mono_field_get_offset(field));
    *kind = type == MONO_TYPE_R4 ? 1 : 5;
    return true;
}

// The pointers' order must follow the member order of AnimationScriptingHooks.
const AnimationScriptingHooks kHooks = {&FireEvent, &ClearNativePointer, &BehaviourIsOfScript, &FindScriptField};
} // namespace

MonoObject* CreateManagedAnimationEvent(AnimationEvent* event)
{
    const EventLayout* layout = GetEventLayout();
    if (layout == nullptr)
        return nullptr;
    MonoObject* managed = mono_object_new(mono_domain_get(), layout->klass);
    if (managed == nullptr)
        return nullptr;
    // Raw writes at the cached offsets: the record pointer, then a zero ownership word.
    char* bytes = reinterpret_cast<char*>(managed);
    *reinterpret_cast<AnimationEvent**>(bytes + layout->recordOffset) = event;
    *reinterpret_cast<SInt32*>(bytes + layout->sourceOffset) = 0;
    return managed;
}

// Clears only the record pointer; the ownership word is left as it is.
void DetachManagedAnimationEvent(MonoObject* managed)
{
    const EventLayout* layout = GetEventLayout();
    if (layout == nullptr || managed == nullptr)
        return;
    *reinterpret_cast<AnimationEvent**>(reinterpret_cast<char*>(managed) + layout->recordOffset) = nullptr;
}

void InstallMonoAnimationHooks()
{
    // The table is static, so the pointer stays valid until it is removed.
    SetAnimationScriptingHooks(&kHooks);
}

void RemoveMonoAnimationHooks()
{
    SetAnimationScriptingHooks(nullptr);
}
