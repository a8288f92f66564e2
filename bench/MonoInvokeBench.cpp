// A call from native code into an empty managed instance method: through the runtime's unmanaged thunk
// (the direct entry point) against mono_runtime_invoke, in the same run; the script update pass against direct
// thunk calls; the read of a script behaviour's float array against one copy of its bytes; the scripts' vector
// rotation and normalisation loops against the same loops over the engine's math; and component access from
// scripts (the transform shortcut, GetComponent<T>(), obj == null) against the native queries; immediate-mode
// vertices and a texture's pixels moved by scripts against the same device and texture calls from C++.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Bindings/RegisterScriptingInternalCalls.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RegisterMonoModules.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"
#include "Testing/ScriptedGameObject.h"
#include "bench/BenchRatio.h"

namespace
{
// Built once by Host(). Every later host calls Host() first, so the runtime and the three
// assemblies are always up before those hosts touch them.
struct MonoBenchHost
{
    MonoBehaviour* behaviour = nullptr;
    MonoObject* instance = nullptr;
    MonoMethod* method = nullptr;
    void* thunk = nullptr;

    MonoBenchHost()
    {
        // The console hook is swapped for one that drops every message while the runtime starts,
        // and the previous hook is restored afterwards.
        ConsoleHook previous;
        void* previousData;
        GetConsoleHook(&previous, &previousData);
        SetConsoleHook([](LogType, const char*, void*) {}, nullptr);
        // Start-up order: the thread temp allocator and the main thread ID come first, then class
        // registration, the class registry, message numbering, class initialisers and the message
        // table, and only then the mono modules and script bindings.
        GetMemoryManager().CreateThreadTempAllocator(MemoryManager::kMainThreadTempAllocatorSize);
        Thread::SetMainThreadID(Thread::GetCurrentThreadID());
        RegisterAllClasses();
        RegisterScriptClasses();
        InitializeClassRegistry();
        MessageHandlerInstance().NumberMessages();
        RunClassInitializers();
        BuildMessageHandlerTableFromClasses();
        RegisterMonoModules();
        InstallScriptingBindings();
        // The data folder comes from VEZUD_MONO_BENCH_DATA, and the assemblies are loaded from its
        // Managed subfolder.
        std::string data = VEZUD_MONO_BENCH_DATA;
        bool started = MonoManager::StartMono({data + "/Managed"}, data + "/Managed");
        // The manager is produced only if the runtime started, so manager being null is the signal
        // that start-up failed.
        MonoManager* manager = started ? ProduceObject<MonoManager>() : nullptr;
        if (manager != nullptr)
        {
            manager->SetDataFolder(data);
            manager->SetAssemblyNames({"VezudEngine.dll", "VezudEditor.dll", "VezudBench.dll"});
            manager->OnAfterLoad(0);
        }
        SetConsoleHook(previous, previousData);
        // Image 2 is used as the bench assembly here, and image 0 as the one holding the
        // VezudEngine classes in MathLoopData.
        MonoImage* image = manager != nullptr ? manager->GetLoadedImage(2) : nullptr;
        MonoClass* klass = image != nullptr ? mono_class_from_name(image, "VezudBench", "BenchTarget") : nullptr;
        // Any failure along the chain (runtime, manager, image or BenchTarget class) ends the
        // process with status 1, because every benchmark here needs the instance.
        if (klass == nullptr)
        {
            std::fprintf(stderr, "bench_mono: the runtime or the bench assembly did not load\n");
            std::exit(1);
        }
        behaviour = ProduceObject<MonoBehaviour>();
        // The behaviour holds the managed instance; instance caches it for the direct calls.
        behaviour->SetInstance(manager->NewScriptingObject(klass));
        instance = behaviour->GetInstance();
        method = FindInstanceMethod(klass, "Empty");
        // The unmanaged entry point of Empty, called with the instance and an exception
        // out-pointer in ThunkCall.
        thunk = GetDirectEntryPoint(method);

        // Active game objects, each with one script behaviour whose Update is empty.
        MonoClass* updateClass = mono_class_from_name(image, "VezudBench", "EmptyUpdate");
        MonoScript* script = ProduceObject<MonoScript>();
        script->Init("EmptyUpdate", "VezudBench", "VezudBench.dll", updateClass);
        // kUpdateBehaviours game objects are activated, each with an EmptyUpdate behaviour, and
        // their managed instances are kept for DirectThunkPass.
        for (int i = 0; i < kUpdateBehaviours; ++i)
        {
            Vezud::GameObject* gameObject = nullptr;
            MonoBehaviour* updater = MakeScriptedGameObject(script, &gameObject);
            gameObject->Activate();
            updateInstances.push_back(updater->GetInstance());
        }
        // All behaviours share one script, so the single entry point in the update slot serves
        // every instance in DirectThunkPass.
        updateThunk = script->GetDirectEntryPoints()[kUpdateSlot];

        // A behaviour whose one field is an array of 10,000 floats, written once; a second one reads it.
        MonoClass* holderClass = mono_class_from_name(image, "VezudBench", "FloatArrayHolder");
        MonoScript* holderScript = ProduceObject<MonoScript>();
        holderScript->Init("FloatArrayHolder", "VezudBench", "VezudBench.dll", holderClass);
        MonoBehaviour* writer = ProduceObject<MonoBehaviour>();
        writer->SetScript(PPtr<MonoScript>(holderScript));
        // 10,000 floats with element i set to i * 0.5, so index 3 holds 1.5. The array is stored
        // in the writer's "values" field and then serialised.
        MonoArray* values = mono_array_new(mono_domain_get(), mono_get_single_class(), kFloatCount);
        for (int i = 0; i < kFloatCount; ++i)
            mono_array_set(values, float, i, float(i) * 0.5F);
        mono_field_set_value(writer->GetInstance(), mono_class_get_field_from_name(holderClass, "values"), values);
        WriteObjectToBuffer(*writer, floatArrayData);
        floatArrayReader = ProduceObject<MonoBehaviour>();
        floatArrayReader->SetScript(PPtr<MonoScript>(holderScript));
        // The reader reads the bytes once during set-up; a failed read exits, so the timed reads
        // start from a known-good buffer.
        if (!ReadObjectFromBuffer(*floatArrayReader, floatArrayData.data(), floatArrayData.size()))
        {
            std::fprintf(stderr, "bench_mono: the float array did not read back\n");
            std::exit(1);
        }
    }

    // Declared after the constructor but initialised before its body runs, as all members are, so
    // the body can fill them.
    static constexpr int kUpdateBehaviours = 1000;
    std::vector<MonoObject*> updateInstances;
    void* updateThunk = nullptr;

    static constexpr int kFloatCount = 10000;
    SerializeBuffer floatArrayData;
    MonoBehaviour* floatArrayReader = nullptr;
};

MonoBenchHost& Host()
{
    static MonoBenchHost host;
    return host;
}

void ThunkCall(benchmark::State& state)
{
    MonoBenchHost& host = Host();
    // The thunk is called as a plain function that takes the instance and an out-pointer for a
    // managed exception.
    auto call = reinterpret_cast<void (*)(MonoObject*, MonoException**)>(host.thunk);
    for (auto _ : state)
    {
        // The exception pointer is reset before every call, so a value seen afterwards belongs to
        // that call.
        MonoException* exception = nullptr;
        call(host.instance, &exception);
        benchmark::DoNotOptimize(exception);
    }
}
BENCHMARK(ThunkCall);

void RuntimeInvokeCall(benchmark::State& state)
{
    MonoBenchHost& host = Host();
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        // No arguments; this API reports the exception as a MonoObject through the last parameter.
        benchmark::DoNotOptimize(mono_runtime_invoke(host.method, host.instance, nullptr, &exception));
        benchmark::DoNotOptimize(exception);
    }
}
BENCHMARK(RuntimeInvokeCall);

// The script component's call path, which picks the thunk for parameterless methods.
void BehaviourCallMethod(benchmark::State& state)
{
    MonoBenchHost& host = Host();
    for (auto _ : state)
    {
        MonoException* exception = nullptr;
        // Given both the method and the thunk, so the component's own choice of call path is what
        // gets timed.
        benchmark::DoNotOptimize(
            MonoBehaviour::CallMethod(host.behaviour, host.method, host.thunk, nullptr, &exception));
    }
}
BENCHMARK(BehaviourCallMethod);

constexpr int kFrames = 1000;

// 1,000 frames of the update pass over 1,000 script behaviours with an empty Update.
void ScriptUpdatePass(benchmark::State& state)
{
    // Called only so the behaviours exist; the loop then times the manager's update pass 1,000
    // times per iteration.
    Host();
    for (auto _ : state)
        for (int frame = 0; frame < kFrames; ++frame)
            BehaviourManagerInstance().Update();
}
BENCHMARK(ScriptUpdatePass)->Unit(benchmark::kMillisecond);

// The same calls made straight through the thunk from a plain loop.
void DirectThunkPass(benchmark::State& state)
{
    MonoBenchHost& host = Host();
    // The same thunk on each stored instance: 1,000 frames x 1,000 instances = 1,000,000 calls per
    // iteration.
    auto call = reinterpret_cast<void (*)(MonoObject*, MonoException**)>(host.updateThunk);
    for (auto _ : state)
        for (int frame = 0; frame < kFrames; ++frame)
            for (MonoObject* instance : host.updateInstances)
            {
                MonoException* exception = nullptr;
                call(instance, &exception);
                benchmark::DoNotOptimize(exception);
            }
}
BENCHMARK(DirectThunkPass)->Unit(benchmark::kMillisecond);

// A script behaviour's 10,000-element float array read from its bytes (a new managed array each time).
void ScriptFloatArrayRead(benchmark::State& state)
{
    MonoBenchHost& host = Host();
    // The whole serialised behaviour is read into the same reader each time; the bool result is
    // kept so the read isn't dropped.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ReadObjectFromBuffer(*host.floatArrayReader, host.floatArrayData.data(), host.floatArrayData.size()));
}
BENCHMARK(ScriptFloatArrayRead);

// The same bytes with one copy.
void OneCopyOfTheBytes(benchmark::State& state)
{
    MonoBenchHost& host = Host();
    // The destination is allocated once outside the loop, so only the copy is timed.
    std::vector<UInt8> destination(host.floatArrayData.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), host.floatArrayData.data(), host.floatArrayData.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(OneCopyOfTheBytes);

// What every read of the field must do in the runtime: allocate a managed array of that length.
void ManagedFloatArrayNew(benchmark::State& state)
{
    Host();
    // Called only so that the domain exists before allocating.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            mono_array_new(mono_domain_get(), mono_get_single_class(), MonoBenchHost::kFloatCount));
}
BENCHMARK(ManagedFloatArrayNew);

// 4,096 points rotated by one quaternion and normalised, in managed arrays.
struct MathLoopData
{
    static constexpr int kCount = 4096;
    MonoArray* rotation = nullptr;
    MonoArray* points = nullptr;
    MonoArray* results = nullptr;
    MonoArray* rotations = nullptr;
    UInt32 handles[4] = {};
    void* rotateAll = nullptr;
    void* eulerAll = nullptr;
    void* normalizeAll = nullptr;
    // Normalised once; the same rotation is written into the managed array and used by the native
    // loop.
    Quaternionf q = Normalize(Quaternionf(0.1F, 0.7F, -0.3F, 0.64F));
    std::vector<Vector3f> nativePoints;
    std::vector<Vector3f> nativeResults;
    std::vector<Quaternionf> nativeRotations;

    MathLoopData()
    {
        Host();
        // The bench loops come from image 2, and Vector3 and Quaternion from image 0; a missing
        // class exits before any array is made.
        MonoImage* image = GetMonoManager().GetLoadedImage(2);
        MonoClass* loops = mono_class_from_name(image, "VezudBench", "MathLoops");
        MonoClass* vector3 = mono_class_from_name(GetMonoManager().GetLoadedImage(0), "VezudEngine", "Vector3");
        MonoClass* quaternion = mono_class_from_name(GetMonoManager().GetLoadedImage(0), "VezudEngine", "Quaternion");
        if (loops == nullptr || vector3 == nullptr || quaternion == nullptr)
        {
            std::fprintf(stderr, "bench_mono: the math loop classes did not load\n");
            std::exit(1);
        }
        rotation = mono_array_new(mono_domain_get(), quaternion, 1);
        points = mono_array_new(mono_domain_get(), vector3, kCount);
        results = mono_array_new(mono_domain_get(), vector3, kCount);
        // The second argument pins each array, so the garbage collector neither moves nor frees
        // them while the benchmarks pass their pointers on every iteration.
        handles[0] = mono_gchandle_new(reinterpret_cast<MonoObject*>(rotation), true);
        handles[1] = mono_gchandle_new(reinterpret_cast<MonoObject*>(points), true);
        handles[2] = mono_gchandle_new(reinterpret_cast<MonoObject*>(results), true);
        rotations = mono_array_new(mono_domain_get(), quaternion, kCount);
        handles[3] = mono_gchandle_new(reinterpret_cast<MonoObject*>(rotations), true);
        mono_array_set(rotation, Quaternionf, 0, q);
        for (int i = 0; i < kCount; ++i)
        {
            // The point pattern repeats with periods 17, 5 and 11; for example, i = 18 gives (-7,
            // 0.75, -3.5) and i = 110 gives the zero vector.
            const Vector3f p(float(i % 17) - 8.0F, float(i % 5) * 0.25F, float(i % 11) * -0.5F);
            nativePoints.push_back(p);
            // The same points go into the native vector and the managed array, so both sides
            // transform identical input.
            mono_array_set(points, Vector3f, i, p);
        }
        nativeResults.resize(kCount);
        nativeRotations.resize(kCount);
        // The parameter counts 2, 3 and 2 match the casts below, where each call adds a trailing
        // exception out-pointer.
        eulerAll = GetDirectEntryPoint(mono_class_get_method_from_name(loops, "EulerAll", 2));
        rotateAll = GetDirectEntryPoint(mono_class_get_method_from_name(loops, "RotateAll", 3));
        normalizeAll = GetDirectEntryPoint(mono_class_get_method_from_name(loops, "NormalizeAll", 2));
    }
};

MathLoopData& MathData()
{
    static MathLoopData data;
    return data;
}

void ScriptRotateVectors(benchmark::State& state)
{
    MathLoopData& data = MathData();
    auto call = reinterpret_cast<void (*)(MonoArray*, MonoArray*, MonoArray*, MonoException**)>(data.rotateAll);
    for (auto _ : state)
    {
        MonoException* exception = nullptr;
        call(data.rotation, data.points, data.results, &exception);
        benchmark::DoNotOptimize(exception);
        // The managed code writes into the results array behind the compiler's back, so
        // ClobberMemory keeps the iteration from being folded away.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ScriptRotateVectors);

void EngineRotateVectors(benchmark::State& state)
{
    MathLoopData& data = MathData();
    for (auto _ : state)
    {
        for (int i = 0; i < MathLoopData::kCount; ++i)
            data.nativeResults[i] = RotateVectorByQuat(data.q, data.nativePoints[i]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(EngineRotateVectors);

void ScriptNormalizeVectors(benchmark::State& state)
{
    MathLoopData& data = MathData();
    auto call = reinterpret_cast<void (*)(MonoArray*, MonoArray*, MonoException**)>(data.normalizeAll);
    for (auto _ : state)
    {
        MonoException* exception = nullptr;
        call(data.points, data.results, &exception);
        benchmark::DoNotOptimize(exception);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ScriptNormalizeVectors);

// The scripts' rule: zero at or below the cut-off.
void EngineNormalizeVectors(benchmark::State& state)
{
    MathLoopData& data = MathData();
    for (auto _ : state)
    {
        for (int i = 0; i < MathLoopData::kCount; ++i)
        {
            const Vector3f& p = data.nativePoints[i];
            const float length = Magnitude(p);
            // Points no longer than epsilon map to zero: i = 110 gives (0, 0, 0) and so a zero
            // result, while i = 0 gives (-8, 0, 0), length 8, and so (-1, 0, 0).
            data.nativeResults[i] = length > Vector3f::epsilon ? p / length : Vector3f::zero;
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(EngineNormalizeVectors);

// 4,096 internal calls: the points taken as Euler angles in degrees.
void ScriptEulerCalls(benchmark::State& state)
{
    MathLoopData& data = MathData();
    auto call = reinterpret_cast<void (*)(MonoArray*, MonoArray*, MonoException**)>(data.eulerAll);
    for (auto _ : state)
    {
        MonoException* exception = nullptr;
        // Writes one quaternion per point into the pinned rotations array.
        call(data.points, data.rotations, &exception);
        benchmark::DoNotOptimize(exception);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ScriptEulerCalls);

void EngineEulerCalls(benchmark::State& state)
{
    MathLoopData& data = MathData();
    for (auto _ : state)
    {
        for (int i = 0; i < MathLoopData::kCount; ++i)
            data.nativeRotations[i] = EulerToQuaternion(data.nativePoints[i] * 0.017453292F);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(EngineEulerCalls);

// transform.position read and written 1,000 times per managed call on a transform two levels below a root,
// against the same GetPosition / SetPosition loop in C++; and the same native work in each registration form.
void PositionGet(MonoObject* self, Vector3f* position)
{
    // If the wrapper resolves to no loaded transform, position is left untouched and nothing is
    // reported to the caller.
    if (Transform* transform = RequireLoadedNativeObject<Transform>(self))
        *position = transform->GetPosition();
}

void PositionSet(MonoObject* self, const Vector3f* position)
{
    if (Transform* transform = RequireLoadedNativeObject<Transform>(self))
        transform->SetPosition(*position);
}

struct PositionLoopData
{
    Transform* leaf = nullptr;
    MonoObject* wrapper = nullptr;
    UInt32 handle = 0;
    void* move = nullptr;
    void* moveDefault = nullptr;
    void* moveRaw = nullptr;

    PositionLoopData()
    {
        Host();
        // The same two native functions are registered under four managed names, as two default
        // internal calls and two raw ones, before any of the loops' entry points are fetched
        // below.
        mono_add_internal_call("VezudBench.PositionCalls::GetDefault",
                               reinterpret_cast<const void*>(&ScriptingInternalCall<&PositionGet>::Entry));
        mono_add_internal_call("VezudBench.PositionCalls::SetDefault",
                               reinterpret_cast<const void*>(&ScriptingInternalCall<&PositionSet>::Entry));
        mono_dangerous_add_raw_internal_call(
            "VezudBench.PositionCalls::GetRaw",
            reinterpret_cast<const void*>(&ScriptingInternalCall<&PositionGet>::Entry));
        mono_dangerous_add_raw_internal_call(
            "VezudBench.PositionCalls::SetRaw",
            reinterpret_cast<const void*>(&ScriptingInternalCall<&PositionSet>::Entry));
        Transform* parent = nullptr;
        // Three game objects, each transform parented to the previous one, so the leaf is two
        // levels below the root and its world position depends on both parents' rotation and 1.5
        // scale.
        for (int level = 0; level < 3; ++level)
        {
            Vezud::GameObject* gameObject = ProduceObject<Vezud::GameObject>();
            gameObject->ResetToDefaults();
            Transform* transform = ProduceObject<Transform>();
            transform->ResetToDefaults();
            gameObject->AddComponentInternal(transform);
            gameObject->Activate();
            transform->SetLocalTRS(Vector3f(1.0F, float(level), -2.0F),
                                   AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.3F * float(level + 1)),
                                   Vector3f(1.5F, 1.5F, 1.5F));
            if (parent != nullptr)
                transform->SetParent(parent, 0);
            parent = transform;
        }
        leaf = parent;
        wrapper = GetOrCreateScriptingWrapper(leaf);
        // The pinned handle keeps the leaf's wrapper alive across all iterations.
        handle = mono_gchandle_new(wrapper, true);
        MonoClass* loops = mono_class_from_name(GetMonoManager().GetLoadedImage(2), "VezudBench", "PositionLoops");
        // The wrapper check sits after the handle is made, but any failure still exits before an
        // entry point is fetched.
        if (loops == nullptr || wrapper == nullptr)
        {
            std::fprintf(stderr, "bench_mono: the position loops did not load\n");
            std::exit(1);
        }
        move = GetDirectEntryPoint(mono_class_get_method_from_name(loops, "MovePosition", 1));
        moveDefault = GetDirectEntryPoint(mono_class_get_method_from_name(loops, "MoveDefaultForm", 1));
        moveRaw = GetDirectEntryPoint(mono_class_get_method_from_name(loops, "MoveRawForm", 1));
    }
};

PositionLoopData& PositionData()
{
    static PositionLoopData data;
    return data;
}

// Shared by the three script forms; each calls its loop once per iteration on the leaf's wrapper.
void RunPositionLoop(benchmark::State& state, void* thunk)
{
    PositionLoopData& data = PositionData();
    auto call = reinterpret_cast<void (*)(MonoObject*, MonoException**)>(thunk);
    for (auto _ : state)
    {
        MonoException* exception = nullptr;
        call(data.wrapper, &exception);
        benchmark::DoNotOptimize(exception);
    }
}

void ScriptTransformPosition(benchmark::State& state)
{
    RunPositionLoop(state, PositionData().move);
}
BENCHMARK(ScriptTransformPosition);

void ScriptPositionDefaultForm(benchmark::State& state)
{
    RunPositionLoop(state, PositionData().moveDefault);
}
BENCHMARK(ScriptPositionDefaultForm);

void ScriptPositionRawForm(benchmark::State& state)
{
    RunPositionLoop(state, PositionData().moveRaw);
}
BENCHMARK(ScriptPositionRawForm);

// Each step negates x, so after 1,000 steps (an even number) the leaf is back where it started and
// repeated iterations stay bounded.
void EngineTransformPosition(benchmark::State& state)
{
    Transform* leaf = PositionData().leaf;
    for (auto _ : state)
    {
        for (int i = 0; i < 1000; ++i)
        {
            Vector3f p = leaf->GetPosition();
            p.x = -p.x;
            leaf->SetPosition(p);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(EngineTransformPosition);

VEZUD_BENCH_RATIO("1,000 transform.position get and set: script / C++ loop", "ScriptTransformPosition",
                  "EngineTransformPosition", 1.5, true);
VEZUD_BENCH_REFERENCE("1,000 position get and set, default registration form: script / C++ loop",
                      "ScriptPositionDefaultForm", "EngineTransformPosition");
VEZUD_BENCH_REFERENCE("1,000 position get and set, raw registration form: script / C++ loop", "ScriptPositionRawForm",
                      "EngineTransformPosition");

VEZUD_BENCH_REFERENCE("4,096 Quaternion.Euler internal calls: script / engine math", "ScriptEulerCalls",
                      "EngineEulerCalls");
VEZUD_BENCH_RATIO("4,096 Quaternion * Vector3: script / engine math", "ScriptRotateVectors", "EngineRotateVectors", 2.0,
                  true);
VEZUD_BENCH_RATIO("4,096 Vector3.Normalize: script / engine math", "ScriptNormalizeVectors", "EngineNormalizeVectors",
                  2.0, true);
VEZUD_BENCH_RATIO("script Update (1,000 behaviours x 1,000 frames) / direct thunk calls", "ScriptUpdatePass",
                  "DirectThunkPass", 1.1, true);
VEZUD_BENCH_RATIO("empty managed call: unmanaged thunk / mono_runtime_invoke", "ThunkCall", "RuntimeInvokeCall", 1.0,
                  true);
VEZUD_BENCH_RATIO("empty managed call: MonoBehaviour::CallMethod / mono_runtime_invoke", "BehaviourCallMethod",
                  "RuntimeInvokeCall", 1.0, true);
VEZUD_BENCH_RATIO("script behaviour read, 10,000-float array / one copy of its bytes", "ScriptFloatArrayRead",
                  "OneCopyOfTheBytes", 2.0, true);
VEZUD_BENCH_RATIO("script behaviour read, 10,000-float array / the managed array's allocation alone",
                  "ScriptFloatArrayRead", "ManagedFloatArrayNew", 1.2, true);
} // namespace

namespace
{
// A game object with 8 components, the camera last, and the static script methods that read them 1,000 times.
struct ComponentAccessHost
{
    static constexpr int kCalls = 1000;
    Vezud::GameObject* gameObject = nullptr;
    MonoObject* wrapper = nullptr;
    MonoMethod* transforms = nullptr;
    MonoMethod* cameras = nullptr;
    MonoMethod* nullTests = nullptr;

    ComponentAccessHost()
    {
        MonoBenchHost& host = Host();
        // Eight components with Camera last, so a type search for Camera walks past the seven
        // others; the check below exits unless the count is exactly 8.
        gameObject = CreateGameObject("Crowded", "Transform", "MeshFilter", "BoxCollider", "SphereCollider",
                                      "CapsuleCollider", "MeshCollider", "MeshRenderer", "Camera", nullptr);
        wrapper = GetOrCreateScriptingWrapper(gameObject);
        // The ComponentAccess class is looked up in the image of the host instance's class rather
        // than by index.
        MonoClass* klass = mono_class_from_name(mono_class_get_image(mono_object_get_class(host.instance)),
                                                "VezudBench", "ComponentAccess");
        transforms = mono_class_get_method_from_name(klass, "Transforms", 2);
        cameras = mono_class_get_method_from_name(klass, "Cameras", 2);
        nullTests = mono_class_get_method_from_name(klass, "NullTests", 2);
        if (gameObject->GetComponentCount() != 8 || transforms == nullptr || cameras == nullptr || nullTests == nullptr)
        {
            std::fprintf(stderr, "bench_mono: the component access set-up failed\n");
            std::exit(1);
        }
    }

    // The methods are static, so the instance is null. The arguments are the wrapper and a pointer
    // to count, as mono_runtime_invoke expects for an int parameter, and count stays alive for the
    // whole loop.
    void Run(benchmark::State& state, MonoMethod* method)
    {
        int count = kCalls;
        void* arguments[2] = {wrapper, &count};
        for (auto _ : state)
        {
            MonoObject* exception = nullptr;
            benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, arguments, &exception));
        }
    }
};

ComponentAccessHost& AccessHost()
{
    static ComponentAccessHost host;
    return host;
}

void ScriptTransformShortcut(benchmark::State& state)
{
    AccessHost().Run(state, AccessHost().transforms);
}
BENCHMARK(ScriptTransformShortcut);

void NativeQueryComponentExact(benchmark::State& state)
{
    Vezud::GameObject* gameObject = AccessHost().gameObject;
    for (auto _ : state)
        for (int i = 0; i < ComponentAccessHost::kCalls; ++i)
            benchmark::DoNotOptimize(gameObject->QueryComponentExact(Transform::GetClassIDStatic()));
}
BENCHMARK(NativeQueryComponentExact);

void ScriptGetComponentOfType(benchmark::State& state)
{
    AccessHost().Run(state, AccessHost().cameras);
}
BENCHMARK(ScriptGetComponentOfType);

void NativeQueryComponentOfType(benchmark::State& state)
{
    Vezud::GameObject* gameObject = AccessHost().gameObject;
    for (auto _ : state)
        for (int i = 0; i < ComponentAccessHost::kCalls; ++i)
            benchmark::DoNotOptimize(QueryComponentOfType(*gameObject, Camera::GetClassIDStatic(), nullptr));
}
BENCHMARK(NativeQueryComponentOfType);

void ScriptNullTest(benchmark::State& state)
{
    AccessHost().Run(state, AccessHost().nullTests);
}
BENCHMARK(ScriptNullTest);

void NativeInstanceIDTest(benchmark::State& state)
{
    const SInt32 instanceID = AccessHost().gameObject->GetInstanceID();
    for (auto _ : state)
        for (int i = 0; i < ComponentAccessHost::kCalls; ++i)
        {
            // The lookup result is compared with null, matching what the script's obj == null test
            // measures.
            benchmark::DoNotOptimize(InstanceIDToObject(instanceID) == nullptr);
        }
}
BENCHMARK(NativeInstanceIDTest);

VEZUD_BENCH_RATIO("script transform shortcut / QueryComponentExact (8 components)", "ScriptTransformShortcut",
                  "NativeQueryComponentExact", 2.0, true);
VEZUD_BENCH_RATIO("script GetComponent<Camera>() / QueryComponentOfType (8 components, camera last)",
                  "ScriptGetComponentOfType", "NativeQueryComponentOfType", 2.0, true);
VEZUD_BENCH_RATIO("script obj == null / the instance-ID test", "ScriptNullTest", "NativeInstanceIDTest", 2.0, true);
} // namespace

namespace
{
// A device over a small headless context, the script methods that draw and move pixels, and a 256 x 256 texture.
struct ScriptGraphicsHost
{
    static constexpr int kSize = 256;
    // Declared first, so it is constructed before the context and device and destroyed after them.
    LogCapture quiet; // the device's start-up lines
    HeadlessGL context{16, 16};
    GfxDevice* device = nullptr;
    void* vertices = nullptr;
    void* pixelsRoundTrip = nullptr;
    Texture2D* texture = nullptr;
    MonoObject* wrapper = nullptr;
    UInt32 handle = 0;
    // 65,536 colours; filled for the initial SetPixels and reused as the native round-trip buffer.
    std::vector<ColorRGBAf> buffer = std::vector<ColorRGBAf>(kSize * kSize);

    ScriptGraphicsHost()
    {
        MonoBenchHost& host = Host();
        MonoClass* klass = mono_class_from_name(mono_class_get_image(mono_object_get_class(host.instance)),
                                                "VezudBench", "ScriptGraphics");
        MonoMethod* verticesMethod = klass != nullptr ? mono_class_get_method_from_name(klass, "Vertices", 1) : nullptr;
        MonoMethod* pixelsMethod =
            klass != nullptr ? mono_class_get_method_from_name(klass, "PixelsRoundTrip", 1) : nullptr;
        // Method lookup comes first and the context is checked after; any failure exits, and the
        // message always includes the context's error text.
        if (!context.IsValid() || verticesMethod == nullptr || pixelsMethod == nullptr)
        {
            std::fprintf(stderr, "bench_mono: the script graphics set-up failed: %s\n", context.GetError().c_str());
            std::exit(1);
        }
        vertices = GetDirectEntryPoint(verticesMethod);
        pixelsRoundTrip = GetDirectEntryPoint(pixelsMethod);
        device = CreateGfxDeviceGLES();
        SetGfxDeviceInstance(device);
        device->SetViewport(0, 0, 16, 16);

        texture = ProduceObject<Texture2D>(0, kMemTexture);
        texture->ResetToDefaults();
        texture->InitTexture(kSize, kSize, kTexFormatARGB32, 0, 1);
        for (int i = 0; i < kSize * kSize; ++i)
            buffer[i] = ColorRGBAf(float(i % 256) / 255.0F, float(i / 256) / 255.0F, 0.5F, 1.0F);
        texture->SetPixels(0, 0, kSize, kSize, kSize * kSize, buffer.data(), 0, 0);
        wrapper = GetOrCreateScriptingWrapper(texture);
        // The pinned handle keeps the texture's wrapper alive for every script call.
        handle = mono_gchandle_new(wrapper, true);
    }
};

ScriptGraphicsHost& GraphicsHost()
{
    static ScriptGraphicsHost host;
    return host;
}

int VertexCount()
{
    return BenchWorkload(10000, 1000);
}

void ScriptImmediateVertices(benchmark::State& state)
{
    ScriptGraphicsHost& host = GraphicsHost();
    auto call = reinterpret_cast<void (*)(int, MonoException**)>(host.vertices);
    // The script and native immediate benchmarks use the same count, so their ratio compares equal
    // work.
    const int count = VertexCount();
    for (auto _ : state)
    {
        MonoException* exception = nullptr;
        call(count, &exception);
        benchmark::DoNotOptimize(exception);
    }
}
BENCHMARK(ScriptImmediateVertices);

// The script's loop in C++ on the same device.
void NativeImmediateVertices(benchmark::State& state)
{
    GfxDevice& device = *GraphicsHost().device;
    const int count = VertexCount();
    for (auto _ : state)
    {
        device.ImmediateBegin(kPrimitiveTriangles);
        for (int i = 0; i < count; i++)
        {
            // f rises by 0.0001 per vertex and serves as both the texture coordinate and the
            // vertex position, matching the script's loop.
            const float f = float(i) * 0.0001F;
            device.ImmediateTexCoordAll(f, 1.0F - f);
            device.ImmediateVertex(f, f, 0.0F);
        }
        device.ImmediateEnd();
    }
}
BENCHMARK(NativeImmediateVertices);

void ScriptGetAndSetPixels(benchmark::State& state)
{
    ScriptGraphicsHost& host = GraphicsHost();
    auto call = reinterpret_cast<void (*)(MonoObject*, MonoException**)>(host.pixelsRoundTrip);
    for (auto _ : state)
    {
        MonoException* exception = nullptr;
        call(host.wrapper, &exception);
        benchmark::DoNotOptimize(exception);
    }
}
BENCHMARK(ScriptGetAndSetPixels);

// The same two texture calls through a native buffer.
void NativeGetAndSetPixels(benchmark::State& state)
{
    ScriptGraphicsHost& host = GraphicsHost();
    const int size = ScriptGraphicsHost::kSize;
    for (auto _ : state)
    {
        // GetPixels and then SetPixels of the whole 256 x 256 texture through one reused native
        // buffer, so no allocation is timed.
        host.texture->GetPixels(0, 0, size, size, 0, host.buffer.data());
        host.texture->SetPixels(0, 0, size, size, size * size, host.buffer.data(), 0, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(NativeGetAndSetPixels);

// What every script GetPixels must do besides reading the pixels: allocate a managed Color[] of 65,536 (1 MiB,
// which the runtime maps afresh each time) and touch its pages once.
void ManagedColorArrayNewAndTouch(benchmark::State& state)
{
    GraphicsHost();
    // Called for its side effect: GraphicsHost() brings up the runtime and device before the array
    // class is fetched.
    MonoClass* color = GetMonoManager().GetCommonClasses().color;
    const int count = ScriptGraphicsHost::kSize * ScriptGraphicsHost::kSize;
    for (auto _ : state)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), color, count);
        // A step of 256 colours of 16 bytes is 4,096 bytes, so 65,536 / 256 = 256 writes touch
        // each page of the array once.
        for (int i = 0; i < count; i += 256) // one colour per 4 KiB
            mono_array_set(array, ColorRGBAf, i, ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F));
        benchmark::DoNotOptimize(array);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ManagedColorArrayNewAndTouch);

VEZUD_BENCH_RATIO("10,000 GL.TexCoord2 + GL.Vertex3: script / the device's immediate calls", "ScriptImmediateVertices",
                  "NativeImmediateVertices", 3.0, true);
VEZUD_BENCH_RATIO("Texture2D GetPixels + SetPixels, 256 x 256: script / native calls into a native buffer",
                  "ScriptGetAndSetPixels", "NativeGetAndSetPixels", 1.3, true);
VEZUD_BENCH_REFERENCE("Texture2D GetPixels + SetPixels, 256 x 256: script / a new managed Color[65536], pages touched",
                      "ScriptGetAndSetPixels", "ManagedColorArrayNewAndTouch");
} // namespace
