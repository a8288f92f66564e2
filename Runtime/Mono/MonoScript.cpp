/*
 * Connects a script asset to its managed class and builds the tables the engine uses to call that
 * class's methods. Init stores the class, namespace and assembly names. Rebuild, which runs after
 * load, looks those names up in the loaded assemblies and hands the result to SetClass. SetClass
 * sorts the class into a ScriptType and gathers its instance methods by name. It then builds the
 * method cache, whose first kScriptMessageSlotBase slots hold the fixed per-frame and lifecycle
 * methods and whose later slots each hold one engine message, with direct entry points alongside.
 * The free functions at the end create a script for an existing class and search a class and its
 * parents for methods.
 */
#include "Runtime/Mono/MonoScript.h"

#include <cstring>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr UInt32 kAbstractClassFlag = 0x80;

// Shared by every script and installed through SetRegisterRPCFunction. While it is null, SetClass
// reports no RPC names.
MonoScript::RegisterRPCFunction s_RegisterRPC = nullptr;

// Indexed by ScriptMethodSlot, so the order must match the enum. "Start" and "Main" appear twice
// because slots 4 and 5 reject a coroutine version, while slots 10 and 11 (the coroutine slots)
// accept one.
const char* const kFixedSlotNames[kScriptMessageSlotBase] = {
    "Update",
    "LateUpdate",
    "FixedUpdate",
    "Awake",
    "Start",
    "Main",
    "OnRenderObject",
    "OnEnable",
    "OnDisable",
    "OnDisableINTERNAL",
    "Start",
    "Main",
    "OnRenderImage",
    "OnDrawGizmos",
    "OnGUI",
    "OnValidate",
    "OnSerializeNetworkView",
    "OnNetworkInstantiate",
    "OnDestroy",
    "OnAudioFilterRead",
};

bool IsInstanceMethod(MonoMethod* method)
{
    return mono_signature_is_instance(mono_method_signature(method)) != 0;
}

int ParameterCount(MonoMethod* method)
{
    return int(mono_signature_get_param_count(mono_method_signature(method)));
}

int ReturnTypeCode(MonoMethod* method)
{
    return mono_type_get_type(mono_signature_get_return_type(mono_method_signature(method)));
}

// A fresh iterator yields the first parameter, or null when the method takes none.
MonoType* FirstParameterType(MonoMethod* method)
{
    void* iterator = nullptr;
    return mono_signature_get_params(mono_method_signature(method), &iterator);
}

// The native class a managed class stands for in the manager's class table, -1 when none.
int TableClassIDForScriptingClass(MonoClass* klass)
{
    ScriptingManager* manager = GetScriptingManager();
    return manager != nullptr ? manager->ClassIDForScriptingClass(klass) : -1;
}
} // namespace

MonoScript::MonoScript(MemoryLabel label, ObjectCreationMode mode)
    : TextAsset(label, mode)
{
}

MonoScript::~MonoScript()
{
    // Each SetClass call empties m_MethodNames and rebuilds it from the class.
    m_MethodNames.clear();
    // Behaviours of this script point into its tables: their instances go first.
    std::vector<Object*> behaviours;
    // Scans every live MonoBehaviour. Only those bound to this script and holding a managed
    // instance are handled.
    Object::FindAllDerivedObjectPointers(MonoBehaviour::GetClassIDStatic(), &behaviours, false);
    for (Object* object : behaviours)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        if (behaviour->GetScriptInstanceID() != GetInstanceID() || behaviour->GetInstance() == nullptr)
            continue;
        // Queued delayed calls for the behaviour are cancelled before its managed instance is
        // released, so none of them runs against a released instance.
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->CancelAllCallsOf(PPtr<Object>(behaviour));
        behaviour->ReleaseMonoInstance();
    }
}

void MonoScript::Init(const std::string& className, const std::string& nameSpace, const std::string& assemblyName)
{
    // Only the names are stored here. The class is resolved later by Rebuild or by the
    // four-argument Init.
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
}

void MonoScript::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // Rebuild runs only when bit 2 of mode is clear. For example, mode 4 from
    // CreateMonoScriptForClass gives 4 & 2 == 0, so it rebuilds.
    if ((mode & 2) == 0)
        Rebuild();
}

void MonoScript::OnAfterLoadThreaded()
{
    // The threaded path rebuilds whatever the mode is.
    Rebuild();
}

void MonoScript::Rebuild()
{
    MonoManager* manager = GetMonoManagerIfExists();
    // Without a MonoManager the class is null, so SetClass records kScriptTypeClassNotFound.
    MonoClass* klass = manager != nullptr ? manager->GetMonoClassFromAssembly(m_ClassName.c_str(), m_Namespace.c_str(),
                                                                              m_AssemblyName.c_str())
                                          : nullptr;
    SetClass(klass);
}

void MonoScript::SetRegisterRPCFunction(RegisterRPCFunction function)
{
    s_RegisterRPC = function;
}

bool MonoScript::SetClass(MonoClass* klass)
{
    // Every table is emptied first, so a class that is rejected leaves the script with no cached
    // methods.
    m_MethodCache.clear();
    m_DirectEntryPoints.clear();
    m_VoidEntryPoints.clear();
    m_Class = nullptr;
    if (klass == nullptr)
    {
        m_ScriptType = kScriptTypeClassNotFound;
        return false;
    }
    // An abstract class is still stored and returned by GetClass, but its tables stay empty.
    m_Class = klass;
    // The class is treated as abstract when the kAbstractClassFlag bit is set in its flags.
    if ((mono_class_get_flags(klass) & kAbstractClassFlag) != 0)
    {
        m_ScriptType = kScriptTypeClassIsAbstract;
        return false;
    }

    const CommonScriptingClasses* common =
        GetScriptingManager() != nullptr ? &GetScriptingManager()->GetCommonClasses() : nullptr;
    MonoClass* monoBehaviour = common != nullptr ? common->monoBehaviour : nullptr;
    MonoClass* scriptableObject = common != nullptr ? common->scriptableObject : nullptr;
    // MonoBehaviour is tested first. A class matching neither base gets kScriptTypeNothingDerived
    // and no method tables.
    if (monoBehaviour != nullptr && mono_class_is_subclass_of(klass, monoBehaviour, false))
        m_ScriptType = kScriptTypeMonoBehaviourDerived;
    else if (scriptableObject != nullptr && mono_class_is_subclass_of(klass, scriptableObject, false))
        m_ScriptType = kScriptTypeScriptableObjectDerived;
    else
    {
        m_ScriptType = kScriptTypeNothingDerived;
        return false;
    }

    // Derived classes first, so their methods hide those of the same name in the bases.
    m_MethodNames.clear();
    // The walk stops before MonoBehaviour, so methods of MonoBehaviour and its own bases are not
    // gathered. A ScriptableObject-derived class is walked all the way to its root.
    for (MonoClass* current = klass; current != nullptr && current != monoBehaviour;
         current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(current, &iterator))
        {
            // Only instance methods are gathered. When two methods share a name, emplace keeps the
            // one enumerated first and ignores the rest.
            if (IsInstanceMethod(method))
                m_MethodNames.emplace(mono_method_get_name(method), method);
        }
    }

    if (s_RegisterRPC != nullptr && common->rpc != nullptr)
    {
        // Each gathered method carrying the RPC attribute is reported to the hook by name.
        for (const MethodNameMap::value_type& entry : m_MethodNames)
        {
            if (MethodHasAttribute(entry.second, common->rpc))
                s_RegisterRPC(entry.first.c_str());
        }
    }

    BuildMethodCache();
    return true;
}

void MonoScript::LogScriptError(const std::string& message)
{
    // Tagging the log entry with this asset's instance ID ties the error to the script.
    LogStringWithLocation(message, 0, __FILE__, __LINE__, LogMode::kScriptClassError, GetInstanceID(), 0);
}

bool MonoScript::CheckFunctionParameters(MonoMethod* method, MonoClass** expected, int count)
{
    const char* name = mono_method_get_name(method);
    // A wrong parameter count rejects the method before any types are checked.
    if (ParameterCount(method) != count)
    {
        LogScriptError(
            Format("Script error: %s.\n", name) +
            Format("%sThe function must have exactly %i parameters.\n%s", "", count, "The function will be ignored."));
        return false;
    }
    MonoClass* objectClass = mono_get_object_class();
    void* iterator = nullptr;
    for (int i = 0; i < count; ++i)
    {
        MonoType* type = mono_signature_get_params(mono_method_signature(method), &iterator);
        MonoClass* parameterClass = type != nullptr ? mono_class_from_mono_type(type) : nullptr;
        // A parameter declared as object accepts any argument, so it passes without a type check.
        if (parameterClass == objectClass)
            continue;
        // The expected class must derive from, or implement, the declared parameter class. For
        // example, a declared base class of RenderTexture accepts a RenderTexture argument.
        if (expected[i] == nullptr || parameterClass == nullptr ||
            !mono_class_is_subclass_of(expected[i], parameterClass, true))
        {
            // The error lists every expected type joined by " and ", such as "RenderTexture and
            // RenderTexture".
            std::string names;
            for (int j = 0; j < count; ++j)
            {
                if (j != 0)
                    names += " and ";
                names += expected[j] != nullptr ? mono_class_get_name(expected[j]) : "";
            }
            LogScriptError(Format("Script error: %s.\n", name) + "The function parameters have to be of type: " +
                           names + "." + "\n" + "The function will be ignored.");
            return false;
        }
    }
    return true;
}

bool MonoScript::CheckMessageParameter(MonoMethod* method, int messageIndex)
{
    const MessageHandler& messages = MessageHandlerInstance();
    const MessageIdentifier message = messages.GetMessageIdentifier(messageIndex);
    const std::string name = message.messageName;
    const int count = ParameterCount(method);
    // A message may take no parameter or one parameter, and a parameterless method is always
    // accepted.
    if (count >= 2)
    {
        LogScriptError("Script error: " + name + "\n" + "The message must have 0 or 1 parameters.\n" +
                       "The message will be ignored.");
        return false;
    }
    if (count == 0)
        return true;
    const int parameterType = message.parameterType;
    if (parameterType == kNoMessageParameter)
    {
        LogScriptError("Script error: " + name + "\n" + "The message may not have any parameters.\n" +
                       "The message will be ignored.");
        return false;
    }

    MonoType* type = FirstParameterType(method);
    MonoClass* parameterClass = mono_class_from_mono_type(type);
    MonoManager* manager = GetMonoManagerIfExists();
    const CommonScriptingClasses& common = GetScriptingManager()->GetCommonClasses();
    // A message that names a script-side parameter type accepts a parameter of exactly that class,
    // looked up by name in the first loaded image.
    if (message.scriptParameterName != nullptr)
    {
        MonoImage* engine = manager != nullptr ? manager->GetLoadedImage(0) : nullptr;
        MonoClass* named =
            engine != nullptr ? mono_class_from_name(engine, "VezudEngine", message.scriptParameterName) : nullptr;
        if (named != nullptr && parameterClass == named)
            return true;
    }
    // The remaining checks run in order, and the first match accepts the method. An object
    // parameter passes unless the parameter type is -1.
    if (parameterType != -1 && parameterClass == mono_get_object_class())
        return true;
    if (parameterType == kCollisionMessageParameter && common.collision != nullptr &&
        parameterClass == common.collision)
        return true;
    // Parameter types below kIntMessageParameter, other than collision and controller hit, are
    // native class IDs. The parameter's class must map to a class ID that the message's type
    // derives from.
    if (parameterType != kCollisionMessageParameter && parameterType != kControllerHitMessageParameter &&
        parameterType < kIntMessageParameter)
    {
        const int classID = TableClassIDForScriptingClass(parameterClass);
        if (classID != -1 && Object::IsDerivedFromClassID(parameterType, classID))
            return true;
    }
    // A controller-hit message accepts a parameter of any type.
    if (parameterType == kControllerHitMessageParameter)
        return true;
    const int typeCode = mono_type_get_type(type);
    // Value parameters must match exactly. For example, an int message needs an Int32
    // (MONO_TYPE_I4) parameter, and a float parameter would be rejected.
    if ((typeCode == MONO_TYPE_BOOLEAN && parameterType == kBoolMessageParameter) ||
        (typeCode == MONO_TYPE_I4 && parameterType == kIntMessageParameter) ||
        (typeCode == MONO_TYPE_R4 && parameterType == kFloatMessageParameter))
        return true;

    std::string expected;
    // The expected type named in the error is chosen in the same order as the checks above.
    if (message.scriptParameterName != nullptr)
        expected = message.scriptParameterName;
    else if (parameterType == kCollisionMessageParameter)
        expected = "Collision";
    else if (parameterType < kIntMessageParameter)
        expected = ClassIDToName(parameterType);
    LogScriptError("Script error: " + name + "\n" + "This message parameter has to be of type: " + expected + "\n" +
                   "The message will be ignored.");
    return false;
}

void MonoScript::BuildMethodCache()
{
    const MessageHandler& messages = MessageHandlerInstance();
    const int messageCount = messages.GetMessageCount();
    // All three tables are the same size. For example, 30 registered messages give 20 + 30 = 50
    // entries, each starting as null.
    m_MethodCache.assign(size_t(kScriptMessageSlotBase + messageCount), nullptr);
    m_DirectEntryPoints.assign(m_MethodCache.size(), nullptr);
    m_VoidEntryPoints.assign(m_MethodCache.size(), nullptr);
    const CommonScriptingClasses& common = GetScriptingManager()->GetCommonClasses();

    // Each fixed slot is filled only if the class has a method of that slot's name that passes the
    // slot's check.
    for (int slot = 0; slot < kScriptMessageSlotBase; ++slot)
    {
        MethodNameMap::const_iterator found = m_MethodNames.find(kFixedSlotNames[slot]);
        if (found == m_MethodNames.end())
            continue;
        MonoMethod* method = found->second;
        bool accepted = true;
        if (slot == kSerializeNetViewSlot)
        {
            MonoClass* expected[2] = {common.bitStream, common.networkMessageInfo};
            // OnSerializeNetworkView with one parameter checks only the BitStream. Any other count
            // is checked against both types, so it fails unless it has exactly two parameters.
            accepted = ParameterCount(method) == 1 ? CheckFunctionParameters(method, expected, 1)
                                                   : CheckFunctionParameters(method, expected, 2);
        }
        else if (slot == kNetworkInstantiateSlot)
        {
            MonoClass* expected[1] = {common.networkMessageInfo};
            accepted = CheckFunctionParameters(method, expected, 1);
        }
        else if (slot == kRenderImageFilterSlot)
        {
            MonoClass* expected[2] = {common.renderTexture, common.renderTexture};
            accepted = CheckFunctionParameters(method, expected, 2);
        }
        else if (slot == kAudioFilterReadSlot)
        {
            MonoClass* expected[2] = {common.floatSingleArray, common.int32};
            accepted = CheckFunctionParameters(method, expected, 2);
        }
        else if (ParameterCount(method) != 0)
        {
            LogScriptError(std::string("Script error: ") + kFixedSlotNames[slot] + "() can not take parameters.");
            accepted = false;
        }
        else if (common.iEnumerator != nullptr && GetMethodReturnClass(method) == common.iEnumerator)
        {
            // A coroutine Start or Main is left out of slots 4 and 5. Slots 10 and 11 take it, and
            // they also take a plain version, so a non-coroutine Start fills both slot 4 and slot
            // 10.
            if (slot == kStartSlot || slot == kMainSlot)
                accepted = false;
            else if (slot != kCoroutineStartSlot && slot != kCoroutineMainSlot)
            {
                LogScriptError(std::string("Script error: ") + kFixedSlotNames[slot] + "() can not be a coroutine.");
                accepted = false;
            }
        }
        if (!accepted)
            continue;
        m_MethodCache[slot] = method;
        m_DirectEntryPoints[slot] = GetDirectEntryPoint(method);
        // Only parameterless methods returning void get a void entry point. Message slots never
        // get one.
        if (ParameterCount(method) == 0 && ReturnTypeCode(method) == MONO_TYPE_VOID)
            m_VoidEntryPoints[slot] = m_DirectEntryPoints[slot];
    }

    for (int index = 0; index < messageCount; ++index)
    {
        const MessageIdentifier message = messages.GetMessageIdentifier(index);
        // Only messages flagged to be sent to scripts, and that have a name, are looked up.
        if ((message.options & MessageIdentifier::kSendToScripts) == 0 || message.messageName == nullptr)
            continue;
        MethodNameMap::const_iterator found = m_MethodNames.find(message.messageName);
        if (found == m_MethodNames.end() || !CheckMessageParameter(found->second, index))
            continue;
        // Message i goes into slot kScriptMessageSlotBase + i. For example, message 3 goes into
        // slot 23.
        m_MethodCache[kScriptMessageSlotBase + index] = found->second;
        m_DirectEntryPoints[kScriptMessageSlotBase + index] = GetDirectEntryPoint(found->second);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(MonoScript)
IMPLEMENT_OBJECT_CLASS(MonoScript)

std::string GetScriptFullClassName(const MonoScript& script)
{
    if (script.GetNameSpace().empty())
        return script.GetScriptClassName();
    // For example, namespace "Game" and class "Player" give "Game.Player".
    return script.GetNameSpace() + "." + script.GetScriptClassName();
}

MonoScript* CreateMonoScriptForClass(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    MonoScript* script = static_cast<MonoScript*>(
        ProduceObject(MonoScript::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    if (script == nullptr)
        return nullptr;
    // The new object is reset to its defaults before Init stores the names.
    script->ResetToDefaults();
    std::string assemblyName;
    MonoAssembly* assembly = mono_image_get_assembly(mono_class_get_image(klass));
    if (assembly != nullptr)
    {
        // The assembly name is rendered as a string by Mono, copied, and then freed with mono_free
        // because Mono allocated it. If there is no assembly or no string, the name stays empty.
        char* text = mono_stringify_assembly_name(mono_assembly_get_name(assembly));
        if (text != nullptr)
        {
            assemblyName = text;
            mono_free(text);
        }
    }
    script->Init(mono_class_get_name(klass), mono_class_get_namespace(klass), assemblyName);
    if (ScriptingManager* manager = GetScriptingManager())
        manager->RegisterScript(script);
    // Mode 4 has bit 2 clear, so Rebuild runs. It resolves the class again from the stored names
    // rather than using klass directly.
    script->OnAfterLoad(4);
    return script;
}

MonoMethod* FindMethod(MonoClass* klass, const char* name, bool isStatic)
{
    // The class is searched before its parents, so the most derived match wins.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(current, &iterator))
        {
            // Passing isStatic true selects methods that are not instance methods, and passing
            // false selects instance methods.
            if (std::strcmp(mono_method_get_name(method), name) == 0 && IsInstanceMethod(method) != isStatic)
                return method;
        }
    }
    return nullptr;
}

MonoMethod* FindMethodEndingWith(MonoClass* klass, const char* name)
{
    const size_t length = std::strlen(name);
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(current, &iterator))
        {
            const char* methodName = mono_method_get_name(method);
            const size_t methodLength = std::strlen(methodName);
            // This is a suffix match. For example, "Update" (length 6) matches "LateUpdate"
            // (length 10) by comparing from offset 4, and it also matches "Update" itself.
            if (IsInstanceMethod(method) && methodLength >= length &&
                std::strcmp(methodName + methodLength - length, name) == 0)
                return method;
        }
    }
    return nullptr;
}

MonoMethod* FindParameterlessMethod(MonoClass* klass, const char* name)
{
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(current, &iterator))
        {
            // Only instance methods with zero parameters qualify, so an overload that takes
            // arguments is skipped.
            if (IsInstanceMethod(method) && ParameterCount(method) == 0 &&
                std::strcmp(mono_method_get_name(method), name) == 0)
                return method;
        }
    }
    return nullptr;
}

MonoMethod* FindMethodInScriptMap(const MonoScript* script, const char* name)
{
    // This search uses the map built by SetClass. It therefore sees only instance methods below
    // MonoBehaviour and returns null before a class has been set.
    if (script == nullptr || script->GetClass() == nullptr)
        return nullptr;
    MonoScript::MethodNameMap::const_iterator found = script->GetMethodNameMap().find(name);
    return found != script->GetMethodNameMap().end() ? found->second : nullptr;
}
