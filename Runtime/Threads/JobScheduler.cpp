#include "Runtime/Threads/JobScheduler.h"

#include <new>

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
    , m_Quit(false)
{
    if (m_WorkerCount < 0)
        m_WorkerCount = 0;
    m_Groups = static_cast<JobGroup*>(
        VEZUD_MALLOC_ALIGNED(kMemDefault, sizeof(JobGroup) * size_t(m_GroupCount), alignof(JobGroup)));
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
        if (Cell* cells = group.cells.load())
        {
            for (size_t cell = 0; cell < kGroupCapacity; ++cell)
                cells[cell].~Cell();
            VEZUD_FREE(kMemDefault, cells);
        }
        group.~JobGroup();
    }
    VEZUD_FREE(kMemDefault, m_Groups);
}

JobScheduler::JobGroupID JobScheduler::BeginGroup(int priority)
{
    Mutex::AutoLock lock(m_Mutex);
    for (int i = 0; i < m_GroupCount; ++i)
    {
        JobGroup& group = m_Groups[i];
        if (!group.free)
            continue;
        EnsureCells(group);
        group.priority.store(static_cast<SInt16>(priority), std::memory_order_relaxed);
        group.free = false;
        return i;
    }
    ErrorString("JobScheduler: too many job groups");
    return -1;
}

// Under the mutex: the ring is made on the group's first use and kept.
void JobScheduler::EnsureCells(JobGroup& group)
{
    if (group.cells.load(std::memory_order_relaxed) != nullptr || m_WorkerCount == 0)
        return;
    Cell* cells = static_cast<Cell*>(VEZUD_MALLOC_ALIGNED(kMemDefault, sizeof(Cell) * kGroupCapacity, alignof(Cell)));
    for (size_t i = 0; i < kGroupCapacity; ++i)
    {
        Cell* cell = new (&cells[i]) Cell();
        cell->sequence.store(i, std::memory_order_relaxed);
        cell->serial.store(0, std::memory_order_relaxed);
    }
    group.cells.store(cells, std::memory_order_release);
}

void JobScheduler::RunAtOnce(JobFunction function, void* userData, int* result)
{
    int value = function(userData);
    if (result != nullptr)
        *result = value;
}

bool JobScheduler::Enqueue(JobGroup& group, const Job& job)
{
    Cell* cells = group.cells.load(std::memory_order_acquire);
    size_t position = group.enqueuePosition.load(std::memory_order_relaxed);
    for (;;)
    {
        Cell& cell = cells[position & (kGroupCapacity - 1)];
        const size_t sequence = cell.sequence.load(std::memory_order_acquire);
        const intptr_t difference = intptr_t(sequence) - intptr_t(position);
        if (difference == 0)
        {
            if (group.enqueuePosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
            {
                cell.job = job;
                cell.serial.store(m_NextSerial.fetch_add(1, std::memory_order_relaxed), std::memory_order_relaxed);
                cell.sequence.store(position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
            return false; // full
        else
            position = group.enqueuePosition.load(std::memory_order_relaxed);
    }
}

bool JobScheduler::TryTake(JobGroup& group, Job& job)
{
    Cell* cells = group.cells.load(std::memory_order_acquire);
    if (cells == nullptr)
        return false;
    size_t position = group.dequeuePosition.load(std::memory_order_relaxed);
    for (;;)
    {
        Cell& cell = cells[position & (kGroupCapacity - 1)];
        const size_t sequence = cell.sequence.load(std::memory_order_acquire);
        const intptr_t difference = intptr_t(sequence) - intptr_t(position + 1);
        if (difference == 0)
        {
            if (group.dequeuePosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
            {
                job = cell.job;
                cell.sequence.store(position + kGroupCapacity, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
            return false; // empty
        else
            position = group.dequeuePosition.load(std::memory_order_relaxed);
    }
}

bool JobScheduler::HasPendingJob(const JobGroup& group) const
{
    const Cell* cells = group.cells.load(std::memory_order_acquire);
    if (cells == nullptr)
        return false;
    const size_t position = group.dequeuePosition.load(std::memory_order_seq_cst);
    const Cell& cell = cells[position & (kGroupCapacity - 1)];
    return cell.sequence.load(std::memory_order_seq_cst) == position + 1;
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
    JobGroup& jobGroup = m_Groups[group];
    if (jobGroup.cells.load(std::memory_order_acquire) == nullptr)
    {
        Mutex::AutoLock lock(m_Mutex);
        EnsureCells(jobGroup);
    }
    const Job job = {function, userData, result};
    // Counted before it can be taken, so that finished never passes submitted.
    jobGroup.submitted.fetch_add(1, std::memory_order_relaxed);
    while (!Enqueue(jobGroup, job))
    {
        // Full: this thread works off the group's oldest job, which makes room.
        Job oldest;
        if (TryTake(jobGroup, oldest))
            RunJob(oldest, jobGroup);
    }
    WakeOneSleepingWorker();
    return true;
}

void JobScheduler::WakeOneSleepingWorker()
{
    // Pairs with the fence of a worker going to sleep: either it sees the new job or this sees it asleep.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    int sleeping = m_Sleeping.load(std::memory_order_relaxed);
    while (sleeping > 0)
        if (m_Sleeping.compare_exchange_weak(sleeping, sleeping - 1, std::memory_order_relaxed))
        {
            m_WorkerSemaphore.Signal();
            return;
        }
}

// A worker that registered as asleep but found work: false when a submission already claimed it (its signal is
// on the way and must be taken).
bool JobScheduler::LeaveSleepers()
{
    int sleeping = m_Sleeping.load(std::memory_order_relaxed);
    while (sleeping > 0)
        if (m_Sleeping.compare_exchange_weak(sleeping, sleeping - 1, std::memory_order_relaxed))
            return true;
    return false;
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
            Job job;
            while (TryTake(jobGroup, job))
                RunJob(job, jobGroup);
            if (jobGroup.finished.load(std::memory_order_acquire) == jobGroup.submitted.load(std::memory_order_acquire))
                break;
            // Jobs still run elsewhere: wait a little, then sleep until the last of them finishes.
            if (SpinForGroup(jobGroup))
                continue;
            jobGroup.waiterSleeping.store(true, std::memory_order_seq_cst);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            const bool settled =
                jobGroup.finished.load(std::memory_order_seq_cst) == jobGroup.submitted.load(std::memory_order_seq_cst);
            if ((settled || HasPendingJob(jobGroup)) && jobGroup.waiterSleeping.exchange(false))
                continue;
            jobGroup.done.WaitForSignal();
        }
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    Mutex::AutoLock lock(m_Mutex);
    jobGroup.free = true;
}

// True as soon as the group has a pending job or none left running; false after about kSpinRounds pauses.
bool JobScheduler::SpinForGroup(const JobGroup& group) const
{
    for (int round = 0; round < kSpinRounds; ++round)
    {
        for (int pause = 0; pause < 64; ++pause)
            __builtin_ia32_pause();
        if (group.finished.load(std::memory_order_acquire) == group.submitted.load(std::memory_order_acquire) ||
            HasPendingJob(group))
            return true;
    }
    return false;
}

// Among the groups with a pending job the highest priority wins, then the older first job.
bool JobScheduler::TakeNextJob(Job& job, JobGroup*& taken)
{
    for (;;)
    {
        JobGroup* best = nullptr;
        int bestPriority = 0;
        int bestSerial = 0;
        for (int i = 0; i < m_GroupCount; ++i)
        {
            JobGroup& group = m_Groups[i];
            const Cell* cells = group.cells.load(std::memory_order_acquire);
            if (cells == nullptr)
                continue;
            const size_t position = group.dequeuePosition.load(std::memory_order_acquire);
            const Cell& cell = cells[position & (kGroupCapacity - 1)];
            if (cell.sequence.load(std::memory_order_acquire) != position + 1)
                continue;
            const int priority = group.priority.load(std::memory_order_relaxed);
            const int serial = cell.serial.load(std::memory_order_relaxed);
            if (best == nullptr || priority > bestPriority || (priority == bestPriority && serial < bestSerial))
            {
                best = &group;
                bestPriority = priority;
                bestSerial = serial;
            }
        }
        if (best == nullptr)
            return false;
        if (TryTake(*best, job))
        {
            taken = best;
            return true;
        }
    }
}

void JobScheduler::RunJob(const Job& job, JobGroup& group)
{
    int value = job.function(job.userData);
    if (job.result != nullptr)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        *job.result = value;
    }
    const size_t finished = group.finished.fetch_add(1, std::memory_order_seq_cst) + 1;
    if (group.waiterSleeping.load(std::memory_order_seq_cst) &&
        finished == group.submitted.load(std::memory_order_seq_cst) && group.waiterSleeping.exchange(false))
        group.done.Signal();
}

bool JobScheduler::HasAnyPendingJob() const
{
    for (int i = 0; i < m_GroupCount; ++i)
        if (HasPendingJob(m_Groups[i]))
            return true;
    return false;
}

// True as soon as a job is pending or the scheduler quits; false after about kSpinRounds pauses.
bool JobScheduler::SpinForJob() const
{
    for (int round = 0; round < kSpinRounds; ++round)
    {
        for (int pause = 0; pause < 64; ++pause)
            __builtin_ia32_pause();
        if (HasAnyPendingJob() || m_Quit.load(std::memory_order_relaxed))
            return true;
    }
    return false;
}

void* JobScheduler::WorkerLoop(void* data)
{
    JobScheduler* scheduler = static_cast<JobScheduler*>(data);
    while (!scheduler->m_Quit.load(std::memory_order_acquire))
    {
        Job job;
        JobGroup* group = nullptr;
        if (scheduler->TakeNextJob(job, group))
        {
            scheduler->RunJob(job, *group);
            continue;
        }
        // Nothing to take: jobs come in bursts, so look again for a short while before paying for a sleep.
        if (scheduler->SpinForJob())
            continue;
        // Announce the sleep, then look once more before sleeping.
        scheduler->m_Sleeping.fetch_add(1, std::memory_order_seq_cst);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        const bool work = scheduler->m_Quit.load(std::memory_order_seq_cst) || scheduler->HasAnyPendingJob();
        if (work && scheduler->LeaveSleepers())
            continue;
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
