#pragma once

#include <cstdarg>
#include <string>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/Types.h"

class Object;

// ---- layout of the managed engine object (read from the runtime after the engine assembly loads) ----

struct ScriptingObjectLayout
{
    int instanceIDOffset = -1;
    int cachedPtrOffset = -1;
};
const ScriptingObjectLayout& GetScriptingObjectLayout();
// Reads the field offsets of VezudEngine.Object; false when a field is missing.
bool SetupScriptingObjectLayout(MonoClass* engineObjectClass);

SInt32 GetInstanceIDFromScriptingObject(MonoObject* object);
void* GetCachedPtrFromScriptingObject(MonoObject* object);
void SetCachedPtrOnScriptingObject(MonoObject* object, void* pointer);
// The first field after the object header (tracked-reference objects keep their native record there).
void* GetFirstFieldPointer(MonoObject* object);
void SetFirstFieldPointer(MonoObject* object, void* pointer);
// A value type's field offset from the value's start (the boxed header left out); -1 when the class or field is
// missing.
int ValueTypeFieldOffset(MonoClass* klass, const char* name);

// Installs the runtime's GC handles into the object root's hooks.
void InstallScriptingGCHandles();

// ---- wrappers ----

// A native record that is no engine object; its first word is the GC handle of its wrapper (0 when none).
struct TrackedReferenceBase
{
    UInt32 monoObjectHandle = 0;
};

MonoObject* GetOrCreateScriptingWrapper(Object* object);
MonoObject* ScriptingWrapperFor(Object* object, int classID);
MonoObject* ConnectScriptingWrapperToObject(MonoObject* wrapper, Object* object);
MonoObject* InstantiateScriptingObjectForClassID(int classID);
MonoObject* InstanceIDToScriptingObject(SInt32 instanceID);
MonoObject* InstanceIDToScriptingObjectThreaded(SInt32 instanceID, bool threaded);
MonoObject* ScriptingObjectFromInstanceID(SInt32 instanceID, MonoClass* klass, MonoClassField* field, bool threaded);
MonoObject* GetOrCreateTrackedReferenceWrapper(TrackedReferenceBase* record, MonoClass* klass);
void RunParameterlessConstructor(MonoObject* object);
void InvokeParameterlessConstructor(MonoObject* object, MonoException** exception);
int GetScriptingArrayLength(MonoArray* array);
bool CompareBaseObjectsInternal(MonoObject* lhs, MonoObject* rhs);

// ---- strings ----

std::string ScriptingStringToCpp(MonoString* string);
std::string MonoStringToCpp(MonoString* string);
bool CopyAsciiFromUTF16(char* destination, const mono_unichar2* units, int count);
// Never null: text the runtime cannot convert gives the empty string.
MonoString* CreateScriptingString(const char* text);
MonoString* CreateScriptingStringForwarder(const char* text);
MonoString* CreateScriptingStringFromStdString(const std::string& text);
class AsyncOperation;
// A new managed AsyncOperation that owns the caller's reference to the operation (released when none can be made).
MonoObject* WrapAsyncOperation(AsyncOperation* operation);
MonoString* CreateScriptingStringFromString(const std::string& text);

// ---- exceptions raised for managed code ----
// Each sets the exception pending and returns; the internal call then returns a neutral value and the
// exception is thrown when control is back in managed code, so native destructors and locks always run.

constexpr int kRaiseMessageBufferSize = 5120;

void RaiseNullReferenceException(MonoObject* unused);
void RaiseNullReferenceExceptionFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseVezudException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseSystemException(const char* className, const char* format, va_list args);
void RaiseMonoException(const char* nameSpace, const char* className, const char* format, va_list args);

// ---- class and method utilities ----

MonoClass* GetCorlibClass(const char* nameSpace, const char* className);
MonoClass* GetClassFromTypeObject(MonoReflectionType* type);
MonoClassField* GetListSizeField(MonoType* type);
MonoClass* GetParentClass(MonoClass* klass);
bool IsNativeEngineClass(MonoClass* klass);
bool MethodHasAttribute(MonoMethod* method, MonoClass* attributeClass);
bool IsBoxedTrue(MonoObject* object);
std::string GetClassNamespaceString(MonoClass* klass);
std::string GetClassNameString(MonoClass* klass);

// Direct entry points are the runtime's compiled thunks of methods; an instance method's thunk is called
// as R f(MonoObject* self, MonoException** exception).
void SetDirectEntryPointsEnabled(bool enabled);
bool AreDirectEntryPointsEnabled();
void* GetDirectEntryPoint(MonoMethod* method);

// ---- invokers (never let a managed exception pass; each is logged once) ----

// The type code of a boxed object's class.
int TypeCodeOfObject(MonoObject* object);
// Whether the boxed argument can be passed to the parameter as it is; sets the value to pass.
bool ArgumentFitsParameter(MonoType* parameter, MonoObject* argument, void** value);
MonoType* FirstParameterType(MonoMethodSignature* signature);
// What a call needs of a method's signature.
struct MethodShape
{
    int parameterCount;
    int returnCode;
};
const MethodShape& GetMethodShape(MonoMethod* method);
// Logs a call whose argument does not fit the method's parameter count.
void LogArgumentCountMismatch(MonoMethod* method, MonoClass* klass, MonoObject* argument, int parameterCount,
                              SInt32 logID);

MonoObject* CallScriptMethodByName(MonoObject* instance, const char* methodName, MonoObject* argument,
                                   const Object* logObject);
MonoObject* CallStaticMethod(MonoMethod* method, void** arguments, MonoException** exception);
MonoObject* CallStaticMethod(MonoMethod* method, void** arguments);
MonoObject* CallStaticMethodByName(const char* className, const char* methodName, void** arguments,
                                   MonoException** exception);
MonoObject* CallStaticMethodByName(const char* className, const char* methodName, void** arguments);
MonoObject* CallStaticMethodOfClass(MonoClass* klass, const char* methodName, void** arguments,
                                    MonoException** exception);
MonoObject* CallStaticMethodOfClass(MonoClass* klass, const char* methodName, void** arguments);

// Instance methods of the object's class (and its parents) by name, any parameter count.
MonoMethod* FindInstanceMethod(MonoClass* klass, const char* methodName);
