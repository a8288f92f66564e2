// The player loop's own cost per frame: one frame with 1,000 game objects and no behaviours, against the same
// frame on an empty scene. Without behaviours, renderers or physics the frame should not grow with the scene.

#include <benchmark/benchmark.h>

#include <vector>

#include "PlatformDependent/dAvodaVovoru/PlayerEntryPoints.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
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

void PlayerLoopEmptyScene(benchmark::State& state)
{
    if (!StartPlayer())
    {
        state.SkipWithError("the player did not start on the data folder");
        return;
    }
    for (auto _ : state)
        PlayerLoop(false, true);
}
BENCHMARK(PlayerLoopEmptyScene);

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

VEZUD_BENCH_RATIO("player loop frame, 1,000 game objects / empty scene", "PlayerLoop1000GameObjects",
                  "PlayerLoopEmptyScene", 1.10, true);
