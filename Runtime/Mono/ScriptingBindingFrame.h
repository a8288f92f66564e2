#pragma once

#include <exception>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"

// The frame every internal call is written in (one binding file per managed class, see CONTRIBUTING.md):
// - the entry of "VezudEngine.<Class>::<Method>" is the function <Class>_<Method> in the file
//   Runtime/Bindings/<Class>Bindings.cpp, registered by that file's Register<Class>Bindings();
// - arguments arrive in managed order after `this`; booleans as MonoBoolean (non-zero is true);
//   value types by value or by pointer as the managed declaration says, results by value (the C++ ABI
//   of the platform matches the runtime's);
// - `this` and every engine object the call cannot do without convert with RequireNativeObject, which raises
//   NullReferenceException for a null, destroyed or wrong-class object; the call then returns a neutral value.
//   Optional engine objects convert with ScriptingObjectToNative and pass on as null;
// - raising sets the exception pending and returns normally, so destructors and locks always run;
// - registration wraps each implementation in ScriptingInternalCall, which turns a C++ exception into a
//   managed one so that none crosses into managed frames.

// Null for null, for a destroyed object, and for an object that is not of the target class. The cached
// native pointer is trusted without a class test.
Object* ScriptingObjectToNativeObject(MonoObject* object, int targetClassID);

template <class T> T* ScriptingObjectToNative(MonoObject* object)
{
    return static_cast<T*>(ScriptingObjectToNativeObject(object, T::GetClassIDStatic()));
}

// The destroyed-target check: as ScriptingObjectToNative, with NullReferenceException pending when the answer is
// null.
template <class T> T* RequireNativeObject(MonoObject* object)
{
    T* native = ScriptingObjectToNative<T>(object);
    if (native == nullptr)
        RaiseNullReferenceException(object);
    return native;
}

// For raw-form calls: as RequireNativeObject, but an object that is not in memory is null; nothing is loaded and
// no lock is taken.
Object* ScriptingObjectToLoadedNativeObject(MonoObject* object, int targetClassID);

template <class T> T* RequireLoadedNativeObject(MonoObject* object)
{
    T* native = static_cast<T*>(ScriptingObjectToLoadedNativeObject(object, T::GetClassIDStatic()));
    if (native == nullptr)
        RaiseNullReferenceException(object);
    return native;
}

// The native record of a tracked-reference object (its first field); null once the record is gone. Nothing is
// raised: each binding decides what a missing record means.
template <class T> T* GetTrackedReferenceRecord(MonoObject* object)
{
    return static_cast<T*>(GetFirstFieldPointer(object));
}

inline bool ScriptingBoolToBool(MonoBoolean value)
{
    return value != 0;
}

// Raises a managed exception for a C++ exception that reached the frame.
void RaiseExceptionFromNative(const char* what);

template <auto Function> struct ScriptingInternalCall;

template <class Result, class... Arguments, Result (*Function)(Arguments...)> struct ScriptingInternalCall<Function>
{
    static Result Entry(Arguments... arguments) noexcept
    {
        try
        {
            return Function(arguments...);
        }
        catch (const std::exception& exception)
        {
            RaiseExceptionFromNative(exception.what());
        }
        catch (...)
        {
            RaiseExceptionFromNative("unknown native error");
        }
        if constexpr (!std::is_void_v<Result>)
            return Result{};
    }
};

// Registers one name with the runtime; the registration master keeps the names. The default form runs the entry
// GC-safe behind two thread-state transitions, so a collection may stop the thread by signal while it runs. The
// raw form runs it GC-unsafe without the transitions: a collection waits until it returns. Give the raw form only
// short calls that never block, take a lock or do I/O (see CONTRIBUTING.md).
void RegisterInternalCall(const char* name, const void* entry);
void RegisterRawInternalCall(const char* name, const void* entry);
int GetRegisteredInternalCallCount();

struct RegisteredInternalCall
{
    std::string name;
    bool raw;
};
// In registration order.
const std::vector<RegisteredInternalCall>& GetRegisteredInternalCalls();

// Registers "VezudEngine.<Class>::<Method>" with its entry <Class>_<Method>.
#define VEZUD_BIND_INTERNAL_CALL(Class, Method)                                                                        \
    RegisterInternalCall("VezudEngine." #Class "::" #Method,                                                           \
                         reinterpret_cast<const void*>(&ScriptingInternalCall<&Class##_##Method>::Entry))

// The same in the raw form (GC-unsafe, no transitions): short calls that never block, lock or do I/O.
#define VEZUD_BIND_RAW_INTERNAL_CALL(Class, Method)                                                                    \
    RegisterRawInternalCall("VezudEngine." #Class "::" #Method,                                                        \
                            reinterpret_cast<const void*>(&ScriptingInternalCall<&Class##_##Method>::Entry))

// Registers the managed constructor "VezudEngine.<Class>::.ctor" with its entry <Class>_ctor.
#define VEZUD_BIND_CONSTRUCTOR(Class)                                                                                  \
    RegisterInternalCall("VezudEngine." #Class "::.ctor",                                                              \
                         reinterpret_cast<const void*>(&ScriptingInternalCall<&Class##_ctor>::Entry))
