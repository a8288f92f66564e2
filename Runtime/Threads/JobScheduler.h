#pragma once

#include <atomic>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/Types.h"

// Runs small jobs on the "VezudWorker" threads. The main thread opens a group, submits jobs to it and
// waits for the group, working through its pending jobs meanwhile. Without workers (a single processor)
// every job runs at once inside SubmitJob.
class JobScheduler
{
public:
    typedef int (*JobFunction)(void* userData);
    typedef int JobGroupID;

    static constexpr int kGroupCount = 4;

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
    struct Job;
    struct JobGroup
    {
        bool free = true;
        SInt16 priority = 0;
        ListHead<Job> pending;
        ListHead<Job> running;
        Semaphore done;
    };
    struct Job
    {
        ListNode<Job> node;
        JobFunction function;
        void* userData;
        int* result;
        JobGroup* group;
        int serial;
    };

    static void* WorkerLoop(void* scheduler);
    Job* TakeNextJob();
    Job* TakeFromGroup(JobGroup& group);
    void RunJob(Job* job);
    void FreeJob(Job* job);
    static void RunAtOnce(JobFunction function, void* userData, int* result);

    JobGroup* m_Groups;
    int m_GroupCount;
    int m_WorkerCount;
    Thread* m_Workers;
    int m_NextSerial;
    std::atomic<bool> m_Quit;

    Mutex m_Mutex;
    Semaphore m_WorkerSemaphore;
    // Jobs come and go at high rates: taken from a pool under the scheduler mutex.
    MemoryPool m_JobPool;
};

// The engine's scheduler, null until created at the graphics start-up.
JobScheduler* JobSchedulerInstance();
void CreateJobScheduler(int workerCount = -1);
void DestroyJobScheduler();
