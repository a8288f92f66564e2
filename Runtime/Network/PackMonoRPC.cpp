/*
 * Carries RPC arguments between managed objects and a bit stream. PackArguments writes each
 * argument by its runtime class. On arrival, InvokeRPCOnGameObject asks FindRPCMethod for a
 * matching RPC method on each script. UnpackAndInvoke then reads the arguments back in the order
 * and types of that method's parameters, since the stream holds no type tags. Strings and byte
 * arrays pass partly outside the StatePacker, so writer and reader must follow the same order.
 * SerializeScriptState lends a packer to a script's serialize method for one call.
 */
#include "Runtime/Network/PackMonoRPC.h"

#include <vector>

#include "Platform/Net/StringCodec.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptException.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The managed layouts of the network value types.
struct ManagedViewID
{
    // Field order follows the managed struct, because these values are handed to the runtime by
    // address.
    UInt32 levelPrefix;
    UInt32 id;
    UInt32 type;
};
struct ManagedMessageInfo
{
    // Built from a NetworkMessageInfo and passed by address as a method argument.
    double timestamp;
    SInt32 sender;
    ManagedViewID viewID;
};

// One argument's storage; value types are passed by address, objects as themselves.
struct Argument
{
    // Holds one value-type argument. `vector` holds three floats for a Vector3 or four for a
    // quaternion.
    union
    {
        MonoBoolean boolean;
        float single;
        SInt32 integer;
        float vector[4];
        ManagedViewID viewID;
        ManagedMessageInfo info;
    } value;
    // Set for strings and byte arrays, which are passed as the object pointer itself.
    MonoObject* object = nullptr;
    bool isObject = false;
};

void LogRPCError(const std::string& message, const NetworkView* context)
{
    // With no view, the error is logged against instance 0.
    VEZUD_LOG_AT(message, LogMode::kError, context != nullptr ? context->GetInstanceID() : 0);
}

ManagedViewID ToManaged(const NetworkViewID& viewID)
{
    return ManagedViewID{viewID.levelPrefix, viewID.id, viewID.type};
}

const CommonScriptingClasses* Common()
{
    // Null when no scripting manager exists; callers treat that as the runtime not running.
    ScriptingManager* manager = GetScriptingManager();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}
} // namespace

namespace PackMonoRPC
{
NetworkMessageInfo MakeMessageInfo(const NetworkManager& manager, const Net::Address& sender,
                                   const NetworkViewID& viewID, double timestamp)
{
    NetworkMessageInfo info;
    info.timestamp = timestamp;
    // A sender outside the player table gets -1, unless it is this peer's own address.
    info.sender = manager.GetPlayerID(sender);
    // The peer's own calls come from itself.
    if (info.sender == -1 && sender == manager.GetOwnAddress())
        info.sender = manager.GetPlayerID();
    info.viewID = viewID;
    return info;
}

void InvokeRPCOnGameObject(Vezud::GameObject& gameObject, const std::string& name, Net::BitStream& arguments,
                           const NetworkMessageInfo& info, const NetworkView* context)
{
    // Remembered so that every candidate script reads the arguments from the same point.
    const size_t start = arguments.GetReadOffset();
    bool found = false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != MonoBehaviour::GetClassIDStatic())
            continue;
        Vezud::Component& component = gameObject.GetComponentAtIndex(i);
        MonoMethod* method = nullptr;
        const FindResult result = FindRPCMethod(component, name, context, method);
        // An error from the lookup ends the whole call; no other script is tried.
        if (result == kError)
            return;
        if (result == kNotFound)
            continue;
        // Rewinds to the start point, because an earlier failed attempt may have consumed bits.
        arguments.ResetRead();
        arguments.SkipBits(start);
        // The first success ends the call. A failure has already logged its reason, so it only
        // marks the method as found, and the next script is tried.
        if (UnpackAndInvoke(static_cast<MonoBehaviour&>(component), method, arguments, info, context))
            return;
        found = true;
    }
    if (!found)
        LogRPCError(Format("RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                           name.c_str(), gameObject.GetName().c_str()),
                    context);
}

FindResult FindRPCMethod(Vezud::Component& component, const std::string& name, const NetworkView* context,
                         MonoMethod*& method)
{
    method = nullptr;
    // Checked here as well, because callers other than InvokeRPCOnGameObject may pass any
    // component.
    if (!component.IsDerivedFrom<MonoBehaviour>())
    {
        LogRPCError("RPC call failed because the observed object is not a script.", context);
        return kError;
    }
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
    MonoScript* script = behaviour.GetScript();
    if (behaviour.GetInstance() == nullptr || script == nullptr)
    {
        LogRPCError(
            Format("RPC call failed because the script couldn't be loaded. The function was '%s'.", name.c_str()),
            context);
        return kError;
    }
    const MonoScript::MethodNameMap& methods = script->GetMethodNameMap();
    auto it = methods.find(name);
    // The script lacking the name is not an error, because another script on the object may have
    // it.
    if (it == methods.end())
        return kNotFound;
    const CommonScriptingClasses* common = Common();
    // A method without the RPC attribute is refused. So is any method when the attribute class is
    // unavailable.
    if (common == nullptr || common->rpc == nullptr || !MethodHasAttribute(it->second, common->rpc))
    {
        LogRPCError(Format("RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You "
                           "need to add the RPC attribute in front of the function declaration",
                           name.c_str(), script->GetScriptClassName().c_str()),
                    context);
        return kError;
    }
    method = it->second;
    return kFound;
}

bool UnpackAndInvoke(MonoBehaviour& behaviour, MonoMethod* method, Net::BitStream& arguments,
                     const NetworkMessageInfo& info, const NetworkView* context)
{
    const CommonScriptingClasses* common = Common();
    MonoObject* instance = behaviour.GetInstance();
    if (common == nullptr || instance == nullptr || method == nullptr)
        return false;
    MonoMethodSignature* signature = mono_method_signature(method);
    const int count = static_cast<int>(mono_signature_get_param_count(signature));
    // Both vectors are sized once, before any pointer into `storage` is taken, so those addresses
    // stay valid until the invoke.
    std::vector<Argument> storage(static_cast<size_t>(count));
    std::vector<void*> pointers(static_cast<size_t>(count), nullptr);
    // This packer reads the stream the caller positioned at the first argument.
    StatePacker packer(arguments, true);
    // The loop goes on after a mismatch, but the method is invoked only when none occurred and the
    // packer is still OK.
    bool mismatch = false;
    void* iterator = nullptr;
    for (int i = 0; i < count; ++i)
    {
        MonoType* type = mono_signature_get_params(signature, &iterator);
        Argument& argument = storage[static_cast<size_t>(i)];
        // A missing type gets code 0, which falls to the default case and counts as a mismatch.
        const int code = type != nullptr ? mono_type_get_type(type) : 0;
        MonoClass* klass = type != nullptr ? mono_class_from_mono_type(type) : nullptr;
        switch (code)
        {
        case MONO_TYPE_BOOLEAN:
        {
            bool value = false;
            packer.SerializeBool(value);
            argument.value.boolean = value ? 1 : 0;
            break;
        }
        case MONO_TYPE_R4:
            argument.value.single = 0.0f;
            packer.SerializeFloat(argument.value.single);
            break;
        case MONO_TYPE_I4:
            argument.value.integer = 0;
            packer.SerializeInt(argument.value.integer);
            break;
        case MONO_TYPE_STRING:
        {
            std::string text;
            argument.isObject = true;
            // Decoded with the codec straight from the stream, as PackArguments encodes it.
            // Nothing is decoded once the packer has failed.
            argument.object = packer.IsOk() && Net::StringCodec::Decode(arguments, text)
                                  ? reinterpret_cast<MonoObject*>(CreateScriptingStringFromStdString(text))
                                  : nullptr;
            break;
        }
        case MONO_TYPE_SZARRAY:
        {
            MonoClass* element = klass != nullptr ? mono_class_get_element_class(klass) : nullptr;
            // The element class may be either the scripting byte class or the runtime's own, and
            // both are accepted.
            if (element != common->byteClass && element != mono_get_byte_class())
            {
                mismatch = true;
                break;
            }
            UInt32 length = 0;
            packer.SerializeInt(length);
            // The length is checked against what the stream holds before the array exists.
            if (!packer.IsOk() || length > kMaxByteArrayLength ||
                static_cast<uint64_t>(length) * 8 > arguments.GetUnreadBits())
            {
                mismatch = true;
                break;
            }
            MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), length);
            if (length > 0 && !arguments.ReadBytes(mono_array_addr_with_size(array, 1, 0), length))
                mismatch = true;
            argument.isObject = true;
            argument.object = reinterpret_cast<MonoObject*>(array);
            break;
        }
        case MONO_TYPE_VALUETYPE:
            // A NetworkPlayer travels as a plain int, as PackArguments writes it.
            if (klass != nullptr && klass == common->networkPlayer)
            {
                argument.value.integer = 0;
                packer.SerializeInt(argument.value.integer);
            }
            else if (klass != nullptr && klass == common->networkViewID)
            {
                NetworkViewID read;
                packer.SerializeViewID(read);
                argument.value.viewID = ToManaged(read);
            }
            else if (klass != nullptr && klass == common->vector3)
            {
                Vector3f value(0, 0, 0);
                packer.SerializeVector3(value);
                argument.value.vector[0] = value.x;
                argument.value.vector[1] = value.y;
                argument.value.vector[2] = value.z;
            }
            else if (klass != nullptr && klass == common->quaternion)
            {
                Quaternionf value(0, 0, 0, 1);
                packer.SerializeQuaternion(value);
                argument.value.vector[0] = value.x;
                argument.value.vector[1] = value.y;
                argument.value.vector[2] = value.z;
                argument.value.vector[3] = value.w;
            }
            else if (klass != nullptr && klass == common->networkMessageInfo)
            {
                // Message info is not read from the stream; it comes from `info`, so the sender
                // never writes it.
                argument.value.info = ManagedMessageInfo{info.timestamp, info.sender, ToManaged(info.viewID)};
            }
            else
                mismatch = true;
            break;
        default:
            mismatch = true;
            break;
        }
        // Objects are passed as themselves; value types pass the address of their union slot.
        pointers[static_cast<size_t>(i)] =
            argument.isObject ? static_cast<void*>(argument.object) : static_cast<void*>(&argument.value);
    }
    MonoScript* script = behaviour.GetScript();
    if (!packer.IsOk() || mismatch)
    {
        LogRPCError(Format("Failed to invoke arriving RPC method because the parameters didn't match the function "
                           "declaration. '%s' of '%s'.",
                           mono_method_get_name(method), script != nullptr ? script->GetScriptClassName().c_str() : ""),
                    context);
        return false;
    }
    MonoObject* exception = nullptr;
    // A method with no parameters gets a null argument array.
    MonoObject* result = mono_runtime_invoke(method, instance, count > 0 ? pointers.data() : nullptr, &exception);
    if (exception != nullptr)
    {
        LogScriptException(exception, behaviour.GetInstanceID());
        return false;
    }
    if (result != nullptr)
        behaviour.StartCoroutineIfEnumerator(method, result);
    return true;
}

bool SerializeScriptState(MonoBehaviour& behaviour, StatePacker& packer, const NetworkMessageInfo& info)
{
    const CommonScriptingClasses* common = Common();
    MonoObject* instance = behaviour.GetInstance();
    MonoMethod* method = behaviour.GetMethod(kSerializeNetViewSlot);
    if (!behaviour.IsGameObjectActive() || instance == nullptr || method == nullptr || common == nullptr ||
        common->bitStream == nullptr)
        return false;
    MonoObject* stream = mono_object_new(mono_domain_get(), common->bitStream);
    if (stream == nullptr)
        return false;
    // The managed stream's first field points at the packer only for this call. It is cleared
    // right after, so the managed object no longer refers to the packer once the function returns.
    SetFirstFieldPointer(stream, &packer);
    ManagedMessageInfo managedInfo{info.timestamp, info.sender, ToManaged(info.viewID)};
    void* arguments[2] = {stream, &managedInfo};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, instance, arguments, &exception);
    SetFirstFieldPointer(stream, nullptr);
    if (exception != nullptr)
        LogScriptException(exception, behaviour.GetInstanceID());
    // The changed flag is answered even when the script threw, after the exception is logged.
    return packer.HasChanged();
}

bool PackArguments(MonoArray* arguments, Net::BitStream& stream, std::string& error)
{
    const CommonScriptingClasses* common = Common();
    if (common == nullptr)
    {
        error = "the scripting runtime is not running";
        return false;
    }
    StatePacker packer(stream, false);
    // A null array gives zero arguments, so the call succeeds and writes nothing.
    const size_t count = arguments != nullptr ? mono_array_length(arguments) : 0;
    for (size_t i = 0; i < count; ++i)
    {
        MonoObject* argument = mono_array_get(arguments, MonoObject*, i);
        if (argument == nullptr)
        {
            error = Format("argument %zu is null", i);
            return false;
        }
        MonoClass* klass = mono_object_get_class(argument);
        // `value` is null for reference types and is dereferenced only in the value-type branches.
        void* value = mono_class_is_valuetype(klass) ? mono_object_unbox(argument) : nullptr;
        if (klass == mono_get_boolean_class())
        {
            bool flag = *static_cast<MonoBoolean*>(value) != 0;
            packer.SerializeBool(flag);
        }
        else if (klass == mono_get_int32_class() || klass == common->networkPlayer)
        {
            SInt32 number = *static_cast<SInt32*>(value);
            packer.SerializeInt(number);
        }
        else if (klass == mono_get_single_class())
        {
            float single = *static_cast<float*>(value);
            packer.SerializeFloat(single);
        }
        else if (klass == mono_get_string_class())
        {
            // The codec refuses strings over its maximum length, and the argument is then
            // rejected.
            if (!Net::StringCodec::Encode(ScriptingStringToCpp(reinterpret_cast<MonoString*>(argument)), stream))
            {
                error = Format("argument %zu is a string longer than %zu bytes", i, Net::StringCodec::kMaxLength);
                return false;
            }
        }
        else if (klass == common->networkViewID)
        {
            const ManagedViewID managed = *static_cast<ManagedViewID*>(value);
            NetworkViewID viewID{managed.levelPrefix, managed.id, managed.type};
            packer.SerializeViewID(viewID);
        }
        else if (klass == common->vector3)
        {
            const float* xyz = static_cast<float*>(value);
            Vector3f vector(xyz[0], xyz[1], xyz[2]);
            packer.SerializeVector3(vector);
        }
        else if (klass == common->quaternion)
        {
            const float* xyzw = static_cast<float*>(value);
            Quaternionf rotation(xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
            packer.SerializeQuaternion(rotation);
        }
        else if (mono_class_get_rank(klass) == 1 && mono_class_get_element_class(klass) == mono_get_byte_class())
        {
            MonoArray* bytes = reinterpret_cast<MonoArray*>(argument);
            UInt32 length = static_cast<UInt32>(mono_array_length(bytes));
            if (length > kMaxByteArrayLength)
            {
                error = Format("argument %zu is a byte array longer than %u bytes", i, kMaxByteArrayLength);
                return false;
            }
            // The length goes through the packer and the raw bytes follow it, the order
            // UnpackAndInvoke reads them in.
            packer.SerializeInt(length);
            if (length > 0)
                stream.WriteBytes(mono_array_addr_with_size(bytes, 1, 0), length);
        }
        else
        {
            error = Format("argument %zu is a %s, which an RPC cannot carry", i, mono_class_get_name(klass));
            return false;
        }
    }
    return true;
}
} // namespace PackMonoRPC
