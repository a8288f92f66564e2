// A call from native code into an empty managed instance method: through the runtime's unmanaged thunk
// (the direct entry point) against mono_runtime_invoke, in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RegisterMonoModules.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/BenchRatio.h"

namespace
{
struct MonoBenchHost
{
    MonoBehaviour* behaviour = nullptr;
    MonoObject* instance = nullptr;
    MonoMethod* method = nullptr;
    void* thunk = nullptr;

    MonoBenchHost()
    {
        ConsoleHook previous;
        void* previousData;
        GetConsoleHook(&previous, &previousData);
        SetConsoleHook([](LogType, const char*, void*) {}, nullptr);
        GetMemoryManager().CreateThreadTempAllocator(MemoryManager::kMainThreadTempAllocatorSize);
        Thread::SetMainThreadID(Thread::GetCurrentThreadID());
        RegisterAllClasses();
        RegisterScriptClasses();
        InitializeClassRegistry();
        MessageHandlerInstance().NumberMessages();
        RunClassInitializers();
        BuildMessageHandlerTableFromClasses();
        RegisterMonoModules();
        std::string data = VEZUD_MONO_BENCH_DATA;
        bool started = MonoManager::StartMono({data + "/Managed"}, data + "/Managed");
        MonoManager* manager = started ? ProduceObject<MonoManager>() : nullptr;
        if (manager != nullptr)
        {
            manager->SetDataFolder(data);
            manager->SetAssemblyNames({"VezudEngine.dll", "VezudEditor.dll", "VezudBench.dll"});
            manager->OnAfterLoad(0);
        }
        SetConsoleHook(previous, previousData);
        MonoImage* image = manager != nullptr ? manager->GetLoadedImage(2) : nullptr;
        MonoClass* klass = image != nullptr ? mono_class_from_name(image, "VezudBench", "BenchTarget") : nullptr;
        if (klass == nullptr)
        {
            std::fprintf(stderr, "bench_mono: the runtime or the bench assembly did not load\n");
            std::exit(1);
        }
        behaviour = ProduceObject<MonoBehaviour>();
        behaviour->SetInstance(manager->NewScriptingObject(klass));
        instance = behaviour->GetInstance();
        method = FindInstanceMethod(klass, "Empty");
        thunk = GetDirectEntryPoint(method);

        // Active game objects, each with one script behaviour whose Update is empty.
        MonoClass* updateClass = mono_class_from_name(image, "VezudBench", "EmptyUpdate");
        MonoScript* script = ProduceObject<MonoScript>();
        script->Init("EmptyUpdate", "VezudBench", "VezudBench.dll", updateClass);
        for (int i = 0; i < kUpdateBehaviours; ++i)
        {
            Vezud::GameObject* gameObject = ProduceObject<Vezud::GameObject>();
            gameObject->ResetToDefaults();
            Transform* transform = ProduceObject<Transform>();
            transform->ResetToDefaults();
            gameObject->AddComponentInternal(transform);
            MonoBehaviour* updater = ProduceObject<MonoBehaviour>();
            gameObject->AddComponentInternal(updater);
            updater->SetScript(PPtr<MonoScript>(script));
            gameObject->Activate();
            updateInstances.push_back(updater->GetInstance());
        }
        updateThunk = script->GetDirectEntryPoints()[kUpdateSlot];
    }

    static constexpr int kUpdateBehaviours = 1000;
    std::vector<MonoObject*> updateInstances;
    void* updateThunk = nullptr;
};

MonoBenchHost& Host()
{
    static MonoBenchHost host;
    return host;
}

void ThunkCall(benchmark::State& state)
{
    MonoBenchHost& host = Host();
    auto call = reinterpret_cast<void (*)(MonoObject*, MonoException**)>(host.thunk);
    for (auto _ : state)
    {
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
        benchmark::DoNotOptimize(
            MonoBehaviour::CallMethod(host.behaviour, host.method, host.thunk, nullptr, &exception));
    }
}
BENCHMARK(BehaviourCallMethod);

constexpr int kFrames = 1000;

// 1,000 frames of the update pass over 1,000 script behaviours with an empty Update.
void ScriptUpdatePass(benchmark::State& state)
{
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

VEZUD_BENCH_RATIO("script Update (1,000 behaviours x 1,000 frames) / direct thunk calls", "ScriptUpdatePass",
                  "DirectThunkPass", 1.3, true);
VEZUD_BENCH_RATIO("empty managed call: unmanaged thunk / mono_runtime_invoke", "ThunkCall", "RuntimeInvokeCall", 1.0,
                  true);
VEZUD_BENCH_RATIO("empty managed call: MonoBehaviour::CallMethod / mono_runtime_invoke", "BehaviourCallMethod",
                  "RuntimeInvokeCall", 1.0, true);
} // namespace
