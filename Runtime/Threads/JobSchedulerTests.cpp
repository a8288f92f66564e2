#include "Runtime/Threads/JobScheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Threads/Semaphore.h"
#include "Testing/LogCapture.h"

namespace
{
int Square(void* data)
{
    int value = *static_cast<int*>(data);
    return value * value;
}
} // namespace

TEST(JobScheduler, WithoutWorkersJobsRunInsideSubmit)
{
    JobScheduler scheduler(0);
    EXPECT_EQ(scheduler.GetWorkerCount(), 0);
    int group = scheduler.BeginGroup(0);
    int input = 7;
    int result = 0;
    EXPECT_TRUE(scheduler.SubmitJob(group, &Square, &input, &result));
    EXPECT_EQ(result, 49);
    scheduler.WaitForGroup(group);
    EXPECT_EQ(scheduler.BeginGroup(0), group); // freed again
}

TEST(JobScheduler, GroupExhaustionAndInvalidGroups)
{
    LogCapture log;
    JobScheduler scheduler(1);
    int groups[4];
    for (int& group : groups)
        group = scheduler.BeginGroup(0);
    EXPECT_EQ(groups[0], 0);
    EXPECT_EQ(groups[3], 3);
    EXPECT_EQ(scheduler.BeginGroup(0), -1);
    EXPECT_TRUE(log.Contains("JobScheduler: too many job groups"));
    log.Clear();

    // No group: the job runs at once on the calling thread, and waiting does nothing.
    int input = 5;
    int result = 0;
    EXPECT_TRUE(scheduler.SubmitJob(-1, &Square, &input, &result));
    EXPECT_EQ(result, 25);
    scheduler.WaitForGroup(-1);
    EXPECT_EQ(log.Text(), std::string()) << "no more reports";

    EXPECT_FALSE(scheduler.SubmitJob(4, &Square, &input, &result));
    EXPECT_TRUE(log.Contains("Invalid job group ID"));
    scheduler.WaitForGroup(4);
    EXPECT_TRUE(log.Contains("Invalid job group ID"));
    log.Clear();

    scheduler.WaitForGroup(groups[2]); // no jobs: freed at once
    EXPECT_EQ(scheduler.BeginGroup(0), groups[2]);
    for (int group : groups)
        scheduler.WaitForGroup(group);
}

TEST(JobScheduler, EveryResultIsVisibleAfterWaiting)
{
    JobScheduler scheduler(3);
    constexpr int kJobs = 2000;
    std::vector<int> inputs(kJobs);
    std::vector<int> results(kJobs, -1);
    int group = scheduler.BeginGroup(0);
    for (int i = 0; i < kJobs; ++i)
    {
        inputs[i] = i;
        ASSERT_TRUE(scheduler.SubmitJob(group, &Square, &inputs[i], &results[i]));
    }
    scheduler.WaitForGroup(group);
    for (int i = 0; i < kJobs; ++i)
        ASSERT_EQ(results[i], i * i) << i;
}

namespace
{
struct OrderProbe
{
    Mutex mutex;
    std::vector<int> order;
    std::atomic<int> finished{0};
    std::atomic<bool> blockerStarted{false};
    Semaphore release;
};
OrderProbe* s_Probe = nullptr;

int Blocker(void*)
{
    s_Probe->blockerStarted.store(true);
    s_Probe->release.WaitForSignal();
    s_Probe->finished.fetch_add(1);
    return 0;
}

int Record(void* data)
{
    Mutex::AutoLock lock(s_Probe->mutex);
    s_Probe->order.push_back(static_cast<int>(reinterpret_cast<intptr_t>(data)));
    s_Probe->finished.fetch_add(1);
    return 0;
}
} // namespace

TEST(JobScheduler, HigherPriorityGroupsGoFirst)
{
    OrderProbe probe;
    s_Probe = &probe;
    JobScheduler scheduler(1);
    int blockGroup = scheduler.BeginGroup(0);
    scheduler.SubmitJob(blockGroup, &Blocker, nullptr, nullptr);
    while (!probe.blockerStarted.load())
        Thread::Sleep(0.0005);

    // The worker is busy; queue older low-priority jobs, then newer high-priority ones.
    int low = scheduler.BeginGroup(1);
    int high = scheduler.BeginGroup(5);
    int lowSame = scheduler.BeginGroup(1);
    scheduler.SubmitJob(low, &Record, reinterpret_cast<void*>(intptr_t(10)), nullptr);
    scheduler.SubmitJob(lowSame, &Record, reinterpret_cast<void*>(intptr_t(20)), nullptr);
    scheduler.SubmitJob(low, &Record, reinterpret_cast<void*>(intptr_t(11)), nullptr);
    scheduler.SubmitJob(high, &Record, reinterpret_cast<void*>(intptr_t(30)), nullptr);
    scheduler.SubmitJob(high, &Record, reinterpret_cast<void*>(intptr_t(31)), nullptr);
    probe.release.Signal();
    while (probe.finished.load() < 6)
        Thread::Sleep(0.0005);
    for (int group : {blockGroup, low, high, lowSame})
        scheduler.WaitForGroup(group);
    // Equal priorities: the group whose first job is older goes first.
    EXPECT_EQ(probe.order, (std::vector<int>{30, 31, 10, 20, 11}));
    s_Probe = nullptr;
}

TEST(JobScheduler, EngineInstanceUsesTheProcessorCount)
{
    EXPECT_EQ(JobSchedulerInstance(), nullptr);
    CreateJobScheduler();
    ASSERT_NE(JobSchedulerInstance(), nullptr);
    EXPECT_EQ(JobSchedulerInstance()->GetWorkerCount(), GetProcessorCount() - 1);
    EXPECT_EQ(JobSchedulerInstance()->GetGroupCount(), 4);
    DestroyJobScheduler();
    EXPECT_EQ(JobSchedulerInstance(), nullptr);
}
