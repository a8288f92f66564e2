// The Mono test host: starts the runtime once, loads the engine assembly and the test script assembly
// through the scripting manager, registers the managed self-tests as test cases, and runs every test.

#include "Testing/MonoTestHost/MonoTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Bindings/RegisterScriptingInternalCalls.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RegisterMonoModules.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace MonoTestHost
{
namespace
{
// Filled only while main has RecordStartup installed around startup; main prints it when startup
// fails.
std::string s_StartupText;
// Assemblies are searched under the Managed subfolder of this folder.
std::string s_DataFolder = VEZUD_MONO_TEST_DATA;
MonoImage* s_TestImage = nullptr;

void RecordStartup(LogType, const char* text, void*)
{
    s_StartupText += text;
}

// Factory for kTextureClassID. It places a ProbeObject in 16-byte aligned memory of the given
// label and sets its class ID to 27, so GetClassID reports Texture.
Object* ProduceTexture(MemoryLabel label, ObjectCreationMode mode)
{
    ProbeObject* object =
        new (AllocateWithLabelAlign16(sizeof(ProbeObject), label, __FILE__, __LINE__)) ProbeObject(label, mode);
    object->m_ClassID = kTextureClassID;
    return object;
}

// A concrete Texture in place of the abstract one; Texture2D stays the engine's own, which built data holds.
void RegisterProbeClasses()
{
    RegisterObjectClass(kTextureClassID, 0, "Texture", sizeof(ProbeObject), &ProduceTexture, false);
}

// ---- internal calls of the test assembly ----

struct Vector2
{
    float x, y;
};
struct Vector3
{
    float x, y, z;
};
struct Color
{
    float r, g, b, a;
};
struct Bounds
{
    Vector3 center, extents;
};
struct Matrix4x4
{
    float m[16];
};
// These structs cross the internal-call boundary by value, so their sizes must match the managed
// layouts; a padding change fails the build here instead of scrambling fields at run time.
static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Color) == 16 && sizeof(Bounds) == 24 &&
              sizeof(Matrix4x4) == 64);

// Each Make function fills fields with consecutive values from x, so the managed side can tell a
// misplaced field: MakeColor(1) gives (1, 2, 3, 4).
Vector2 MakeVector2(float x)
{
    return {x, x + 1};
}
Vector3 MakeVector3(float x)
{
    return {x, x + 1, x + 2};
}
Color MakeColor(float x)
{
    return {x, x + 1, x + 2, x + 3};
}
Bounds MakeBounds(float x)
{
    return {{x, x + 1, x + 2}, {x + 3, x + 4, x + 5}};
}
Matrix4x4 MakeMatrix(float x)
{
    Matrix4x4 m;
    // MakeMatrix(0.5) gives m[0] = 0.5 through m[15] = 15.5.
    for (int i = 0; i < 16; ++i)
        m.m[i] = x + float(i);
    return m;
}
Vector3 Scale(const Vector3* value, float factor)
{
    // The vector arrives through a pointer, so this covers struct arguments passed by reference:
    // (1, 2, 3) scaled by 2 gives (2, 4, 6).
    return {value->x * factor, value->y * factor, value->z * factor};
}
MonoBoolean Negate(MonoBoolean value)
{
    return ScriptingBoolToBool(value) ? 0 : 1;
}

// Counts Guard destructor runs. ReleasedGuards reports the count, so a managed test can see
// whether native locals were unwound when a raise or a throw left the call. RaiseRange holds no
// Guard and leaves the count as it is.
int s_ReleasedGuards = 0;
struct Guard
{
    ~Guard() { ++s_ReleasedGuards; }
};

int RaiseVezud(int length)
{
    Guard guard;
    // length sets the message size; a length of 0 raises with an empty message.
    std::string text(size_t(length), 'x');
    RaiseVezudException("%s", text.c_str());
    return 0;
}
int RaiseNull()
{
    Guard guard;
    RaiseNullReferenceException(nullptr);
    return 0;
}
int RaiseRange()
{
    RaiseOutOfRangeException("index %d", 7);
    return 0;
}
int ThrowNative()
{
    Guard guard;
    // A C++ exception leaves through the ScriptingInternalCall entry with a Guard on the stack to
    // count.
    throw std::runtime_error("native failure");
}
int ReleasedGuards()
{
    return s_ReleasedGuards;
}
MonoString* Echo(MonoString* text)
{
    // Round trip from a managed string to std::string and back to a new managed string.
    return CreateScriptingStringFromString(ScriptingStringToCpp(text));
}
int NativeInstanceID(MonoObject* target)
{
    Object* object = RequireNativeObject<Object>(target);
    // Gives 0 when RequireNativeObject hands back no object.
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The runtime's own resolution of an internal call by its method's name (not in the public headers).
extern "C" void* mono_lookup_internal_call(MonoMethod* method);

MonoBoolean IsInternalCallBound(void* method)
{
    // A null method gives 0 without asking the runtime.
    return method != nullptr && mono_lookup_internal_call(static_cast<MonoMethod*>(method)) != nullptr ? 1 : 0;
}

// The skin's script, as the built-in resources give it to the player, so self-tests can make skins; made on first
// use and destroyed after, since a script left over trips the checks of an assembly reload.
SInt32& SkinScript()
{
    // Function-local static so the id survives between calls; it stays 0 until a script is first
    // made.
    static SInt32 script = 0;
    return script;
}

void RegisterSkinScript()
{
    SInt32& script = SkinScript();
    // A script that still resolves is reused, so repeated registration makes only one.
    if (InstanceIDToObject(script) != nullptr)
        return;
    MonoManager* manager = GetMonoManagerIfExists();
    // Image 0 is the first assembly named in StartEngineAndRuntime. If the manager, the image or
    // the script is missing, the id becomes 0.
    MonoImage* engine = manager != nullptr ? manager->GetLoadedImage(0) : nullptr;
    MonoScript* made =
        engine != nullptr ? CreateMonoScriptForClass(mono_class_from_name(engine, "VezudEngine", "GUISkin")) : nullptr;
    script = made != nullptr ? made->GetInstanceID() : 0;
}

void ReleaseSkinScript()
{
    // Only a script that still resolves is destroyed. The stale id then resolves to null, so the
    // next RegisterSkinScript makes a new script.
    if (Object* script = InstanceIDToObject(SkinScript()))
        Object::DestroyLocked(script);
}

void RegisterTestInternalCalls()
{
    auto add = [](const char* name, const void* entry) { mono_add_internal_call(name, entry); };
// Binds "VezudTests.AbiProbe::Name" to the wrapper entry for the C++ function of the same name, so
// each managed extern method must be named exactly like its function.
#define VEZUD_TEST_ICALL(name)                                                                                         \
    add("VezudTests.AbiProbe::" #name, reinterpret_cast<const void*>(&ScriptingInternalCall<&name>::Entry))
    VEZUD_TEST_ICALL(MakeVector2);
    VEZUD_TEST_ICALL(MakeVector3);
    VEZUD_TEST_ICALL(MakeColor);
    VEZUD_TEST_ICALL(MakeBounds);
    VEZUD_TEST_ICALL(MakeMatrix);
    VEZUD_TEST_ICALL(Scale);
    VEZUD_TEST_ICALL(Negate);
    VEZUD_TEST_ICALL(RaiseVezud);
    VEZUD_TEST_ICALL(RaiseNull);
    VEZUD_TEST_ICALL(RaiseRange);
    VEZUD_TEST_ICALL(ThrowNative);
    VEZUD_TEST_ICALL(ReleasedGuards);
    VEZUD_TEST_ICALL(Echo);
    VEZUD_TEST_ICALL(NativeInstanceID);
#undef VEZUD_TEST_ICALL
    // These three belong to the SelfTests class, so the AbiProbe macro cannot name them.
    add("VezudTests.SelfTests::RegisterSkinScript",
        reinterpret_cast<const void*>(&ScriptingInternalCall<&RegisterSkinScript>::Entry));
    add("VezudTests.SelfTests::ReleaseSkinScript",
        reinterpret_cast<const void*>(&ScriptingInternalCall<&ReleaseSkinScript>::Entry));
    add("VezudTests.SelfTests::IsInternalCallBound",
        reinterpret_cast<const void*>(&ScriptingInternalCall<&IsInternalCallBound>::Entry));
}

// One test case per managed self-test.
class ManagedSelfTest : public testing::Test
{
public:
    explicit ManagedSelfTest(MonoMethod* method)
        : m_Method(method)
    {
    }
    void TestBody() override
    {
        MonoObject* exception = nullptr;
        // Invokes the static method with no instance and no arguments. A managed exception becomes
        // a failure carrying its ToString text, or "?" when ToString itself threw. Otherwise the
        // returned string must be empty, so a self-test reports a problem by returning text.
        MonoObject* result = mono_runtime_invoke(m_Method, nullptr, nullptr, &exception);
        if (exception != nullptr)
        {
            MonoObject* inner = nullptr;
            MonoString* text = mono_object_to_string(exception, &inner);
            FAIL() << "the self-test threw: " << (inner == nullptr ? MonoStringToCpp(text) : std::string("?"));
        }
        EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(result)), "");
    }

private:
    MonoMethod* m_Method;
};

void RegisterManagedSelfTests()
{
    MonoClass* klass = TestClass("SelfTests");
    if (klass == nullptr)
        return;
    void* iterator = nullptr;
    // The opaque iterator starts at null and the loop ends when no method is left. Only
    // parameterless methods returning string become tests under ManagedSelfTests, named after the
    // method; any other method of the class is skipped.
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        if (mono_signature_get_param_count(signature) != 0 ||
            mono_type_get_type(mono_signature_get_return_type(signature)) != MONO_TYPE_STRING)
            continue;
        std::string name = mono_method_get_name(method);
        testing::RegisterTest("ManagedSelfTests", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              [method]() -> testing::Test* { return new ManagedSelfTest(method); });
    }
}

bool StartEngineAndRuntime()
{
    // The temp allocator and the main thread id come first. The Texture lifecycle callback is
    // hooked in before the class registry is initialized and the class initializers run.
    GetMemoryManager().CreateThreadTempAllocator(MemoryManager::kMainThreadTempAllocatorSize);
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    RegisterAllClasses();
    RegisterScriptClasses();
    RegisterClassLifecycleCallbacks(kTextureClassID, &RegisterProbeClasses, nullptr, nullptr);
    InitializeClassRegistry();
    MessageHandlerInstance().NumberMessages();
    RunClassInitializers();
    BuildMessageHandlerTableFromClasses();

    RegisterMonoModules();
    ConsolePrintf("-> registered mono modules %p\n", GetRegisteredMonoModulesMarker());
    InstallScriptingBindings();
    std::string managed = s_DataFolder + "/Managed";
    // The Managed folder serves as both the assembly path and the config folder. A false return
    // ends startup, and main then prints the captured text.
    if (!MonoManager::StartMono({managed}, managed))
        return false;
    // Test internal calls are added once the runtime is up and before OnAfterLoad loads the
    // assemblies.
    RegisterTestInternalCalls();

    MonoManager* manager = ProduceObject<MonoManager>();
    manager->SetDataFolder(s_DataFolder);
    // The order of these names fixes the image indices: 0 is the engine assembly, used for the
    // skin script, and 2 is the test assembly, read below.
    manager->SetAssemblyNames({"VezudEngine.dll", "VezudEditor.dll", "VezudTests.dll"});
    manager->OnAfterLoad(0);
    s_TestImage = manager->GetLoadedImage(2);
    // Startup counts as successful only when the test assembly loaded.
    return s_TestImage != nullptr;
}
} // namespace

const std::string& StartupText()
{
    return s_StartupText;
}

const std::string& DataFolder()
{
    return s_DataFolder;
}

MonoImage* TestImage()
{
    return s_TestImage;
}

MonoClass* TestClass(const char* name)
{
    return s_TestImage != nullptr ? mono_class_from_name(s_TestImage, "VezudTests", name) : nullptr;
}

MonoMethod* TestMethod(const char* className, const char* methodName)
{
    MonoClass* klass = TestClass(className);
    // A parameter count of -1 matches any count. A missing method records a failure but execution
    // goes on, and callers get null.
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
    EXPECT_NE(method, nullptr) << className << "." << methodName;
    return method;
}

MonoObject* CallTestMethod(const char* className, const char* methodName, void** arguments)
{
    MonoMethod* method = TestMethod(className, methodName);
    if (method == nullptr)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    // On a managed exception, the failure is recorded and null is returned in place of the result.
    EXPECT_EQ(exception, nullptr) << className << "." << methodName << " threw";
    return exception == nullptr ? result : nullptr;
}

std::string CallTestMethodForString(const char* className, const char* methodName, void** arguments)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(CallTestMethod(className, methodName, arguments)));
}

Object* ProduceProbe(int classID)
{
    // For class ID 27 the registry reaches ProduceTexture and yields a ProbeObject.
    return ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
}
} // namespace MonoTestHost

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags, so --shutdown-only must be the first
    // argument left.
    bool shutdownOnly = argc > 1 && std::strcmp(argv[1], "--shutdown-only") == 0;

    ConsoleHook previousHook;
    void* previousUserData;
    GetConsoleHook(&previousHook, &previousUserData);
    // Startup output goes only to s_StartupText, and the previous hook comes back right after.
    SetConsoleHook(&MonoTestHost::RecordStartup, nullptr);
    bool started = MonoTestHost::StartEngineAndRuntime();
    SetConsoleHook(previousHook, previousUserData);
    if (!started)
    {
        std::fputs(MonoTestHost::StartupText().c_str(), stderr);
        std::fputs("mono_tests: the runtime or the test assemblies did not start\n", stderr);
        return 1;
    }

    if (shutdownOnly)
    {
        // The runtime ends cleanly; an object whose wrapper outlives it is destroyed without touching it.
        Object* texture = MonoTestHost::ProduceProbe(MonoTestHost::kTextureClassID);
        // The texture gets a managed wrapper, then the manager and the runtime go before the
        // texture is destroyed. The run passes, with exit code 0, only when a wrapper was made and
        // the runtime reports it has stopped.
        bool wrapped = GetOrCreateScriptingWrapper(texture) != nullptr;
        Object::DestroyLocked(GetMonoManagerIfExists());
        CleanupMono();
        Object::DestroyLocked(texture);
        bool stopped = wrapped && !IsMonoRunning();
        std::printf("%s\n", stopped ? "runtime shut down" : "runtime still running");
        return stopped ? 0 : 1;
    }

    // Needs the test image, so this runs after startup and before RUN_ALL_TESTS.
    MonoTestHost::RegisterManagedSelfTests();
    return RUN_ALL_TESTS();
}
