#include "Runtime/Threads/JobScheduler.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Machine.h"

namespace
{
JobScheduler* s_Instance = nullptr;
}

JobScheduler::JobScheduler(int workerCount, int groupCount)
    : m_Groups(nullptr)
    , m_GroupCount(groupCount)
    , m_WorkerCount(workerCount < 0 ? GetProcessorCount() - 1 : workerCount)
    , m_Workers(nullptr)
    , m_NextSerial(0)
    , m_Quit(false)
    , m_JobPool(false, "JobScheduler", sizeof(Job), 16384, kMemDefault)
{
    if (m_WorkerCount < 0)
        m_WorkerCount = 0;
    m_Groups = static_cast<JobGroup*>(VEZUD_MALLOC(kMemDefault, sizeof(JobGroup) * m_GroupCount));
    for (int i = 0; i < m_GroupCount; ++i)
        new (&m_Groups[i]) JobGroup();
    if (m_WorkerCount == 0)
        return;
    m_Workers = static_cast<Thread*>(VEZUD_MALLOC(kMemDefault, sizeof(Thread) * m_WorkerCount));
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        Thread* worker = new (&m_Workers[i]) Thread();
        worker->SetName("VezudWorker");
        worker->Run(&JobScheduler::WorkerLoop, this);
    }
}

JobScheduler::~JobScheduler()
{
    m_Quit.store(true, std::memory_order_seq_cst);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_WorkerSemaphore.Signal();
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        m_Workers[i].WaitForExit(true);
        m_Workers[i].~Thread();
    }
    VEZUD_FREE(kMemDefault, m_Workers);
    for (int i = 0; i < m_GroupCount; ++i)
    {
        // Jobs never waited for are dropped with their group.
        JobGroup& group = m_Groups[i];
        while (Job* job = TakeFromGroup(group))
            FreeJob(job);
        group.~JobGroup();
    }
    VEZUD_FREE(kMemDefault, m_Groups);
}

JobScheduler::JobGroupID JobScheduler::BeginGroup(int priority)
{
    Mutex::AutoLock lock(m_Mutex);
    for (int i = 0; i < m_GroupCount; ++i)
    {
        if (!m_Groups[i].free)
            continue;
        m_Groups[i].priority = static_cast<SInt16>(priority);
        m_Groups[i].free = false;
        return i;
    }
    ErrorString("JobScheduler: too many job groups");
    return -1;
}

void JobScheduler::RunAtOnce(JobFunction function, void* userData, int* result)
{
    int value = function(userData);
    if (result != nullptr)
        *result = value;
}

bool JobScheduler::SubmitJob(JobGroupID group, JobFunction function, void* userData, int* result)
{
    if (m_WorkerCount == 0 || group < 0)
    {
        RunAtOnce(function, userData, result);
        return true;
    }
    if (group >= m_GroupCount)
    {
        ErrorString("Invalid job group ID");
        return false;
    }
    {
        Mutex::AutoLock lock(m_Mutex);
        void* memory = m_JobPool.Allocate(sizeof(Job));
        if (memory == nullptr)
        {
            // Out of memory: the job still runs, here.
            RunAtOnce(function, userData, result);
            return true;
        }
        Job* job = new (memory) Job();
        job->node.SetData(job);
        job->function = function;
        job->userData = userData;
        job->result = result;
        job->group = &m_Groups[group];
        job->serial = m_NextSerial++;
        m_Groups[group].pending.PushBack(job->node);
    }
    m_WorkerSemaphore.Signal();
    return true;
}

void JobScheduler::WaitForGroup(JobGroupID group)
{
    if (group < 0)
        return; // its jobs already ran inside SubmitJob
    if (group >= m_GroupCount)
    {
        ErrorString("Invalid job group ID");
        return;
    }
    JobGroup& jobGroup = m_Groups[group];
    if (m_WorkerCount > 0)
    {
        for (;;)
        {
            Job* job;
            {
                Mutex::AutoLock lock(m_Mutex);
                job = TakeFromGroup(jobGroup);
            }
            if (job == nullptr)
                break;
            RunJob(job);
        }
        m_Mutex.Lock();
        while (!jobGroup.running.IsEmpty())
        {
            m_Mutex.Unlock();
            jobGroup.done.WaitForSignal();
            m_Mutex.Lock();
        }
        // Jobs this thread ran signalled too: drop what is left so the count stays bounded.
        while (jobGroup.done.TryWaitForSignal())
        {
        }
        m_Mutex.Unlock();
    }
    Mutex::AutoLock lock(m_Mutex);
    jobGroup.free = true;
}

// Under the mutex: moves the group's first pending job to its running list.
JobScheduler::Job* JobScheduler::TakeFromGroup(JobGroup& group)
{
    ListNode<Job>* node = group.pending.First();
    if (node == nullptr)
        return nullptr;
    group.running.PushBack(*node);
    return node->GetData();
}

// Under the mutex: the highest-priority group wins, then the older first job.
JobScheduler::Job* JobScheduler::TakeNextJob()
{
    JobGroup* best = nullptr;
    for (int i = 0; i < m_GroupCount; ++i)
    {
        JobGroup& group = m_Groups[i];
        ListNode<Job>* first = group.pending.First();
        if (first == nullptr)
            continue;
        if (best == nullptr || group.priority > best->priority ||
            (group.priority == best->priority && first->GetData()->serial < best->pending.First()->GetData()->serial))
            best = &group;
    }
    return best != nullptr ? TakeFromGroup(*best) : nullptr;
}

void JobScheduler::RunJob(Job* job)
{
    int value = job->function(job->userData);
    if (job->result != nullptr)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        *job->result = value;
    }
    Mutex::AutoLock lock(m_Mutex);
    JobGroup* group = job->group;
    FreeJob(job);
    group->done.Signal();
}

// Under the mutex.
void JobScheduler::FreeJob(Job* job)
{
    job->~Job();
    m_JobPool.Deallocate(job);
}

void* JobScheduler::WorkerLoop(void* data)
{
    JobScheduler* scheduler = static_cast<JobScheduler*>(data);
    while (!scheduler->m_Quit.load(std::memory_order_acquire))
    {
        Job* job;
        {
            Mutex::AutoLock lock(scheduler->m_Mutex);
            job = scheduler->TakeNextJob();
        }
        if (job != nullptr)
            scheduler->RunJob(job);
        scheduler->m_WorkerSemaphore.WaitForSignal();
    }
    return nullptr;
}

JobScheduler* JobSchedulerInstance()
{
    return s_Instance;
}

void CreateJobScheduler(int workerCount)
{
    if (s_Instance == nullptr)
        s_Instance = VEZUD_NEW(JobScheduler, kMemDefault)(workerCount);
}

void DestroyJobScheduler()
{
    VezudDelete(s_Instance, kMemDefault);
    s_Instance = nullptr;
}
