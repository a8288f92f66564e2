/*
 * Tests CallDelayedUntilDone against a fake operation whose reference count and done flag the test
 * sets, with a Waiter as user data that counts callbacks and clean-ups. Frame advances the frame
 * at unchanged time and runs the dynamic delayed calls twice, as Update and LateUpdate would. The
 * checks cover the wait being held past the frame it was asked in, a single callback once done,
 * release of the retained reference, cancelling by test, a destroyed behaviour, and a callback
 * cancelling its own wait.
 */
#include "Runtime/GameCode/CallDelayedUntilDone.h"

#include <gtest/gtest.h>

#include <functional>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Testing/PlayerClasses.h"

namespace
{
struct FakeOperation : DelayedOperation
{
    // Starts at 1 for the test's own hold, so 2 means the wait retained it and 1 that it let go.
    int references = 1;
    bool done = false;
    int Retain() override { return ++references; }
    int Release() override { return --references; }
    bool IsDone() override { return done; }
};

struct Waiter
{
    int calls = 0;
    int cleanups = 0;
    // Lets a callback cancel waits from inside the poll.
    std::function<void()> onCall;
};

void Called(Object*, void* userData)
{
    Waiter& waiter = *static_cast<Waiter*>(userData);
    ++waiter.calls;
    if (waiter.onCall)
        waiter.onCall();
}

void CleanedUp(void* userData)
{
    ++static_cast<Waiter*>(userData)->cleanups;
}

class CallDelayedUntilDoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterPlayerClassesOnce();
        m_Time = ProduceObject<TimeManager>();
        m_Calls = ProduceObject<DelayedCallManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, m_Time);
        ManagerContext::Instance().SetManager(ManagerContext::kDelayedCallManager, m_Calls);
        m_Behaviour = ProduceObject<EditorExtension>();
        m_Time->ApplyDynamicTime(10.0);
    }
    void TearDown() override
    {
        Object::DestroyLocked(m_Calls);
        // Null when a test destroyed the behaviour itself.
        if (m_Behaviour != nullptr)
            Object::DestroyLocked(m_Behaviour);
        Object::DestroyLocked(m_Time);
    }
    // Update's and LateUpdate's runs of one frame.
    void Frame()
    {
        const double time = m_Time->GetCurTime();
        m_Time->UpdateFrameTime();
        m_Time->ApplyDynamicTime(time);
        m_Calls->RunDueCalls(DelayedCallManager::kRunDynamicFrameRate);
        m_Calls->RunDueCalls(DelayedCallManager::kRunDynamicFrameRate);
    }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    Object* m_Behaviour = nullptr;
    FakeOperation m_Operation;
    Waiter m_Waiter;
};

TEST_F(CallDelayedUntilDoneTest, CallsOnceAfterTheOperationIsDoneThenReleasesIt)
{
    m_Operation.done = true;
    CallDelayedUntilDone(&m_Operation, &Called, m_Behaviour, &m_Waiter, &CleanedUp);
    // Retained by the wait.
    EXPECT_EQ(2, m_Operation.references);
    // Never in the frame it was asked in.
    m_Calls->RunDueCalls(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(0, m_Waiter.calls);
    // Not done for two frames: the wait keeps polling and stays queued.
    m_Operation.done = false;
    Frame();
    Frame();
    EXPECT_EQ(0, m_Waiter.calls);
    m_Operation.done = true;
    Frame();
    EXPECT_EQ(1, m_Waiter.calls);
    EXPECT_EQ(1, m_Waiter.cleanups);
    EXPECT_EQ(1, m_Operation.references);
    EXPECT_EQ(0u, m_Calls->GetCallCount());
    // The wait is gone, so nothing more is called.
    Frame();
    EXPECT_EQ(1, m_Waiter.calls);
}

TEST_F(CallDelayedUntilDoneTest, CancelledOrOrphanedWaitsOnlyCleanUp)
{
    Waiter other;
    CallDelayedUntilDone(&m_Operation, &Called, m_Behaviour, &m_Waiter, &CleanedUp);
    CallDelayedUntilDone(&m_Operation, &Called, m_Behaviour, &other, &CleanedUp);
    EXPECT_EQ(3, m_Operation.references);
    // The test compares each wait's user data with &m_Waiter, so only that wait is cancelled and
    // its reference released.
    CancelCallsDelayedUntilDone(
        m_Behaviour, [](void* userData, void* match) { return userData == match; }, &m_Waiter);
    EXPECT_EQ(1, m_Waiter.cleanups);
    EXPECT_EQ(0, other.cleanups);
    EXPECT_EQ(2, m_Operation.references);
    // The behaviour is gone: the wait is dropped on its next run.
    Object::DestroyLocked(m_Behaviour);
    m_Behaviour = nullptr;
    m_Operation.done = true;
    // other is dropped because its behaviour is gone, without its callback, though the operation
    // is done.
    Frame();
    EXPECT_EQ(0, m_Waiter.calls + other.calls);
    EXPECT_EQ(1, other.cleanups);
    EXPECT_EQ(1, m_Operation.references);
}

TEST_F(CallDelayedUntilDoneTest, ACallbackThatCancelsItsOwnWaitCleansUpOnce)
{
    // A null test cancels every wait of the behaviour, the running one included.
    m_Waiter.onCall = [this] { CancelCallsDelayedUntilDone(m_Behaviour, nullptr, nullptr); };
    CallDelayedUntilDone(&m_Operation, &Called, m_Behaviour, &m_Waiter, &CleanedUp);
    m_Operation.done = true;
    Frame();
    EXPECT_EQ(1, m_Waiter.calls);
    // Cleaned up once although the cancel came from inside the callback.
    EXPECT_EQ(1, m_Waiter.cleanups);
    EXPECT_EQ(1, m_Operation.references);
    EXPECT_EQ(0u, m_Calls->GetCallCount());
}
} // namespace
