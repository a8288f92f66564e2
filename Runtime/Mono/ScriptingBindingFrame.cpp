/*
 * Converts managed wrapper objects to engine objects for internal calls, and raises managed
 * exceptions from native code. It also registers internal-call entries with the runtime and
 * records each name and its form in a process-wide list, in registration order.
 */
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
std::vector<RegisteredInternalCall>& RegisteredCalls()
{
    // A function-local static, so the list exists even when registrations run during static
    // initialisation.
    static std::vector<RegisteredInternalCall> calls;
    return calls;
}
} // namespace

Object* ScriptingObjectToNativeObject(MonoObject* object, int targetClassID)
{
    if (object == nullptr)
        return nullptr;
    // The cached pointer is returned without a class check.
    if (void* cached = GetCachedPtrFromScriptingObject(object))
        return static_cast<Object*>(cached);
    // Otherwise the object is resolved by instance ID and accepted only if it derives from the
    // target class.
    Object* resolved = DereferencePPtr(GetInstanceIDFromScriptingObject(object));
    return resolved != nullptr && resolved->IsDerivedFrom(targetClassID) ? resolved : nullptr;
}

Object* ScriptingObjectToLoadedNativeObject(MonoObject* object, int targetClassID)
{
    if (object == nullptr)
        return nullptr;
    if (void* cached = GetCachedPtrFromScriptingObject(object))
        return static_cast<Object*>(cached);
    const SInt32 instanceID = GetInstanceIDFromScriptingObject(object);
    // ID 0 gives null with no lookup; the lookup takes no lock.
    Object* resolved = instanceID != 0 ? InstanceIDToObjectNoLock(instanceID) : nullptr;
    return resolved != nullptr && resolved->IsDerivedFrom(targetClassID) ? resolved : nullptr;
}

void RaiseExceptionFromNative(const char* what)
{
    MonoException* exception =
        mono_exception_from_name_msg(mono_get_corlib(), "System", "InvalidOperationException", what);
    if (exception != nullptr)
        mono_runtime_set_pending_exception(exception, false);
}

void RegisterInternalCall(const char* name, const void* entry)
{
    mono_add_internal_call(name, entry);
    // Recorded as the default form (raw false).
    RegisteredCalls().push_back({name, false});
}

void RegisterRawInternalCall(const char* name, const void* entry)
{
    mono_dangerous_add_raw_internal_call(name, entry);
    RegisteredCalls().push_back({name, true});
}

int GetRegisteredInternalCallCount()
{
    return static_cast<int>(RegisteredCalls().size());
}

const std::vector<RegisteredInternalCall>& GetRegisteredInternalCalls()
{
    return RegisteredCalls();
}
