#pragma once

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Testing/SceneTestSetup.h"

// The engine core with a time manager on a stepped clock and a delayed-call manager: each Tick advances the
// frame clock by exactly the step (a power of two, so deltas are exact).
class SteppedClockSceneTest : public SceneTest
{
protected:
    static constexpr double kStep = 0.125;

    void SetUp() override
    {
        SceneTest::SetUp();
        time = ProduceObject<TimeManager>();
        time->ResetToDefaults();
        time->SetFrameStep(kStep);
        // The first two frame updates start the clock; every later one moves it by a step.
        time->UpdateFrameTime();
        time->UpdateFrameTime();
        calls = ProduceObject<DelayedCallManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, time);
        ManagerContext::Instance().SetManager(ManagerContext::kDelayedCallManager, calls);
    }
    void TearDown() override
    {
        ManagerContext::Instance().SetManager(ManagerContext::kDelayedCallManager, nullptr);
        ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, nullptr);
        SceneTest::TearDown();
    }
    void Tick() { time->UpdateFrameTime(); }
    void RunDueCalls() { calls->RunDueCalls(DelayedCallManager::kRunDynamicFrameRate); }

    TimeManager* time = nullptr;
    DelayedCallManager* calls = nullptr;
};
