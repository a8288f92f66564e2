/*
 * Tests the delayed-call manager by queueing calls whose user data is a Probe, running the
 * manager's due calls by mode, and checking what ran, in what order, and which clean-ups fired.
 * The fixture registers a fresh time manager and delayed-call manager in the manager context, sets
 * game time to 10, and gives each call a default target object. RunProbe records every run in a
 * shared log and can run a per-probe hook, so a callback can add, cancel or destroy things in the
 * middle of a run. NextFrame advances the frame without moving game time, which keeps the
 * next-frame rule apart from due-time ordering.
 */
#include "Runtime/GameCode/CallDelayed.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Testing/LogCapture.h"
#include "Testing/PlayerClasses.h"

namespace
{
// The user data of a test call: what it did and what to do when it runs.
struct Probe
{
    // Names the call in the shared log and in failure messages; ProbeNamed matches against it.
    std::string name;
    // The object the manager must pass to the callback; RunProbe fails the test on any other.
    Object* expectedObject = nullptr;
    // runs and cleanups count callback and clean-up invocations separately, so a test can tell a
    // call that ran from one that was only dropped.
    int runs = 0;
    int cleanups = 0;
    // Optional hook run inside the callback, letting a test add, cancel or destroy while the
    // manager is mid-run.
    std::function<void()> onRun;
};

// Order of runs across all probes; global because callbacks are plain function pointers with no
// fixture access. Cleared in SetUp and by every Log call.
std::vector<std::string> s_Log;

void RunProbe(Object* object, void* userData)
{
    Probe& probe = *static_cast<Probe*>(userData);
    EXPECT_EQ(object, probe.expectedObject) << probe.name;
    ++probe.runs;
    s_Log.push_back(probe.name);
    if (probe.onRun)
        probe.onRun();
}

// A second function pointer that behaves like RunProbe, so cancelling by callback can be shown to
// tell the two apart.
void OtherCallback(Object* object, void* userData)
{
    RunProbe(object, userData);
}

// Clean-up callback: only counts, so tests can check it fired exactly once per call.
void CleanUpProbe(void* userData)
{
    ++static_cast<Probe*>(userData)->cleanups;
}

// Match test for CancelCallsMatching: matchData is a C string compared with the probe's name.
bool ProbeNamed(void* userData, void* name)
{
    return static_cast<Probe*>(userData)->name == static_cast<const char*>(name);
}

class DelayedCallTest : public ::testing::Test
{
protected:
    // Short names for the manager's mode bits; the cases combine them with |.
    enum
    {
        kFixed = DelayedCallManager::kRunFixedFrameRate,
        kDynamic = DelayedCallManager::kRunDynamicFrameRate,
        kStartOfFrame = DelayedCallManager::kRunStartupFrame,
        kNextFrame = DelayedCallManager::kWaitForNextFrame,
        kEndOfFrame = DelayedCallManager::kEndOfFrame,
    };

    // Both managers go into the context so the free functions find them; time starts at 10, so a
    // delay d gives a due time of 10 + d.
    void SetUp() override
    {
        RegisterPlayerClassesOnce();
        s_Log.clear();
        m_Time = ProduceObject<TimeManager>();
        m_Calls = ProduceObject<DelayedCallManager>();
        ASSERT_NE(m_Time, nullptr);
        ASSERT_NE(m_Calls, nullptr);
        ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, m_Time);
        ManagerContext::Instance().SetManager(ManagerContext::kDelayedCallManager, m_Calls);
        m_Target = NewTarget();
        SetTime(10.0);
    }
    void TearDown() override
    {
        // The manager goes first, so calls still queued are dropped while their probes in m_Probes
        // and their targets still exist.
        Object::DestroyLocked(m_Calls);
        for (Object* target : m_Targets)
            Object::DestroyLocked(target);
        Object::DestroyLocked(m_Time);
    }

    Object* NewTarget()
    {
        Object* target = ProduceObject<EditorExtension>();
        m_Targets.push_back(target);
        return target;
    }
    // Nulls the fixture's copy first so TearDown does not get the destroyed pointer again.
    void DestroyTarget(Object* target)
    {
        for (Object*& held : m_Targets)
            if (held == target)
                held = nullptr;
        Object::DestroyLocked(target);
    }
    // m_Probes is a deque, so the returned reference stays valid as later probes are added; the
    // manager keeps it as raw user data.
    Probe& NewProbe(const char* name, Object* target)
    {
        m_Probes.emplace_back();
        m_Probes.back().name = name;
        m_Probes.back().expectedObject = target;
        return m_Probes.back();
    }
    // A null target means the fixture's default target. The probe is both the callback's user data
    // and the clean-up's argument.
    Probe& Add(const char* name, float delay, int mode, float repeatRate = 0.0F, Object* target = nullptr)
    {
        if (target == nullptr)
            target = m_Target;
        Probe& probe = NewProbe(name, target);
        m_Calls->CallDelayed(&RunProbe, target, delay, &probe, repeatRate, &CleanUpProbe, mode);
        return probe;
    }
    void SetTime(double time) { m_Time->ApplyDynamicTime(time); }
    // The next frame, at the same game time.
    void NextFrame()
    {
        // Saving and reapplying the current time undoes any time UpdateFrameTime moves, so only
        // the frame changes.
        const double time = m_Time->GetCurTime();
        m_Time->UpdateFrameTime();
        SetTime(time);
    }
    // Returns the runs since the last call, space separated, and empties the log, so each
    // expectation sees only its own run.
    std::string Log()
    {
        std::string text;
        for (const std::string& entry : s_Log)
            text += (text.empty() ? "" : " ") + entry;
        s_Log.clear();
        return text;
    }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    Object* m_Target = nullptr;
    std::vector<Object*> m_Targets;
    std::deque<Probe> m_Probes;
};

TEST_F(DelayedCallTest, ModesOfTheFrame)
{
    // runsThisFrame is about the first run right after queueing, runsNextFrame about the run after
    // NextFrame. A call runs only when the run mode shares a point of the frame with its mode, and
    // kNextFrame holds it until the next frame.
    const struct
    {
        int callMode;
        int runMode;
        bool runsThisFrame;
        bool runsNextFrame;
    } cases[] = {
        {kFixed, kFixed, true, true},
        {kFixed, kDynamic, false, false},
        {kFixed, kStartOfFrame, false, false},
        {kFixed, kEndOfFrame, false, false},
        {kDynamic, kDynamic, true, true},
        {kDynamic, kFixed, false, false},
        {kStartOfFrame, kStartOfFrame, true, true},
        {kStartOfFrame, kDynamic, false, false},
        {kEndOfFrame, kEndOfFrame, true, true},
        {kEndOfFrame, kDynamic, false, false},
        {kFixed | kDynamic, kFixed, true, true}, // Invoke, delayed destruction
        {kFixed | kDynamic, kDynamic, true, true},
        {kFixed | kDynamic, kStartOfFrame, false, false},
        {kFixed | kDynamic | kStartOfFrame, kStartOfFrame, true, true}, // a script's first Start
        {kNextFrame | kDynamic, kDynamic, false, true},                 // coroutines
        {kNextFrame | kDynamic, kFixed, false, false},
        {kNextFrame | kFixed, kFixed, false, true},
        {kNextFrame | kEndOfFrame, kEndOfFrame, false, true},
        {kNextFrame, kDynamic, false, false}, // no point of the frame
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "call mode " << c.callMode << ", run mode " << c.runMode);
        Probe& probe = Add("call", 0.0F, c.callMode);
        // Delay 0 at time 10 makes the call due at once, so only the mode decides.
        m_Calls->RunDueCalls(c.runMode);
        EXPECT_EQ(probe.runs, c.runsThisFrame ? 1 : 0);
        NextFrame();
        m_Calls->RunDueCalls(c.runMode);
        EXPECT_EQ(probe.runs, c.runsThisFrame || c.runsNextFrame ? 1 : 0);
        // A one-shot call is gone once it ran; its clean-up ran after the callback.
        EXPECT_EQ(m_Calls->GetCallCount(), probe.runs == 1 ? 0u : 1u);
        EXPECT_EQ(probe.cleanups, probe.runs);
        // Cancelling drops a call that never ran; either way each call is cleaned up exactly once,
        // and the case leaves the queue empty for the next one.
        m_Calls->CancelAllCallsOf(m_Target);
        EXPECT_EQ(probe.cleanups, 1);
        EXPECT_EQ(m_Calls->GetCallCount(), 0u);
    }
}

TEST_F(DelayedCallTest, DueTimeOrder)
{
    Add("late", 2.0F, kDynamic);
    Add("b1", 1.0F, kDynamic);
    Add("b2", 1.0F, kDynamic); // same time: after b1
    Add("now", 0.0F, kDynamic);
    Add("half", 0.5F, kDynamic);
    Add("start", -10.0F, kDynamic); // a first Start: ahead of the calls due now
    // At 10, start (due 0) and now (due 10) run in due order; half is due at 10.5 and waits.
    m_Calls->RunDueCalls(kDynamic);
    EXPECT_EQ(Log(), "start now");
    // 10.9 is past half's 10.5 but before b1 and b2 at 11.0.
    SetTime(10.9);
    m_Calls->RunDueCalls(kDynamic);
    EXPECT_EQ(Log(), "half");
    SetTime(11.0);
    m_Calls->RunDueCalls(kDynamic);
    EXPECT_EQ(Log(), "b1 b2");
    // late is due at 12.0; any later time runs it.
    SetTime(13.0);
    m_Calls->RunDueCalls(kDynamic);
    EXPECT_EQ(Log(), "late");
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
}

TEST_F(DelayedCallTest, DestroyedObjectsCallsAreDropped)
{
    Object* doomed = NewTarget();
    Object* destroyedInTheRun = NewTarget();
    Probe& oneShot = Add("one-shot", 1.0F, kDynamic, 0.0F, doomed);
    Probe& repeating = Add("repeating", 1.0F, kDynamic, 0.25F, doomed);
    Probe& survivor = Add("survivor", 1.0F, kDynamic);
    // Both due at 12: destroyer was added first, so it runs first and destroys victim's target
    // before the run reaches victim.
    Add("destroyer", 2.0F, kDynamic).onRun = [&] { DestroyTarget(destroyedInTheRun); };
    Probe& victim = Add("victim", 2.0F, kDynamic, 0.0F, destroyedInTheRun);

    // Its calls are not yet due at 10, so nothing happens to them until 11.
    DestroyTarget(doomed);
    m_Calls->RunDueCalls(kDynamic);
    EXPECT_EQ(oneShot.cleanups, 0); // not yet due: kept
    SetTime(11.0);
    // At 11 doomed's two calls are cleaned up without running, and the repeating one is dropped
    // rather than re-queued.
    m_Calls->RunDueCalls(kDynamic);
    EXPECT_EQ(Log(), "survivor");
    EXPECT_EQ(oneShot.runs + repeating.runs, 0);
    EXPECT_EQ(oneShot.cleanups, 1);
    EXPECT_EQ(repeating.cleanups, 1);
    EXPECT_EQ(survivor.cleanups, 1);

    // Destroyed by an earlier callback of the same run.
    SetTime(12.0);
    m_Calls->RunDueCalls(kDynamic);
    EXPECT_EQ(Log(), "destroyer");
    EXPECT_EQ(victim.runs, 0);
    EXPECT_EQ(victim.cleanups, 1);
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
}

TEST_F(DelayedCallTest, CallsAddedDuringARunWaitForTheNextRun)
{
    // The added call sorts after "tail", which this run still visits.
    Probe* added = nullptr;
    // update, due at 5, runs first and adds a call due at 10, the same due time as tail.
    Add("update", -5.0F, kDynamic).onRun = [&] { added = &Add("added", 0.0F, kFixed | kDynamic); };
    Add("tail", 0.0F, kDynamic);
    m_Calls->RunDueCalls(kDynamic); // after Update
    EXPECT_EQ(Log(), "update tail");
    ASSERT_NE(added, nullptr);
    // Queued but passed over: the run does not take calls added during it.
    EXPECT_EQ(added->runs, 0);
    m_Calls->RunDueCalls(kDynamic); // after LateUpdate
    EXPECT_EQ(Log(), "added");

    // Added between runs (from an Update): the next run takes it.
    Add("from update", 0.0F, kFixed | kDynamic);
    m_Calls->RunDueCalls(kDynamic);
    EXPECT_EQ(Log(), "from update");

    // Not before the next frame, however many runs come first.
    Add("next frame", 0.0F, kNextFrame | kDynamic);
    // kNextFrame keeps the call waiting although it is due and the mode matches.
    for (int i = 0; i < 3; ++i)
        m_Calls->RunDueCalls(kDynamic);
    EXPECT_EQ(Log(), "");
    NextFrame();
    m_Calls->RunDueCalls(kDynamic);
    EXPECT_EQ(Log(), "next frame");
}

TEST_F(DelayedCallTest, RepeatingCallAfterAClockJump)
{
    // Last run at 10.5, due again at 11.0, and the clock jumps to 12.1.
    Probe& probe = Add("repeat", 0.5F, kDynamic, 0.5F);
    // Due at 10.5 from the delay; the rate then puts the next due time at 11.0.
    SetTime(10.5);
    m_Calls->RunDueCalls(kDynamic);
    EXPECT_EQ(probe.runs, 1);
    SetTime(12.1);
    const int expected[] = {2, 3, 4, 4}; // once per run: 11.0, 11.5, 12.0, then 12.5 is not due
    for (int runs : expected)
    {
        // Each run executes the call at most once and adds the rate to its previous due time, not
        // to now, so it catches up one step per run.
        m_Calls->RunDueCalls(kDynamic);
        EXPECT_EQ(probe.runs, runs);
    }
    EXPECT_EQ(probe.cleanups, 0); // a repeating call is cleaned up only when dropped
    EXPECT_EQ(m_Calls->GetCallCount(), 1u);
}

TEST_F(DelayedCallTest, RepeatingCallDueAtOnceRepeatsFromItsFirstRun)
{
    Probe& probe = Add("repeat", 0.0F, kDynamic, 0.25F);
    Add("other", 0.0F, kDynamic);
    // repeat runs once and its copy is due at 10.25, so neither the rest of this run nor the next
    // run at 10.0 runs it again.
    m_Calls->RunDueCalls(kDynamic);
    EXPECT_EQ(Log(), "repeat other");
    m_Calls->RunDueCalls(kDynamic);
    EXPECT_EQ(probe.runs, 1);
    SetTime(10.25);
    m_Calls->RunDueCalls(kDynamic);
    EXPECT_EQ(probe.runs, 2);
}

TEST_F(DelayedCallTest, RepeatingCallRunsAgainOnlyAfterTheCursor)
{
    // The copy lands after the next call (equal due times keep their order) or before it.
    const struct
    {
        float nextDelay;
        const char* log;
    } cases[] = {{0.75F, "a b a"}, {0.8F, "a b"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nextDelay);
        // Each case restarts the clock at 0, so a is due at 0.5 and its copy at 0.75.
        SetTime(0.0);
        Add("a", 0.5F, kDynamic, 0.25F);
        Add("b", c.nextDelay, kDynamic);
        SetTime(2.0);
        // At 2.0 everything is due. After a runs, its copy due at 0.75 is placed by due time: with
        // b at 0.75 it lands after b and is visited again; with b at 0.8 it lands before b, behind
        // the run's position, and waits.
        m_Calls->RunDueCalls(kDynamic);
        EXPECT_EQ(Log(), c.log);
        // Empties the queue, the copy included, before the next case.
        m_Calls->ClearAll();
    }
}

TEST_F(DelayedCallTest, OncePerFrameUntilCancelled)
{
    // The wait for an asynchronous operation: rate -1, not before the next frame.
    Probe& wait = Add("wait", 0.0F, kNextFrame | kDynamic, -1.0F);
    // Same frame as the request: held back by kNextFrame.
    m_Calls->RunDueCalls(kDynamic);
    EXPECT_EQ(wait.runs, 0);
    // Rate -1 runs the call once per frame although each frame has two runs.
    for (int frame = 1; frame <= 3; ++frame)
    {
        NextFrame();
        m_Calls->RunDueCalls(kDynamic); // after Update
        m_Calls->RunDueCalls(kDynamic); // after LateUpdate
        EXPECT_EQ(wait.runs, frame);
    }
    // A null test cancels every RunProbe call of the target.
    m_Calls->CancelCallsMatching(m_Target, &RunProbe, nullptr, nullptr);
    EXPECT_EQ(wait.cleanups, 1);
    NextFrame();
    m_Calls->RunDueCalls(kDynamic);
    EXPECT_EQ(wait.runs, 3);
}

TEST_F(DelayedCallTest, CallbacksCancelCalls)
{
    Object* other = NewTarget();
    // a cancels b before the run reaches it; b gets its clean-up but no run.
    Add("a", 0.0F, kDynamic).onRun = [&] { m_Calls->CancelAllCallsOf(other); };
    Probe& cancelled = Add("b", 0.0F, kDynamic, 0.0F, other);
    Add("c", 0.0F, kDynamic);
    m_Calls->RunDueCalls(kDynamic);
    EXPECT_EQ(Log(), "a c");
    EXPECT_EQ(cancelled.runs, 0);
    EXPECT_EQ(cancelled.cleanups, 1);

    // A repeating call that cancels itself: the re-queued copy goes too.
    Probe& self = Add("self", 0.0F, kDynamic, 0.5F);
    // The self call is RunProbe on the target, so this cancel reaches both it and its re-queued
    // copy.
    self.onRun = [&] { m_Calls->CancelCalls(m_Target, &RunProbe, nullptr); };
    m_Calls->RunDueCalls(kDynamic);
    SetTime(20.0);
    m_Calls->RunDueCalls(kDynamic);
    // One run at 10 and none at 20: the cancel took the copy, and the clean-up ran once.
    EXPECT_EQ(self.runs, 1);
    EXPECT_EQ(self.cleanups, 1);
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);

    // The last call of a run clears everything, itself included.
    Add("clear", 0.0F, kDynamic).onRun = [&] { m_Calls->ClearAll(); };
    // later, due at 15, is not due, yet the ClearAll in the clear callback drops it with a
    // clean-up.
    Probe& later = Add("later", 5.0F, kDynamic);
    m_Calls->RunDueCalls(kDynamic);
    EXPECT_EQ(later.cleanups, 1);
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
}

TEST_F(DelayedCallTest, FixedStepCallsWaitForTheirRun)
{
    Probe& fixed = Add("fixed", -100.0F, kFixed);
    // No run without the fixed bit takes a fixed call, even a mask of every other mode, though the
    // call is long overdue.
    for (int mode : std::initializer_list<int>{kDynamic, kStartOfFrame, kEndOfFrame,
                                               kDynamic | kStartOfFrame | kEndOfFrame | kNextFrame})
        m_Calls->RunDueCalls(mode);
    EXPECT_EQ(fixed.runs, 0);
    EXPECT_EQ(m_Calls->GetCallCount(), 1u);
    m_Calls->RunDueCalls(kFixed);
    EXPECT_EQ(fixed.runs, 1);
}

TEST_F(DelayedCallTest, Cancelling)
{
    Object* other = NewTarget();
    Probe& invokeA = Add("a", 1.0F, kFixed | kDynamic);
    Probe& invokeB = Add("b", 1.0F, kFixed | kDynamic);
    Probe& coroutine = NewProbe("coroutine", m_Target);
    // Queued directly with OtherCallback, so only a cancel naming that callback reaches it.
    m_Calls->CallDelayed(&OtherCallback, m_Target, 1.0F, &coroutine, 0.0F, &CleanUpProbe, kDynamic);
    Probe& otherObjects = Add("other", 1.0F, kFixed | kDynamic, 0.0F, other);

    // By callback and test (CancelInvoke with a name), then all of the callback.
    m_Calls->CancelCallsMatching(m_Target, &RunProbe, &ProbeNamed, const_cast<char*>("b"));
    // The name test picks b out of the two RunProbe calls on the same target.
    EXPECT_EQ(invokeB.cleanups, 1);
    EXPECT_EQ(invokeA.cleanups, 0);
    m_Calls->CancelCallsMatching(m_Target, &RunProbe, nullptr, nullptr);
    EXPECT_EQ(invokeA.cleanups, 1);
    EXPECT_EQ(coroutine.cleanups, 0);
    // Naming OtherCallback is what reaches the coroutine call; the RunProbe calls on m_Target were
    // already gone.
    m_Calls->CancelCalls(m_Target, &RunProbe, &OtherCallback);
    EXPECT_EQ(coroutine.cleanups, 1);
    // Left: otherObjects, on the other target.
    EXPECT_EQ(m_Calls->GetCallCount(), 1u);

    // A clean-up may add calls: they stay.
    Probe& chained = NewProbe("chained", other);
    // Its clean-up queues a new call for the same probe, with no clean-up, from inside the cancel.
    m_Calls->CallDelayed(
        &RunProbe, other, 1.0F, &chained, 0.0F,
        [](void* userData)
        {
            CleanUpProbe(userData);
            Probe* probe = static_cast<Probe*>(userData);
            DelayedCallManagerInstance().CallDelayed(&RunProbe, probe->expectedObject, 1.0F, probe, 0.0F, nullptr,
                                                     kDynamic);
        },
        kDynamic);
    m_Calls->CancelAllCallsOf(other);
    EXPECT_EQ(otherObjects.cleanups, 1);
    EXPECT_EQ(chained.cleanups, 1);
    // The call added by the clean-up survives the cancel that ran it.
    EXPECT_EQ(m_Calls->GetCallCount(), 1u);
    SetTime(11.0);
    m_Calls->RunDueCalls(kDynamic);
    // Only that added call runs at 11.
    EXPECT_EQ(Log(), "chained");
    EXPECT_EQ(invokeA.runs + invokeB.runs + coroutine.runs + otherObjects.runs, 0);
}

TEST_F(DelayedCallTest, ManagerLifetime)
{
    // The class record is checked by ID: name, base class and not abstract; the context's manager
    // slot reports the same ID.
    EXPECT_EQ(ClassIDToName(98), "DelayedCallManager");
    EXPECT_EQ(ClassIDToBaseClassID(98), 6);
    EXPECT_FALSE(ClassIDToClassRecord(98)->isAbstract);
    EXPECT_EQ(ManagerContext::Instance().GetManagerClassID(ManagerContext::kDelayedCallManager), 98);
    EXPECT_EQ(m_Calls->GetName(), "DelayedCallManager");
    TypeTree tree;
    // The manager's type tree is only its base type with no fields, so its queue has nothing to
    // serialize.
    GenerateTypeTree(*m_Calls, tree, 0);
    EXPECT_EQ(tree.m_Type, "GlobalGameManager");
    EXPECT_TRUE(tree.m_Children.empty());

    // The free function adds to the manager in the context.
    Probe& probe = NewProbe("free", m_Target);
    // The free function reaches the manager registered in the context.
    CallDelayed(&RunProbe, m_Target, 1.0F, &probe, 0.0F, &CleanUpProbe, kDynamic);
    static int s_CleanupsWithoutData = 0;
    CallDelayed(
        &RunProbe, m_Target, 1.0F, nullptr, 0.0F, [](void*) { ++s_CleanupsWithoutData; }, kDynamic);
    EXPECT_EQ(m_Calls->GetCallCount(), 2u);
    // Destroying the manager drops what is left; a clean-up runs only with user data.
    Object::DestroyLocked(m_Calls);
    // Nulled so TearDown does not get the destroyed manager again.
    m_Calls = nullptr;
    EXPECT_EQ(probe.cleanups, 1);
    EXPECT_EQ(s_CleanupsWithoutData, 0);
    EXPECT_EQ(GetDelayedCallManagerPtr(), nullptr);

    // Without a manager the call is dropped at once.
    LogCapture log;
    Probe& dropped = NewProbe("dropped", m_Target);
    // The clean-up still runs at once, and a message is logged, which LogCapture collects.
    CallDelayed(&RunProbe, m_Target, 1.0F, &dropped, 0.0F, &CleanUpProbe, kDynamic);
    EXPECT_EQ(dropped.cleanups, 1);
    EXPECT_TRUE(log.Contains("A delayed call was dropped: the delayed-call manager is not loaded."));
}
} // namespace
