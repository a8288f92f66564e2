// One GUI frame (the layout event, then the repaint into the headless framebuffer) of a script drawing 100 labels
// and 100 buttons through the automatic layout, against the same 200 controls drawn at rectangles worked out
// beforehand, by a script that gets the same two events.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Bindings/RegisterScriptingInternalCalls.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RegisterMonoModules.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/HeadlessGL.h"
#include "Testing/ScriptedGameObject.h"
#include "bench/BenchRatio.h"

namespace
{
constexpr int kWidth = 480;
constexpr int kHeight = 320;

struct GUILayoutBenchHost
{
    HeadlessGL context{kWidth, kHeight};
    PathNamePersistentManager persistent;
    GfxDevice* device = nullptr;
    MonoManager* manager = nullptr;
    MonoBehaviour* laidOut = nullptr;
    MonoBehaviour* fixed = nullptr;

    // Setup runs inside a static initializer with no benchmark state to report to, so failures
    // print a line and end the process.
    [[noreturn]] static void Fail(const char* what)
    {
        std::fprintf(stderr, "bench_gui_layout: %s\n", what);
        std::exit(1);
    }

    MonoBehaviour* AddScript(MonoImage* image, const char* name)
    {
        // Looked up in the VezudBench namespace of the loaded bench image.
        MonoClass* klass = mono_class_from_name(image, "VezudBench", name);
        if (klass == nullptr)
            Fail("a bench script class is missing");
        MonoScript* script = ProduceObject<MonoScript>();
        script->Init(name, "VezudBench", "VezudBench.dll", klass);
        Vezud::GameObject* gameObject = nullptr;
        MonoBehaviour* behaviour = MakeScriptedGameObject(script, &gameObject);
        // Activated so the script can join the GUI. The constructor later requires exactly two GUI
        // scripts.
        gameObject->Activate();
        return behaviour;
    }

    GUILayoutBenchHost()
    {
        if (!context.IsValid())
            Fail(("no GL context: " + context.GetError()).c_str());
        // Drops every log line for the whole run.
        SetConsoleHook([](LogType, const char*, void*) {}, nullptr);
        SetPersistentManagerInstance(&persistent);
        persistent.SetPathRemap(kBuiltinResourcesPath, VEZUD_BENCH_DATA_DIR "/vezud default resources");
        GetMemoryManager().CreateThreadTempAllocator(MemoryManager::kMainThreadTempAllocatorSize);
        Thread::SetMainThreadID(Thread::GetCurrentThreadID());
        RegisterAllClasses();
        RegisterScriptClasses();
        InitializeClassRegistry();
        MessageHandlerInstance().NumberMessages();
        ManagerContext::Instance().InitializeClassIDs();
        ScreenManager::Create();
        // Sets the screen to the same 480 x 320 as the context and viewport.
        ScreenManagerInstance().SetResolutionImmediate(kWidth, kHeight, false, 0);
        device = CreateGfxDeviceGLES();
        SetGfxDeviceInstance(device);
        device->SetViewport(0, 0, kWidth, kHeight);
        InitializeEngineGraphics();
        RenderManager* renderManager = ProduceObject<RenderManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, renderManager);
        renderManager->SetWindowRect(Rectf(0.0F, 0.0F, float(kWidth), float(kHeight)));
        RegisterMonoModules();
        InstallScriptingBindings();
        std::string data = VEZUD_MONO_BENCH_DATA;
        // The Managed folder under the bench data is used both as the search path and as the
        // runtime folder.
        bool started = MonoManager::StartMono({data + "/Managed"}, data + "/Managed");
        manager = started ? ProduceObject<MonoManager>() : nullptr;
        if (manager != nullptr)
        {
            manager->SetDataFolder(data);
            // The order matters: index 2, VezudBench.dll, is the image fetched right after.
            manager->SetAssemblyNames({"VezudEngine.dll", "VezudEditor.dll", "VezudBench.dll"});
            manager->OnAfterLoad(0);
        }
        // Without the game's skin in these resources every pass would log its absence.
        MonoImage* image = manager != nullptr ? manager->GetLoadedImage(2) : nullptr;
        if (image == nullptr)
            Fail("the runtime or the bench assembly did not load");
        laidOut = AddScript(image, "GUILayoutBenchScript");
        fixed = AddScript(image, "GUIFixedRectsBenchScript");
        if (int(GUIEventManagerInstance().GetGUIScripts().Size()) != 2)
            Fail("the GUI scripts did not join the GUI");
        // Both scripts draw the same controls at the same places.
        const int laidOutPixels = LitPixels(laidOut);
        // A frame with no lit pixels is rejected, as is any difference between the two scripts'
        // counts.
        if (laidOutPixels == 0 || laidOutPixels != LitPixels(fixed))
            Fail("the two scripts did not draw the same frame");
    }

    // Samples every second pixel in both directions, 240 x 160 = 38,400 points. A sample counts if
    // any color channel exceeds 100 on the black clear.
    int LitPixels(MonoBehaviour* script)
    {
        Use(script);
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearAll, black, 1.0F, 0);
        GUIEventManagerInstance().SendRepaintEvent();
        device->Finish();
        int lit = 0;
        for (int y = 0; y < kHeight; y += 2)
            for (int x = 0; x < kWidth; x += 2)
            {
                unsigned char rgba[4];
                context.ReadPixel(x, y, rgba);
                if (rgba[0] > 100 || rgba[1] > 100 || rgba[2] > 100)
                    ++lit;
            }
        return lit;
    }

    // Only one of the two scripts takes part in a frame.
    void Use(MonoBehaviour* script)
    {
        // Enables exactly the given script and disables the other. Passing neither disables both.
        laidOut->SetEnabled(script == laidOut);
        fixed->SetEnabled(script == fixed);
    }
};

GUILayoutBenchHost& Host()
{
    static GUILayoutBenchHost host;
    return host;
}

// Takes a member pointer so both benchmarks share one loop. The script is chosen once, before
// timing.
void Frame(benchmark::State& state, MonoBehaviour* GUILayoutBenchHost::*script)
{
    GUILayoutBenchHost& host = Host();
    host.Use(host.*script);
    GUIEventManager& gui = GUIEventManagerInstance();
    const float black[4] = {0, 0, 0, 1};
    for (auto _ : state)
    {
        // Each iteration clears to black, sends the GUI event, and waits for the GPU, as LitPixels
        // does without the readback.
        host.device->Clear(kGfxClearAll, black, 1.0F, 0);
        gui.SendRepaintEvent();
        host.device->Finish();
    }
}

void GUILayoutFrame(benchmark::State& state)
{
    Frame(state, &GUILayoutBenchHost::laidOut);
}
BENCHMARK(GUILayoutFrame);

void GUIFixedRectsFrame(benchmark::State& state)
{
    Frame(state, &GUILayoutBenchHost::fixed);
}
BENCHMARK(GUIFixedRectsFrame);
} // namespace

VEZUD_BENCH_RATIO("GUI frame of 100 laid-out labels and 100 laid-out buttons / the same controls at worked-out "
                  "rectangles (the layout event and the repaint into the headless framebuffer)",
                  "GUILayoutFrame", "GUIFixedRectsFrame", 1.3, true);
