/*
 * Native side of script behaviours. It binds a managed instance of the script's class to the
 * component, borrows the script's method and entry-point tables, and runs the script lifecycle
 * (Awake, Start, OnEnable and OnDisable, OnDestroy, validation) from loading, manager registration
 * and destruction. AddToManager and RemoveFromManager link or unlink the update, render,
 * image-filter, GUI and audio-filter hooks according to which slots the script defines. Most slot
 * calls go through CallMethod, which uses a compiled entry point for parameterless methods where
 * it can and otherwise invokes through the runtime, converting numeric arguments. Coroutines,
 * delayed invokes and message dispatch are tied to the instance and are cancelled through the
 * delayed-call manager.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/CallDelayedUntilDone.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/CollisionToScripting.h"
#include "Runtime/Mono/ControllerHitToScripting.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/GUIEventToScripting.h"
#include "Runtime/Mono/MonoAnimationHooks.h"
#include "Runtime/Mono/MonoAudioFilterHooks.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Mono/MonoComponentHooks.h"
#include "Runtime/Mono/MonoGUIHooks.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptException.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_OBJECT_CLASS(MonoBehaviour)

namespace
{
// Times handed to CallDelayed when Awake or Start has to wait for the delayed-call manager instead
// of running at once.
constexpr float kAwakeDelay = -1000.0f;
constexpr float kStartDelay = -10.0f;
constexpr int kDelayedCallModes = 7;

// Trampoline with the delayed-call callback shape; the object is the behaviour given to
// CallDelayed, and the user data is unused.
void DelayedAwake(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->CallAwake();
}

void DelayedStart(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->CallDelayedStart();
}

void LogBehaviourWarning(const std::string& message, const Object* object)
{
    VEZUD_LOG_AT(message, LogMode::kWarning, object->GetInstanceID());
}
} // namespace

MonoBehaviour::MonoBehaviour(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_UpdateNode(this)
    , m_FixedUpdateNode(this)
    , m_LateUpdateNode(this)
{
}

MonoBehaviour::~MonoBehaviour()
{
    m_AudioCustomFilter.reset(); // stops a source playing it, then releases its unit under the mixer lock
    // Coroutines are stopped while the method tables are still set, and only then is the instance
    // released. The node unlinks keep the update, render and GUI managers from holding a pointer
    // to the destroyed behaviour.
    StopAllCoroutines();
    ReleaseMonoInstance();
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
    m_GUINode.RemoveFromList();
}

void MonoBehaviour::InitializeClass()
{
    // The message handlers and the component, animation, audio-filter and GUI hooks are installed
    // once per class; CleanupClass removes them in reverse order.
    RegisterScriptMessageHandlers(GetClassIDStatic(), &MonoBehaviour::CanHandleNotifyMessage,
                                  &MonoBehaviour::HandleNotifyMessage);
    InstallMonoComponentHooks();
    InstallMonoAnimationHooks();
    InstallMonoAudioFilterHooks();
    InstallMonoGUIHooks();
    RenderManager::SetRenderObjectCall(&MonoBehaviour::CallRenderObject);
}

void MonoBehaviour::CleanupClass()
{
    RenderManager::SetRenderObjectCall(nullptr);
    RemoveMonoGUIHooks();
    RemoveMonoAudioFilterHooks();
    RemoveMonoAnimationHooks();
    RemoveMonoComponentHooks();
}

Audio::DSP* MonoBehaviour::GetAudioCustomFilterDSP() const
{
    // Null until GetOrCreateAudioCustomFilterDSP has built the filter, either from AddToManager or
    // from the audio side's create request.
    return m_AudioCustomFilter != nullptr ? m_AudioCustomFilter->GetDSP() : nullptr;
}

Audio::DSP* MonoBehaviour::GetOrCreateAudioCustomFilterDSP()
{
    // The filter is created only for a live script that defines the audio filter read slot on an
    // active game object. Once it exists it is reused, and GetOrCreateDSP builds the unit itself.
    if (m_AudioCustomFilter == nullptr)
    {
        if (GetInstance() == nullptr || GetMethod(kAudioFilterReadSlot) == nullptr || !IsGameObjectActive())
            return nullptr;
        m_AudioCustomFilter = std::make_unique<AudioCustomFilter>(*this);
    }
    return m_AudioCustomFilter->GetOrCreateDSP();
}

void MonoBehaviour::CleanupAudioCustomFilter()
{
    // The filter object itself stays until the destructor resets it.
    if (m_AudioCustomFilter != nullptr)
        m_AudioCustomFilter->Cleanup();
}

namespace
{
Camera* CameraOfGameObject(MonoBehaviour& behaviour)
{
    Vezud::GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
}

// The camera's image-filter call: "OnRenderImage" with the chain's two textures.
void RenderImageFilter(Vezud::Component* receiver, RenderTexture* source, RenderTexture* destination)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(receiver);
    MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    if (instance == nullptr)
        return;
    // Start must have run before the first image filter call. Because Start can release the
    // instance, the method and liveness are checked only afterwards, and the instance is read
    // again for the call.
    behaviour->CallDelayedStart();
    MonoMethod* method = behaviour->GetMethod(kRenderImageFilterSlot);
    if (method == nullptr || !behaviour->IsInstanceAlive())
        return;
    // Both render textures are passed as their managed wrappers, source first and then
    // destination.
    void* arguments[2] = {GetOrCreateScriptingWrapper(source), GetOrCreateScriptingWrapper(destination)};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, behaviour->GetInstance(), arguments, &exception);
    if (exception != nullptr)
        LogScriptException(exception, behaviour->GetInstanceID());
}

// The behaviour's filter, flagged by the attributes of its "OnRenderImage".
ImageFilter MakeImageFilter(MonoBehaviour& behaviour)
{
    ImageFilter filter;
    filter.behaviour = &behaviour;
    filter.render = &RenderImageFilter;
    MonoMethod* method = behaviour.GetMethod(kRenderImageFilterSlot);
    // Without a method or a manager, the filter keeps the default flags of a freshly built
    // ImageFilter.
    if (MonoManager* manager = GetMonoManagerIfExists(); method != nullptr && manager != nullptr)
    {
        const CommonScriptingClasses& common = manager->GetCommonClasses();
        filter.transformsToLDR = MethodHasAttribute(method, common.imageEffectTransformsToLDR);
        filter.afterOpaque = MethodHasAttribute(method, common.imageEffectOpaque);
    }
    return filter;
}
} // namespace

void MonoBehaviour::CallRenderObject(Behaviour& receiver)
{
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(receiver);
    // CallMethodIfAvailable also skips the call when the game object is inactive.
    if (behaviour.GetInstance() != nullptr)
        behaviour.CallMethodIfAvailable(kRenderObjectSlot);
}

void MonoBehaviour::ReleaseGUIIDList()
{
    if (m_GUIState != nullptr)
        MonoManager::ReleasePinnedScriptingObject(&m_GUIState->idListHandle);
}

MonoObject* MonoBehaviour::GetOrCreateGUIIDList()
{
    if (m_GUIState == nullptr)
        m_GUIState = std::make_unique<GUIState>();
    // A stored handle is reused while its target and the target's first field are still set.
    // Otherwise the broken list is reported, its handle is released, and a new pinned list is
    // created below.
    if (m_GUIState->idListHandle != 0)
    {
        MonoObject* list = mono_gchandle_get_target(m_GUIState->idListHandle);
        if (list != nullptr && GetFirstFieldPointer(list) != nullptr)
            return list;
        if (InstanceIDToObjectNoLock(GetInstanceID()) != this)
            ErrorString("dynamic_instanceID_cast<MonoBehaviour*> (GetInstanceID()) != this");
        ErrorString(Format("GUI ID List is invalid. Recreating GUI ID List: %s class: %s", GetName().c_str(),
                           m_ScriptClass != nullptr ? mono_class_get_name(m_ScriptClass) : ""));
        MonoManager::ReleasePinnedScriptingObject(&m_GUIState->idListHandle);
    }
    MonoManager* manager = GetMonoManagerIfExists();
    if (manager == nullptr)
        return nullptr;
    // The list wraps the native ids storage in a pinned managed object of the common idList class;
    // a zero handle means creation failed, and the caller gets null.
    m_GUIState->idListHandle = manager->NewPinnedScriptingObject(&m_GUIState->ids, manager->GetCommonClasses().idList);
    return m_GUIState->idListHandle != 0 ? mono_gchandle_get_target(m_GUIState->idListHandle) : nullptr;
}

namespace
{
// A static method of the managed GUI with its arguments; a managed exception is logged for the script.
bool InvokeGUIMethod(MonoMethod* method, void** arguments, SInt32 logID, MonoObject** result = nullptr)
{
    // The method is invoked as static, with a null instance; the result is stored only when no
    // exception was raised.
    if (method == nullptr)
        return false;
    MonoObject* exception = nullptr;
    MonoObject* returned = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        LogScriptException(exception, logID);
        return false;
    }
    if (result != nullptr)
        *result = returned;
    return true;
}
} // namespace

bool MonoBehaviour::DoGUI(GUIInputEvent& event, int useGUILayout, int layoutType, bool windowsPass, int skinMode)
{
    MonoMethod* onGUI = GetMethod(kGUISlot);
    if (GetInstance() == nullptr || onGUI == nullptr)
        return false;
    // Start runs before the first OnGUI, and because it can release the instance, liveness is
    // checked again afterwards.
    CallDelayedStart();
    if (!IsInstanceAlive())
        return false;
    MonoManager* manager = GetMonoManagerIfExists();
    MonoObject* ids = GetOrCreateGUIIDList();
    MonoObject* managedEvent = NewScriptingGUIEvent(event);
    if (manager == nullptr || ids == nullptr || managedEvent == nullptr)
        return false;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    const SInt32 instanceID = GetInstanceID();

    SInt32 skin = skinMode;
    SInt32 layout = useGUILayout;
    // The five arguments must be in the order the managed argument setter takes them: event, skin
    // mode, instance ID, layout flag, ID list.
    void* beginArguments[5] = {managedEvent, &skin, const_cast<SInt32*>(&instanceID), &layout, ids};
    // Short-circuit: BeginGUI is not called when the arguments could not be set, and OnGUI runs
    // only after both calls succeed.
    if (!InvokeGUIMethod(common.setBeginGUIArguments, beginArguments, instanceID) ||
        !InvokeGUIMethod(common.beginGUI, nullptr, instanceID))
        return false;

    MonoException* exception = nullptr;
    CallMethod(this, onGUI, (*m_DirectEntryPoints)[kGUISlot], nullptr, &exception);
    if (exception != nullptr)
    {
        // An OnGUI exception is first offered to the managed end-from-exception method. When that
        // reports true, the exception counts as handled and only a used state is carried from the
        // managed event back to the caller's event; the caller's other fields are left as they
        // were.
        MonoMethod* fromException = manager->GetEndGUIFromException();
        void* arguments[1] = {exception};
        MonoObject* handled = nullptr;
        if (InvokeGUIMethod(fromException, arguments, instanceID, &handled) && IsBoxedTrue(handled))
        {
            GUIInputEvent ended;
            GUIEventFromScripting(managedEvent, ended);
            if (ended.type == GUIInputEvent::kUsed)
                event.type = GUIInputEvent::kUsed;
            return ended.type == GUIInputEvent::kUsed;
        }
        // An unhandled exception is logged, and EndGUI is skipped for this pass.
        LogScriptException(exception, instanceID);
        return false;
    }

    SInt32 type = layoutType;
    SInt32 windows = windowsPass ? 1 : 0;
    void* endArguments[3] = {&type, &windows, ids};
    // An EndGUI failure is already logged by InvokeGUIMethod. The event is read back either way,
    // so a used state set by the script still reaches the caller.
    InvokeGUIMethod(common.endGUI, endArguments, instanceID);
    GUIEventFromScripting(managedEvent, event);
    return event.type == GUIInputEvent::kUsed;
}

void MonoBehaviour::SetInstance(MonoObject* instance)
{
    // The previous instance is detached and the method tables are cleared first; SetInstance
    // itself does not refill those tables.
    ReleaseMonoInstance();
    if (instance != nullptr)
        ConnectScriptingWrapperToObject(instance, this);
}

void MonoBehaviour::ReleaseMonoInstance()
{
    MonoObject* instance = GetInstance();
    if (instance != nullptr)
    {
        // Clearing the managed object's cached pointer is what makes IsInstanceAlive return false,
        // including for code still holding the managed object.
        SetCachedPtrOnScriptingObject(instance, nullptr);
        SetManagedWrapper(nullptr);
    }
    ReleaseGUIIDList();
    // The tables point into the MonoScript and are only dropped here, not freed; while they are
    // null, GetMethod returns null for every slot.
    m_ScriptClass = nullptr;
    m_MethodCache = nullptr;
    m_DirectEntryPoints = nullptr;
    m_VoidEntryPoints = nullptr;
    m_MethodNames = nullptr;
    m_ScriptType = kScriptTypeNotInitialized;
}

bool MonoBehaviour::IsInstanceAlive() const
{
    MonoObject* instance = GetInstance();
    // Script callbacks can release the instance, so callers recheck this after each script call
    // before making the next one.
    return instance != nullptr && GetCachedPtrFromScriptingObject(instance) != nullptr;
}

MonoMethod* MonoBehaviour::GetMethod(int slot) const
{
    // An out-of-range slot, negative ones included, or a behaviour without a method table yields
    // null rather than failing.
    if (m_MethodCache == nullptr || slot < 0 || size_t(slot) >= m_MethodCache->size())
        return nullptr;
    return (*m_MethodCache)[slot];
}

bool MonoBehaviour::HasStartOrMain() const
{
    return GetMethod(kCoroutineStartSlot) != nullptr || GetMethod(kCoroutineMainSlot) != nullptr;
}

std::string MonoBehaviour::GetName() const
{
    // A behaviour with no game object keeps its name in m_Name, and SetName stores a null name as
    // empty.
    return GetGameObjectPtr() != nullptr ? Component::GetName() : m_Name;
}

void MonoBehaviour::SetName(const char* name)
{
    if (GetGameObjectPtr() != nullptr)
        Component::SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

void MonoBehaviour::SetScript(const PPtr<MonoScript>& script, MonoObject* instance)
{
    // Setting the same script again changes nothing, but a missing reference (instance ID 0) is
    // warned about each time.
    if (script == m_Script)
    {
        if (script.GetInstanceID() == 0)
            LogBehaviourWarning("The referenced script on this Behaviour is missing!", this);
        return;
    }
    m_Script = script;
    // The behaviour leaves the managers before the rebuild and rejoins afterwards, so its
    // registrations follow the new script's slots and OnDisable and OnEnable run around the
    // change.
    const bool registered = IsAddedToManager();
    if (registered)
        RemoveFromManager();
    RebuildMonoInstance(instance);
    if (registered)
        AddToManager();
}

bool MonoBehaviour::RebuildMonoInstance(MonoObject* instance)
{
    ReleaseMonoInstance();
    // The script is looked up thread-safely and must really be a MonoScript; any other object
    // counts as missing.
    Object* object = m_Script.GetInstanceID() != 0 ? InstanceIDToObjectThreadSafe(m_Script.GetInstanceID()) : nullptr;
    MonoScript* script = object != nullptr && object->GetClassID() == MonoScript::GetClassIDStatic()
                             ? static_cast<MonoScript*>(object)
                             : nullptr;
    if (script == nullptr)
    {
        LogBehaviourWarning("The referenced script on this Behaviour is missing!", this);
        return false;
    }
    const int type = script->GetScriptType();
    // Only MonoBehaviour- and ScriptableObject-derived scripts get an instance. Every other type
    // is recorded in m_ScriptType with a warning, the passed instance is not connected, and the
    // tables stay empty.
    switch (type)
    {
    case kScriptTypeMonoBehaviourDerived:
    case kScriptTypeScriptableObjectDerived:
        break;
    case kScriptTypeClassNotFound:
        LogBehaviourWarning(Format("The class defined in script file named '%s' does not match the file name!",
                                   script->GetName().c_str()),
                            this);
        m_ScriptType = type;
        return false;
    case kScriptTypeNothingDerived:
        LogBehaviourWarning(Format("The class defined in the script file named '%s' is not derived from MonoBehaviour "
                                   "or ScriptableObject!",
                                   script->GetName().c_str()),
                            this);
        m_ScriptType = type;
        return false;
    case kScriptTypeClassIsAbstract:
        LogBehaviourWarning(Format("The class in script file named '%s' is abstract. Change script to be not abstract!",
                                   script->GetScriptClassName().c_str()),
                            this);
        m_ScriptType = type;
        return false;
    default:
        LogBehaviourWarning(
            Format("The class in script file named '%s' is not yet initialized!", script->GetScriptClassName().c_str()),
            this);
        m_ScriptType = type;
        return false;
    }

    m_ScriptType = type;
    MonoClass* klass = script->GetClass();
    // A given instance is adopted as it is, without running a constructor; otherwise a new object
    // is created in the current domain.
    if (instance != nullptr)
        ConnectScriptingWrapperToObject(instance, this);
    else
    {
        MonoObject* created = mono_object_new(mono_domain_get(), klass);
        if (created == nullptr)
        {
            LogBehaviourWarning(
                Format("The script behaviour '%s' could not be instantiated!", mono_class_get_name(klass)), this);
            return false;
        }
        // The wrapper is connected before the constructor runs, so the constructor already sees
        // its native object. A constructor exception is only logged, and the rebuild still
        // succeeds.
        ConnectScriptingWrapperToObject(created, this);
        MonoException* exception = nullptr;
        InvokeParameterlessConstructor(created, &exception);
        if (exception != nullptr)
            LogScriptException(exception, GetInstanceID());
    }
    m_ScriptType = type;
    m_ScriptClass = klass;
    // The tables are borrowed from the MonoScript and are set together with the method cache, so a
    // slot that GetMethod finds can index the entry-point tables.
    m_MethodCache = &script->GetMethodCache();
    m_DirectEntryPoints = &script->GetDirectEntryPoints();
    m_VoidEntryPoints = &script->GetVoidEntryPoints();
    m_MethodNames = &script->GetMethodNameMap();
    return true;
}

void MonoBehaviour::CallSlot(int slot)
{
    MonoMethod* method = GetMethod(slot);
    if (method == nullptr)
        return;
    MonoException* exception = nullptr;
    // The direct entry point shares the method's slot index.
    CallMethod(this, method, (*m_DirectEntryPoints)[slot], nullptr, &exception);
    if (exception != nullptr)
        LogScriptException(exception, GetInstanceID());
}

bool MonoBehaviour::CallMethodIfAvailable(int slot)
{
    // Returns true once the call is made, even when the script threw.
    if (GetMethod(slot) == nullptr || !IsGameObjectActive())
        return false;
    CallSlot(slot);
    return true;
}

void MonoBehaviour::CallScriptMethod(MonoMethod* method)
{
    MonoObject* instance = GetInstance();
    if (method == nullptr || instance == nullptr)
        return;
    MonoObject* exception = nullptr;
    // Unlike CallMethodIfAvailable, this ignores the game object's active state, so it serves
    // scripts without an active game object.
    mono_runtime_invoke(method, instance, nullptr, &exception);
    if (exception != nullptr)
        LogScriptException(exception, GetInstanceID());
}

bool MonoBehaviour::CallMethodByName(const char* name)
{
    // Only parameterless methods of the script class are found. True means the method was found
    // and called, not that it finished without an exception.
    MonoMethod* method = m_ScriptClass != nullptr ? FindParameterlessMethod(m_ScriptClass, name) : nullptr;
    if (method == nullptr)
        return false;
    CallScriptMethod(method);
    return true;
}

void MonoBehaviour::CallAwake()
{
    // m_DidAwake is set before the call, so an Awake that re-enters or throws never runs twice; a
    // script without Awake is still marked awake.
    if (m_DidAwake || GetInstance() == nullptr || !IsGameObjectActive())
        return;
    m_DidAwake = true;
    CallMethodIfAvailable(kAwakeSlot);
}

void MonoBehaviour::CallDelayedStart()
{
    // Start runs at most once, and the flag is set first so re-entrant calls return. The
    // main-coroutine slot runs before the start slot, and the start slot is skipped if the first
    // call released the instance.
    if (m_DidStart)
        return;
    m_DidStart = true;
    // An enumerator result runs as a coroutine.
    if (MonoMethod* method = GetMethod(kCoroutineMainSlot))
        CallMethodStartingCoroutine(method, (*m_DirectEntryPoints)[kCoroutineMainSlot], nullptr);
    if (!IsInstanceAlive())
        return;
    if (MonoMethod* method = GetMethod(kCoroutineStartSlot))
        CallMethodStartingCoroutine(method, (*m_DirectEntryPoints)[kCoroutineStartSlot], nullptr);
}

// The managers' calls: the slot's method runs when there is one and the game object is active, straight
// through its entry point when the method takes and returns nothing.
inline void MonoBehaviour::CallUpdateSlot(int slot)
{
    MonoObject* instance = GetInstance();
    if (instance == nullptr)
        return;
    // Start runs on the first update of any kind that reaches this point.
    if (!m_DidStart)
        CallDelayedStart();
    if (!IsInstanceAlive())
        return;
    MonoMethod* method = GetMethod(slot);
    if (method == nullptr || !IsGameObjectActive())
        return;
    // The fast path calls the compiled void entry point with an exception out-parameter, and
    // without one CallSlot goes through CallMethod. GetInstance is read again because Start may
    // have changed it.
    void* entryPoint = (*m_VoidEntryPoints)[slot];
    if (entryPoint == nullptr)
    {
        CallSlot(slot);
        return;
    }
    MonoException* exception = nullptr;
    reinterpret_cast<void (*)(MonoObject*, MonoException**)>(entryPoint)(GetInstance(), &exception);
    if (exception != nullptr)
        LogScriptException(exception, GetInstanceID());
}

void MonoBehaviour::Update()
{
    CallUpdateSlot(kUpdateSlot);
}

void MonoBehaviour::FixedUpdate()
{
    CallUpdateSlot(kFixedUpdateSlot);
}

void MonoBehaviour::LateUpdate()
{
    CallUpdateSlot(kLateUpdateSlot);
}

void MonoBehaviour::OnAfterLoad(int mode)
{
    // The game object's message mask is refreshed first, since GetSupportedMessages depends on the
    // newly loaded script.
    if (Vezud::GameObject* gameObject = GetGameObjectPtr())
        gameObject->SupportedMessagesChanged();
    Behaviour::OnAfterLoad(mode);
    if (IsInstanceAlive() && !m_DidAwake && IsGameObjectActive())
    {
        // Awake runs at once for instantiation, creation from code or a load from activation, or
        // when there is no delayed-call manager; other loads defer it through DelayedAwake.
        if ((mode & (kInstantiateOrCreateFromCode | kDidLoadFromActivation)) != 0 ||
            GetDelayedCallManagerPtr() == nullptr)
            CallAwake();
        else
            CallDelayed(&DelayedAwake, PPtr<Object>(this), kAwakeDelay, nullptr, 0.0f, nullptr, kDelayedCallModes);
    }
    else if (IsInstanceAlive() && !m_DidAwake && m_ScriptType == kScriptTypeScriptableObjectDerived)
    {
        // A ScriptableObject-derived script reaching here gets OnEnable and then Awake, invoked
        // directly without the active-object check. Awake is skipped if OnEnable released the
        // instance.
        m_DidAwake = true;
        CallScriptMethod(GetMethod(kOnEnableSlot));
        if (IsInstanceAlive())
            CallScriptMethod(GetMethod(kAwakeSlot));
    }
    // Validation needs a method and, for MonoBehaviour-derived scripts, a game object; it is
    // skipped when the low bit of mode is set.
    if ((mode & 1) == 0 && IsInstanceAlive() && GetMethod(kValidateSlot) != nullptr &&
        (m_ScriptType != kScriptTypeMonoBehaviourDerived || GetGameObjectPtr() != nullptr))
        CallScriptMethod(GetMethod(kValidateSlot));
}

void MonoBehaviour::AddToManager()
{
    // Nothing registers without an instance, so a script that failed to build stays out of every
    // manager.
    if (GetInstance() == nullptr)
        return;
    MonoScript* script = m_Script.Get();
    // The script's execution order sorts it in the update managers; a missing script sorts as 0.
    const int order = script != nullptr ? script->GetExecutionOrder() : 0;
    // Start is queued only when the script defines it, has not started yet, and a delayed-call
    // manager exists. Without the manager, Start waits for the first update, GUI or image filter
    // call.
    if (HasStartOrMain() && !m_DidStart && GetDelayedCallManagerPtr() != nullptr)
        CallDelayed(&DelayedStart, PPtr<Object>(this), kStartDelay, nullptr, 0.0f, nullptr, kDelayedCallModes);
    // Update nodes join only for slots the script defines, so a script without Update is not added
    // to that manager.
    if (IsInstanceAlive() && GetMethod(kUpdateSlot) != nullptr)
        BehaviourManagerInstance().AddBehaviour(m_UpdateNode, order);
    if (IsInstanceAlive() && GetMethod(kFixedUpdateSlot) != nullptr)
        FixedBehaviourManagerInstance().AddBehaviour(m_FixedUpdateNode, order);
    if (IsInstanceAlive() && GetMethod(kLateUpdateSlot) != nullptr)
        LateBehaviourManagerInstance().AddBehaviour(m_LateUpdateNode, order);
    if (IsInstanceAlive() && GetMethod(kRenderObjectSlot) != nullptr)
        if (RenderManager* renderManager = GetRenderManagerPtr())
            renderManager->GetOnRenderObjectReceivers().PushBack(m_RenderObjectNode);
    // Awake is forced here only for scripts with OnEnable, and OnEnable itself runs only when the
    // behaviour is enabled. Both calls can release the instance, so every later step checks
    // liveness again.
    if (IsInstanceAlive() && GetMethod(kOnEnableSlot) != nullptr)
    {
        CallAwake();
        if (IsInstanceAlive() && GetEnabled())
            CallMethodIfAvailable(kOnEnableSlot);
    }
    if (IsInstanceAlive() && GetMethod(kRenderImageFilterSlot) != nullptr)
        if (Camera* camera = CameraOfGameObject(*this))
            camera->RegisterImageEffect(MakeImageFilter(*this));
    if (IsInstanceAlive() && GetMethod(kGUISlot) != nullptr)
        GUIEventManagerInstance().AddGUIScript(m_GUINode);
    // The audio unit is created if the script filters audio and is taken out of bypass;
    // RemoveFromManager bypasses it again instead of freeing it.
    if (Audio::DSP* dsp = GetOrCreateAudioCustomFilterDSP())
        dsp->setBypass(false);
}

void MonoBehaviour::RemoveFromManager()
{
    // The audio unit is bypassed rather than freed, so a later AddToManager reuses it.
    if (Audio::DSP* dsp = GetAudioCustomFilterDSP())
        dsp->setBypass(true);
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    if (GetInstance() == nullptr)
        return;
    // The filter to unregister is rebuilt with MakeImageFilter, the same way AddToManager built
    // it.
    if (GetMethod(kRenderImageFilterSlot) != nullptr)
        if (Camera* camera = CameraOfGameObject(*this))
            camera->UnregisterImageEffect(MakeImageFilter(*this));
    // OnDisable calls pair with an Awake that ran; a behaviour that never awoke gets none.
    if (IsInstanceAlive() && m_DidAwake)
        CallSlot(kOnDisableSlot);
    if (IsInstanceAlive() && m_DidAwake)
        CallSlot(kOnDisableInternalSlot);
    if (IsInstanceAlive() && HasStartOrMain())
    {
        // A Start still queued by AddToManager is cancelled, so a behaviour disabled before its
        // delayed Start does not run it from that queue.
        if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
            manager->CancelCallsMatching(PPtr<Object>(this), &DelayedStart, nullptr, nullptr);
    }
}

void MonoBehaviour::Deactivate(int mode)
{
    // Coroutines survive only a deactivation that keeps the object across levels.
    if (mode != kDeactivateToKeepAcrossLevels)
        StopAllCoroutines();
    Behaviour::Deactivate(mode);
}

void MonoBehaviour::WillDestroyComponent()
{
    // A destroy requested from inside its own teardown is refused with an error instead of calling
    // the script again.
    if (m_IsDestroying)
    {
        VEZUD_LOG_AT("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour",
                     LogMode::kError, GetInstanceID());
        return;
    }
    m_IsDestroying = true;
    // Only an awakened instance gets teardown calls. ScriptableObject-derived ones get OnDisable
    // first, and then every kind gets OnDestroy if still alive.
    if (GetInstance() == nullptr || !m_DidAwake)
        return;
    if (m_ScriptType == kScriptTypeScriptableObjectDerived)
    {
        CallSlot(kOnDisableSlot);
        if (IsInstanceAlive())
            CallSlot(kOnDisableInternalSlot);
    }
    if (IsInstanceAlive())
        CallSlot(kOnDestroySlot);
}

int MonoBehaviour::GetSupportedMessages()
{
    if (GetInstance() == nullptr)
        return 0;
    // Bits reflect which handlers exist: collision stay gives 1, collision enter or exit gives 2,
    // and will-render-object gives 16. A script with only enter and will-render-object returns 18.
    int mask = 0;
    if (GetMethod(kScriptMessageSlotBase + kOnCollisionStay.messageID) != nullptr)
        mask |= 1;
    if (GetMethod(kScriptMessageSlotBase + kOnCollisionEnter.messageID) != nullptr ||
        GetMethod(kScriptMessageSlotBase + kOnCollisionExit.messageID) != nullptr)
        mask |= 2;
    if (GetMethod(kScriptMessageSlotBase + kOnWillRenderObject.messageID) != nullptr)
        mask |= 16;
    return mask;
}

bool MonoBehaviour::CanHandleNotifyMessage(Object* receiver, int messageID, MessagePayload&)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(receiver);
    // Script message handlers sit in the method table at kScriptMessageSlotBase plus the message
    // ID.
    return behaviour->GetInstance() != nullptr && behaviour->GetMethod(kScriptMessageSlotBase + messageID) != nullptr;
}

void MonoBehaviour::HandleNotifyMessage(Object* receiver, int messageID, MessagePayload& payload)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(receiver);
    MonoMethod* method = behaviour->GetMethod(kScriptMessageSlotBase + messageID);
    MonoObject* instance = behaviour->GetInstance();
    if (instance == nullptr || method == nullptr)
        return;
    const MessageIdentifier message = MessageHandlerInstance().GetMessageIdentifier(messageID);
    // A disabled behaviour still receives messages unless the message is flagged
    // kDontSendToDisabled.
    if (!behaviour->GetEnabled() && (message.options & MessageIdentifier::kDontSendToDisabled) != 0)
        return;
    // Plain values pass the address of the payload field, as the runtime invoke expects for
    // value-type arguments. Collision and controller-hit records are converted to managed objects,
    // and the message is dropped if conversion fails. Any other payload is treated as an Object
    // and wrapped.
    void* argument = nullptr;
    switch (payload.type)
    {
    case kNoMessageParameter:
        break;
    case kIntMessageParameter:
        argument = &payload.intValue;
        break;
    case kBoolMessageParameter:
        argument = &payload.boolValue;
        break;
    case kFloatMessageParameter:
        argument = &payload.floatValue;
        break;
    case kCollisionMessageParameter:
        argument = CollisionToScripting(*static_cast<const ContactRecord*>(payload.pointer));
        if (argument == nullptr)
            return;
        break;
    case kControllerHitMessageParameter:
        argument = ControllerHitToScripting(*static_cast<const ControllerHitRecord*>(payload.pointer));
        if (argument == nullptr)
            return;
        break;
    default:
        argument = GetOrCreateScriptingWrapper(static_cast<Object*>(payload.pointer));
        break;
    }
    void* arguments[1] = {argument};
    // The argument is passed only to a handler that declares exactly one parameter; a handler with
    // none is called without it.
    const bool takesArgument = mono_signature_get_param_count(mono_method_signature(method)) == 1;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, instance, takesArgument ? arguments : nullptr, &exception);
    if (exception != nullptr)
        LogScriptException(exception, behaviour->GetInstanceID());
    else if (result != nullptr)
        // A message method that returns an enumerator runs as a coroutine of its behaviour.
        behaviour->StartCoroutineIfEnumerator(method, result);
}

template <class TransferFunction>
void MonoBehaviour::TransferNativePart(TransferFunction& transfer, PPtr<MonoScript>& script)
{
    // Shared by all transfers: the base part, the script reference and, except in reference
    // remapping, the hidden name.
    Behaviour::Transfer(transfer);
    transfer.Transfer(script, "m_Script");
    if (!transfer.IsRemapPPtrTransfer())
        transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
}

void MonoBehaviour::WriteBinary(BinaryWriteTransfer& transfer)
{
    // The script goes through a local copy, so ReadBinary and RemapReferences can apply a changed
    // reference through SetScript.
    PPtr<MonoScript> script = m_Script;
    TransferNativePart(transfer, script);
    if (GetInstance() != nullptr)
        TransferScriptInstance(transfer, GetInstance(), m_ScriptClass);
}

void MonoBehaviour::ReadBinary(BinaryReadTransfer& transfer)
{
    PPtr<MonoScript> script = m_Script;
    TransferNativePart(transfer, script);
    // SetScript rebuilds the instance for the loaded script before its fields are read, so
    // serialized fields land in an instance of the right class. An unchanged script keeps the
    // current instance.
    SetScript(script);
    if (GetInstance() != nullptr)
        TransferScriptInstance(transfer, GetInstance(), m_ScriptClass);
}

void MonoBehaviour::RemapReferences(ReferenceRemapTransfer& transfer)
{
    PPtr<MonoScript> script = m_Script;
    TransferNativePart(transfer, script);
    // Only remaps that write back replace the script; other passes leave the script reference as
    // it is.
    if (transfer.WritesBack())
        SetScript(script);
    if (GetInstance() != nullptr)
        TransferScriptInstance(transfer, GetInstance(), m_ScriptClass);
}

void MonoBehaviour::BuildTypeTree(TypeTreeTransfer& transfer)
{
    PPtr<MonoScript> script = m_Script;
    // The type tree is rooted at a Base node of type MonoBehaviour, and the script's fields are
    // included only when an instance exists.
    transfer.BeginTransfer("Base", "MonoBehaviour", nullptr, kNoTransferFlags);
    TransferNativePart(transfer, script);
    if (GetInstance() != nullptr)
        TransferScriptInstance(transfer, GetInstance(), m_ScriptClass);
    transfer.EndTransfer();
}

// ---- method calls --------------------------------------------------------------------------------

MonoObject* MonoBehaviour::CallMethod(MonoBehaviour* behaviour, MonoMethod* method, void* directEntryPoint,
                                      MonoObject* argument, MonoException** exception)
{
    *exception = nullptr;
    // Returns null for a null behaviour, method or instance, with the exception cleared.
    MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    if (method == nullptr || instance == nullptr)
        return nullptr;
    SInt32 logID = behaviour->GetInstanceID();
    const MethodShape& shape = GetMethodShape(method);
    int parameterCount = shape.parameterCount;
    MonoObject* thrown = nullptr;
    MonoObject* result = nullptr;
    // Parameterless methods returning void or a reference type (class, object, string) call the
    // direct entry point, which writes the exception itself. Value-type returns, and methods
    // without an entry point, go through the runtime invoke.
    if (parameterCount == 0)
    {
        int returnCode = shape.returnCode;
        if (directEntryPoint != nullptr && returnCode == MONO_TYPE_VOID)
            reinterpret_cast<void (*)(MonoObject*, MonoException**)>(directEntryPoint)(instance, exception);
        else if (directEntryPoint != nullptr &&
                 (returnCode == MONO_TYPE_CLASS || returnCode == MONO_TYPE_OBJECT || returnCode == MONO_TYPE_STRING))
            result =
                reinterpret_cast<MonoObject* (*)(MonoObject*, MonoException**)>(directEntryPoint)(instance, exception);
        else
        {
            result = mono_runtime_invoke(method, instance, nullptr, &thrown);
            *exception = reinterpret_cast<MonoException*>(thrown);
        }
        // A call that threw never returns a partial result.
        return *exception != nullptr ? nullptr : result;
    }
    MonoClass* klass = mono_object_get_class(instance);
    // Methods with two or more parameters, or a missing argument for a one-parameter method, are
    // logged as a mismatch and not called.
    if (parameterCount != 1 || argument == nullptr)
    {
        LogArgumentCountMismatch(method, klass, argument, parameterCount, logID);
        return nullptr;
    }

    MonoManager& manager = GetMonoManager();
    const CommonScriptingClasses& common = manager.GetCommonClasses();
    MonoType* parameter = FirstParameterType(mono_method_signature(method));
    int parameterCode = mono_type_get_type(parameter);
    int argumentCode = TypeCodeOfObject(argument);
    void* value = nullptr;
    // Numbers of another kind are converted into a new boxed value of the parameter's type.
    union
    {
        SInt32 i;
        float f;
        double d;
    } converted;
    // When the argument does not fit directly, a boxed int, float or double is converted to a
    // numeric parameter of another of those kinds. For example, a float 2.7 for an int parameter
    // becomes 2.7 through asDouble, is truncated to 2, and is then boxed as int32.
    bool fits = ArgumentFitsParameter(parameter, argument, &value);
    if (!fits)
    {
        void* raw = argumentCode == MONO_TYPE_I4 || argumentCode == MONO_TYPE_R4 || argumentCode == MONO_TYPE_R8
                        ? mono_object_unbox(argument)
                        : nullptr;
        auto asDouble = [&]()
        {
            return argumentCode == MONO_TYPE_I4   ? double(*static_cast<SInt32*>(raw))
                   : argumentCode == MONO_TYPE_R4 ? double(*static_cast<float*>(raw))
                                                  : *static_cast<double*>(raw);
        };
        MonoClass* boxClass = nullptr;
        if (raw != nullptr && parameterCode == MONO_TYPE_I4 && argumentCode != MONO_TYPE_I4)
        {
            converted.i = SInt32(asDouble());
            boxClass = common.int32;
        }
        else if (raw != nullptr && parameterCode == MONO_TYPE_R4 && argumentCode != MONO_TYPE_R4)
        {
            converted.f = float(asDouble());
            boxClass = common.floatSingle;
        }
        else if (raw != nullptr && parameterCode == MONO_TYPE_R8 && argumentCode != MONO_TYPE_R8)
        {
            converted.d = asDouble();
            boxClass = common.floatDouble;
        }
        if (boxClass != nullptr)
        {
            // value points into the newly boxed object rather than into the local union.
            MonoObject* boxed = mono_value_box(mono_domain_get(), boxClass, &converted);
            value = mono_object_unbox(boxed);
            fits = true;
        }
    }
    if (fits)
    {
        void* arguments[] = {value};
        result = mono_runtime_invoke(method, instance, arguments, &thrown);
    }
    else
    {
        // Arguments that still do not fit are passed to the common invokeMember helper as the
        // instance, the method name and the argument.
        void* arguments[] = {instance, CreateScriptingString(mono_method_get_name(method)), argument};
        result = mono_runtime_invoke(common.invokeMember, nullptr, arguments, &thrown);
    }
    *exception = reinterpret_cast<MonoException*>(thrown);
    return thrown != nullptr ? nullptr : result;
}

// ---- coroutines ------------------------------------------------------------------------------------

namespace
{
bool CoroutineMethodNamed(void* userData, void* name)
{
    // Coroutines started from a bare enumerator have no method, so they never match a name.
    MonoMethod* method = static_cast<Coroutine*>(userData)->m_CoroutineMethod;
    return method != nullptr && std::strcmp(mono_method_get_name(method), static_cast<const char*>(name)) == 0;
}
} // namespace

Coroutine* MonoBehaviour::StartCoroutineManaged(MonoObject* enumerator, MonoMethod* method)
{
    MonoClass* klass = mono_object_get_class(enumerator);
    MonoMethod* moveNext = FindMethod(klass, "MoveNext", false);
    MonoMethod* current = FindMethodEndingWith(klass, "get_Current");
    // An enumerator class lacking either MoveNext or a get_Current getter cannot be driven, and is
    // only logged.
    if (moveNext == nullptr || current == nullptr)
    {
        if (method != nullptr)
            VEZUD_LOG_AT(Format("Coroutine '%s' couldn't be started!", GetMethodName(method)), LogMode::kLog,
                         GetInstanceID());
        else
            VEZUD_LOG_AT("Coroutine couldn't be started!", LogMode::kLog, GetInstanceID());
        return nullptr;
    }

    Coroutine* coroutine = NewCoroutineRecord();
    coroutine->m_CoroutineEnumerator = enumerator;
    // The enumerator is held by a pinned GC handle so it stays alive between steps.
    coroutine->m_CoroutineEnumeratorGCHandle = mono_gchandle_new(enumerator, 1);
    coroutine->m_CoroutineMethod = method;
    coroutine->m_MoveNext = moveNext;
    coroutine->m_Current = current;
    coroutine->m_MoveNextEntryPoint = GetDirectEntryPoint(moveNext);
    coroutine->m_CurrentEntryPoint = GetDirectEntryPoint(current);
    coroutine->m_Behaviour = this;
    // The record joins the behaviour's list before its first step, so StopAllCoroutines can reach
    // it.
    m_ActiveCoroutines.PushBack(coroutine->m_Node);

    // The first step runs at once, and the count is read before this function's reference is
    // released. A count of 1 means nothing else still holds the record, so null is returned
    // instead of a pointer the release may free.
    Coroutine::ProcessCoroutineCurrent(coroutine);
    const int count = coroutine->m_RefCount;
    ReleaseCoroutineReference(coroutine);
    return count > 1 ? coroutine : nullptr;
}

Coroutine* MonoBehaviour::StartCoroutineIfEnumerator(MonoMethod* method, MonoObject* result)
{
    MonoClass* enumeratorClass = GetScriptingManager()->GetCommonClasses().iEnumerator;
    // Only methods declared to return IEnumerator itself become coroutines; other results are
    // ignored.
    if (enumeratorClass == nullptr || GetMethodReturnClass(method) != enumeratorClass)
        return nullptr;
    return StartCoroutineManaged(result, method);
}

Coroutine* MonoBehaviour::CallMethodStartingCoroutine(MonoMethod* method, void* directEntryPoint, MonoObject* argument)
{
    MonoException* exception = nullptr;
    MonoObject* result = CallMethod(this, method, directEntryPoint, argument, &exception);
    if (exception != nullptr)
    {
        LogScriptException(exception, GetInstanceID());
        return nullptr;
    }
    // A call that throws is logged and starts no coroutine.
    return result != nullptr ? StartCoroutineIfEnumerator(method, result) : nullptr;
}

Coroutine* MonoBehaviour::StartCoroutineByMethod(MonoMethod* method, MonoObject* argument)
{
    return CallMethodStartingCoroutine(method, GetDirectEntryPoint(method), argument);
}

MonoMethod* MonoBehaviour::FindMethodByName(const char* name) const
{
    // The lookup uses the script's name map and needs an instance.
    if (GetInstance() == nullptr || m_MethodNames == nullptr || name == nullptr)
        return nullptr;
    MonoScript::MethodNameMap::const_iterator found = m_MethodNames->find(name);
    return found != m_MethodNames->end() ? found->second : nullptr;
}

Coroutine* MonoBehaviour::StartCoroutineByName(const char* name, MonoObject* argument)
{
    // An inactive game object cannot run coroutines, so the request is refused with an error
    // naming the object.
    if (!IsGameObjectActive())
    {
        Vezud::GameObject* gameObject = GetGameObjectPtr();
        VEZUD_LOG_AT(Format("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name,
                            gameObject != nullptr ? gameObject->GetName().c_str() : ""),
                     LogMode::kError, GetInstanceID());
        return nullptr;
    }
    MonoMethod* method = FindMethodByName(name);
    if (method == nullptr)
    {
        VEZUD_LOG_AT(Format("Coroutine '%s' couldn't be started!", name), LogMode::kError, GetInstanceID());
        return nullptr;
    }
    return StartCoroutineByMethod(method, argument);
}

MonoObject* MonoBehaviour::StartCoroutineAuto(MonoObject* enumerator)
{
    if (!IsGameObjectActive())
    {
        Vezud::GameObject* gameObject = GetGameObjectPtr();
        VEZUD_LOG_AT(Format("Coroutine couldn't be started because the the game object '%s' is inactive!",
                            gameObject != nullptr ? gameObject->GetName().c_str() : ""),
                     LogMode::kError, GetInstanceID());
        return nullptr;
    }
    // The coroutine record, which may be null, is wrapped as a managed coroutine object.
    return CreateManagedCoroutine(StartCoroutineManaged(enumerator, nullptr));
}

void MonoBehaviour::StopCoroutine(const char* name)
{
    // Pending continuations and download waits are cancelled by the coroutine's method name, using
    // CoroutineMethodNamed.
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallsMatching(PPtr<Object>(this), &Coroutine::ContinueCoroutine, &CoroutineMethodNamed,
                                     const_cast<char*>(name));
    // A behaviour waits on downloads only for its coroutines.
    CancelCallsDelayedUntilDone(PPtr<Object>(this), &CoroutineMethodNamed, const_cast<char*>(name));
}

void MonoBehaviour::StopAllCoroutines()
{
    // With no active coroutines, no cancellation is needed.
    if (m_ActiveCoroutines.IsEmpty())
        return;
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCalls(PPtr<Object>(this), &Coroutine::ContinueCoroutine, nullptr);
    CancelCallsDelayedUntilDone(PPtr<Object>(this), nullptr, nullptr);
    // Releases may free other records of the list; take one at a time from the front.
    while (ListHead<Coroutine>::Node* node = m_ActiveCoroutines.First())
    {
        Coroutine* coroutine = node->GetData();
        node->RemoveFromList();
        DetachStoppedCoroutine(coroutine);
    }
}

// ---- invokes -------------------------------------------------------------------------------------

namespace
{
// Invokes run in both the fixed and the dynamic frame-rate modes of the delayed-call manager.
constexpr int kInvokeModes = DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate;

void InvokeCallback(Object* object, void* userData)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    // The name is resolved on each call, so a missing method is skipped without any message.
    if (behaviour->GetInstance() != nullptr)
        behaviour->CallMethodByName(static_cast<const char*>(userData));
}

void FreeInvokeName(void* userData)
{
    // Frees the name copy made by InvokeDelayed when the delayed call releases its user data.
    VEZUD_FREE(kMemMono, userData);
}

bool InvokeNameMatches(void* userData, void* name)
{
    return std::strcmp(static_cast<const char*>(userData), static_cast<const char*>(name)) == 0;
}
} // namespace

void MonoBehaviour::InvokeDelayed(MonoString* name, float time, float repeatRate)
{
    if (name == nullptr)
    {
        RaiseNullReferenceException(nullptr);
        return;
    }
    // Zero or a rate above 0.00001 is accepted. Negative values, tiny ones such as 0.000001, and
    // NaN, which fails both comparisons, raise an exception.
    if (!(repeatRate > 0.00001F || repeatRate == 0.0F))
    {
        RaiseVezudException("Invoke repeat rate has to be larger than 0.00001F)");
        return;
    }
    const std::string text = ScriptingStringToCpp(name);
    // The name is copied into a terminated buffer that the delayed call carries and FreeInvokeName
    // frees.
    char* copy = static_cast<char*>(VEZUD_MALLOC(kMemMono, text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    CallDelayed(&InvokeCallback, PPtr<Object>(this), time, copy, repeatRate, &FreeInvokeName, kInvokeModes);
}

void MonoBehaviour::CancelInvoke(const char* name)
{
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallsMatching(PPtr<Object>(this), &InvokeCallback, &InvokeNameMatches, const_cast<char*>(name));
}

void MonoBehaviour::CancelAllInvokes()
{
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallsMatching(PPtr<Object>(this), &InvokeCallback, nullptr, nullptr);
}
