/*
 * Drives a TimeManager with a clock moved by hand and checks, against tables of expected numbers,
 * its frame clock, fixed steps, frame pacing, time-scale range, serialized settings, resets,
 * stepped clock and registration as a global manager. SetUp hands the manager FakeClock in place
 * of real time, so every real-time read goes through FakeClock::Now and every pacing sleep through
 * FakeClock::Sleep. The manager keeps its times between calls, so each case resets FakeClock and
 * then re-anchors the manager with ResetClock, ReadSettings or an unpaced wait before it checks
 * any value.
 */
#include "Runtime/Input/TimeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Testing/LogCapture.h"
#include "Testing/PlayerClasses.h"

namespace
{
// A clock the test moves by hand; every read moves it by the tick, a sleep by the time slept.
struct FakeClock
{
    // The value the next read returns; a test passes real time by adding to it.
    static double now;
    // Added after each read, so a loop that polls the clock sees it move even when sleeps do not;
    // Reset sets it to 0.
    static double tick;
    // The sum of all sleep requests since Reset, whether or not they moved the clock.
    static double slept;
    // Bounds polling loops and shows that the stepped clock never reads real time.
    static int reads;
    // When false, sleeps leave the clock where it is, so a test can check that the frame wait
    // still ends.
    static bool sleepMovesClock;

    static double Now()
    {
        // A read returns the value from before the tick: with now 100 and tick 0.000001 it returns
        // 100 and leaves 100.000001 behind.
        ++reads;
        double value = now;
        now += tick;
        return value;
    }
    static void Sleep(double seconds)
    {
        slept += seconds;
        if (sleepMovesClock)
            now += seconds;
    }
    static void Reset(double start)
    {
        now = start;
        tick = 0.0;
        slept = 0.0;
        reads = 0;
        sleepMovesClock = true;
    }
};
// The state is static and shared by every test, so each case calls Reset before it relies on any
// of these values.
double FakeClock::now = 0.0;
double FakeClock::tick = 0.0;
double FakeClock::slept = 0.0;
int FakeClock::reads = 0;
bool FakeClock::sleepMovesClock = true;

class TimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterPlayerClassesOnce();
        FakeClock::Reset(100.0);
        m_Time = ProduceObject<TimeManager>();
        ASSERT_NE(m_Time, nullptr);
        // SetClock restarts the clocks, so startup time is taken from the fake clock at 100 and
        // real time since startup counts from there.
        m_Time->SetClock(TimeManager::Clock{&FakeClock::Now, &FakeClock::Sleep});
    }
    void TearDown() override { Object::DestroyLocked(m_Time); }

    // The three serialized floats, read the way the main data file is, then checked and woken.
    bool ReadSettings(float fixedTimestep, float maximumTimestep, float timeScale)
    {
        // Three consecutive floats in serialized order: fixed timestep, maximum timestep, time
        // scale, the same order TransferAndTypeTree reads back after a write.
        float values[3] = {fixedTimestep, maximumTimestep, timeScale};
        UInt8 bytes[sizeof(values)];
        std::memcpy(bytes, values, sizeof(values));
        if (!ReadObjectFromBuffer(*m_Time, bytes, sizeof(bytes)))
            return false;
        // Clamps first, then OnAfterLoad, then ResetClock, so the clocks start from 0 with the
        // clamped timestep already in place.
        m_Time->CheckConsistency();
        m_Time->OnAfterLoad(0);
        m_Time->ResetClock();
        return true;
    }

    TimeManager* m_Time = nullptr;
};

TEST_F(TimeManagerTest, FrameTime)
{
    // One frame of a case: move real time, set the scale, optionally flag a pause, then run one
    // UpdateFrameTime and compare the clock against time and delta.
    struct Frame
    {
        double realAdvance; // real seconds before the frame
        float scale;
        bool pauseBefore;
        double time;
        float delta;
    };
    // The default maximum timestep, widened from float; a stalled frame advances by exactly this
    // times the scale.
    const double kMaximum = 0.33333334F;
    // The frames expect these rules: the first frame after a reset stays at 0, the next one
    // advances 0.02 times the scale, later frames advance the real delta times the scale, capped
    // at the maximum timestep times the scale, and a frame 0.000001 real seconds after the last
    // one advances 0.00001 unscaled, even at scale 0. With a capture rate of 25, every frame
    // advances scale / 25 instead, including the first frame and a frame after a pause.
    const struct
    {
        const char* name;
        int captureFrameRate;
        std::vector<Frame> frames;
    } cases[] = {
        {"real time",
         0,
         {
             {0.5, 1, false, 0.0, 0.02F},                                     // the first frame keeps time 0
             {0.25, 1, false, 0.02, 0.02F},                                   // the reset counts as a pause
             {0.125, 1, false, 0.145, 0.125F},                                // real time
             {2.0, 1, false, 0.145 + kMaximum, static_cast<float>(kMaximum)}, // a stall: 1/3 s only
             {0.25, 1, false, 0.395 + kMaximum, 0.25F},                       // and no catch-up
             {0.000001, 1, false, 0.39501 + kMaximum, 0.00001F},              // too close to the last frame
             {0.0, 1, false, 0.39502 + kMaximum, 0.00001F},
         }},
        {"scaled by 2",
         0,
         {
             {0.5, 2, false, 0.0, 0.02F},
             {0.25, 2, false, 0.04, 0.04F},
             {0.125, 2, false, 0.29, 0.25F},
             {2.0, 2, false, 0.29 + 2 * kMaximum, static_cast<float>(2 * kMaximum)},
             {0.25, 2, false, 0.79 + 2 * kMaximum, 0.5F},
             {0.000001, 2, false, 0.79001 + 2 * kMaximum, 0.00001F}, // not scaled
         }},
        {"time scale 0",
         0,
         {
             {0.5, 0, false, 0.0, 0.02F},
             {0.25, 0, false, 0.0, 0.02F}, // at time exactly 0 the delta is the reset's
             {0.125, 1, false, 0.125, 0.125F},
             {0.25, 0, false, 0.125, 0.0F},
             {0.5, 0, false, 0.125, 0.0F},
             {0.000001, 0, false, 0.12501, 0.00001F}, // only a too-close frame moves the clock
         }},
        {"capture frame rate 25",
         25,
         {
             {3.0, 1, false, 0.04, 0.04F},
             {0.0, 1, false, 0.08, 0.04F},
             {10.0, 0.5F, false, 0.1, 0.02F},
             {0.001, 1, true, 0.14, 0.04F},
         }},
        {"pause",
         0,
         {
             {0.5, 1, false, 0.0, 0.02F},
             {0.25, 1, false, 0.02, 0.02F},
             {0.125, 1, false, 0.145, 0.125F},
             {5.0, 1, true, 0.165, 0.02F}, // the time spent paused does not count
             {0.25, 1, false, 0.415, 0.25F},
             {5.0, 3, true, 0.475, 0.06F},
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeClock::Reset(100.0);
        m_Time->ResetClock();
        // Set after ResetClock, because ResetClock puts the capture rate back to 0.
        m_Time->SetCaptureFrameRate(c.captureFrameRate);
        int frame = 0;
        for (const Frame& f : c.frames)
        {
            SCOPED_TRACE(frame);
            FakeClock::now += f.realAdvance;
            // The scale applies to the update that follows it; 0 is accepted.
            m_Time->SetScale(f.scale);
            if (f.pauseBefore)
                m_Time->OnPauseChanged();
            m_Time->UpdateFrameTime();
            // Both counters rise by one on each update, even when a pause or a scale of 0 keeps
            // the clock still.
            EXPECT_EQ(m_Time->GetFrameCount(), ++frame);
            EXPECT_EQ(m_Time->GetRenderFrameCount(), frame);
            EXPECT_NEAR(m_Time->GetCurTime(), f.time, 1e-7);
            EXPECT_NEAR(m_Time->GetDeltaTime(), f.delta, 1e-6F);
            EXPECT_FALSE(m_Time->IsInFixedStep());
        }
    }
}

// The smoothed delta blends in each new delta with weight 0.2. The first frame after a reset
// leaves it at 0 and reports inverse 50, which is 1 / 0.02.
TEST_F(TimeManagerTest, SmoothedAndInverseDelta)
{
    const float deltas[] = {0.125F, 0.25F, 0.0625F};
    FakeClock::now += 1.0;
    m_Time->UpdateFrameTime(); // first frame: nothing moves
    EXPECT_EQ(m_Time->GetSmoothDeltaTime(), 0.0F);
    EXPECT_EQ(m_Time->GetInvDeltaTime(), 50.0F);
    m_Time->UpdateFrameTime(); // after the reset: 0.02, which starts the smoothing
    // The second frame sets the smoothed value to its 0.02 outright; blending it with the earlier
    // 0 would give 0.004.
    float smoothed = 0.02F;
    EXPECT_FLOAT_EQ(m_Time->GetSmoothDeltaTime(), smoothed);
    for (float delta : deltas)
    {
        FakeClock::now += delta;
        m_Time->UpdateFrameTime();
        // Starting from 0.02, a frame of 0.125 gives 0.016 + 0.025 = 0.041.
        smoothed = smoothed * 0.8F + delta * 0.2F;
        EXPECT_FLOAT_EQ(m_Time->GetSmoothDeltaTime(), smoothed);
        EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 1.0F / delta);
    }
    // A delta at or below 0.00001 has inverse 1.
    m_Time->SetScale(0.0F);
    // Half a second at scale 0 makes the delta exactly 0, so the inverse is 1 and nothing divides
    // by zero.
    FakeClock::now += 0.5;
    m_Time->UpdateFrameTime();
    EXPECT_EQ(m_Time->GetDeltaTime(), 0.0F);
    EXPECT_EQ(m_Time->GetInvDeltaTime(), 1.0F);
}

TEST_F(TimeManagerTest, FixedSteps)
{
    const struct
    {
        float fixedTimestep;
        std::vector<double> frameTimes;
        std::vector<int> steps;        // granted in each frame
        std::vector<double> fixedTime; // after each frame
    } cases[] = {
        // The first step runs at the current fixed time; later ones catch up one timestep at a time; a
        // step due exactly at the frame time is granted.
        {0.125F, {0.0, 0.3, 0.3, 0.375, 1.0}, {1, 2, 0, 1, 5}, {0.0, 0.25, 0.25, 0.375, 1.0}},
        // The first step is granted even before one timestep has passed.
        {0.5F, {0.25, 0.49, 0.5, 1.75}, {1, 0, 1, 2}, {0.0, 0.0, 0.5, 1.5}},
        {0.02F, {0.1, 0.1}, {6, 0}, {5 * static_cast<double>(0.02F), 5 * static_cast<double>(0.02F)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fixedTimestep);
        // Reading the settings also restarts the clocks, so each case begins at fixed time 0,
        // where the first-step rule applies.
        ASSERT_TRUE(ReadSettings(c.fixedTimestep, 1.0F, 1.0F));
        for (size_t frame = 0; frame < c.frameTimes.size(); ++frame)
        {
            SCOPED_TRACE(frame);
            // Bypasses real time entirely; the frame delta is kept so the loop can check that it
            // survives the fixed steps.
            m_Time->ApplyDynamicTime(c.frameTimes[frame]);
            const float frameDelta = m_Time->GetDeltaTime();
            int steps = 0;
            double previous = m_Time->GetFixedTime();
            while (m_Time->AdvanceFixedStep())
            {
                // Stops a step loop that never ends.
                ASSERT_LT(++steps, 100);
                EXPECT_TRUE(m_Time->IsInFixedStep());
                EXPECT_EQ(m_Time->GetCurTime(), m_Time->GetFixedTime());
                EXPECT_EQ(m_Time->GetDeltaTime(), c.fixedTimestep);
                EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 1.0F / c.fixedTimestep);
                EXPECT_LE(m_Time->GetCurTime(), c.frameTimes[frame]);
                // The first step of a case runs at the current fixed time and not one timestep
                // later, so it is left out of the spacing check.
                if (steps > 1 || frame > 0)
                {
                    EXPECT_EQ(m_Time->GetFixedTime(), previous + c.fixedTimestep);
                }
                previous = m_Time->GetFixedTime();
            }
            EXPECT_EQ(steps, c.steps[frame]);
            EXPECT_NEAR(m_Time->GetFixedTime(), c.fixedTime[frame], 1e-9);
            // Back on the frame clock.
            EXPECT_FALSE(m_Time->IsInFixedStep());
            EXPECT_EQ(m_Time->GetCurTime(), c.frameTimes[frame]);
            EXPECT_EQ(m_Time->GetDeltaTime(), frameDelta);
        }
    }
}

// A paced wait aims for the reference plus 1 / rate - 0.0001 and then makes that target the new
// reference. At 50 per second that is 0.0199, so a frame 0.005 late sleeps 0.0149. No pacing, a
// late frame, or a clock equal to the reference sets the reference to now instead.
TEST_F(TimeManagerTest, TargetFrameRate)
{
    const double kStart = 100.0;
    // A day into the run a float no longer tells frames 8 ms apart; the pacing still does.
    const double kDayLater = 86400.0;
    const struct
    {
        double start;
        float rate;
        double elapsed; // since the last frame's reference
        double slept;
        double reference; // afterwards
    } cases[] = {
        {kStart, -1.0F, 0.005, 0.0, kStart + 0.005}, // no pacing
        {kStart, 0.0F, 0.005, 0.0, kStart + 0.005},
        {kStart, 50.0F, 0.0, 0.0, kStart},                              // reference and clock equal: pacing restarts
        {kStart, 50.0F, 0.025, 0.0, kStart + 0.025},                    // a late frame restarts the pacing
        {kStart, 50.0F, 0.005, 0.0149, kStart + (1.0 / 50.0 - 0.0001)}, // no drift: one frame time on
        {kStart, 30.0F, 0.001, 1.0 / 30.0 - 0.0001 - 0.001, kStart + (1.0 / 30.0 - 0.0001)},
        {kStart, 1000.0F, 0.0002, 0.0007, kStart + 0.0009},
        {kStart, 1000000.0F, 0.000001, 0.0, kStart + 0.000001}, // a frame time below 0 never waits
        {kDayLater, 50.0F, 0.005, 0.0149, kDayLater + (1.0 / 50.0 - 0.0001)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.start << " " << c.rate << " " << c.elapsed);
        FakeClock::Reset(c.start);
        // A wait without pacing moves the reference to the current clock, which anchors the case
        // at its start.
        m_Time->WaitForTargetFrameRate(-1.0F);
        ASSERT_EQ(m_Time->GetFrameWaitReference(), c.start);
        FakeClock::now += c.elapsed;
        // From here on each read moves the clock by a microsecond, the way real time would move
        // while the wait polls.
        FakeClock::tick = 0.000001;
        m_Time->WaitForTargetFrameRate(c.rate);
        EXPECT_NEAR(FakeClock::slept, c.slept, 1e-9);
        EXPECT_NEAR(m_Time->GetFrameWaitReference(), c.reference, 1e-9);
        // A paced frame ends no earlier than its frame time.
        if (c.slept > 0.0)
        {
            // The end is checked against 1 / rate - 0.0001, because the wait aims that far short
            // of a full frame time.
            EXPECT_GE(FakeClock::now - c.start, 1.0 / c.rate - 0.0001);
        }
    }
}

TEST_F(TimeManagerTest, FrameWaitStopsWhenTheClockStandsStill)
{
    FakeClock::Reset(100.0);
    m_Time->WaitForTargetFrameRate(-1.0F);
    FakeClock::sleepMovesClock = false;
    FakeClock::now += 0.001;
    FakeClock::reads = 0;
    m_Time->WaitForTargetFrameRate(60.0F);
    // The clock never moves here, yet the wait ends within 2001 reads and still moves the
    // reference by one frame time, so the pacing does not drift.
    EXPECT_LE(FakeClock::reads, 2001);
    EXPECT_DOUBLE_EQ(m_Time->GetFrameWaitReference(), 100.0 + (1.0 / 60.0 - 0.0001));
}

TEST_F(TimeManagerTest, PacesOnTheMonotonicClock)
{
    m_Time->SetClock(TimeManager::MonotonicClock());
    m_Time->WaitForTargetFrameRate(-1.0F);
    const double start = m_Time->GetFrameWaitReference();
    const int kFrames = 8;
    for (int i = 0; i < kFrames; ++i)
    {
        // A few microseconds of frame work.
        const double workStart = GetTimeSinceStartup();
        // A busy loop rather than a sleep, so this time is spent by the frame itself and not by
        // the clock's sleep.
        while (GetTimeSinceStartup() - workStart < 0.000005)
        {
        }
        m_Time->WaitForTargetFrameRate(1000.0F);
    }
    EXPECT_GE(GetTimeSinceStartup() - start, kFrames * 0.0009);
}

TEST_F(TimeManagerTest, TimeScaleRange)
{
    const struct
    {
        float scale;
        bool accepted;
    } cases[] = {
        {0.001F, true},
        {0.0F, true},
        {-2.0F, true},
        {99.5F, true},
        {100.0F, false},
        {150.0F, false},
        {std::numeric_limits<float>::quiet_NaN(), false},
        {std::numeric_limits<float>::infinity(), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        LogCapture log;
        // Setting 0.5 first makes a refused value show up as 0.5 kept.
        m_Time->SetScale(0.5F);
        m_Time->SetScale(c.scale);
        if (c.accepted)
        {
            EXPECT_EQ(m_Time->GetTimeScale(), c.scale);
            EXPECT_EQ(log.Text(), "");
        }
        else
        {
            EXPECT_EQ(m_Time->GetTimeScale(), 0.5F);
            // Refused values, NaN and infinity among them, log the range error and leave the scale
            // unchanged.
            EXPECT_TRUE(log.Contains("Time.timeScale is out of range. Needs to be between 0.01 and 100."));
        }
    }
}

// Clamping examples: a timestep of 20 becomes 10 and lifts a maximum of 5 up to 10; 0, a negative
// value or NaN becomes 0.0001; a maximum below the timestep is raised to it.
TEST_F(TimeManagerTest, SettingsAreReadAndClamped)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float fixedIn, maximumIn;
        float fixedOut, maximumOut;
    } cases[] = {
        {0.02F, 0.33333334F, 0.02F, 0.33333334F},
        {0.0F, 0.33333334F, 0.0001F, 0.33333334F},
        {-1.0F, 0.5F, 0.0001F, 0.5F},
        {kNaN, 1.0F, 0.0001F, 1.0F},
        {20.0F, 30.0F, 10.0F, 30.0F},
        {20.0F, 5.0F, 10.0F, 10.0F},
        {0.02F, 0.01F, 0.02F, 0.02F},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.fixedIn << " " << c.maximumIn);
        ASSERT_TRUE(ReadSettings(c.fixedIn, c.maximumIn, 0.5F));
        EXPECT_EQ(m_Time->GetFixedDeltaTime(), c.fixedOut);
        EXPECT_EQ(m_Time->GetMaximumTimestep(), c.maximumOut);
        EXPECT_EQ(m_Time->GetTimeScale(), 0.5F);
        // Woken: the fixed clock's smoothed and inverse deltas follow the timestep.
        ASSERT_TRUE(m_Time->AdvanceFixedStep());
        EXPECT_EQ(m_Time->GetSmoothDeltaTime(), c.fixedOut);
        EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 1.0F / c.fixedOut);
    }
}

TEST_F(TimeManagerTest, TransferAndTypeTree)
{
    ASSERT_TRUE(ReadSettings(0.0125F, 0.25F, 2.0F));
    SerializeBuffer buffer;
    WriteObjectToBuffer(*m_Time, buffer);
    // Exactly three floats and nothing more: 12 bytes.
    ASSERT_EQ(buffer.size(), 12u);
    float values[3];
    std::memcpy(values, buffer.data(), sizeof(values));
    EXPECT_EQ(values[0], 0.0125F);
    EXPECT_EQ(values[1], 0.25F);
    EXPECT_EQ(values[2], 2.0F);
    {
        LogCapture log;
        // Eight bytes hold only two of the three floats, so the read runs past the end and fails.
        EXPECT_FALSE(ReadObjectFromBuffer(*m_Time, buffer.data(), 8));
        EXPECT_TRUE(log.Contains("Position out of bounds!"));
    }

    TypeTree tree;
    GenerateTypeTree(*m_Time, tree, 0);
    EXPECT_EQ(tree.m_Type, "TimeManager");
    // The names as written in the type tree, which the first two fields do not share with their
    // members.
    const char* const names[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"};
    ASSERT_EQ(tree.m_Children.size(), 3u);
    size_t i = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_EQ(child.m_Name, names[i++]);
        EXPECT_EQ(child.m_Type, "float");
    }
}

TEST_F(TimeManagerTest, ResetRealTimeAndLevelLoad)
{
    FakeClock::now += 0.5;
    for (int i = 0; i < 3; ++i)
    {
        FakeClock::now += 0.25;
        m_Time->UpdateFrameTime();
    }
    m_Time->SetScale(4.0F);
    // Startup was at 100; 0.5 + 3 x 0.25 real seconds later gives 1.25.
    EXPECT_DOUBLE_EQ(m_Time->GetRealtimeSinceStartup(), 1.25); // real time, whatever the scale
    const double loadedAt = m_Time->GetCurTime();
    m_Time->OnLevelLoaded();
    // The frame time at the load is 0 + 0.02 + 0.25 = 0.27, and its negation as the offset makes
    // time since load read 0 at once.
    EXPECT_EQ(m_Time->GetLevelLoadOffset(), -loadedAt);
    EXPECT_EQ(m_Time->GetTimeSinceLevelLoad(), 0.0);
    FakeClock::now += 0.125;
    m_Time->UpdateFrameTime();
    // 0.125 real seconds at scale 4 move the clock by 0.5.
    EXPECT_NEAR(m_Time->GetTimeSinceLevelLoad(), 0.5, 1e-9);

    m_Time->SetCaptureFrameRate(30);
    // Clears counters, clocks, level offset and capture rate, and makes now the startup time.
    m_Time->ResetClock();
    EXPECT_EQ(m_Time->GetFrameCount(), 0);
    EXPECT_EQ(m_Time->GetRenderFrameCount(), 0);
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
    EXPECT_EQ(m_Time->GetFixedTime(), 0.0);
    EXPECT_EQ(m_Time->GetDeltaTime(), 0.02F);
    EXPECT_EQ(m_Time->GetInvDeltaTime(), 50.0F);
    EXPECT_EQ(m_Time->GetSmoothDeltaTime(), 0.0F);
    EXPECT_EQ(m_Time->GetLevelLoadOffset(), 0.0);
    EXPECT_EQ(m_Time->GetCaptureFrameRate(), 0);
    EXPECT_EQ(m_Time->GetRealtimeSinceStartup(), 0.0);
    EXPECT_EQ(m_Time->GetTimeScale(), 4.0F); // a setting, not a clock
}

TEST_F(TimeManagerTest, SteppedClockIsReproducible)
{
    const double kStep = 1.0 / 64.0;
    // Two runs, with wildly different real time in between frames, see the same clock.
    std::vector<double> runs[2];
    for (int run = 0; run < 2; ++run)
    {
        FakeClock::Reset(100.0 + run);
        // Restarts all clocks and the stepped clock at 0, so both runs start the same way despite
        // different FakeClock starts.
        m_Time->SetFrameStep(kStep);
        EXPECT_EQ(m_Time->GetFrameStep(), kStep);
        for (int frame = 0; frame < 6; ++frame)
        {
            // Real time between frames differs three-thousand-fold between the runs.
            FakeClock::now += run == 0 ? 0.001 : 3.0;
            m_Time->WaitForTargetFrameRate(30.0F);
            m_Time->UpdateFrameTime();
            runs[run].push_back(m_Time->GetCurTime());
            runs[run].push_back(m_Time->GetDeltaTime());
        }
        EXPECT_EQ(FakeClock::slept, 0.0); // not paced
        EXPECT_EQ(FakeClock::reads, 0);   // real time is not read
        // Each update moves the stepped clock one step: 6 / 64 = 0.09375.
        EXPECT_DOUBLE_EQ(m_Time->GetRealtimeSinceStartup(), 6 * kStep);
    }
    EXPECT_EQ(runs[0], runs[1]);
    // First frame 0, then the after-reset 0.02, then one step per frame.
    EXPECT_EQ(runs[0][0], 0.0);
    // Entries alternate time and delta, so index 2k is the time of frame k.
    EXPECT_NEAR(runs[0][2], 0.02, 1e-9);
    EXPECT_NEAR(runs[0][4], 0.02 + kStep, 1e-9);
    EXPECT_NEAR(runs[0][10], 0.02 + 4 * kStep, 1e-9);
    EXPECT_FLOAT_EQ(static_cast<float>(runs[0][11]), static_cast<float>(kStep));

    // Back on real time.
    FakeClock::Reset(200.0);
    // A step of 0 goes back to the fake real clock and restarts it at 200, so 0.25 s later reads
    // 0.25.
    m_Time->SetFrameStep(0.0);
    FakeClock::now += 0.25;
    EXPECT_DOUBLE_EQ(m_Time->GetRealtimeSinceStartup(), 0.25);
}

TEST_F(TimeManagerTest, RegisteredAsAGlobalManager)
{
    EXPECT_EQ(ClassIDToName(5), "TimeManager");
    EXPECT_EQ(ClassIDToBaseClassID(5), 6);
    EXPECT_EQ(m_Time->GetName(), "TimeManager");
    EXPECT_EQ(ManagerContext::Instance().GetManagerClassID(ManagerContext::kTimeManager), 5);
    // Producing a manager does not register it, so the slot is still empty here.
    EXPECT_EQ(GetTimeManagerPtr(), nullptr);
    ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, m_Time);
    EXPECT_EQ(&TimeManagerInstance(), m_Time);
    TimeManager* other = ProduceObject<TimeManager>();
    ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, other);
    // Destroying the manager that sits in the slot leaves the lookup null, so it never returns a
    // destroyed manager.
    Object::DestroyLocked(other);
    EXPECT_EQ(GetTimeManagerPtr(), nullptr);
    // A new manager starts on the monotonic clock, with the defaults.
    TimeManager* fresh = ProduceObject<TimeManager>();
    EXPECT_EQ(fresh->GetFixedDeltaTime(), 0.02F);
    EXPECT_EQ(fresh->GetMaximumTimestep(), 0.33333334F);
    EXPECT_EQ(fresh->GetTimeScale(), 1.0F);
    EXPECT_EQ(fresh->GetFrameStep(), 0.0);
    // A fresh manager reads the real monotonic clock, so its time since startup starts just above
    // 0.
    EXPECT_GE(fresh->GetRealtimeSinceStartup(), 0.0);
    EXPECT_LT(fresh->GetRealtimeSinceStartup(), 1.0);
    Object::DestroyLocked(fresh);
}
} // namespace
