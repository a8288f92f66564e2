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
// When many jobs are pending a taker claims a few consecutive ones at once (never past a job that another
// group would have had first) and counts them finished together, so that tiny jobs do not queue on one
// shared counter.
class JobScheduler
{
public:
    typedef int (*JobFunction)(void* userData);
    typedef int JobGroupID;

    static constexpr int kGroupCount = 4;
    // Pending jobs a group holds; a submitter that finds its group full runs the group's oldest job itself.
    static constexpr size_t kGroupCapacity = 4096;
    // Rounds of 64 pauses and a yield of the processor that an idle worker or waiter looks for work before it sleeps.
    static constexpr int kSpinRounds = 100;
    // The most jobs a taker claims at once.
    static constexpr int kMaxBatch = 8;
    // How far ahead of its position a submitter asks for the ring's cells.
    static constexpr size_t kPrefetchAhead = 8;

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
        // Positions ever claimed by submitters: a job is counted here before it can be taken, so that finished
        // never passes it, and the group is idle when both are equal.
        alignas(64) std::atomic<size_t> enqueuePosition{0};
        alignas(64) std::atomic<size_t> dequeuePosition{0};
        alignas(64) std::atomic<size_t> finished{0};
        std::atomic<bool> waiterSleeping{false};
        Semaphore done;
    };

    static void* WorkerLoop(void* scheduler);
    void EnsureCells(JobGroup& group);
    bool Enqueue(JobGroup& group, const Job& job);
    // Up to maxCount consecutive pending jobs, fewer when few are pending or a job's serial reaches serialBound.
    int TryTakeBatch(JobGroup& group, Job* jobs, int maxCount, int serialBound);
    int BatchLimit(const Cell* cells, size_t position) const;
    bool HasPendingJob(const JobGroup& group) const;
    bool HasAnyPendingJob() const;
    bool SpinForJob() const;
    bool SpinForGroup(const JobGroup& group) const;
    int TakeNextJobs(Job* jobs, JobGroup*& group);
    void RunJobs(const Job* jobs, int count, JobGroup& group);
    void FinishJobs(JobGroup& group, size_t count);
    void WakeOneSleepingWorker();
    bool LeaveSleepers();
    static void RunAtOnce(JobFunction function, void* userData, int* result);

    JobGroup* m_Groups;
    int m_GroupCount;
    int m_WorkerCount;
    Thread* m_Workers;
    std::atomic<bool> m_Quit;
    bool m_ProcessBarrier; // sleeping workers issue a barrier on every thread, submitters then need no fence
    // Apart from the fields above, which every worker reads while it looks for work.
    alignas(64) std::atomic<int> m_NextSerial{0};
    // Workers asleep on the semaphore that no submission has claimed yet.
    alignas(64) std::atomic<int> m_Sleeping{0};

    Mutex m_Mutex; // group allocation and release
    Semaphore m_WorkerSemaphore;
};

// The engine's scheduler, null until created at the graphics start-up.
JobScheduler* JobSchedulerInstance();
void CreateJobScheduler(int workerCount = -1);
void DestroyJobScheduler();
