/*
 * Tests that Mutex is recursive and reports itself locked only to other threads, that Run gives
 * the started thread its temporary allocator off the main thread, quit signalling, main-thread
 * identity, the conversion of sleep times, how priorities are stored and mapped, and semaphore
 * counting. Threads made with std::thread check the behaviour on threads that Run did not start.
 */
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"

TEST(Mutex, IsRecursiveAndLockedOnlyForOthers)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    // Even after two Locks, IsLocked is false for the holder; only another thread sees it as
    // locked.
    EXPECT_FALSE(mutex.IsLocked()); // the holder can take it again
    bool lockedForOther = false;
    std::thread([&] { lockedForOther = mutex.IsLocked(); }).join();
    EXPECT_TRUE(lockedForOther);
    mutex.Unlock();
    mutex.Unlock();
    std::thread([&] { lockedForOther = mutex.IsLocked(); }).join();
    // The two Unlocks bring the recursion count back to zero, so other threads see the mutex free.
    EXPECT_FALSE(lockedForOther);
}

namespace
{
// Filled on the new thread and read after WaitForExit, whose join makes those writes visible here.
struct EntryReport
{
    size_t tempReserved = 0;
    bool onMainThread = true;
    void* tempBlock = nullptr;
    bool tempOwnedByStack = false;
};

void* RecordEntry(void* data)
{
    EntryReport* report = static_cast<EntryReport*>(data);
    MemoryManager& manager = GetMemoryManager();
    // The temporary allocator's reserve equals the size that ThreadEntry creates for every thread
    // started through Run.
    report->tempReserved = manager.GetAllocatorForLabel(kMemDefaultTemp)->ReservedBytes();
    report->onMainThread = Thread::CurrentThreadIsMainThread();
    void* block = AllocateWithLabel(64, 16, kMemDefaultTemp, 0, __FILE__, __LINE__);
    // OwnsPointer shows that the temporary allocation came from this thread's own allocator.
    report->tempOwnedByStack = manager.GetAllocatorForLabel(kMemDefaultTemp)->OwnsPointer(block);
    DeallocateWithLabel(block, kMemDefaultTemp);
    return nullptr;
}
} // namespace

TEST(Thread, RunGivesTheThreadItsTempAllocator)
{
    EntryReport report;
    Thread thread;
    thread.SetName("VezudTest");
    thread.Run(&RecordEntry, &report);
    thread.WaitForExit();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(report.tempReserved, Thread::kThreadTempAllocatorSize);
    EXPECT_TRUE(report.tempOwnedByStack);
    EXPECT_FALSE(report.onMainThread);
    EXPECT_STREQ(thread.GetName(), "VezudTest");
}

TEST(Thread, WaitForExitSignalsQuit)
{
    Thread thread;
    // A lambda without captures converts to EntryFunction; it loops until WaitForExit(true) raises
    // the quit flag.
    thread.Run(
        [](void* data) -> void*
        {
            Thread* self = static_cast<Thread*>(data);
            while (!self->IsQuitSignaled())
                Thread::Sleep(0.001);
            return nullptr;
        },
        &thread);
    // True at once, because Run sets the flag before it creates the thread.
    EXPECT_TRUE(thread.IsRunning());
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, MainThreadIdentity)
{
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
    bool other = true;
    std::thread([&] { other = Thread::CurrentThreadIsMainThread(); }).join();
    EXPECT_FALSE(other);
}

TEST(Thread, SleepTimeCutsTheFractionToMicroseconds)
{
    struct Case
    {
        double seconds;
        long wholeSeconds;
        long nanoseconds;
    };
    // 1.0000004 gives 0 ns because its fraction is under one microsecond; -0.5 floors to -1 with a
    // fraction of 0.5.
    const Case cases[] = {{0.5, 0, 500000000}, {1.0000004, 1, 0}, {2.25, 2, 250000000}, {-0.5, -1, 500000000}};
    for (const Case& c : cases)
    {
        Thread::SleepTime time = Thread::SecondsToSleepTime(c.seconds);
        EXPECT_EQ(time.seconds, c.wholeSeconds) << c.seconds;
        EXPECT_EQ(time.nanoseconds, c.nanoseconds) << c.seconds;
    }
}

TEST(Thread, PriorityStoredBeforeStartAndUnknownValuesGiveTheMinimum)
{
    Thread thread;
    thread.SetPriority(Thread::kLowPriority);
    thread.Run(
        [](void* data) -> void*
        {
            Thread* self = static_cast<Thread*>(data);
            while (!self->IsQuitSignaled())
                Thread::Sleep(0.001);
            return nullptr;
        },
        &thread);
    EXPECT_EQ(thread.GetPriority(), Thread::kLowPriority);
    // 3 is not one of the named levels, so it maps to the minimum, yet GetPriority still returns
    // 3.
    thread.SetPriority(3);
    EXPECT_EQ(thread.GetPriority(), 3);
    pthread_t handle = thread.GetHandle();
    int policy = 0;
    sched_param parameter = {};
    ASSERT_EQ(pthread_getschedparam(handle, &policy, &parameter), 0);
    EXPECT_EQ(parameter.sched_priority, sched_get_priority_min(policy));
    thread.WaitForExit(true);
}

TEST(Semaphore, CountsSignalsAcrossThreads)
{
    Semaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    semaphore.WaitForSignal();
    semaphore.WaitForSignal(); // both signals counted
    // Two Signals and two waits leave the count at zero, so a try fails.
    EXPECT_FALSE(semaphore.TryWaitForSignal());
    semaphore.Signal();
    EXPECT_TRUE(semaphore.TryWaitForSignal());
    std::atomic<int> woken{0};
    std::thread waiter(
        [&]
        {
            semaphore.WaitForSignal();
            woken.store(1);
        });
    // The signal may come before or after the waiter blocks, and the count covers both cases.
    semaphore.Signal();
    waiter.join();
    EXPECT_EQ(woken.load(), 1);
}
