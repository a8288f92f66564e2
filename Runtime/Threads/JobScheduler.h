#pragma once

#include <atomic>
#include <cstddef>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Types.h"

// Runs small jobs on the "VezudWorker" threads. The main thread opens a group, submits jobs to it and
// waits for the group, working through its pending jobs meanwhile. Without workers (a single processor)
// every job runs at once inside SubmitJob.
//
// Each group keeps its pending jobs in a ring that submitters and takers share without a lock. A worker
// sleeps only when no group has a job to take; a submission wakes one worker, and only when one sleeps.
class JobScheduler
{
public:
    typedef int (*JobFunction)(void* userData);
    typedef int JobGroupID;

    static constexpr int kGroupCount = 4;
    // Pending jobs a group holds; a submitter that finds its group full runs the group's oldest job itself.
    static constexpr size_t kGroupCapacity = 4096;
    // Rounds of 64 pauses (tens of microseconds in all) that an idle worker or waiter looks for work before it sleeps.
    static constexpr int kSpinRounds = 100;

    // workerCount below 0: one less than the processor count.
    explicit JobScheduler(int workerCount = -1, int groupCount = kGroupCount);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // The first free group, or -1 with an error when every group is in use.
    JobGroupID BeginGroup(int priority);
    // False for an unknown group. A group below 0 (none was free) runs the job at once on the calling thread.
    bool SubmitJob(JobGroupID group, JobFunction function, void* userData, int* result);
    // Runs the group's pending jobs on the calling thread, waits for those running elsewhere, frees the group.
    void WaitForGroup(JobGroupID group);

    int GetWorkerCount() const { return m_WorkerCount; }
    int GetGroupCount() const { return m_GroupCount; }

private:
    struct Job
    {
        JobFunction function;
        void* userData;
        int* result;
    };
    // A slot of a group's ring: its sequence number says whether it holds a job for the taker at its position.
    struct alignas(64) Cell
    {
        std::atomic<size_t> sequence;
        std::atomic<int> serial;
        Job job;
    };
    struct alignas(64) JobGroup
    {
        bool free = true; // under the scheduler mutex
        std::atomic<int> priority{0};
        std::atomic<Cell*> cells{nullptr}; // made on first use, under the mutex
        alignas(64) std::atomic<size_t> enqueuePosition{0};
        std::atomic<size_t> submitted{0};
        alignas(64) std::atomic<size_t> dequeuePosition{0};
        alignas(64) std::atomic<size_t> finished{0};
        std::atomic<bool> waiterSleeping{false};
        Semaphore done;
    };

    static void* WorkerLoop(void* scheduler);
    void EnsureCells(JobGroup& group);
    bool Enqueue(JobGroup& group, const Job& job);
    bool TryTake(JobGroup& group, Job& job);
    bool HasPendingJob(const JobGroup& group) const;
    bool HasAnyPendingJob() const;
    bool SpinForJob() const;
    bool SpinForGroup(const JobGroup& group) const;
    bool TakeNextJob(Job& job, JobGroup*& group);
    void RunJob(const Job& job, JobGroup& group);
    void WakeOneSleepingWorker();
    bool LeaveSleepers();
    static void RunAtOnce(JobFunction function, void* userData, int* result);

    JobGroup* m_Groups;
    int m_GroupCount;
    int m_WorkerCount;
    Thread* m_Workers;
    std::atomic<int> m_NextSerial{0};
    std::atomic<bool> m_Quit;
    // Workers asleep on the semaphore that no submission has claimed yet.
    alignas(64) std::atomic<int> m_Sleeping{0};

    Mutex m_Mutex; // group allocation and release
    Semaphore m_WorkerSemaphore;
};

// The engine's scheduler, null until created at the graphics start-up.
JobScheduler* JobSchedulerInstance();
void CreateJobScheduler(int workerCount = -1);
void DestroyJobScheduler();
