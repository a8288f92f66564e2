#include "Runtime/Threads/JobScheduler.h"

#include <linux/membarrier.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Machine.h"

namespace
{
JobScheduler* s_Instance = nullptr;

// A barrier run by the kernel on every running thread of the process. A worker going to sleep issues it, so
// that a submitter checking for sleepers needs only a compiler barrier in place of a fence of its own.
bool RegisterProcessBarrier()
{
    const long commands = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    if (commands < 0 || (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0)
        return false;
    return syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
}

bool ProcessBarrier()
{
    return syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0;
}

// One round of looking for work: a short pause, then the processor goes to any other thread ready to run (on a
// busy machine the submitter or the worker holding the last jobs; on an idle one the call returns at once).
void SpinRound()
{
    for (int pause = 0; pause < 64; ++pause)
        __builtin_ia32_pause();
    sched_yield();
}
} // namespace

JobScheduler::JobScheduler(int workerCount, int groupCount)
    : m_Groups(nullptr)
    , m_GroupCount(groupCount)
    , m_WorkerCount(workerCount < 0 ? GetProcessorCount() - 1 : workerCount)
    , m_Workers(nullptr)
    , m_Quit(false)
    , m_ProcessBarrier(false)
{
    if (m_WorkerCount < 0)
        m_WorkerCount = 0;
    m_Groups = static_cast<JobGroup*>(
        VEZUD_MALLOC_ALIGNED(kMemDefault, sizeof(JobGroup) * size_t(m_GroupCount), alignof(JobGroup)));
    for (int i = 0; i < m_GroupCount; ++i)
        new (&m_Groups[i]) JobGroup();
    if (m_WorkerCount == 0)
        return;
    m_ProcessBarrier = RegisterProcessBarrier();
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
            // The cells a few jobs ahead, for writing: their lines arrive while this one is filled, so that the
            // locked steps below do not wait on a miss.
            __builtin_prefetch(&cells[(position + kPrefetchAhead) & (kGroupCapacity - 1)], 1);
            if (group.enqueuePosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
            {
                // The serial first: its locked step would otherwise wait for the cell's line.
                const int serial = m_NextSerial.fetch_add(1, std::memory_order_relaxed);
                cell.job = job;
                cell.serial.store(serial, std::memory_order_relaxed);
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

// More than one job only while enough are pending that every thread still gets its share: the cell that far
// ahead is already published. Reads only published cells, never the submitters' position.
int JobScheduler::BatchLimit(const Cell* cells, size_t position) const
{
    const size_t share = 2 * size_t(m_WorkerCount + 1);
    for (int count = kMaxBatch; count > 1; count /= 2)
    {
        const size_t ahead = std::min(share * size_t(count), kGroupCapacity / 2);
        const Cell& cell = cells[(position + ahead - 1) & (kGroupCapacity - 1)];
        if (cell.sequence.load(std::memory_order_relaxed) == position + ahead)
            return count;
    }
    return 1;
}

int JobScheduler::TryTakeBatch(JobGroup& group, Job* jobs, int maxCount, int serialBound)
{
    Cell* cells = group.cells.load(std::memory_order_acquire);
    if (cells == nullptr)
        return 0;
    size_t position = group.dequeuePosition.load(std::memory_order_relaxed);
    for (;;)
    {
        Cell& first = cells[position & (kGroupCapacity - 1)];
        const size_t sequence = first.sequence.load(std::memory_order_acquire);
        const intptr_t difference = intptr_t(sequence) - intptr_t(position + 1);
        if (difference < 0)
            return 0; // empty
        if (difference > 0)
        {
            position = group.dequeuePosition.load(std::memory_order_relaxed);
            continue;
        }
        // The claim also covers the published jobs that follow: none of them can be taken by anyone else
        // without moving the dequeue position, which would make the claim fail.
        int count = 1;
        const int limit = maxCount > 1 ? std::min(maxCount, BatchLimit(cells, position)) : 1;
        while (count < limit)
        {
            const Cell& next = cells[(position + size_t(count)) & (kGroupCapacity - 1)];
            if (next.sequence.load(std::memory_order_acquire) != position + size_t(count) + 1 ||
                next.serial.load(std::memory_order_relaxed) >= serialBound)
                break;
            ++count;
        }
        if (group.dequeuePosition.compare_exchange_weak(position, position + size_t(count), std::memory_order_relaxed))
        {
            for (int i = 0; i < count; ++i)
            {
                Cell& cell = cells[(position + size_t(i)) & (kGroupCapacity - 1)];
                jobs[i] = cell.job;
                cell.sequence.store(position + size_t(i) + kGroupCapacity, std::memory_order_release);
            }
            return count;
        }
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
    while (!Enqueue(jobGroup, job))
    {
        // Full: this thread works off the group's oldest job, which makes room.
        Job oldest;
        if (TryTakeBatch(jobGroup, &oldest, 1, INT_MAX) == 1)
            RunJobs(&oldest, 1, jobGroup);
    }
    WakeOneSleepingWorker();
    return true;
}

void JobScheduler::WakeOneSleepingWorker()
{
    // Pairs with the barrier of a worker going to sleep: either it sees the new job or this sees it asleep.
    if (m_ProcessBarrier)
        std::atomic_signal_fence(std::memory_order_seq_cst);
    else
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
            Job jobs[kMaxBatch];
            while (int count = TryTakeBatch(jobGroup, jobs, kMaxBatch, INT_MAX))
                RunJobs(jobs, count, jobGroup);
            if (jobGroup.finished.load(std::memory_order_acquire) ==
                jobGroup.enqueuePosition.load(std::memory_order_acquire))
                break;
            // Jobs still run elsewhere: wait a little, then sleep until the last of them finishes.
            if (SpinForGroup(jobGroup))
                continue;
            jobGroup.waiterSleeping.store(true, std::memory_order_seq_cst);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            const bool settled = jobGroup.finished.load(std::memory_order_seq_cst) ==
                                 jobGroup.enqueuePosition.load(std::memory_order_seq_cst);
            if ((settled || HasPendingJob(jobGroup)) && jobGroup.waiterSleeping.exchange(false))
                continue;
            jobGroup.done.WaitForSignal();
        }
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    Mutex::AutoLock lock(m_Mutex);
    jobGroup.free = true;
}

// True as soon as the group has a pending job or none left running; false after kSpinRounds rounds.
bool JobScheduler::SpinForGroup(const JobGroup& group) const
{
    for (int round = 0; round < kSpinRounds; ++round)
    {
        SpinRound();
        if (group.finished.load(std::memory_order_acquire) == group.enqueuePosition.load(std::memory_order_acquire) ||
            HasPendingJob(group))
            return true;
    }
    return false;
}

// Among the groups with a pending job the highest priority wins, then the older first job. The claim goes on
// through that group's following jobs only while they are older than every other candidate group's first job.
int JobScheduler::TakeNextJobs(Job* jobs, JobGroup*& taken)
{
    for (;;)
    {
        JobGroup* best = nullptr;
        int bestPriority = 0;
        int bestSerial = 0;
        int bound = INT_MAX; // the oldest first job among the other groups of the best priority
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
                bound = best != nullptr && priority == bestPriority ? bestSerial : INT_MAX;
                best = &group;
                bestPriority = priority;
                bestSerial = serial;
            }
            else if (priority == bestPriority && serial < bound)
                bound = serial;
        }
        if (best == nullptr)
            return 0;
        if (int count = TryTakeBatch(*best, jobs, kMaxBatch, bound))
        {
            taken = best;
            return count;
        }
    }
}

void JobScheduler::RunJobs(const Job* jobs, int count, JobGroup& group)
{
    for (int i = 0; i < count; ++i)
    {
        const Job& job = jobs[i];
        const int value = job.function(job.userData);
        if (job.result != nullptr)
            *job.result = value;
    }
    FinishJobs(group, size_t(count));
}

// The count's update releases the results stored before it to the waiter, which reads the count with acquire.
void JobScheduler::FinishJobs(JobGroup& group, size_t count)
{
    const size_t finished = group.finished.fetch_add(count, std::memory_order_seq_cst) + count;
    if (group.waiterSleeping.load(std::memory_order_seq_cst) &&
        finished == group.enqueuePosition.load(std::memory_order_seq_cst) && group.waiterSleeping.exchange(false))
        group.done.Signal();
}

bool JobScheduler::HasAnyPendingJob() const
{
    for (int i = 0; i < m_GroupCount; ++i)
        if (HasPendingJob(m_Groups[i]))
            return true;
    return false;
}

// True as soon as a job is pending or the scheduler quits; false after kSpinRounds rounds.
bool JobScheduler::SpinForJob() const
{
    for (int round = 0; round < kSpinRounds; ++round)
    {
        SpinRound();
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
        Job jobs[kMaxBatch];
        JobGroup* group = nullptr;
        if (int count = scheduler->TakeNextJobs(jobs, group))
        {
            scheduler->RunJobs(jobs, count, *group);
            continue;
        }
        // Nothing to take: jobs come in bursts, so look again for a short while before paying for a sleep.
        if (scheduler->SpinForJob())
            continue;
        // Announce the sleep, then look once more before sleeping.
        scheduler->m_Sleeping.fetch_add(1, std::memory_order_seq_cst);
        // With the process barrier every submitter has passed a fence once it returns; a failed one counts as work
        // found, so that this worker looks again instead of sleeping unseen.
        bool barrier = true;
        if (scheduler->m_ProcessBarrier)
            barrier = ProcessBarrier();
        else
            std::atomic_thread_fence(std::memory_order_seq_cst);
        const bool work =
            !barrier || scheduler->m_Quit.load(std::memory_order_seq_cst) || scheduler->HasAnyPendingJob();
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
