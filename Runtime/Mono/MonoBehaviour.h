#pragma once

#include <memory>
#include <string>

#include "Platform/Audio/Audio.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"

// The script component: owns the managed instance of its script's class (which is also its wrapper), shares
// the script's method cache and turns the engine's life cycle into script messages.
class MonoBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour, kMonoBehaviourClassID, false)
public:
    // The engine fields, then the fields of the script object.
    void WriteBinary(BinaryWriteTransfer& transfer) override;
    void ReadBinary(BinaryReadTransfer& transfer) override;
    void RemapReferences(ReferenceRemapTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;

    MonoBehaviour(MemoryLabel label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    void OnAfterLoad(int mode) override;
    void Deactivate(int mode) override;
    void WillDestroyGameObject() override { WillDestroyComponent(); }
    int GetSupportedMessages() override;
    std::string GetName() const override;
    void SetName(const char* name) override;
    bool NeedsPerObjectTypeTree() const override { return true; }

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Calls OnDestroy; refuses re-entry.
    virtual void WillDestroyComponent();

    MonoObject* GetInstance() const { return static_cast<MonoObject*>(GetManagedWrapper()); }
    // Links a managed instance (a script object) to this component without a script.
    void SetInstance(MonoObject* instance);
    // Unlinks the managed instance; it then counts as destroyed for script code.
    void ReleaseMonoInstance();

    // Names the script and builds the instance (the given one, or a new object of the script's class).
    void SetScript(const PPtr<MonoScript>& script, MonoObject* instance = nullptr);
    MonoScript* GetScript() const { return m_Script.Get(); }
    SInt32 GetScriptInstanceID() const { return m_Script.GetInstanceID(); }
    bool RebuildMonoInstance(MonoObject* instance);
    int GetScriptType() const { return m_ScriptType; }
    MonoClass* GetClass() const { return m_ScriptClass; }
    MonoMethod* GetMethod(int slot) const;

    // The instance has a managed object whose native pointer is still set.
    bool IsInstanceAlive() const;
    bool IsAwake() const { return m_DidAwake; }
    // Its destroy callbacks have begun.
    bool IsDestroying() const { return m_IsDestroying; }
    void CallAwake();
    void CallDelayedStart();
    // False when nothing was called (empty slot, inactive game object, no instance).
    bool CallMethodIfAvailable(int slot);
    bool CallMethodByName(const char* name);
    void CallScriptMethod(MonoMethod* method);

    static bool CanHandleNotifyMessage(Object* receiver, int messageID, MessagePayload& payload);
    static void HandleNotifyMessage(Object* receiver, int messageID, MessagePayload& payload);
    static void InitializeClass();
    // The render manager's "OnRenderObject" call for one receiver.
    static void CallRenderObject(Behaviour& receiver);
    static void CleanupClass();

    // Calls a method of the instance with at most one argument. Parameterless calls go through the direct
    // entry point when there is one. The exception is left in the out-slot for the caller.
    static MonoObject* CallMethod(MonoBehaviour* behaviour, MonoMethod* method, void* directEntryPoint,
                                  MonoObject* argument, MonoException** exception);

    // One GUI pass of the script's OnGUI with the event (copied in and back): the managed GUI begins with the
    // skin mode and the layout flag, and ends with the layout type and whether the windows take their turn.
    // Answers whether the event was used.
    bool DoGUI(GUIInputEvent& event, int useGUILayout, int layoutType, bool windowsPass, int skinMode);
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }
    // In the GUI event manager's list.
    bool IsGUIScript() const { return m_GUINode.IsInList(); }
    // The managed IDList of the script's GUI state, made (pinned) on first use; null without the classes.
    MonoObject* GetOrCreateGUIIDList();

    // The script's method of that name, while there is an instance.
    MonoMethod* FindMethodByName(const char* name) const;

    // The script filter's unit, when the script reads audio (OnAudioFilterRead): the second makes the filter
    // for an active behaviour.
    Audio::DSP* GetAudioCustomFilterDSP() const;
    Audio::DSP* GetOrCreateAudioCustomFilterDSP();
    // Releases the unit (before the sound system closes); the filter stays for a new one.
    void CleanupAudioCustomFilter();

    // ---- coroutines and invokes (Coroutine.cpp) ----
    // The record while the coroutine still runs after its first step, else null.
    Coroutine* StartCoroutineManaged(MonoObject* enumerator, MonoMethod* method);
    // Starts the result as a coroutine when the method returns an enumerator.
    Coroutine* StartCoroutineIfEnumerator(MonoMethod* method, MonoObject* result);
    Coroutine* CallMethodStartingCoroutine(MonoMethod* method, void* directEntryPoint, MonoObject* argument);
    Coroutine* StartCoroutineByMethod(MonoMethod* method, MonoObject* argument);
    Coroutine* StartCoroutineByName(const char* name, MonoObject* argument);
    // The managed Coroutine object, or null.
    MonoObject* StartCoroutineAuto(MonoObject* enumerator);
    // Stops the coroutines started by that name that wait on a delayed call.
    void StopCoroutine(const char* name);
    void StopAllCoroutines();
    // Raises VezudException for a repeat rate that is neither 0 nor above 0.00001.
    void InvokeDelayed(MonoString* name, float time, float repeatRate);
    void CancelInvoke(const char* name);
    void CancelAllInvokes();
    const ListHead<Coroutine>& GetActiveCoroutines() const { return m_ActiveCoroutines; }

private:
    template <class TransferFunction> void TransferNativePart(TransferFunction& transfer, PPtr<MonoScript>& script);
    void CallSlot(int slot);
    void CallUpdateSlot(int slot);
    bool HasStartOrMain() const;

    // What the managers' per-frame calls read comes first, next to the object's header.
    PPtr<MonoScript> m_Script;
    bool m_DidAwake = false;
    bool m_DidStart = false;
    bool m_UseGUILayout = true;
    bool m_IsDestroying = false;
    const MonoScript::MethodCache* m_MethodCache = nullptr;
    const MonoScript::EntryPoints* m_VoidEntryPoints = nullptr;
    const MonoScript::EntryPoints* m_DirectEntryPoints = nullptr;
    int m_ScriptType = kScriptTypeNotInitialized;
    MonoClass* m_ScriptClass = nullptr;
    const MonoScript::MethodNameMap* m_MethodNames = nullptr;
    std::string m_Name;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    ListNode<Behaviour> m_RenderObjectNode{this};
    ListNode<Behaviour> m_GUINode{this};
    // The control IDs of the script's GUI and the pinned managed list over them.
    struct GUIState
    {
        IDList ids;
        UInt32 idListHandle = 0;
    };
    std::unique_ptr<GUIState> m_GUIState;
    void ReleaseGUIIDList();
    ListHead<Coroutine> m_ActiveCoroutines;
    std::unique_ptr<AudioCustomFilter> m_AudioCustomFilter;
};
