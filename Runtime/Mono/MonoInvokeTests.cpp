// The invokers: argument checks and coercion, direct entry points, and their log messages.

#include <gtest/gtest.h>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
// Each test gets a fresh MonoBehaviour that wraps a new ScriptProbe instance. The probe writes
// each call into its static s_Last string, and tests read it back to see which method ran and with
// what value.
class MonoInvoke : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp stops the setup, and gtest then skips the test body.
        probeClass = MonoTestHost::TestClass("ScriptProbe");
        ASSERT_NE(probeClass, nullptr);
        behaviour = ProduceObject<MonoBehaviour>();
        behaviour->SetInstance(GetMonoManager().NewScriptingObject(probeClass));
        // s_Last is static and would otherwise carry over from the previous test.
        SetLast("");
    }
    void TearDown() override { Object::DestroyLocked(behaviour); }

    MonoMethod* Method(const char* name) { return FindInstanceMethod(probeClass, name); }
    // Boxing picks the exact managed type of the argument, and that type decides whether the call
    // matches directly or goes through the fallback.
    static MonoObject* BoxInt(int value) { return mono_value_box(mono_domain_get(), mono_get_int32_class(), &value); }
    static MonoObject* BoxFloat(float value)
    {
        return mono_value_box(mono_domain_get(), mono_get_single_class(), &value);
    }
    static MonoObject* BoxDouble(double value)
    {
        return mono_value_box(mono_domain_get(), mono_get_double_class(), &value);
    }
    std::string Last()
    {
        MonoClassField* field = mono_class_get_field_from_name(probeClass, "s_Last");
        MonoObject* value = nullptr;
        // Static fields are read through the class vtable of the current domain.
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), probeClass), field, &value);
        return MonoStringToCpp(reinterpret_cast<MonoString*>(value));
    }
    void SetLast(const char* text)
    {
        MonoClassField* field = mono_class_get_field_from_name(probeClass, "s_Last");
        mono_field_static_set_value(mono_class_vtable(mono_domain_get(), probeClass), field,
                                    CreateScriptingString(text));
    }
    MonoObject* Invoke(const char* name, MonoObject* argument)
    {
        // A null class is enough here because InvokeMethod takes the class from the instance for
        // instance methods.
        return GetMonoManager().InvokeMethod(nullptr, behaviour->GetInstance(), Method(name), argument, behaviour);
    }
    MonoObject* CallMethod(const char* name, MonoObject* argument, MonoException** exception)
    {
        MonoMethod* method = Method(name);
        // The call goes through the compiled direct entry point rather than mono_runtime_invoke,
        // and exceptions come back in the out parameter.
        return MonoBehaviour::CallMethod(behaviour, method, GetDirectEntryPoint(method), argument, exception);
    }

    MonoClass* probeClass = nullptr;
    MonoBehaviour* behaviour = nullptr;
};

TEST_F(MonoInvoke, InvokeMethodPassesMatchingArguments)
{
    LogCapture log;
    struct Case
    {
        const char* method;
        MonoObject* argument;
        const char* expected;
    };
    // Three floats are boxed as a Vector3; the expected text "vector 1 2 3" shows that they arrive
    // in order.
    float vector[3] = {1, 2, 3};
    MonoClass* vector3 = GetMonoManager().GetCommonClasses().vector3;
    const Case cases[] = {
        {"TakeInt", BoxInt(7), "int 7"},
        {"TakeFloat", BoxFloat(2.5f), "float 2.5"},
        {"TakeString", reinterpret_cast<MonoObject*>(CreateScriptingString("text")), "string text"},
        {"TakeObject", BoxInt(3), "object 3"},
        {"TakeVector", mono_value_box(mono_domain_get(), vector3, vector), "vector 1 2 3"},
        // No direct match: the call goes through ScriptMethodInvoker.InvokeMember, whose binder widens.
        {"TakeFloat", BoxInt(3), "float 3"},
    };
    for (const Case& c : cases)
    {
        SetLast("");
        Invoke(c.method, c.argument);
        EXPECT_EQ(Last(), c.expected) << c.method;
    }
    // None of the cases may log anything, the widened one included.
    EXPECT_EQ(log.Take(), "");
}

TEST_F(MonoInvoke, InvokeMethodReportsWhatItCannotCall)
{
    LogCapture log;
    MonoManager& manager = GetMonoManager();
    // Each rejection returns null with its own message, starting with the earliest check, a null
    // method.
    EXPECT_EQ(manager.InvokeMethod(nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Failed to call function because it was null"));
    EXPECT_EQ(manager.InvokeMethod(nullptr, nullptr, Method("Empty"), nullptr, behaviour), nullptr);
    EXPECT_TRUE(log.Contains("Failed to call function Empty because the instance was null"));
    MonoMethod* staticTake = mono_class_get_method_from_name(probeClass, "StaticTake", 1);
    EXPECT_EQ(manager.InvokeMethod(nullptr, nullptr, staticTake, BoxInt(1), nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Failed to call function StaticTake because the class was null"));
    // TakeTwo has two parameters, so the single argument fails the count check, and the class name
    // in the message comes from the instance.
    EXPECT_EQ(Invoke("TakeTwo", BoxInt(1)), nullptr);
    EXPECT_TRUE(log.Contains("Failed to call function TakeTwo of class ScriptProbe\nCalling function TakeTwo with 1 "
                             "parameter but the function requires 2."));
    // A null argument for a one-parameter method counts as no parameters; the empty Last shows the
    // method never ran.
    EXPECT_EQ(Invoke("TakeInt", nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Calling function TakeInt with no parameters but the function requires 1."));
    EXPECT_EQ(Last(), "");
    // A lookup by name on a null instance ends in the same instance-null message.
    EXPECT_EQ(CallScriptMethodByName(nullptr, "Empty", nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Failed to call function Empty because the instance was null"));

    // A static method gets the class; a mismatched argument goes through ScriptMethodInvoker.InvokeStatic.
    manager.InvokeMethod(probeClass, nullptr, staticTake, BoxInt(4), nullptr);
    EXPECT_EQ(Last(), "static int 4");
    // A boxed double fits neither the int parameter nor any overload the managed invoker accepts,
    // so the invoker's MissingMethodException is logged.
    manager.InvokeMethod(probeClass, nullptr, staticTake, BoxDouble(5), nullptr);
    EXPECT_TRUE(log.Contains("MissingMethodException: Method 'VezudTests.ScriptProbe.StaticTake' not found."));
}

// The invoker the engine falls back on reaches non-public methods, directly and through the fallback.
TEST_F(MonoInvoke, TheMethodInvokerReachesPrivateMethods)
{
    LogCapture log;
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    ASSERT_NE(common.invokeMember, nullptr);
    ASSERT_NE(common.invokeStatic, nullptr);
    // Checks that the fallback belongs to ScriptMethodInvoker, not only that some method was
    // found.
    EXPECT_STREQ(mono_class_get_name(mono_method_get_class(common.invokeMember)), "ScriptMethodInvoker");

    MonoObject* exception = nullptr;
    // InvokeMember takes the target, the method name and one argument; here the third slot is
    // null, and Secret still returns "secret".
    void* memberArguments[3] = {behaviour->GetInstance(), CreateScriptingString("Secret"), nullptr};
    MonoObject* result = mono_runtime_invoke(common.invokeMember, nullptr, memberArguments, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(result)), "secret");

    // InvokeStatic takes the System.Type of the class in place of an instance.
    void* staticArguments[3] = {mono_type_get_object(mono_domain_get(), mono_class_get_type(probeClass)),
                                CreateScriptingString("StaticSecret"), CreateScriptingString("s")};
    result = mono_runtime_invoke(common.invokeStatic, nullptr, staticArguments, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(result)), "static secret s");

    // An int for a float parameter does not match directly: the engine goes through the invoker.
    Invoke("SecretFloat", BoxInt(3));
    EXPECT_EQ(Last(), "private float 3");
    EXPECT_EQ(log.Take(), "");
}

TEST_F(MonoInvoke, CallMethodConvertsNumbers)
{
    LogCapture log;
    struct Case
    {
        const char* method;
        MonoObject* argument;
        const char* expected;
    };
    // Numbers convert among int, float and double, and float to int truncates toward zero: 2.75
    // gives 2 and -3.5 gives -3.
    const Case cases[] = {
        {"TakeFloat", BoxInt(3), "float 3"},
        {"TakeFloat", BoxDouble(1.5), "float 1.5"},
        {"TakeInt", BoxFloat(2.75f), "int 2"},
        {"TakeInt", BoxDouble(-3.5), "int -3"},
        {"TakeDouble", BoxInt(9), "double 9"},
        {"TakeDouble", BoxFloat(0.5f), "double 0.5"},
        {"TakeObject", reinterpret_cast<MonoObject*>(CreateScriptingString("s")), "object s"},
    };
    for (const Case& c : cases)
    {
        SetLast("");
        MonoException* exception = nullptr;
        CallMethod(c.method, c.argument, &exception);
        EXPECT_EQ(exception, nullptr);
        EXPECT_EQ(Last(), c.expected) << c.method;
    }
    MonoException* exception = nullptr;
    // The count check also guards the direct path and logs the same message as InvokeMethod.
    EXPECT_EQ(CallMethod("TakeTwo", BoxInt(1), &exception), nullptr);
    EXPECT_TRUE(log.Contains("Calling function TakeTwo with 1 parameter but the function requires 2."));
}

TEST_F(MonoInvoke, CallMethodThroughTheDirectEntryPoint)
{
    // Everything below needs direct entry points, so the test stops here when they are off.
    ASSERT_TRUE(AreDirectEntryPointsEnabled());
    MonoException* exception = nullptr;
    MonoClassField* calls = mono_class_get_field_from_name(probeClass, "s_Calls");
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), probeClass);
    int before = 0;
    mono_field_static_get_value(vtable, calls, &before);
    CallMethod("Count", nullptr, &exception);
    int after = 0;
    mono_field_static_get_value(vtable, calls, &after);
    // Reading s_Calls before and after shows that Count ran exactly once.
    EXPECT_EQ(after, before + 1);

    MonoObject* current = CallMethod("Current", nullptr, &exception);
    EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(current)), "current");
    // A boolean result through the thunk's own signature, as the coroutine step calls MoveNext.
    auto isReady =
        reinterpret_cast<MonoBoolean (*)(MonoObject*, MonoException**)>(GetDirectEntryPoint(Method("IsReady")));
    // The thunk takes the instance and an exception slot, and a true result reads back as 1.
    EXPECT_EQ(isReady(behaviour->GetInstance(), &exception), 1);
    EXPECT_EQ(exception, nullptr);

    // An exception comes back through the out-slot, not the log.
    LogCapture log;
    // The result is null, and the slot holds the thrown ArgumentException itself.
    EXPECT_EQ(CallMethod("Throw", nullptr, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(reinterpret_cast<MonoObject*>(exception))),
                 "ArgumentException");
    EXPECT_EQ(log.Take(), "");
}

TEST_F(MonoInvoke, StaticCallsByName)
{
    LogCapture log;
    // A method missing from a class found by name and one missing from a known class log different
    // messages.
    EXPECT_EQ(CallStaticMethodByName("StackTraceUtility", "Missing", nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Couldn't call method Missing because the method Missing couldn't be found."));
    EXPECT_EQ(CallStaticMethodOfClass(probeClass, "Missing", nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Couldn't call method Missing in class ScriptProbe because it wasn't found."));
    // ExtractStackTrace returns a string, so a non-null result shows that the lookup by name
    // reached it.
    EXPECT_NE(CallStaticMethodByName("StackTraceUtility", "ExtractStackTrace", nullptr), nullptr);
    int value = 6;
    void* arguments[] = {&value};
    CallStaticMethodOfClass(probeClass, "StaticTake", arguments);
    EXPECT_EQ(Last(), "static int 6");
    // Only the two Missing lookups logged; the successful calls added nothing.
    EXPECT_EQ(log.Entries().size(), 2u);
}
} // namespace
