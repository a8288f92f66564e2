#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Mutex.h"

TEST(Mutex, IsRecursiveAndLockedOnlyForOthers)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    EXPECT_FALSE(mutex.IsLocked()); // the holder can take it again
    bool lockedForOther = false;
    std::thread([&] { lockedForOther = mutex.IsLocked(); }).join();
    EXPECT_TRUE(lockedForOther);
    mutex.Unlock();
    mutex.Unlock();
    std::thread([&] { lockedForOther = mutex.IsLocked(); }).join();
    EXPECT_FALSE(lockedForOther);
}

namespace
{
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
    report->tempReserved = manager.GetAllocatorForLabel(kMemDefaultTemp)->ReservedBytes();
    report->onMainThread = Thread::CurrentThreadIsMainThread();
    void* block = AllocateWithLabel(64, 16, kMemDefaultTemp, 0, __FILE__, __LINE__);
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
    thread.Run(
        [](void* data) -> void*
        {
            Thread* self = static_cast<Thread*>(data);
            while (!self->IsQuitSignaled())
                Thread::Sleep(0.001);
            return nullptr;
        },
        &thread);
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
