// The managed-object link: wrappers, the binding frame's conversion, strings, raised exceptions, layouts.

#include "Runtime/Mono/MonoUtility.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
using MonoTestHost::kTexture2DClassID;
using MonoTestHost::kTextureClassID;
using MonoTestHost::ProduceProbe;

// Returns the managed probe's answer for target's instance ID as text, reached through a binding;
// when the binding raises instead, the text is the exception's full type name, as the
// destroyed-object test below expects.
std::string InstanceIDThroughBinding(MonoObject* target)
{
    void* arguments[] = {target};
    return MonoTestHost::CallTestMethodForString("WrapperProbe", "InstanceIDOf", arguments);
}

// Checks that a native object has exactly one wrapper: repeated requests, lookups by instance ID
// (threaded or not), and the wrapper's stored instance ID and cached pointer all lead back to the
// same pair; a null object and instance ID 0 both give null.
TEST(ScriptingWrapper, CreatesOneLinkedWrapperPerObject)
{
    EXPECT_EQ(GetOrCreateScriptingWrapper(nullptr), nullptr);
    Object* texture = ProduceProbe(kTextureClassID);
    MonoObject* wrapper = GetOrCreateScriptingWrapper(texture);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(wrapper)), "Texture");
    // A second request returns the wrapper already linked rather than building another.
    EXPECT_EQ(GetOrCreateScriptingWrapper(texture), wrapper);
    // Asking with class ID 0 still returns the existing wrapper.
    EXPECT_EQ(ScriptingWrapperFor(texture, 0), wrapper);
    EXPECT_EQ(GetInstanceIDFromScriptingObject(wrapper), texture->GetInstanceID());
    EXPECT_EQ(GetCachedPtrFromScriptingObject(wrapper), texture);
    EXPECT_EQ(InstanceIDToScriptingObject(texture->GetInstanceID()), wrapper);
    EXPECT_EQ(InstanceIDToScriptingObjectThreaded(texture->GetInstanceID(), true), wrapper);
    EXPECT_EQ(InstanceIDToScriptingObject(0), nullptr);
    EXPECT_EQ(InstanceIDThroughBinding(wrapper), std::to_string(texture->GetInstanceID()));

    // A class without a managed class of its own gets its nearest ancestor's.
    Object* cubemap = ProduceProbe(89);
    // The wrapper comes out as Texture2D rather than a class of its own.
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(GetOrCreateScriptingWrapper(cubemap))), "Texture2D");

    // A second managed object offered for a linked native object stays unlinked.
    MonoObject* other = InstantiateScriptingObjectForClassID(kTextureClassID);
    // The call returns the wrapper already linked, not the one offered, so callers must use its
    // return value.
    EXPECT_EQ(ConnectScriptingWrapperToObject(other, texture), wrapper);
    // The rejected object keeps a null cached pointer, so it never claims the native object.
    EXPECT_EQ(GetCachedPtrFromScriptingObject(other), nullptr);

    // A script component without an instance gets none from here.
    MonoBehaviour* behaviour = ProduceObject<MonoBehaviour>();
    // A script behaviour without a managed instance yields null rather than a fresh wrapper.
    EXPECT_EQ(GetOrCreateScriptingWrapper(behaviour), nullptr);
    EXPECT_EQ(InstantiateScriptingObjectForClassID(212), nullptr); // no class registered there

    Object::DestroyLocked(behaviour);
    Object::DestroyLocked(cubemap);
    Object::DestroyLocked(texture);
}

// Checks wrapper equality: equal instance IDs compare equal, and once the native objects are
// destroyed every wrapper of them compares equal to null and to each other.
TEST(ScriptingWrapper, DestroyedObjectsCountAsNull)
{
    Object* a = ProduceProbe(kTextureClassID);
    Object* b = ProduceProbe(kTextureClassID);
    MonoObject* wrapperA = GetOrCreateScriptingWrapper(a);
    MonoObject* wrapperB = GetOrCreateScriptingWrapper(b);
    // Strong GC handles keep both wrappers alive across the destroy calls below, so the pointers
    // stay valid for the later comparisons.
    uint32_t holdA = mono_gchandle_new(wrapperA, true);
    uint32_t holdB = mono_gchandle_new(wrapperB, true);

    // Two wrappers of one instance ID compare equal; different objects do not.
    MonoObject* twin = InstantiateScriptingObjectForClassID(kTextureClassID);
    // Copies wrapperA's instance ID into the new object's instance-ID field, making a twin that
    // has no cached pointer.
    std::memcpy(reinterpret_cast<char*>(twin) + GetScriptingObjectLayout().instanceIDOffset,
                reinterpret_cast<char*>(wrapperA) + GetScriptingObjectLayout().instanceIDOffset, sizeof(SInt32));
    EXPECT_TRUE(CompareBaseObjectsInternal(wrapperA, twin));
    EXPECT_FALSE(CompareBaseObjectsInternal(wrapperA, wrapperB));
    // A live object is never equal to null.
    EXPECT_FALSE(CompareBaseObjectsInternal(wrapperA, nullptr));

    Object::DestroyLocked(a);
    Object::DestroyLocked(b);
    // Destroying the native object clears the cached pointer in its wrapper.
    EXPECT_EQ(GetCachedPtrFromScriptingObject(wrapperA), nullptr);
    EXPECT_TRUE(CompareBaseObjectsInternal(wrapperA, nullptr));
    // Both wrappers now count as null, so they compare equal although their instance IDs differ.
    EXPECT_TRUE(CompareBaseObjectsInternal(wrapperA, wrapperB));
    EXPECT_TRUE(CompareBaseObjectsInternal(nullptr, nullptr));
    // Every binding raises NullReferenceException for a destroyed target.
    EXPECT_EQ(ScriptingObjectToNativeObject(wrapperA, kTextureClassID), nullptr);
    EXPECT_EQ(InstanceIDThroughBinding(wrapperA), "System.NullReferenceException");
    // A null target reaches the binding's null check the same way a destroyed one does.
    EXPECT_EQ(InstanceIDThroughBinding(nullptr), "System.NullReferenceException");
    mono_gchandle_free(holdA);
    mono_gchandle_free(holdB);
}

// When a managed object carries only an instance ID, the conversion looks the native object up and
// still checks its class; a derived object's wrapper converts when its base class ID is asked for.
TEST(ScriptingWrapper, ConversionChecksTheClassOnTheInstanceIDPath)
{
    Object* texture = ProduceProbe(kTextureClassID);
    Object* texture2D = ProduceProbe(kTexture2DClassID);
    // A managed object naming the native one by instance ID only (no cached pointer).
    MonoObject* byID = InstantiateScriptingObjectForClassID(kTextureClassID);
    uint32_t hold = mono_gchandle_new(byID, true);
    SInt32 id = texture->GetInstanceID();
    std::memcpy(reinterpret_cast<char*>(byID) + GetScriptingObjectLayout().instanceIDOffset, &id, sizeof(id));
    EXPECT_EQ(ScriptingObjectToNativeObject(byID, kTextureClassID), texture);
    // The object found is a Texture but not a Texture2D, so asking for the derived class gives
    // null.
    EXPECT_EQ(ScriptingObjectToNativeObject(byID, kTexture2DClassID), nullptr);
    EXPECT_EQ(ScriptingObjectToNativeObject(nullptr, kTextureClassID), nullptr);
    MonoObject* derived = GetOrCreateScriptingWrapper(texture2D);
    // A Texture2D passes the check for Texture, since derived classes count.
    EXPECT_EQ(ScriptingObjectToNativeObject(derived, kTextureClassID), texture2D);
    mono_gchandle_free(hold);
    Object::DestroyLocked(texture2D);
    Object::DestroyLocked(texture);
}

// Checks that a tracked-reference record keeps its wrapper through the GC handle in its first
// word, and gets a new wrapper once that handle's target is gone.
TEST(ScriptingWrapper, TrackedReferenceWrappersAreReused)
{
    EXPECT_EQ(GetOrCreateTrackedReferenceWrapper(nullptr, GetMonoManager().GetCommonClasses().coroutine), nullptr);
    TrackedReferenceBase record;
    MonoClass* coroutine = GetMonoManager().GetCommonClasses().coroutine;
    MonoObject* wrapper = GetOrCreateTrackedReferenceWrapper(&record, coroutine);
    ASSERT_NE(wrapper, nullptr);
    // Creating the wrapper stores its handle in the record.
    EXPECT_NE(record.monoObjectHandle, 0u);
    // The wrapper's first field points back at the record.
    EXPECT_EQ(GetFirstFieldPointer(wrapper), &record);
    EXPECT_EQ(GetOrCreateTrackedReferenceWrapper(&record, coroutine), wrapper);
    // A dead handle is replaced by a new wrapper.
    mono_gchandle_free(record.monoObjectHandle);
    // Swaps in a weak handle to an object nothing else holds, so the full collection below frees
    // it and the handle dies.
    record.monoObjectHandle = mono_gchandle_new_weakref(mono_object_new(mono_domain_get(), coroutine), false);
    mono_gc_collect(mono_gc_max_generation());
    // The dead handle makes the call build a new wrapper linked to the same record.
    MonoObject* fresh = GetOrCreateTrackedReferenceWrapper(&record, coroutine);
    EXPECT_EQ(GetFirstFieldPointer(fresh), &record);
    // Frees the handle the record now holds, so the test leaves none behind.
    mono_gchandle_free(record.monoObjectHandle);
}

// Checks that text survives the trip to a managed string and back, both directly and through a
// managed echo, for empty text, 256 and 257 ASCII characters, multi-byte UTF-8 and a DEL
// character.
TEST(ScriptingStrings, ConvertBothWays)
{
    EXPECT_EQ(ScriptingStringToCpp(nullptr), "");
    const std::string ascii256(256, 'a');
    const std::string ascii257(257, 'b');
    const std::string unicode = "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x99\x82";
    for (const std::string& text : {std::string(), ascii256, ascii257, unicode, std::string("x\x7Fy")})
    {
        EXPECT_EQ(ScriptingStringToCpp(CreateScriptingStringFromString(text)), text);
        void* arguments[] = {CreateScriptingStringFromStdString(text)};
        EXPECT_EQ(MonoTestHost::CallTestMethodForString("WrapperProbe", "Echo", arguments), text);
    }
    // A unit of 128 or more stops the narrow copy.
    const mono_unichar2 units[] = {'a', 'b', 0xE9, 'c'};
    char buffer[4] = {};
    // The copy stops at 0xE9 at index 2 and returns false after writing 'a' and 'b', so only the
    // first two bytes are compared.
    EXPECT_FALSE(CopyAsciiFromUTF16(buffer, units, 4));
    EXPECT_EQ(std::string(buffer, 2), "ab");
    // Never null. This runtime decodes a broken sequence leniently instead of refusing it, so the
    // fallback to the empty string is not reached with it.
    MonoString* invalid = CreateScriptingString("bad \xC3\x28 text");
    ASSERT_NE(invalid, nullptr);
    // Only the prefix before the broken sequence is checked, since how the rest decodes is up to
    // the runtime.
    EXPECT_EQ(ScriptingStringToCpp(invalid).rfind("bad ", 0), 0u);
    // A null text still yields a managed string.
    EXPECT_NE(CreateScriptingString(nullptr), nullptr);
}

// Runs each raise kind inside managed code and checks the caught exception's type and message,
// then uses a guard counter to confirm the native frames unwound through their destructors.
TEST(ScriptingExceptions, RaisedFromNativeCodeWithANormalReturn)
{
    struct Case
    {
        int which;
        int length;
        std::string expected;
    };
    // Each case gives the probe's selector and message length, and the "type|message" text the
    // managed catch is expected to return.
    const Case cases[] = {
        {0, 12, "VezudEngine.VezudException|" + std::string(12, 'x')},
        // The message buffer holds 5,119 characters.
        {0, 6000, "VezudEngine.VezudException|" + std::string(5119, 'x')},
        {1, 0, "System.NullReferenceException|"},
        {2, 0, "System.IndexOutOfRangeException|index 7"},
        // A C++ exception never crosses into managed frames: the frame turns it into a managed one.
        {3, 0, "System.InvalidOperationException|native failure"},
    };
    MonoObject* before = MonoTestHost::CallTestMethod("AbiProbe", "ReleasedGuards");
    // Reads the boxed count of released guards before the cases, so only the change is checked.
    int guards = *static_cast<int*>(mono_object_unbox(before));
    for (const Case& c : cases)
    {
        int which = c.which, length = c.length;
        void* arguments[] = {&which, &length};
        std::string text = MonoTestHost::CallTestMethodForString("RaiseProbe", "Catch", arguments);
        // The null-reference message carries more after the expected text, so only its prefix is
        // compared.
        if (c.which == 1)
            EXPECT_EQ(text.rfind(c.expected, 0), 0u) << text;
        else
            EXPECT_EQ(text, c.expected);
    }
    // The native frames ran their destructors (every case but the range raise holds a guard).
    MonoObject* after = MonoTestHost::CallTestMethod("AbiProbe", "ReleasedGuards");
    // Four of the five cases hold a guard, so the count grows by exactly four.
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(after)), guards + 4);
}

// Checks that the layout read from the runtime puts the instance ID right after the object header
// and the cached pointer one pointer-sized slot later, and that the common value types have the
// expected unboxed sizes.
TEST(ScriptingLayout, ComesFromTheRuntime)
{
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    EXPECT_EQ(GetScriptingObjectLayout().instanceIDOffset, int(sizeof(MonoObject)));
    EXPECT_EQ(GetScriptingObjectLayout().cachedPtrOffset, int(sizeof(MonoObject) + sizeof(void*)));
    uint32_t alignment = 0;
    EXPECT_EQ(mono_class_value_size(common.vector2, &alignment), 8);
    EXPECT_EQ(mono_class_value_size(common.vector3, &alignment), 12);
    EXPECT_EQ(mono_class_value_size(common.color, &alignment), 16);
    EXPECT_EQ(mono_class_value_size(common.bounds, &alignment), 24);
    EXPECT_EQ(mono_class_value_size(common.matrix4x4, &alignment), 64);
    EXPECT_EQ(mono_class_value_size(common.boneWeight, &alignment), 32);
    EXPECT_EQ(mono_class_array_element_size(common.keyframe), 16);

    // The element count of List<T> is found by name, not by position.
    MonoObject* list = MonoTestHost::CallTestMethod("WrapperProbe", "MakeList");
    // The field is looked up on the list object's own constructed type.
    MonoClassField* size = GetListSizeField(mono_class_get_type(mono_object_get_class(list)));
    ASSERT_NE(size, nullptr);
    EXPECT_STREQ(mono_field_get_name(size), "_size");
    // A type without that field gives null.
    EXPECT_EQ(GetListSizeField(mono_class_get_type(common.vector3)), nullptr);
}

TEST(ScriptingLayout, ValueTypeFieldOffsetsLeaveTheBoxedHeaderOut)
{
    MonoClass* vector3 = GetMonoManager().GetCommonClasses().vector3;
    // Offsets count from the value's first byte, so x is 0 rather than the size of the object
    // header.
    EXPECT_EQ(ValueTypeFieldOffset(vector3, "x"), 0);
    EXPECT_EQ(ValueTypeFieldOffset(vector3, "z"), 8);
    // A field that does not exist gives -1, and so does a null class.
    EXPECT_EQ(ValueTypeFieldOffset(vector3, "w"), -1);
    EXPECT_EQ(ValueTypeFieldOffset(nullptr, "x"), -1);
}

// Covers the class and method queries, including null input: a null type object, boxed value,
// entry point or array gives null, false or 0.
TEST(ScriptingUtilities, ClassAndMethodQueries)
{
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    MonoClass* probe = MonoTestHost::TestClass("ScriptProbe");
    EXPECT_TRUE(IsNativeEngineClass(common.camera));
    // The script base class and a script derived from it are not native engine classes, though the
    // camera class is.
    EXPECT_FALSE(IsNativeEngineClass(common.monoBehaviour));
    EXPECT_FALSE(IsNativeEngineClass(probe));
    EXPECT_EQ(GetParentClass(probe), common.monoBehaviour);
    EXPECT_EQ(GetCorlibClass("System", "Int32"), mono_get_int32_class());
    // A reflection type object maps back to the class it was made from.
    EXPECT_EQ(GetClassFromTypeObject(mono_type_get_object(mono_domain_get(), mono_class_get_type(probe))), probe);
    EXPECT_EQ(GetClassFromTypeObject(nullptr), nullptr);
    EXPECT_EQ(GetClassNamespaceString(probe), "VezudTests");
    EXPECT_EQ(GetClassNameString(probe), "ScriptProbe");
    MonoBoolean yes = 1, no = 0;
    EXPECT_TRUE(IsBoxedTrue(mono_value_box(mono_domain_get(), mono_get_boolean_class(), &yes)));
    EXPECT_FALSE(IsBoxedTrue(mono_value_box(mono_domain_get(), mono_get_boolean_class(), &no)));
    int one = 1;
    // A boxed Int32 of 1 is not a boxed true; only a boolean counts.
    EXPECT_FALSE(IsBoxedTrue(mono_value_box(mono_domain_get(), mono_get_int32_class(), &one)));
    EXPECT_FALSE(IsBoxedTrue(nullptr));
    MonoMethod* fail = mono_class_get_method_from_name(MonoTestHost::TestClass("Helper"), "Fail", 1);
    EXPECT_FALSE(MethodHasAttribute(fail, common.serializeField));
    EXPECT_EQ(GetDirectEntryPoint(nullptr), nullptr);
    EXPECT_EQ(GetScriptingArrayLength(nullptr), 0);
    // A five-element array reports 5.
    EXPECT_EQ(GetScriptingArrayLength(mono_array_new(mono_domain_get(), common.int32, 5)), 5);
}
} // namespace

namespace
{
// Binding under test: reads the managed boolean through the conversion and returns its negation as
// 0 or 1.
MonoBoolean NegateBoolean(MonoBoolean value)
{
    return ScriptingBoolToBool(value) ? 0 : 1;
}

// The call through a pointer of another type is what the test checks, so the sanitizer's check of the callee's
// type is off here.
#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
MonoBoolean
CallWithWideArgument(MonoBoolean (*entry)(UInt32), UInt32 value)
{
    // Passes a 32-bit value where the entry takes a boolean, so the bits above the low byte carry
    // whatever the value had.
    return entry(value);
}

// Checks that the registered entry reads only the low byte of a boolean argument.
TEST(ScriptingBindingFrame, BooleansReadOnlyTheirOwnByte)
{
    // The caller may leave the rest of the register undefined: only the low byte counts.
    // Through an untyped pointer, as the runtime holds the registered entry.
    const void* registered = reinterpret_cast<const void*>(&ScriptingInternalCall<&NegateBoolean>::Entry);
    auto entry = reinterpret_cast<MonoBoolean (*)(UInt32)>(const_cast<void*>(registered));
    // 0x100 and 0xFF00 have a low byte of 0, so they read as false and negate to 1.
    EXPECT_EQ(CallWithWideArgument(entry, 0x100), 1);
    EXPECT_EQ(CallWithWideArgument(entry, 0xFF00), 1);
    // 0x101 and 2 have a nonzero low byte, so they read as true and negate to 0.
    EXPECT_EQ(CallWithWideArgument(entry, 0x101), 0);
    EXPECT_EQ(CallWithWideArgument(entry, 2), 0);
}
} // namespace

namespace
{
// Checks that creating a scripting object runs no constructor, that running it afterwards raises
// the probe's static counter by one, and that a throwing constructor either hands the exception
// back or has it logged.
TEST(ScriptingConstructors, RunTheParameterlessConstructor)
{
    MonoManager& manager = GetMonoManager();
    MonoClass* probe = MonoTestHost::TestClass("CtorProbe");
    MonoClassField* field = mono_class_get_field_from_name(probe, "s_Constructed");
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), probe);
    int before = 0, after = 0;
    // The counter is read instead of assumed 0, so only its change is checked.
    mono_field_static_get_value(vtable, field, &before);
    MonoObject* object = manager.NewScriptingObject(probe);
    mono_field_static_get_value(vtable, field, &after);
    EXPECT_EQ(after, before) << "a new scripting object runs no constructor";
    RunParameterlessConstructor(object);
    mono_field_static_get_value(vtable, field, &after);
    EXPECT_EQ(after, before + 1);

    MonoException* exception = nullptr;
    // With an out parameter, the exception is handed back to the caller.
    InvokeParameterlessConstructor(manager.NewScriptingObject(MonoTestHost::TestClass("ThrowingCtorProbe")),
                                   &exception);
    ASSERT_NE(exception, nullptr);
    LogCapture log;
    // Without one, the exception is logged rather than passed on.
    RunParameterlessConstructor(manager.NewScriptingObject(MonoTestHost::TestClass("ThrowingCtorProbe")));
    EXPECT_TRUE(log.Contains("InvalidOperationException: ctor failure"));
    // A null class gives a null object.
    EXPECT_EQ(manager.NewScriptingObject(nullptr), nullptr);
}
} // namespace
