// A frame's GUI passes (a mouse down, then the repaint, each after its layout pass) through the GUI event manager
// over 20 scripts whose OnGUI reads the current event and takes ten control IDs, against the same OnGUI bodies
// called as often straight through their thunks, with the event and the ID list set up once.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Bindings/RegisterScriptingInternalCalls.h"
#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/GUIEventToScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RegisterMonoModules.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/ScriptedGameObject.h"
#include "bench/BenchRatio.h"

namespace
{
// Twenty scripted game objects; the setup exits unless the GUI event manager lists exactly this
// many, and the direct loop calls each body once per pass. With a mouse down and a repaint each
// making two passes, kPassesPerFrame is 2 × 2 = 4, so one iteration of the direct benchmark makes
// 4 × 20 = 80 body calls.
constexpr int kScripts = 20;
// Each event of a frame is a layout pass and its own pass for every script.
constexpr int kPassesPerFrame = 4;

// Process-wide runtime setup shared by both benchmarks: the script manager, one behaviour per
// scripted game object and the GUI entry point that the direct benchmark calls.
struct GUIBenchHost
{
    MonoManager* manager = nullptr;
    std::vector<MonoBehaviour*> scripts;
    void* thunk = nullptr;

    GUIBenchHost()
    {
        // The current console hook is saved and a hook that drops every message is installed for
        // the start-up, then restored once the runtime has started, so later log lines reach the
        // previous hook again.
        ConsoleHook previous;
        void* previousData;
        GetConsoleHook(&previous, &previousData);
        SetConsoleHook([](LogType, const char*, void*) {}, nullptr);
        GetMemoryManager().CreateThreadTempAllocator(MemoryManager::kMainThreadTempAllocatorSize);
        Thread::SetMainThreadID(Thread::GetCurrentThreadID());
        // The class registration, the message numbering and the handler table built from the
        // classes run in this order before the script modules and bindings are installed.
        RegisterAllClasses();
        RegisterScriptClasses();
        InitializeClassRegistry();
        MessageHandlerInstance().NumberMessages();
        RunClassInitializers();
        BuildMessageHandlerTableFromClasses();
        RegisterMonoModules();
        InstallScriptingBindings();
        std::string data = VEZUD_MONO_BENCH_DATA;
        // If the runtime fails to start, manager stays null, the image and class lookups below
        // yield null, and the process exits with a message.
        bool started = MonoManager::StartMono({data + "/Managed"}, data + "/Managed");
        manager = started ? ProduceObject<MonoManager>() : nullptr;
        if (manager != nullptr)
        {
            manager->SetDataFolder(data);
            // Later lookups use positions in this list: image 2 for the bench's script class and
            // image 0 for GUIUtility.
            manager->SetAssemblyNames({"VezudEngine.dll", "VezudEditor.dll", "VezudBench.dll"});
            manager->OnAfterLoad(0);
        }
        SetConsoleHook(previous, previousData);
        MonoImage* image = manager != nullptr ? manager->GetLoadedImage(2) : nullptr;
        MonoClass* klass = image != nullptr ? mono_class_from_name(image, "VezudBench", "GUIPassScript") : nullptr;
        if (klass == nullptr)
        {
            std::fprintf(stderr, "bench_gui_pass: the runtime or the bench assembly did not load\n");
            std::exit(1);
        }
        // All 20 behaviours share this one script, so a single GUI entry point serves every
        // instance.
        MonoScript* script = ProduceObject<MonoScript>();
        script->Init("GUIPassScript", "VezudBench", "VezudBench.dll", klass);
        for (int i = 0; i < kScripts; ++i)
        {
            Vezud::GameObject* gameObject = nullptr;
            MonoBehaviour* behaviour = MakeScriptedGameObject(script, &gameObject);
            // The check below expects each activated behaviour to appear in the GUI event
            // manager's script list.
            gameObject->Activate();
            scripts.push_back(behaviour);
        }
        // The direct entry point for the GUI slot; if it is null or the script count differs from
        // kScripts, the two benchmarks would not time the same bodies, so the process exits.
        thunk = script->GetDirectEntryPoints()[kGUISlot];
        if (thunk == nullptr || int(GUIEventManagerInstance().GetGUIScripts().Size()) != kScripts)
        {
            std::fprintf(stderr, "bench_gui_pass: the GUI scripts did not join the GUI\n");
            std::exit(1);
        }
    }
};

// Function-local static: the host is built on the first call and reused by both benchmarks.
GUIBenchHost& Host()
{
    static GUIBenchHost host;
    return host;
}

// The same single click at (10, 10) feeds the event manager frame and the event object of the
// direct benchmark.
GUIInputEvent MouseDown()
{
    GUIInputEvent event;
    event.type = GUIInputEvent::kMouseDown;
    event.mousePosition = Vector2f(10.0F, 10.0F);
    event.clickCount = 1;
    return event;
}

void GUIPassFrame(benchmark::State& state)
{
    // Called before the timed loop so the runtime start-up is never part of a measurement.
    Host();
    GUIEventManager& gui = GUIEventManagerInstance();
    for (auto _ : state)
    {
        // One iteration is one frame: the queued mouse down is processed, then the repaint is
        // sent, each with its own layout pass.
        gui.QueueEvent(MouseDown());
        gui.ProcessQueuedEvents();
        gui.SendRepaintEvent();
    }
}
BENCHMARK(GUIPassFrame);

// The same bodies as often, through their thunks, inside one pass set up beforehand; each body's list starts
// from its first ID as in a pass of its own.
void GUIBodiesThroughThunks(benchmark::State& state)
{
    GUIBenchHost& host = Host();
    // Each script's instance, its GUI ID list and the native record behind that list's first field
    // are gathered once, outside the timing.
    const CommonScriptingClasses& common = host.manager->GetCommonClasses();
    std::vector<MonoObject*> instances;
    std::vector<MonoObject*> lists;
    std::vector<IDList*> records;
    for (MonoBehaviour* script : host.scripts)
    {
        instances.push_back(script->GetInstance());
        lists.push_back(script->GetOrCreateGUIIDList());
        records.push_back(static_cast<IDList*>(GetFirstFieldPointer(lists.back())));
    }
    GUIInputEvent down = MouseDown();
    // The event, the begin arguments (the first script's instance ID and ID list) and the begin
    // call run once, so a single GUI pass surrounds every timed call and is closed after the loop.
    MonoObject* event = NewScriptingGUIEvent(down);
    SInt32 zero = 0, one = 1, id = host.scripts[0]->GetInstanceID();
    void* begin[5] = {event, &zero, &id, &one, lists[0]};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(common.setBeginGUIArguments, nullptr, begin, &exception);
    mono_runtime_invoke(common.beginGUI, nullptr, nullptr, &exception);
    // The thunk takes the instance and an out-parameter for a thrown exception.
    auto call = reinterpret_cast<void (*)(MonoObject*, MonoException**)>(host.thunk);
    // The static s_CurrentIDList field of GUIUtility is looked up once; its vtable is needed to
    // set the static value inside the loop.
    MonoClass* utility = mono_class_from_name(host.manager->GetLoadedImage(0), "VezudEngine", "GUIUtility");
    MonoClassField* current = mono_class_get_field_from_name(utility, "s_CurrentIDList");
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), utility);
    for (auto _ : state)
        for (int pass = 0; pass < kPassesPerFrame; ++pass)
            for (int i = 0; i < kScripts; ++i)
            {
                // Before each call, the current ID list is pointed at this script's list and its
                // position is zeroed, so each call reads its list from the start rather than from
                // where the previous call left it.
                mono_field_static_set_value(vtable, current, lists[i]);
                records[i]->position = 0;
                MonoException* thrown = nullptr;
                call(instances[i], &thrown);
                // Keeps the exception slot observed so the call and its out-parameter are not
                // optimised away.
                benchmark::DoNotOptimize(thrown);
            }
    // Ends the pass opened before the loop, with the first script's list as at its start.
    SInt32 type = 0;
    void* end[3] = {&type, &zero, lists[0]};
    mono_runtime_invoke(common.endGUI, nullptr, end, &exception);
}
BENCHMARK(GUIBodiesThroughThunks);
} // namespace

// Reports the event manager frame's time against the direct calls; the label's numbers match
// kScripts and the ten IDs each body takes.
VEZUD_BENCH_RATIO("GUI event manager frame / the OnGUI bodies through their thunks (20 scripts, a mouse down and "
                  "the repaint, 10 control IDs each)",
                  "GUIPassFrame", "GUIBodiesThroughThunks", 2.0, true);
