#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// The game clock: the frame clock scripts read, the fixed-step clock of physics, the time scale, frame
// counts, the level-load offset and the frame-rate wait of the player loop. Main thread only.
//
// Real time is the monotonic clock. For reproducible runs the manager can read a stepped clock instead,
// which moves by exactly one frame step at every frame update (SetFrameStep).
class TimeManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager, 5, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The source of real time and of the frame wait's sleep.
    struct Clock
    {
        double (*now)();
        void (*sleep)(double seconds);
    };
    static Clock MonotonicClock();

    TimeManager(MemoryLabel label, ObjectCreationMode mode);

    void OnAfterLoad(int mode) override;
    void CheckConsistency() override { ClampSettings(); }
    // The fixed timestep to 0.0001..10; the maximum allowed timestep at least the fixed timestep.
    void ClampSettings();

    // Once per frame, by the player loop.
    void UpdateFrameTime();
    // True while another fixed step is due; the active clock is then the fixed clock.
    bool AdvanceFixedStep();
    void ApplyDynamicTime(double time);
    void ResetClock();
    // Below 100 is stored (0 and negative values too); anything else is refused with an error.
    void SetScale(float scale);
    // Paces the frame to the rate (0 or less: no pacing), on the real clock.
    void WaitForTargetFrameRate(float rate);
    // The level has loaded: the time since level load starts again.
    void OnLevelLoaded();
    // The pause state changed: the next frame advances by a fixed 0.02 x time scale.
    void OnPauseChanged() { m_FirstFrameAfterPause = true; }

    double GetRealtimeSinceStartup() const { return Now() - m_StartupTime; }

    // The active clock: the fixed step's while one runs, the frame's otherwise.
    double GetCurTime() const { return m_ActiveTime.currentTime; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.inverseDeltaTime; }
    bool IsInFixedStep() const { return m_InFixedStep; }

    // The serialized fixed timestep, and the time of the last fixed step.
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    double GetFixedTime() const { return m_FixedTime.currentTime; }
    float GetMaximumTimestep() const { return m_MaximumTimestep; }
    float GetTimeScale() const { return m_TimeScale; }
    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderFrameCount() const { return m_RenderFrameCount; }
    double GetLevelLoadOffset() const { return m_LevelLoadOffset; }
    double GetTimeSinceLevelLoad() const { return GetCurTime() + m_LevelLoadOffset; }
    // Above 0 the frame clock advances by time scale / rate per frame, whatever the real time.
    void SetCaptureFrameRate(int rate) { m_CaptureFrameRate = rate; }
    int GetCaptureFrameRate() const { return m_CaptureFrameRate; }
    double GetFrameWaitReference() const { return m_FrameWaitReference; }

    // Above 0: the stepped clock, starting at 0, in place of real time; frames are not paced. 0: real time.
    // Either way the clocks restart.
    void SetFrameStep(double step);
    double GetFrameStep() const { return m_FrameStep; }
    // Replaces the real-time source (tests); the clocks restart.
    void SetClock(const Clock& clock);

private:
    struct TimeHolder
    {
        double currentTime;
        double lastTime;
        float deltaTime;
        float smoothDeltaTime;
        float inverseDeltaTime;
    };

    double Now() const { return m_FrameStep > 0.0 ? m_SteppedNow : m_Clock.now(); }
    void ApplyDynamicTimeAt(double time, double now);

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrame;
    bool m_FirstFrameAfterPause;
    bool m_FirstFixedFrame;
    int m_FrameCount;
    int m_RenderFrameCount;
    int m_CaptureFrameRate;
    double m_ZeroTime;
    double m_StartupTime;
    double m_LevelLoadOffset;
    double m_RealTime;
    bool m_InFixedStep;
    float m_TimeScale;
    float m_MaximumTimestep;
    double m_FrameWaitReference;

    Clock m_Clock;
    double m_FrameStep;
    double m_SteppedNow;
};

// The manager at context index 7; null before the global managers are loaded.
TimeManager* GetTimeManagerPtr();
TimeManager& TimeManagerInstance();
