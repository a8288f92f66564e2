/*
 * Tests the job scheduler through its public calls: jobs running inside SubmitJob when there are
 * no workers, running out of groups and using invalid group IDs, results after a wait on more jobs
 * than a group holds, the order in which jobs are claimed by priority and by submission age, jobs
 * submitted from inside running jobs, and the engine instance. The order tests first park their
 * single worker in Blocker, so every later job is queued before any is taken. A file-scope pointer
 * lets the plain job functions reach each test's probe, and each test sets it back to null when it
 * ends.
 */
#include "Runtime/Threads/JobScheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Threads/Semaphore.h"
#include "Testing/LogCapture.h"

namespace
{
// data points at an int and the square is the job's result, so 49 for input 7 shows that both the
// argument and the result pointer reached the job.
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
    // With zero workers SubmitJob runs the job before it returns, so result is already checked
    // before any wait.
    EXPECT_TRUE(scheduler.SubmitJob(group, &Square, &input, &result));
    EXPECT_EQ(result, 49);
    scheduler.WaitForGroup(group);
    EXPECT_EQ(scheduler.BeginGroup(0), group); // freed again
}

TEST(JobScheduler, GroupExhaustionAndInvalidGroups)
{
    LogCapture log;
    // One worker and the default group count of 4, so the fifth BeginGroup below must fail and
    // log.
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
    // -1 is what BeginGroup returns when no group is free, so callers can submit with it
    // unchanged.
    EXPECT_TRUE(scheduler.SubmitJob(-1, &Square, &input, &result));
    EXPECT_EQ(result, 25);
    scheduler.WaitForGroup(-1);
    EXPECT_EQ(log.Text(), std::string()) << "no more reports";

    // 4 is one past the last valid group when groupCount is 4: SubmitJob returns false and logs,
    // and WaitForGroup below logs the same report.
    EXPECT_FALSE(scheduler.SubmitJob(4, &Square, &input, &result));
    EXPECT_TRUE(log.Contains("Invalid job group ID"));
    scheduler.WaitForGroup(4);
    EXPECT_TRUE(log.Contains("Invalid job group ID"));
    log.Clear();

    scheduler.WaitForGroup(groups[2]); // no jobs: freed at once
    EXPECT_EQ(scheduler.BeginGroup(0), groups[2]);
    // Frees all four groups, including groups[2] taken again above under the same ID.
    for (int group : groups)
        scheduler.WaitForGroup(group);
}

TEST(JobScheduler, EveryResultIsVisibleAfterWaiting)
{
    JobScheduler scheduler(3);
    // More than a group holds at once: the submitter also works off jobs to make room.
    constexpr int kJobs = int(JobScheduler::kGroupCapacity) * 3 + 5;
    // kJobs is 3 * 4096 + 5 = 12293, about three times what one group's ring holds.
    std::vector<int> inputs(kJobs);
    std::vector<int> results(kJobs, -1);
    int group = scheduler.BeginGroup(0);
    for (int i = 0; i < kJobs; ++i)
    {
        inputs[i] = i;
        ASSERT_TRUE(scheduler.SubmitJob(group, &Square, &inputs[i], &results[i]));
    }
    scheduler.WaitForGroup(group);
    // Workers wrote these results, and they must be readable here once WaitForGroup has returned.
    for (int i = 0; i < kJobs; ++i)
        ASSERT_EQ(results[i], i * i) << i;
}

namespace
{
// Shared by the order tests: mutex guards order, and finished counts completed jobs, Blocker
// included. blockerStarted tells the test that the worker is inside Blocker, and release lets
// Blocker go.
struct OrderProbe
{
    Mutex mutex;
    std::vector<int> order;
    std::atomic<int> finished{0};
    std::atomic<bool> blockerStarted{false};
    Semaphore release;
};
OrderProbe* s_Probe = nullptr;

// Keeps the only worker busy until the test signals release, so every job submitted meanwhile
// stays pending in its group.
int Blocker(void*)
{
    s_Probe->blockerStarted.store(true);
    s_Probe->release.WaitForSignal();
    s_Probe->finished.fetch_add(1);
    return 0;
}

// data carries an ID cast into a pointer, not an address; recording it under the mutex makes order
// the order in which the jobs ran.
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
    // A single worker, so the recorded order is the order in which one thread claimed the jobs.
    JobScheduler scheduler(1);
    int blockGroup = scheduler.BeginGroup(0);
    scheduler.SubmitJob(blockGroup, &Blocker, nullptr, nullptr);
    // Without this wait the worker could take the Record jobs as they arrive, before the
    // higher-priority ones exist.
    while (!probe.blockerStarted.load())
        Thread::Sleep(0.0005);

    // The worker is busy; queue older low-priority jobs, then newer high-priority ones.
    int low = scheduler.BeginGroup(1);
    int high = scheduler.BeginGroup(5);
    int lowSame = scheduler.BeginGroup(1);
    // Submitted in the order 10, 20, 11, 30, 31; the high group runs first, then 10 and 20,
    // because low's next job 11 is newer than lowSame's 20.
    scheduler.SubmitJob(low, &Record, reinterpret_cast<void*>(intptr_t(10)), nullptr);
    scheduler.SubmitJob(lowSame, &Record, reinterpret_cast<void*>(intptr_t(20)), nullptr);
    scheduler.SubmitJob(low, &Record, reinterpret_cast<void*>(intptr_t(11)), nullptr);
    scheduler.SubmitJob(high, &Record, reinterpret_cast<void*>(intptr_t(30)), nullptr);
    scheduler.SubmitJob(high, &Record, reinterpret_cast<void*>(intptr_t(31)), nullptr);
    probe.release.Signal();
    // Six is Blocker plus five Record jobs. Waiting for them all before WaitForGroup keeps the
    // main thread from running queued jobs itself and changing the order.
    while (probe.finished.load() < 6)
        Thread::Sleep(0.0005);
    for (int group : {blockGroup, low, high, lowSame})
        scheduler.WaitForGroup(group);
    // Equal priorities: the group whose first job is older goes first.
    EXPECT_EQ(probe.order, (std::vector<int>{30, 31, 10, 20, 11}));
    s_Probe = nullptr;
}

TEST(JobScheduler, DeepQueuesKeepPriorityAndSubmissionOrder)
{
    // Enough jobs pending that the worker claims several at once: the claims still follow priority, then the
    // submission order across groups of equal priority.
    OrderProbe probe;
    s_Probe = &probe;
    JobScheduler scheduler(1);
    int blockGroup = scheduler.BeginGroup(0);
    scheduler.SubmitJob(blockGroup, &Blocker, nullptr, nullptr);
    while (!probe.blockerStarted.load())
        Thread::Sleep(0.0005);

    int low = scheduler.BeginGroup(1);
    int evenSame = scheduler.BeginGroup(3);
    int oddSame = scheduler.BeginGroup(3);
    std::vector<int> expected;
    std::vector<int> lowJobs;
    constexpr int kRun = 40;
    for (int i = 0; i < kRun; ++i)
    {
        scheduler.SubmitJob(low, &Record, reinterpret_cast<void*>(intptr_t(1000 + i)), nullptr);
        lowJobs.push_back(1000 + i);
    }
    // For i below 20 the ID is i, in evenSame. From 20 on, even i keeps its ID in evenSame and odd
    // i becomes 100 + i in oddSame; for example 20 goes to evenSame and 121 to oddSame.
    for (int i = 0; i < kRun; ++i) // a run of one group, then the two groups taking turns
    {
        int id = i < kRun / 2 ? i : (i % 2 == 0 ? i : 100 + i);
        scheduler.SubmitJob(id < 100 ? evenSame : oddSame, &Record, reinterpret_cast<void*>(intptr_t(id)), nullptr);
        expected.push_back(id);
    }
    // low's jobs were submitted first but come last, because priority 1 is below 3.
    expected.insert(expected.end(), lowJobs.begin(), lowJobs.end());
    probe.release.Signal();
    // 81 is Blocker plus 40 + 40 Record jobs.
    while (probe.finished.load() < 2 * kRun + 1)
        Thread::Sleep(0.0005);
    for (int group : {blockGroup, low, evenSame, oddSame})
        scheduler.WaitForGroup(group);
    EXPECT_EQ(probe.order, expected);
    s_Probe = nullptr;
}

namespace
{
// Lets Parent reach the scheduler and the group it is running in.
struct ChildJobs
{
    JobScheduler* scheduler;
    int group;
    std::atomic<int> children{0};
};
ChildJobs* s_Children = nullptr;

// Returns 1, which lands in the childResults entry that Parent passes as the result pointer.
int Child(void*)
{
    s_Children->children.fetch_add(1);
    return 1;
}

// Submits a child into its own group, which the main thread may already be waiting for.
int Parent(void* data)
{
    // data is both the child's argument, which Child ignores, and its result pointer, so
    // childResults[i] becomes 1 only once the child has run.
    s_Children->scheduler->SubmitJob(s_Children->group, &Child, data, static_cast<int*>(data));
    return 0;
}
} // namespace

TEST(JobScheduler, JobsAddedDuringTheWaitAreWaitedFor)
{
    JobScheduler scheduler(3);
    ChildJobs children;
    children.scheduler = &scheduler;
    s_Children = &children;
    constexpr int kParents = 64;
    std::vector<int> parentResults(kParents);
    std::vector<int> childResults(kParents);
    // 200 rounds give the races between submitting workers and the waiting main thread many
    // chances to occur.
    for (int round = 0; round < 200; ++round)
    {
        children.children.store(0);
        children.group = scheduler.BeginGroup(0);
        for (int i = 0; i < kParents; ++i)
        {
            // -1 and 0 differ from the values the jobs return, so a job that did not run shows up
            // in the checks below.
            parentResults[i] = -1;
            childResults[i] = 0;
            scheduler.SubmitJob(children.group, &Parent, &childResults[i], &parentResults[i]);
        }
        scheduler.WaitForGroup(children.group);
        // Children are submitted while the main thread waits, so 64 here shows that WaitForGroup
        // also covered them.
        ASSERT_EQ(children.children.load(), kParents) << "round " << round;
        for (int i = 0; i < kParents; ++i)
        {
            ASSERT_EQ(parentResults[i], 0) << i;
            ASSERT_EQ(childResults[i], 1) << i;
        }
        // Some rounds let the workers fall asleep, so that the wait also meets woken workers.
        if (round % 50 == 0)
            Thread::Sleep(0.002);
    }
    s_Children = nullptr;
}

TEST(JobScheduler, EngineInstanceUsesTheProcessorCount)
{
    // The instance starts out null, so no other test may leave one behind.
    EXPECT_EQ(JobSchedulerInstance(), nullptr);
    CreateJobScheduler();
    ASSERT_NE(JobSchedulerInstance(), nullptr);
    // CreateJobScheduler's default of -1 makes the worker count the processor count minus one.
    EXPECT_EQ(JobSchedulerInstance()->GetWorkerCount(), GetProcessorCount() - 1);
    EXPECT_EQ(JobSchedulerInstance()->GetGroupCount(), 4);
    DestroyJobScheduler();
    EXPECT_EQ(JobSchedulerInstance(), nullptr);
}
