#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Mono/MonoComponentHooks.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptException.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_OBJECT_CLASS(MonoBehaviour)

namespace
{
constexpr float kAwakeDelay = -1000.0f;
constexpr float kStartDelay = -10.0f;
constexpr int kDelayedCallModes = 7;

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
    StopAllCoroutines();
    ReleaseMonoInstance();
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
}

void MonoBehaviour::InitializeClass()
{
    RegisterScriptMessageHandlers(GetClassIDStatic(), &MonoBehaviour::CanHandleNotifyMessage,
                                  &MonoBehaviour::HandleNotifyMessage);
    InstallMonoComponentHooks();
}

void MonoBehaviour::CleanupClass()
{
    RemoveMonoComponentHooks();
}

void MonoBehaviour::SetInstance(MonoObject* instance)
{
    ReleaseMonoInstance();
    if (instance != nullptr)
        ConnectScriptingWrapperToObject(instance, this);
}

void MonoBehaviour::ReleaseMonoInstance()
{
    MonoObject* instance = GetInstance();
    if (instance != nullptr)
    {
        SetCachedPtrOnScriptingObject(instance, nullptr);
        SetManagedWrapper(nullptr);
    }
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
    return instance != nullptr && GetCachedPtrFromScriptingObject(instance) != nullptr;
}

MonoMethod* MonoBehaviour::GetMethod(int slot) const
{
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
    if (script == m_Script)
    {
        if (script.GetInstanceID() == 0)
            LogBehaviourWarning("The referenced script on this Behaviour is missing!", this);
        return;
    }
    m_Script = script;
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
        ConnectScriptingWrapperToObject(created, this);
        MonoException* exception = nullptr;
        InvokeParameterlessConstructor(created, &exception);
        if (exception != nullptr)
            LogScriptException(exception, GetInstanceID());
    }
    m_ScriptType = type;
    m_ScriptClass = klass;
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
    CallMethod(this, method, (*m_DirectEntryPoints)[slot], nullptr, &exception);
    if (exception != nullptr)
        LogScriptException(exception, GetInstanceID());
}

bool MonoBehaviour::CallMethodIfAvailable(int slot)
{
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
    mono_runtime_invoke(method, instance, nullptr, &exception);
    if (exception != nullptr)
        LogScriptException(exception, GetInstanceID());
}

bool MonoBehaviour::CallMethodByName(const char* name)
{
    MonoMethod* method = m_ScriptClass != nullptr ? FindParameterlessMethod(m_ScriptClass, name) : nullptr;
    if (method == nullptr)
        return false;
    CallScriptMethod(method);
    return true;
}

void MonoBehaviour::CallAwake()
{
    if (m_DidAwake || GetInstance() == nullptr || !IsGameObjectActive())
        return;
    m_DidAwake = true;
    CallMethodIfAvailable(kAwakeSlot);
}

void MonoBehaviour::CallDelayedStart()
{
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
    if (!m_DidStart)
        CallDelayedStart();
    if (!IsInstanceAlive())
        return;
    MonoMethod* method = GetMethod(slot);
    if (method == nullptr || !IsGameObjectActive())
        return;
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
    if (Vezud::GameObject* gameObject = GetGameObjectPtr())
        gameObject->SupportedMessagesChanged();
    Behaviour::OnAfterLoad(mode);
    if (IsInstanceAlive() && !m_DidAwake && IsGameObjectActive())
    {
        if ((mode & (kInstantiateOrCreateFromCode | kDidLoadFromActivation)) != 0 ||
            GetDelayedCallManagerPtr() == nullptr)
            CallAwake();
        else
            CallDelayed(&DelayedAwake, PPtr<Object>(this), kAwakeDelay, nullptr, 0.0f, nullptr, kDelayedCallModes);
    }
    else if (IsInstanceAlive() && !m_DidAwake && m_ScriptType == kScriptTypeScriptableObjectDerived)
    {
        m_DidAwake = true;
        CallScriptMethod(GetMethod(kOnEnableSlot));
        if (IsInstanceAlive())
            CallScriptMethod(GetMethod(kAwakeSlot));
    }
    if ((mode & 1) == 0 && IsInstanceAlive() && GetMethod(kValidateSlot) != nullptr &&
        (m_ScriptType != kScriptTypeMonoBehaviourDerived || GetGameObjectPtr() != nullptr))
        CallScriptMethod(GetMethod(kValidateSlot));
}

void MonoBehaviour::AddToManager()
{
    if (GetInstance() == nullptr)
        return;
    MonoScript* script = m_Script.Get();
    const int order = script != nullptr ? script->GetExecutionOrder() : 0;
    if (HasStartOrMain() && !m_DidStart && GetDelayedCallManagerPtr() != nullptr)
        CallDelayed(&DelayedStart, PPtr<Object>(this), kStartDelay, nullptr, 0.0f, nullptr, kDelayedCallModes);
    if (IsInstanceAlive() && GetMethod(kUpdateSlot) != nullptr)
        BehaviourManagerInstance().AddBehaviour(m_UpdateNode, order);
    if (IsInstanceAlive() && GetMethod(kFixedUpdateSlot) != nullptr)
        FixedBehaviourManagerInstance().AddBehaviour(m_FixedUpdateNode, order);
    if (IsInstanceAlive() && GetMethod(kLateUpdateSlot) != nullptr)
        LateBehaviourManagerInstance().AddBehaviour(m_LateUpdateNode, order);
    if (IsInstanceAlive() && GetMethod(kOnEnableSlot) != nullptr)
    {
        CallAwake();
        if (IsInstanceAlive() && GetEnabled())
            CallMethodIfAvailable(kOnEnableSlot);
    }
}

void MonoBehaviour::RemoveFromManager()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    if (GetInstance() == nullptr)
        return;
    if (IsInstanceAlive() && m_DidAwake)
        CallSlot(kOnDisableSlot);
    if (IsInstanceAlive() && m_DidAwake)
        CallSlot(kOnDisableInternalSlot);
    if (IsInstanceAlive() && HasStartOrMain())
    {
        if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
            manager->CancelCallsMatching(PPtr<Object>(this), &DelayedStart, nullptr, nullptr);
    }
}

void MonoBehaviour::Deactivate(int mode)
{
    if (mode != kDeactivateToKeepAcrossLevels)
        StopAllCoroutines();
    Behaviour::Deactivate(mode);
}

void MonoBehaviour::WillDestroyComponent()
{
    if (m_IsDestroying)
    {
        VEZUD_LOG_AT("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour",
                     LogMode::kError, GetInstanceID());
        return;
    }
    m_IsDestroying = true;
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
    if (!behaviour->GetEnabled() && (message.options & MessageIdentifier::kDontSendToDisabled) != 0)
        return;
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
        // The managed collision record comes with the physics bindings.
        return;
    case kControllerHitMessageParameter:
        argument = payload.pointer;
        break;
    default:
        argument = GetOrCreateScriptingWrapper(static_cast<Object*>(payload.pointer));
        break;
    }
    void* arguments[1] = {argument};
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
    Behaviour::Transfer(transfer);
    transfer.Transfer(script, "m_Script");
    if (!transfer.IsRemapPPtrTransfer())
        transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
}

void MonoBehaviour::WriteBinary(BinaryWriteTransfer& transfer)
{
    PPtr<MonoScript> script = m_Script;
    TransferNativePart(transfer, script);
    if (GetInstance() != nullptr)
        TransferScriptInstance(transfer, GetInstance(), m_ScriptClass);
}

void MonoBehaviour::ReadBinary(BinaryReadTransfer& transfer)
{
    PPtr<MonoScript> script = m_Script;
    TransferNativePart(transfer, script);
    SetScript(script);
    if (GetInstance() != nullptr)
        TransferScriptInstance(transfer, GetInstance(), m_ScriptClass);
}

void MonoBehaviour::RemapReferences(ReferenceRemapTransfer& transfer)
{
    PPtr<MonoScript> script = m_Script;
    TransferNativePart(transfer, script);
    if (transfer.WritesBack())
        SetScript(script);
    if (GetInstance() != nullptr)
        TransferScriptInstance(transfer, GetInstance(), m_ScriptClass);
}

void MonoBehaviour::BuildTypeTree(TypeTreeTransfer& transfer)
{
    PPtr<MonoScript> script = m_Script;
    transfer.BeginTransfer("Base", "MonoBehaviour", nullptr, kNoTransferFlags);
    TransferNativePart(transfer, script);
    if (GetInstance() != nullptr)
        TransferScriptInstance(transfer, GetInstance(), m_ScriptClass);
    transfer.EndTransfer();
}
