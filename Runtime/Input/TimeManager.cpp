#include "Runtime/Input/TimeManager.h"

#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Clock.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const float kDefaultFixedTimestep = 0.02F;
const float kDefaultMaximumTimestep = 0.33333334F;
const float kMinimumFixedTimestep = 0.0001F;
const float kMaximumFixedTimestep = 10.0F;
// The delta of a frame that has no measured time: the first one, and the first after a pause.
const double kStandInDeltaTime = 0.02;
const double kMinimumFrameDelta = 0.00001;

float SafeInverse(float x)
{
    return x > 0.00001F ? 1.0F / x : 1.0F;
}

void SleepOnThread(double seconds)
{
    Thread::Sleep(seconds);
}
} // namespace

TimeManager::Clock TimeManager::MonotonicClock()
{
    return Clock{&GetTimeSinceStartup, &SleepOnThread};
}

TimeManager::TimeManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_FixedTime{0.0, 0.0, kDefaultFixedTimestep, 0.0F, 0.0F}
    , m_DynamicTime{}
    , m_ActiveTime{}
    , m_FirstFrame(true)
    , m_FirstFrameAfterPause(true)
    , m_FirstFixedFrame(true)
    , m_FrameCount(0)
    , m_RenderFrameCount(0)
    , m_CaptureFrameRate(0)
    , m_ZeroTime(0.0)
    , m_StartupTime(0.0)
    , m_LevelLoadOffset(0.0)
    , m_RealTime(0.0)
    , m_InFixedStep(false)
    , m_TimeScale(1.0F)
    , m_MaximumTimestep(kDefaultMaximumTimestep)
    , m_FrameWaitReference(0.0)
    , m_Clock(MonotonicClock())
    , m_FrameStep(0.0)
    , m_SteppedNow(0.0)
{
    ResetClock();
}

template <class TransferFunction> void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
}

void TimeManager::OnAfterLoad(int)
{
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
    m_FixedTime.inverseDeltaTime = SafeInverse(m_FixedTime.deltaTime);
}

void TimeManager::ClampSettings()
{
    // Written so that a timestep that is not a number ends at the minimum.
    float& fixedStep = m_FixedTime.deltaTime;
    if (!(fixedStep >= kMinimumFixedTimestep))
        fixedStep = kMinimumFixedTimestep;
    else if (fixedStep > kMaximumFixedTimestep)
        fixedStep = kMaximumFixedTimestep;
    if (!(m_MaximumTimestep >= fixedStep))
        m_MaximumTimestep = fixedStep;
}

void TimeManager::ResetClock()
{
    m_DynamicTime.currentTime = m_DynamicTime.lastTime = 0.0;
    m_FixedTime.currentTime = m_FixedTime.lastTime = 0.0;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;
    m_FixedTime.inverseDeltaTime = SafeInverse(m_FixedTime.deltaTime);
    // Play mode, which the player always is in.
    m_DynamicTime.deltaTime = static_cast<float>(kStandInDeltaTime);
    m_DynamicTime.inverseDeltaTime = 50.0F;
    m_DynamicTime.smoothDeltaTime = 0.0F;
    m_ActiveTime = m_DynamicTime;
    m_InFixedStep = false;
    m_FirstFrame = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrame = true;
    m_LevelLoadOffset = 0.0;
    m_CaptureFrameRate = 0;
    m_RealTime = 0.0;
    m_ZeroTime = m_StartupTime = Now();
}

void TimeManager::ApplyDynamicTime(double time)
{
    ApplyDynamicTimeAt(time, Now());
}

void TimeManager::ApplyDynamicTimeAt(double time, double now)
{
    TimeHolder& clock = m_DynamicTime;
    clock.lastTime = clock.currentTime;
    clock.currentTime = time;
    clock.deltaTime = time == 0.0 ? static_cast<float>(kStandInDeltaTime) : static_cast<float>(time - clock.lastTime);
    clock.inverseDeltaTime = SafeInverse(clock.deltaTime);
    clock.smoothDeltaTime =
        clock.smoothDeltaTime == 0.0F ? clock.deltaTime : clock.smoothDeltaTime * 0.8F + clock.deltaTime * 0.2F;
    m_ActiveTime = clock;
    // The next real-time measurement continues from here.
    m_ZeroTime = now - clock.currentTime;
}

void TimeManager::UpdateFrameTime()
{
    const double now = Now();
    // The stepped clock moves after the frame has read it: the next frame is one step later.
    if (m_FrameStep > 0.0)
        m_SteppedNow += m_FrameStep;

    ++m_FrameCount;
    ++m_RenderFrameCount;
    TimeHolder& clock = m_DynamicTime;
    if (m_CaptureFrameRate > 0)
    {
        ApplyDynamicTimeAt(clock.currentTime + m_TimeScale * (1.0 / m_CaptureFrameRate), now);
        return;
    }
    // The first frame keeps time 0 and the delta of the reset.
    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }
    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        ApplyDynamicTimeAt(clock.currentTime + m_TimeScale * kStandInDeltaTime, now);
        return;
    }

    m_RealTime = now - m_ZeroTime;
    const double elapsed = m_RealTime - clock.currentTime;
    if (elapsed > m_MaximumTimestep)
        ApplyDynamicTimeAt(clock.currentTime + m_TimeScale * m_MaximumTimestep, now);
    else if (elapsed < kMinimumFrameDelta)
        ApplyDynamicTimeAt(clock.currentTime + kMinimumFrameDelta, now);
    else if (std::fabs(m_TimeScale - 1.0F) < 0.000001F)
    {
        // Unscaled: the clock is real time, and zero time stays.
        clock.lastTime = clock.currentTime;
        clock.currentTime = m_RealTime;
        clock.deltaTime = static_cast<float>(elapsed);
        clock.inverseDeltaTime = SafeInverse(clock.deltaTime);
        clock.smoothDeltaTime =
            clock.smoothDeltaTime == 0.0F ? clock.deltaTime : clock.smoothDeltaTime * 0.8F + clock.deltaTime * 0.2F;
        m_ActiveTime = clock;
    }
    else
        ApplyDynamicTimeAt(clock.currentTime + m_TimeScale * elapsed, now);
}

bool TimeManager::AdvanceFixedStep()
{
    const double next = m_FixedTime.currentTime + m_FixedTime.deltaTime;
    if (next > m_DynamicTime.currentTime && !m_FirstFixedFrame)
    {
        m_ActiveTime = m_DynamicTime;
        m_InFixedStep = false;
        return false;
    }
    m_FixedTime.lastTime = m_FixedTime.currentTime;
    // The first step after a reset runs at the current fixed time.
    if (!m_FirstFixedFrame)
        m_FixedTime.currentTime = next;
    m_ActiveTime = m_FixedTime;
    m_FirstFixedFrame = false;
    m_InFixedStep = true;
    return true;
}

void TimeManager::SetScale(float scale)
{
    // Not a number compares false and is refused too.
    if (scale < 100.0F)
        m_TimeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0.01 and 100.");
}

void TimeManager::WaitForTargetFrameRate(float rate)
{
    // A stepped run goes as fast as it can.
    if (m_FrameStep > 0.0)
    {
        m_FrameWaitReference = Now();
        return;
    }
    double now = m_Clock.now();
    // Compared in double precision: as floats, clock readings hours into a run would compare equal across
    // whole frames and the pacing would stop.
    if (rate <= 0.0F || std::fabs(now - m_FrameWaitReference) <= 0.000001)
    {
        m_FrameWaitReference = now;
        return;
    }
    const double frameTime = 1.0 / rate - 0.0001;
    if (now - m_FrameWaitReference >= frameTime)
    {
        // A late frame restarts the pacing.
        m_FrameWaitReference = now;
        return;
    }
    m_Clock.sleep(frameTime - (now - m_FrameWaitReference));
    // The sleep ends early or late; the rest is waited out on the clock, which must keep moving.
    double checkpoint = now;
    int reads = 0;
    for (;;)
    {
        now = m_Clock.now();
        if (now - m_FrameWaitReference >= frameTime)
            break;
        if (++reads == 1000)
        {
            if (now == checkpoint)
                break;
            checkpoint = now;
            reads = 0;
        }
    }
    // Paced from the planned time, so frames do not drift.
    m_FrameWaitReference += frameTime;
}

void TimeManager::OnLevelLoaded()
{
    m_LevelLoadOffset = -m_DynamicTime.currentTime;
}

void TimeManager::SetFrameStep(double step)
{
    m_FrameStep = step > 0.0 ? step : 0.0;
    m_SteppedNow = 0.0;
    m_FrameWaitReference = 0.0;
    ResetClock();
}

void TimeManager::SetClock(const Clock& clock)
{
    m_Clock = clock;
    m_FrameWaitReference = 0.0;
    ResetClock();
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(ManagerAtIndex(ManagerContext::kTimeManager));
}

TimeManager& TimeManagerInstance()
{
    return *GetTimeManagerPtr();
}

IMPLEMENT_OBJECT_SERIALIZE(TimeManager)
IMPLEMENT_OBJECT_CLASS(TimeManager)
