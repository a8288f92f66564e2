// The input update of one frame with 10 fingers moving and 30 axes: the touch event, the frame advance with the
// mouse emulation and the GUI's events, the axes and the end of the frame; against a plain loop that moves 10
// touch records, averages them and steps 30 button axes over a flat key array.

#include <benchmark/benchmark.h>

#include <cmath>

#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "bench/BenchRatio.h"

namespace
{
// Ten fingers and 30 axes, advanced at 60 frames a second.
constexpr int kTouches = 10;
constexpr int kAxes = 30;
constexpr float kDeltaTime = 1.0f / 60.0f;

struct Fixture
{
    // The manager is a member and is registered with the manager context by address, so the
    // fixture is kept alive as a static.
    InputManager input{kMemBaseObject, kCreateObjectDefault};
    // Only the addresses of these chars are used, as ten distinct touch identities.
    char fingers[kTouches] = {};
    PlatformTouchList touches;

    Fixture()
    {
        ScreenManager::Create();
        // The touches' x wraps at this width of 320.
        ScreenManagerInstance().SetWidthAndHeight(320, 480);
        ManagerContext::Instance().SetManager(ManagerContext::kInputManager, &input);
        // The 17 default axes and 13 more button axes.
        for (int i = int(input.m_Axes.size()); i < kAxes; ++i)
        {
            InputAxis axis;
            axis.name = "Extra";
            // Every extra axis is driven by the same button, "mouse 0", with gravity and
            // sensitivity 3.
            axis.positiveButton = NameToKeyCode("mouse 0");
            axis.gravity = 3.0f;
            axis.sensitivity = 3.0f;
            input.m_Axes.push_back(axis);
        }
        // Input is initialised after the extra axes are added.
        InitializeInput();
        for (int i = 0; i < kTouches; ++i)
        {
            PlatformTouch touch;
            touch.identity = &fingers[i];
            // Fingers start at x = 0, 20, …, 180 and y = 100, with previous equal to current.
            touch.x = touch.previousX = 20.0f * i;
            touch.y = touch.previousY = 100.0f;
            touch.phase = kTouchBegan;
            touches.push_back(touch);
        }
        // One frame with the began phase is processed during setup, and the phases are then
        // switched to moved, so every timed frame sees ten moving touches.
        ProcessTouches(touches, touches);
        AdvanceInputFrame();
        for (PlatformTouch& touch : touches)
            touch.phase = kTouchMoved;
    }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void InputFrameUpdate(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    double time = 1.0;
    for (auto _ : state)
    {
        // Time advances by 1/60 second per frame and stamps every touch.
        time += kDeltaTime;
        for (PlatformTouch& touch : fixture.touches)
        {
            touch.previousX = touch.x;
            // Each finger moves one pixel right and wraps at 320: x = 319.5 becomes 0.5.
            touch.x = std::fmod(touch.x + 1.0f, 320.0f);
            touch.timestamp = time;
        }
        // The touch event, then the frame advance, the axes, the end of the frame and finally the
        // GUI's queued events.
        ProcessTouches(fixture.touches, fixture.touches);
        AdvanceInputFrame();
        fixture.input.ProcessInput(kDeltaTime);
        // Keeps the axis read from being optimised away.
        benchmark::DoNotOptimize(fixture.input.GetAxis("Extra"));
        fixture.input.EndFrame();
        GUIEventManagerInstance().ProcessQueuedEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(InputFrameUpdate);

struct PlainTouch
{
    float x, y, deltaX, deltaY;
};

struct PlainAxis
{
    int key;
    float value;
};

void PlainFrameUpdate(benchmark::State& state)
{
    PlainTouch touches[kTouches] = {};
    PlainAxis axes[kAxes] = {};
    // A flat array of 570 keys with only key 323 down; the axes cycle through keys 323, 324 and
    // 325, so 10 of the 30 are held.
    bool keys[570] = {};
    keys[323] = true;
    for (int i = 0; i < kAxes; ++i)
        axes[i].key = 323 + (i % 3);
    // The y mean stays 0, since the zero-initialised touches never change y.
    float mean[2] = {0, 0};
    for (auto _ : state)
    {
        float sumX = 0.0f, sumY = 0.0f;
        for (PlainTouch& touch : touches)
        {
            const float x = std::fmod(touch.x + 1.0f, 320.0f);
            touch.deltaX = x - touch.x;
            touch.x = x;
            sumX += touch.x;
            sumY += touch.y;
        }
        mean[0] = sumX / kTouches;
        mean[1] = sumY / kTouches;
        // A held axis rises by 3 × 1/60 = 0.05 per frame up to 1; the others fall by the same step
        // down to 0.
        for (PlainAxis& axis : axes)
            axis.value = keys[axis.key] ? std::fmin(axis.value + 3.0f * kDeltaTime, 1.0f)
                                        : std::fmax(axis.value - 3.0f * kDeltaTime, 0.0f);
        benchmark::DoNotOptimize(mean);
        benchmark::DoNotOptimize(axes);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PlainFrameUpdate);
} // namespace

// Compares the engine's input frame with the plain loop over the same counts of touches and axes.
VEZUD_BENCH_RATIO("input update per frame, 10 touches and 30 axes / plain loop", "InputFrameUpdate", "PlainFrameUpdate",
                  20.0, true);
