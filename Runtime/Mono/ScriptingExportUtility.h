#pragma once

#include <exception>
#include <type_traits>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"

// The frame every internal call is written in:
// - arguments arrive in managed order after `this`; booleans as MonoBoolean (non-zero is true);
//   value types by value or by pointer as the managed declaration says, results by value (the C++ ABI
//   of the platform matches the runtime's);
// - engine objects convert with ScriptingObjectToNativeObject; a missing object raises
//   NullReferenceException with RaiseNullReferenceException and the call returns a neutral value;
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

// Registers one name with the runtime; the registration master counts them.
void RegisterInternalCall(const char* name, const void* entry);
int GetRegisteredInternalCallCount();

#define VEZUD_REGISTER_INTERNAL_CALL(name, function)                                                                   \
    RegisterInternalCall(name, reinterpret_cast<const void*>(&ScriptingInternalCall<&function>::Entry))
