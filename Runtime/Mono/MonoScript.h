#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// Fixed slots of the method cache; slot kScriptMessageSlotBase + i holds engine message i.
enum ScriptMethodSlot
{
    kUpdateSlot = 0,
    kLateUpdateSlot = 1,
    kFixedUpdateSlot = 2,
    kAwakeSlot = 3,
    kStartSlot = 4,
    kMainSlot = 5,
    kRenderObjectSlot = 6,
    kOnEnableSlot = 7,
    kOnDisableSlot = 8,
    kOnDisableInternalSlot = 9,
    kCoroutineStartSlot = 10,
    kCoroutineMainSlot = 11,
    kRenderImageFilterSlot = 12,
    kDrawGizmosSlot = 13,
    kGUISlot = 14,
    kValidateSlot = 15,
    kSerializeNetViewSlot = 16,
    kNetworkInstantiateSlot = 17,
    kOnDestroySlot = 18,
    kAudioFilterReadSlot = 19,
    kScriptMessageSlotBase = 20,
};

// What the script's class is.
enum ScriptType
{
    kScriptTypeNotInitialized = -1,
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeNothingDerived = 2,
    kScriptTypeClassNotFound = 4,
    kScriptTypeClassIsAbstract = 5,
};

// A script asset: names one managed class of a script assembly and holds that class's method cache, the
// table through which the engine calls the script's messages. Its text is not stored with it.
class MonoScript : public TextAsset
{
    DECLARE_OBJECT_CLASS(MonoScript, TextAsset, 115, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<MonoMethod*, STLAllocator<MonoMethod*, kMemScriptManager>> MethodCache;
    typedef std::vector<void*, STLAllocator<void*, kMemScriptManager>> EntryPoints;
    typedef std::map<std::string, MonoMethod*, std::less<std::string>,
                     STLAllocator<std::pair<const std::string, MonoMethod*>, kMemScriptManager>>
        MethodNameMap;

    MonoScript(MemoryLabel label, ObjectCreationMode mode);
    ~MonoScript() override;

    void OnAfterLoad(int mode) override;
    void OnAfterLoadThreaded() override;
    bool SkipsReferenceScan() const override { return true; }

    const std::string& GetScriptClassName() const { return m_ClassName; }
    const std::string& GetDeclaredName() const override { return m_ClassName; }
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    MonoClass* GetClass() const { return m_Class; }
    int GetScriptType() const { return m_ScriptType; }
    SInt32 GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(SInt32 order) { m_ExecutionOrder = order; }
    UInt32 GetPropertiesHash() const { return m_PropertiesHash; }
    bool IsEditorScript() const { return m_IsEditorScript; }

    // Names the class; Rebuild then looks it up in the loaded assemblies.
    void Init(const std::string& className, const std::string& nameSpace, const std::string& assemblyName);
    void Init(const std::string& className, const std::string& nameSpace, const std::string& assemblyName,
              MonoClass* klass)
    {
        Init(className, nameSpace, assemblyName);
        SetClass(klass);
    }

    void Rebuild();
    // True when the class is usable (derives from MonoBehaviour or ScriptableObject and is not abstract).
    bool SetClass(MonoClass* klass);

    const MethodCache& GetMethodCache() const { return m_MethodCache; }
    const EntryPoints& GetDirectEntryPoints() const { return m_DirectEntryPoints; }
    // The direct entry points of the fixed slots whose method takes nothing and returns nothing (the per-frame
    // calls), null elsewhere: such a call needs no look-up of the method's signature.
    const EntryPoints& GetVoidEntryPoints() const { return m_VoidEntryPoints; }
    const MethodNameMap& GetMethodNameMap() const { return m_MethodNames; }
    MonoMethod* GetMethod(int slot) const
    {
        return slot >= 0 && size_t(slot) < m_MethodCache.size() ? m_MethodCache[slot] : nullptr;
    }

    // The hook the networking layer installs to learn the names of RPC methods.
    typedef void (*RegisterRPCFunction)(const char* methodName);
    static void SetRegisterRPCFunction(RegisterRPCFunction function);

private:
    void BuildMethodCache();
    bool CheckFunctionParameters(MonoMethod* method, MonoClass** expected, int count);
    bool CheckMessageParameter(MonoMethod* method, int messageIndex);
    void LogScriptError(const std::string& message);

    SInt32 m_ExecutionOrder = 0;
    UInt32 m_PropertiesHash = 0;
    MonoClass* m_Class = nullptr;
    MethodCache m_MethodCache;
    EntryPoints m_DirectEntryPoints;
    EntryPoints m_VoidEntryPoints;
    MethodNameMap m_MethodNames;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    int m_ScriptType = kScriptTypeNotInitialized;
    bool m_IsEditorScript = false;
};

// Namespace + "." + class name, or the class name without a namespace.
std::string GetScriptFullClassName(const MonoScript& script);
// A script for a class that has none in data; registered with the scripting manager.
MonoScript* CreateMonoScriptForClass(MonoClass* klass);

// Method look-ups through the class and then its parents.
MonoMethod* FindMethod(MonoClass* klass, const char* name, bool isStatic);
MonoMethod* FindMethodEndingWith(MonoClass* klass, const char* name);
MonoMethod* FindParameterlessMethod(MonoClass* klass, const char* name);
MonoMethod* FindMethodInScriptMap(const MonoScript* script, const char* name);

template <class TransferFunction> void MonoScript::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(4);
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", 16);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", 16);
    transfer.Transfer(m_ClassName, "m_ClassName", 16);
    transfer.Transfer(m_Namespace, "m_Namespace", 16);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", 16);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kHideInEditorMask);
    transfer.Align();
}
