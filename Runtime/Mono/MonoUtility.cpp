/*
 * Connects engine objects to the Mono runtime and gives native code helpers for calling into
 * managed code. SetupScriptingObjectLayout reads the offsets of m_InstanceID and m_CachedPtr once
 * into a file-level layout, and every wrapper accessor reads and writes raw fields through it.
 * Wrappers are created lazily for each engine object and attached to it under the object map lock.
 * The rest of the file converts strings, raises managed exceptions as pending exceptions from
 * native calls, looks up classes and methods, and invokes static or script methods while logging
 * what they throw. Mono GC handle functions reach the engine through a hook table.
 */
#include "Runtime/Mono/MonoUtility.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include <mono/metadata/blob.h>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptException.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/AsyncOperation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Offsets of the instance ID and cached pointer fields inside a managed wrapper. While an offset
// is negative, the readers return 0 or null and the writers do nothing.
ScriptingObjectLayout s_Layout;
// Set through SetDirectEntryPointsEnabled. While it is false, GetDirectEntryPoint returns null for
// every method.
bool s_DirectEntryPoints = false;

// Offset of the first instance field declared by the topmost class below System.Object.
int FirstFieldOffset(MonoClass* klass)
{
    int offset = -1;
    // Walks from the class up through its parents. Each class that declares an instance field
    // overwrites the offset, so the result comes from the most distant ancestor that has one, or
    // is -1 if no class in the chain has one.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(current, &iterator))
        {
            if (mono_field_get_flags(field) & 0x0010) // static
                continue;
            offset = int(mono_field_get_offset(field));
            // Only the first instance field of each class counts.
            break;
        }
    }
    return offset;
}

UInt32 NewPinnedHandle(ScriptingObjectPtr object)
{
    // The true flag pins the object, so its address stays fixed while the handle lives.
    return mono_gchandle_new(static_cast<MonoObject*>(object), true);
}

UInt32 NewWeakHandle(ScriptingObjectPtr object, bool trackResurrection)
{
    return mono_gchandle_new_weakref(static_cast<MonoObject*>(object), trackResurrection);
}

ScriptingObjectPtr HandleTarget(UInt32 handle)
{
    return mono_gchandle_get_target(handle);
}

void FreeHandle(UInt32 handle)
{
    mono_gchandle_free(handle);
}

void ClearCachedPointer(ScriptingObjectPtr wrapper)
{
    SetCachedPtrOnScriptingObject(static_cast<MonoObject*>(wrapper), nullptr);
}

// InstallScriptingGCHandles hands this table to the engine, so engine code creates, reads and
// frees handles and clears wrapper pointers through Mono.
const ScriptingGCHandleHooks kMonoGCHandles = {&NewPinnedHandle, &NewWeakHandle, &HandleTarget, &FreeHandle,
                                               &ClearCachedPointer};

void FormatAndRaise(MonoImage* image, const char* nameSpace, const char* className, const char* format, va_list args)
{
    char buffer[kRaiseMessageBufferSize];
    // A message longer than the buffer is cut to kRaiseMessageBufferSize - 1 characters.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    // Without an image the message is still formatted, but no exception is raised.
    if (image == nullptr)
        return;
    MonoException* exception = mono_exception_from_name_msg(image, nameSpace, className, buffer);
    // The first exception raised during one internal call is the cause; later ones do not replace it.
    if (exception != nullptr)
        mono_runtime_set_pending_exception(exception, false);
}
} // namespace

// ---- layout ------------------------------------------------------------------------------------

const ScriptingObjectLayout& GetScriptingObjectLayout()
{
    return s_Layout;
}

// Must run before any wrapper is read or connected. If either field is missing, the layout keeps
// its previous values and false is returned.
bool SetupScriptingObjectLayout(MonoClass* engineObjectClass)
{
    MonoClassField* instanceID = mono_class_get_field_from_name(engineObjectClass, "m_InstanceID");
    MonoClassField* cachedPtr = mono_class_get_field_from_name(engineObjectClass, "m_CachedPtr");
    if (instanceID == nullptr || cachedPtr == nullptr)
        return false;
    s_Layout.instanceIDOffset = int(mono_field_get_offset(instanceID));
    s_Layout.cachedPtrOffset = int(mono_field_get_offset(cachedPtr));
    return true;
}

SInt32 GetInstanceIDFromScriptingObject(MonoObject* object)
{
    if (object == nullptr || s_Layout.instanceIDOffset < 0)
        return 0;
    SInt32 instanceID;
    // memcpy reads the field at a raw byte offset without putting any aliasing or alignment
    // requirement on the object pointer.
    std::memcpy(&instanceID, reinterpret_cast<char*>(object) + s_Layout.instanceIDOffset, sizeof(instanceID));
    return instanceID;
}

void* GetCachedPtrFromScriptingObject(MonoObject* object)
{
    if (object == nullptr || s_Layout.cachedPtrOffset < 0)
        return nullptr;
    void* pointer;
    std::memcpy(&pointer, reinterpret_cast<char*>(object) + s_Layout.cachedPtrOffset, sizeof(pointer));
    return pointer;
}

void SetCachedPtrOnScriptingObject(MonoObject* object, void* pointer)
{
    if (object != nullptr && s_Layout.cachedPtrOffset >= 0)
        std::memcpy(reinterpret_cast<char*>(object) + s_Layout.cachedPtrOffset, &pointer, sizeof(pointer));
}

static void SetInstanceIDOnScriptingObject(MonoObject* object, SInt32 instanceID)
{
    if (s_Layout.instanceIDOffset < 0)
        return;
    std::memcpy(reinterpret_cast<char*>(object) + s_Layout.instanceIDOffset, &instanceID, sizeof(instanceID));
}

// The offset is found again on every call by walking the object's class chain. A null object, or a
// class with no instance field, gives null.
void* GetFirstFieldPointer(MonoObject* object)
{
    int offset = object != nullptr ? FirstFieldOffset(mono_object_get_class(object)) : -1;
    if (offset < 0)
        return nullptr;
    void* pointer;
    std::memcpy(&pointer, reinterpret_cast<char*>(object) + offset, sizeof(pointer));
    return pointer;
}

void SetFirstFieldPointer(MonoObject* object, void* pointer)
{
    int offset = object != nullptr ? FirstFieldOffset(mono_object_get_class(object)) : -1;
    if (offset >= 0)
        std::memcpy(reinterpret_cast<char*>(object) + offset, &pointer, sizeof(pointer));
}

// Mono reports the field offsets of a value type as if it were boxed, so the object header size is
// subtracted to give an offset into the unboxed data. For example, a field reported at the header
// size becomes 0. A missing class or field gives -1.
int ValueTypeFieldOffset(MonoClass* klass, const char* name)
{
    MonoClassField* field = klass != nullptr ? mono_class_get_field_from_name(klass, name) : nullptr;
    return field != nullptr ? int(mono_field_get_offset(field)) - int(sizeof(MonoObject)) : -1;
}

// Call this before engine code uses GC handles, so that the handles go through Mono.
void InstallScriptingGCHandles()
{
    SetScriptingGCHandleHooks(&kMonoGCHandles);
}

// ---- wrappers ----------------------------------------------------------------------------------

MonoObject* GetOrCreateScriptingWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // An existing wrapper is reused, so one engine object keeps one managed object.
    if (ScriptingObjectPtr wrapper = object->GetManagedWrapper())
        return static_cast<MonoObject*>(wrapper);
    int classID = object->GetClassID();
    // No wrapper is created here for a MonoBehaviour; the caller gets null.
    if (classID == MonoBehaviour::GetClassIDStatic())
        return nullptr;
    MonoObject* wrapper = InstantiateScriptingObjectForClassID(classID);
    // If no vtable is known for the class ID, nothing is created and null is returned.
    return wrapper != nullptr ? ConnectScriptingWrapperToObject(wrapper, object) : nullptr;
}

MonoObject* ScriptingWrapperFor(Object* object, int /*classID*/)
{
    return GetOrCreateScriptingWrapper(object);
}

MonoObject* ConnectScriptingWrapperToObject(MonoObject* wrapper, Object* object)
{
    // The check and the store happen under one lock, so two threads wrapping the same object both
    // get the wrapper that was stored first. The fresh wrapper of the thread that loses is left
    // unconnected.
    ObjectMapLock();
    if (ScriptingObjectPtr existing = object->GetManagedWrapper())
    {
        ObjectMapUnlock();
        return static_cast<MonoObject*>(existing);
    }
    // The engine pointer and instance ID are written into the wrapper before it is stored on the
    // object, so a wrapper found through the object has both fields set.
    SetCachedPtrOnScriptingObject(wrapper, object);
    SetInstanceIDOnScriptingObject(wrapper, object->GetInstanceID());
    object->SetManagedWrapper(wrapper);
    ObjectMapUnlock();
    return wrapper;
}

MonoObject* InstantiateScriptingObjectForClassID(int classID)
{
    MonoVTable* vtable = GetScriptingVTableForClassID(classID);
    return vtable != nullptr ? mono_object_new_specific(vtable) : nullptr;
}

MonoObject* InstanceIDToScriptingObject(SInt32 instanceID)
{
    // ID 0 means no object, so null is returned without a lookup.
    if (instanceID == 0)
        return nullptr;
    return GetOrCreateScriptingWrapper(DereferencePPtr(instanceID));
}

MonoObject* InstanceIDToScriptingObjectThreaded(SInt32 instanceID, bool threaded)
{
    if (!threaded)
        return InstanceIDToScriptingObject(instanceID);
    if (instanceID == 0)
        return nullptr;
    ObjectMapLock();
    // The lock is held while an already loaded object is looked up and wrapped, and released
    // before any load starts.
    if (Object* object = InstanceIDToObjectNoLock(instanceID))
    {
        MonoObject* wrapper = GetOrCreateScriptingWrapper(object);
        ObjectMapUnlock();
        return wrapper;
    }
    ObjectMapUnlock();
    PersistentManager* manager = PersistentManagerInstance();
    // Only positive IDs are loaded through the persistent manager. A non-positive ID that is not
    // in the map, or a missing manager, gives null.
    Object* loaded = manager != nullptr && instanceID > 0 ? manager->LoadObjectThreaded(instanceID) : nullptr;
    return GetOrCreateScriptingWrapper(loaded);
}

// The class and field arguments are ignored; only the ID and the threading flag matter.
MonoObject* ScriptingObjectFromInstanceID(SInt32 instanceID, MonoClass*, MonoClassField*, bool threaded)
{
    return InstanceIDToScriptingObjectThreaded(instanceID, threaded);
}

MonoObject* GetOrCreateTrackedReferenceWrapper(TrackedReferenceBase* record, MonoClass* klass)
{
    if (record == nullptr || klass == nullptr)
        return nullptr;
    // A handle whose target has been collected is freed and cleared, so a new wrapper replaces it.
    if (record->monoObjectHandle != 0)
    {
        if (MonoObject* target = mono_gchandle_get_target(record->monoObjectHandle))
            return target;
        mono_gchandle_free(record->monoObjectHandle);
        record->monoObjectHandle = 0;
    }
    MonoObject* wrapper = mono_object_new(mono_domain_get(), klass);
    if (wrapper == nullptr)
        return nullptr;
    // The pinned handle keeps the wrapper alive and reachable from the record, and the record's
    // address goes into the wrapper's first field.
    record->monoObjectHandle = mono_gchandle_new(wrapper, true);
    SetFirstFieldPointer(wrapper, record);
    return wrapper;
}

// Only methods declared on the object's own class are searched, and the first .ctor without
// parameters is invoked. If there is none, nothing runs and the exception stays null.
void InvokeParameterlessConstructor(MonoObject* object, MonoException** exception)
{
    *exception = nullptr;
    MonoClass* klass = mono_object_get_class(object);
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if (std::strcmp(mono_method_get_name(method), ".ctor") != 0 ||
            mono_signature_get_param_count(mono_method_signature(method)) != 0)
            continue;
        MonoObject* thrown = nullptr;
        mono_runtime_invoke(method, object, nullptr, &thrown);
        *exception = reinterpret_cast<MonoException*>(thrown);
        return;
    }
}

// A thrown exception is logged rather than passed to the caller.
void RunParameterlessConstructor(MonoObject* object)
{
    MonoException* exception = nullptr;
    InvokeParameterlessConstructor(object, &exception);
    if (exception != nullptr)
        LogScriptException(exception, 0);
}

int GetScriptingArrayLength(MonoArray* array)
{
    return array != nullptr ? int(mono_array_length(array)) : 0;
}

// A wrapper counts as null when it has no engine pointer and its instance ID no longer resolves to
// an object, as with a destroyed object.
static bool CountsAsNull(MonoObject* object)
{
    if (object == nullptr)
        return true;
    if (GetCachedPtrFromScriptingObject(object) != nullptr)
        return false;
    return DereferencePPtr(GetInstanceIDFromScriptingObject(object)) == nullptr;
}

bool CompareBaseObjectsInternal(MonoObject* lhs, MonoObject* rhs)
{
    bool lhsNull = CountsAsNull(lhs);
    bool rhsNull = CountsAsNull(rhs);
    // Two null-like sides compare equal, one null-like side makes them unequal, and otherwise the
    // instance IDs decide. For example, the wrapper of a destroyed object equals a C# null.
    if (lhsNull || rhsNull)
        return lhsNull && rhsNull;
    return GetInstanceIDFromScriptingObject(lhs) == GetInstanceIDFromScriptingObject(rhs);
}

// ---- strings -----------------------------------------------------------------------------------

bool CopyAsciiFromUTF16(char* destination, const mono_unichar2* units, int count)
{
    // Returns false at the first unit of 0x80 or above; the units before it have already been
    // written.
    for (int i = 0; i < count; ++i)
    {
        if (units[i] >= 0x80)
            return false;
        destination[i] = char(units[i]);
    }
    return true;
}

std::string MonoStringToCpp(MonoString* string)
{
    if (string == nullptr)
        return std::string();
    int length = mono_string_length(string);
    // A string of up to 256 units that is pure ASCII is copied through a stack buffer without
    // asking Mono for a UTF-8 copy. For example, "héllo" reaches é (0xE9) and falls back to the
    // UTF-8 conversion.
    if (length <= 256)
    {
        char buffer[256];
        if (CopyAsciiFromUTF16(buffer, mono_string_chars(string), length))
            return std::string(buffer, size_t(length));
    }
    char* utf8 = mono_string_to_utf8(string);
    if (utf8 == nullptr)
        return std::string();
    std::string result(utf8);
    // The UTF-8 buffer comes from Mono, so it is released with mono_free once it has been copied
    // into the result.
    mono_free(utf8);
    return result;
}

std::string ScriptingStringToCpp(MonoString* string)
{
    return MonoStringToCpp(string);
}

MonoString* CreateScriptingString(const char* text)
{
    // Null text becomes an empty string. If creation still returns null, one more attempt is made
    // with an empty string.
    MonoString* string = mono_string_new_wrapper(text != nullptr ? text : "");
    return string != nullptr ? string : mono_string_new_wrapper("");
}

MonoString* CreateScriptingStringForwarder(const char* text)
{
    return CreateScriptingString(text);
}

MonoString* CreateScriptingStringFromStdString(const std::string& text)
{
    return CreateScriptingString(text.c_str());
}

MonoString* CreateScriptingStringFromString(const std::string& text)
{
    return CreateScriptingStringForwarder(text.c_str());
}

// ---- exceptions raised for managed code --------------------------------------------------------

void RaiseMonoException(const char* nameSpace, const char* className, const char* format, va_list args)
{
    // The exception class is looked up in corlib, so the namespace and class must name a corlib
    // type.
    FormatAndRaise(mono_get_corlib(), nameSpace, className, format, args);
}

void RaiseSystemException(const char* className, const char* format, va_list args)
{
    RaiseMonoException("System", className, format, args);
}

void RaiseNullReferenceException(MonoObject* /*unused*/)
{
    // The argument is ignored, and the exception carries an empty message.
    MonoException* exception = mono_exception_from_name_msg(mono_get_corlib(), "System", "NullReferenceException", "");
    if (exception != nullptr)
        mono_runtime_set_pending_exception(exception, false);
}

// Each generated function collects its variadic arguments and raises the named corlib exception
// through RaiseMonoException.
#define VEZUD_DEFINE_RAISER(Name, NameSpace, ClassName)                                                                \
    void Name(const char* format, ...)                                                                                 \
    {                                                                                                                  \
        va_list args;                                                                                                  \
        va_start(args, format);                                                                                        \
        RaiseMonoException(NameSpace, ClassName, format, args);                                                        \
        va_end(args);                                                                                                  \
    }

VEZUD_DEFINE_RAISER(RaiseNullReferenceExceptionFormat, "System", "NullReferenceException")
VEZUD_DEFINE_RAISER(RaiseOutOfRangeException, "System", "IndexOutOfRangeException")
VEZUD_DEFINE_RAISER(RaiseSecurityException, "System.Security", "SecurityException")
#undef VEZUD_DEFINE_RAISER

void RaiseVezudException(const char* format, ...)
{
    MonoManager* manager = GetMonoManagerIfExists();
    va_list args;
    va_start(args, format);
    // VezudException is looked up in loaded image 0. Without a MonoManager the image is null, so
    // nothing is raised.
    FormatAndRaise(manager != nullptr ? manager->GetLoadedImage(0) : nullptr, "VezudEngine", "VezudException", format,
                   args);
    va_end(args);
}

// ---- class and method utilities ----------------------------------------------------------------

MonoClass* GetCorlibClass(const char* nameSpace, const char* className)
{
    return mono_class_from_name(mono_get_corlib(), nameSpace, className);
}

MonoClass* GetClassFromTypeObject(MonoReflectionType* type)
{
    return type != nullptr ? mono_class_from_mono_type(mono_reflection_type_get_type(type)) : nullptr;
}

MonoClassField* GetListSizeField(MonoType* type)
{
    if (type == nullptr || mono_type_get_type(type) != MONO_TYPE_GENERICINST)
        return nullptr;
    MonoClass* klass = mono_class_from_mono_type(type);
    // Only corlib's generic List`1 qualifies. Any other type, including a List`1 from another
    // image, gives null.
    if (klass == nullptr || std::strcmp(mono_class_get_name(klass), "List`1") != 0 ||
        mono_class_get_image(klass) != mono_get_corlib())
        return nullptr;
    // The class library declares a constant before the items, so the count is found by its name.
    return mono_class_get_field_from_name(klass, "_size");
}

MonoClass* GetParentClass(MonoClass* klass)
{
    return klass != nullptr ? mono_class_get_parent(klass) : nullptr;
}

bool IsNativeEngineClass(MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerIfExists();
    // True only for a class from loaded image 0 that is not a MonoBehaviour subclass. If the
    // MonoBehaviour class is unknown, every class from that image counts.
    if (klass == nullptr || manager == nullptr || manager->GetLoadedImage(0) == nullptr ||
        mono_class_get_image(klass) != manager->GetLoadedImage(0))
        return false;
    MonoClass* behaviour = manager->GetCommonClasses().monoBehaviour;
    return behaviour == nullptr || !mono_class_is_subclass_of(klass, behaviour, false);
}

bool MethodHasAttribute(MonoMethod* method, MonoClass* attributeClass)
{
    // A method with no attributes gives no info and returns false. Otherwise the info is freed
    // after the check.
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_method(method);
    if (attributes == nullptr)
        return false;
    bool found = mono_custom_attrs_has_attr(attributes, attributeClass);
    mono_custom_attrs_free(attributes);
    return found;
}

bool IsBoxedTrue(MonoObject* object)
{
    // True only for a boxed bool holding a non-zero value; any other boxed type gives false.
    return object != nullptr && TypeCodeOfObject(object) == MONO_TYPE_BOOLEAN &&
           *static_cast<MonoBoolean*>(mono_object_unbox(object)) != 0;
}

std::string GetClassNamespaceString(MonoClass* klass)
{
    return mono_class_get_namespace(klass);
}

std::string GetClassNameString(MonoClass* klass)
{
    return mono_class_get_name(klass);
}

void SetDirectEntryPointsEnabled(bool enabled)
{
    s_DirectEntryPoints = enabled;
}

bool AreDirectEntryPointsEnabled()
{
    return s_DirectEntryPoints;
}

void* GetDirectEntryPoint(MonoMethod* method)
{
    // Gives null while direct entry points are disabled. Otherwise the unmanaged thunk lets native
    // code call the method through a plain function pointer.
    if (!s_DirectEntryPoints || method == nullptr)
        return nullptr;
    return mono_method_get_unmanaged_thunk(method);
}

MonoMethod* FindInstanceMethod(MonoClass* klass, const char* methodName)
{
    // The false argument leaves static methods out of the search.
    return FindMethod(klass, methodName, false);
}

// ---- invokers ----------------------------------------------------------------------------------

int TypeCodeOfObject(MonoObject* object)
{
    // Gives the type code of the object's class, for example MONO_TYPE_I4 for a boxed Int32.
    return mono_type_get_type(mono_class_get_type(mono_object_get_class(object)));
}

// Whether the boxed argument can be passed to the parameter as it is; sets the value to pass.
bool ArgumentFitsParameter(MonoType* parameter, MonoObject* argument, void** value)
{
    int code = mono_type_get_type(parameter);
    MonoClass* argumentClass = mono_object_get_class(argument);
    MonoClass* parameterClass = mono_class_from_mono_type(parameter);
    // Primitive parameters from Boolean to Double need exactly the same type code, so a boxed
    // Int32 is refused for a float parameter. A pointer to the unboxed data is passed.
    if (code >= MONO_TYPE_BOOLEAN && code <= MONO_TYPE_R8)
    {
        if (TypeCodeOfObject(argument) != code)
            return false;
        *value = mono_object_unbox(argument);
        return true;
    }
    if (code == MONO_TYPE_VALUETYPE)
    {
        // A struct must be exactly the parameter's class, and a pointer to its unboxed data is
        // passed.
        if (argumentClass != parameterClass)
            return false;
        *value = mono_object_unbox(argument);
        return true;
    }
    if (code == MONO_TYPE_CLASS)
    {
        // A reference type accepts the class or a subclass, but not a match through interfaces.
        // The object itself is passed.
        if (!mono_class_is_subclass_of(argumentClass, parameterClass, false))
            return false;
        *value = argument;
        return true;
    }
    if (code == MONO_TYPE_STRING)
    {
        if (TypeCodeOfObject(argument) != MONO_TYPE_STRING)
            return false;
        *value = argument;
        return true;
    }
    if (code == MONO_TYPE_OBJECT)
    {
        *value = argument;
        return true;
    }
    // Any other kind of parameter, such as an array or a generic instance, is refused.
    return false;
}

MonoType* FirstParameterType(MonoMethodSignature* signature)
{
    void* iterator = nullptr;
    // Gives null for a method with no parameters.
    return mono_signature_get_params(signature, &iterator);
}

// Kept per thread: reading the signature from the runtime costs more than the call itself. Methods stay loaded
// for the process (assemblies load once).
void LogArgumentCountMismatch(MonoMethod* method, MonoClass* klass, MonoObject* argument, int parameterCount,
                              SInt32 logID)
{
    std::string message =
        Format("Failed to call function %s of class %s\n", mono_method_get_name(method), mono_class_get_name(klass));
    // The wording depends on whether one argument or none was supplied.
    message += argument != nullptr ? Format("Calling function %s with 1 parameter but the function requires %d.",
                                            mono_method_get_name(method), parameterCount)
                                   : Format("Calling function %s with no parameters but the function requires %d.",
                                            mono_method_get_name(method), parameterCount);
    VEZUD_LOG_AT(message, LogMode::kError, logID);
}

const MethodShape& GetMethodShape(MonoMethod* method)
{
    // The cache is per thread, so it needs no lock, and entries are never removed. References into
    // an unordered_map survive rehashing, so the returned reference stays valid, but only on this
    // thread.
    thread_local std::unordered_map<MonoMethod*, MethodShape, std::hash<MonoMethod*>, std::equal_to<MonoMethod*>,
                                    STLAllocator<std::pair<MonoMethod* const, MethodShape>, kMemMono>>
        t_Shapes;
    auto found = t_Shapes.find(method);
    if (found != t_Shapes.end())
        return found->second;
    MonoMethodSignature* signature = mono_method_signature(method);
    MethodShape shape = {int(mono_signature_get_param_count(signature)),
                         mono_type_get_type(mono_signature_get_return_type(signature))};
    return t_Shapes.emplace(method, shape).first->second;
}

MonoObject* CallScriptMethodByName(MonoObject* instance, const char* methodName, MonoObject* argument,
                                   const Object* logObject)
{
    if (instance == nullptr)
    {
        // The log entry is tied to logObject's instance ID, or to 0 when no object is given.
        VEZUD_LOG_AT(Format("Failed to call function %s because the instance was null", methodName), LogMode::kError,
                     logObject != nullptr ? logObject->GetInstanceID() : 0);
        return nullptr;
    }
    // Static methods are not searched. A method that is not found reaches InvokeMethod as null.
    MonoMethod* method = FindInstanceMethod(mono_object_get_class(instance), methodName);
    return GetMonoManager().InvokeMethod(nullptr, instance, method, argument, logObject);
}

MonoObject* CallStaticMethod(MonoMethod* method, void** arguments, MonoException** exception)
{
    MonoObject* thrown = nullptr;
    // A thrown exception is both stored in the out-parameter and logged, and null is then returned
    // in place of the result.
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &thrown);
    *exception = reinterpret_cast<MonoException*>(thrown);
    if (thrown != nullptr)
    {
        LogScriptException(thrown, 0);
        return nullptr;
    }
    return result;
}

MonoObject* CallStaticMethod(MonoMethod* method, void** arguments)
{
    MonoException* exception = nullptr;
    return CallStaticMethod(method, arguments, &exception);
}

MonoObject* CallStaticMethodByName(const char* className, const char* methodName, void** arguments,
                                   MonoException** exception)
{
    *exception = nullptr;
    MonoManager* manager = GetMonoManagerIfExists();
    // Without a MonoManager nothing is searched, and the call fails as not found.
    MonoMethod* method = manager != nullptr ? manager->FindEngineOrEditorMethod(className, methodName) : nullptr;
    if (method == nullptr)
    {
        ErrorString(Format("Couldn't call method %s because the method %s couldn't be found.", methodName, methodName));
        return nullptr;
    }
    return CallStaticMethod(method, arguments, exception);
}

MonoObject* CallStaticMethodByName(const char* className, const char* methodName, void** arguments)
{
    MonoException* exception = nullptr;
    return CallStaticMethodByName(className, methodName, arguments, &exception);
}

MonoObject* CallStaticMethodOfClass(MonoClass* klass, const char* methodName, void** arguments,
                                    MonoException** exception)
{
    *exception = nullptr;
    // Passing -1 matches the name with any parameter count, so the first method with that name is
    // taken.
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
    if (method == nullptr)
    {
        ErrorString(Format("Couldn't call method %s in class %s because it wasn't found.", methodName,
                           klass != nullptr ? mono_class_get_name(klass) : ""));
        return nullptr;
    }
    return CallStaticMethod(method, arguments, exception);
}

MonoObject* CallStaticMethodOfClass(MonoClass* klass, const char* methodName, void** arguments)
{
    MonoException* exception = nullptr;
    return CallStaticMethodOfClass(klass, methodName, arguments, &exception);
}

MonoObject* WrapAsyncOperation(AsyncOperation* operation)
{
    if (operation == nullptr)
        return nullptr;
    ScriptingManager* manager = GetScriptingManager();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().asyncOperation : nullptr;
    MonoObject* wrapper = klass != nullptr ? mono_object_new(mono_domain_get(), klass) : nullptr;
    // If no wrapper can be made, the operation's reference is released here; otherwise the
    // wrapper's first field holds the pointer. Either way, the caller's reference is handed over.
    if (wrapper == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    SetFirstFieldPointer(wrapper, operation);
    return wrapper;
}
