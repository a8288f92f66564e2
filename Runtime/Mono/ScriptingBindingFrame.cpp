#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
int s_RegisteredInternalCalls = 0;
} // namespace

Object* ScriptingObjectToNativeObject(MonoObject* object, int targetClassID)
{
    if (object == nullptr)
        return nullptr;
    if (void* cached = GetCachedPtrFromScriptingObject(object))
        return static_cast<Object*>(cached);
    Object* resolved = DereferencePPtr(GetInstanceIDFromScriptingObject(object));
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
    ++s_RegisteredInternalCalls;
}

int GetRegisteredInternalCallCount()
{
    return s_RegisteredInternalCalls;
}
