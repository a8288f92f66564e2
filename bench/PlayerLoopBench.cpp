// The player loop's own cost per frame: one frame on a scene of 1,000 game objects without behaviours, against
// the same frame's work done plainly, the managers' steps called one after the other in the loop's order. Neither
// walks the scene's objects, so the frame does not grow with the scene, and the loop's table and checks add
// little to the steps.

#include <benchmark/benchmark.h>

#include <vector>

#include "PlatformDependent/dAvodaVovoru/PlayerEntryPoints.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/ScreenManager.h"
#include "bench/BenchRatio.h"

namespace
{
constexpr int kGameObjectCount = 1000;

// The player started once on the built data folder as the shell starts it (the scripting runtime first, since the
// boot scene holds scripts), headless (no graphics device), with stepped time so the frame is never paced; the
// boot scene is then cleared.
bool StartPlayer()
{
    static const bool s_Started = []
    {
        if (!DefaultPlayerEngineHooks().startScripting(VEZUD_BENCH_DATA_DIR "/Managed") ||
            !PlayerInitEngineNoGraphics(VEZUD_BENCH_DATA_DIR, VEZUD_BENCH_DATA_DIR "/..") ||
            !PlayerInitEngineGraphics())
            return false;
        LoadFirstScene();
        DestroySceneObjects();
        GetTimeManagerPtr()->SetFrameStep(0.02);
        PlayerLoop(false, true);
        return true;
    }();
    return s_Started;
}

// One frame's work without the loop: the managers that do work called directly, in the loop's order (the steps of
// subsystems that are not there yet do nothing and are left out).
void PlainFrame()
{
    InputManager* input = GetInputManagerPtr();
    ScreenManager* screen = GetScreenManagerPtr();
    GfxDevice* device = GfxDeviceInstance();
    TimeManager* time = GetTimeManagerPtr();
    DelayedCallManager* calls = GetDelayedCallManagerPtr();
    const bool behaviours = BehaviourManagersExist();

    if (input != nullptr && screen != nullptr)
    {
        const Vector2f& mouse = input->mousePosition;
        screen->SetMouseInsideWindow(mouse.x >= 0.0f && mouse.x <= float(screen->GetWidth()) && mouse.y >= 0.0f &&
                                     mouse.y <= float(screen->GetHeight()));
    }
    if (device != nullptr)
    {
        device->PresentFrame();
        device->ResetFrameStats();
        device->BeginFrame();
    }
    time->WaitForTargetFrameRate(float(GetFrameWaitRate()));
    time->UpdateFrameTime();
    PreloadManagerInstance().UpdatePreloading();
    if (input != nullptr)
        input->ProcessInput();
    calls->RunDueCalls(4);
    while (time->AdvanceFixedStep())
    {
        if (behaviours)
            FixedBehaviourManagerInstance().Update();
        calls->RunDueCalls(1);
    }
    GUIEventManagerProcessQueuedEvents();
    if (behaviours)
        BehaviourManagerInstance().Update();
    calls->RunDueCalls(2);
    if (behaviours)
        LateBehaviourManagerInstance().Update();
    calls->RunDueCalls(2);
    if (behaviours)
        UpdateManagerInstance().Update();
    if (RenderManager* renderManager = GetRenderManagerPtr())
    {
        renderManager->RenderOffscreenCameras();
        renderManager->RenderOnscreenCameras();
    }
    calls->RunDueCalls(32);
    if (device != nullptr)
        device->EndFrame();
    if (screen != nullptr)
        screen->ApplyPendingChanges();
    if (input != nullptr)
        input->EndFrame();
    GetMemoryManager().EndOfFrameCheck();
}

void PlainFrame1000GameObjects(benchmark::State& state)
{
    if (!StartPlayer())
    {
        state.SkipWithError("the player did not start on the data folder");
        return;
    }
    for (int i = 0; i < kGameObjectCount; ++i)
        CreateGameObject("Bench", "Transform", nullptr);
    for (auto _ : state)
        PlainFrame();
    DestroySceneObjects();
}
BENCHMARK(PlainFrame1000GameObjects);

void PlayerLoop1000GameObjects(benchmark::State& state)
{
    if (!StartPlayer())
    {
        state.SkipWithError("the player did not start on the data folder");
        return;
    }
    for (int i = 0; i < kGameObjectCount; ++i)
        CreateGameObject("Bench", "Transform", nullptr);
    for (auto _ : state)
        PlayerLoop(false, true);
    DestroySceneObjects();
}
BENCHMARK(PlayerLoop1000GameObjects);
} // namespace

VEZUD_BENCH_RATIO("player loop frame, 1,000 game objects / the same steps called plainly", "PlayerLoop1000GameObjects",
                  "PlainFrame1000GameObjects", 1.10, true);
