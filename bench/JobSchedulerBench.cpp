// 10,000 tiny jobs in one group on all cores against std::thread workers pulling from a mutex-guarded queue, and
// against oneTBB's task_group running the same jobs.

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Threads/JobScheduler.h"
#include "bench/BenchRatio.h"

namespace
{
// Each benchmark runs this many jobs per iteration, and SetItemsProcessed multiplies by it, so all
// three report a rate per job.
constexpr int kJobCount = 10000;

// Each job gets a slot of its own: it reads input and writes result, so no two jobs touch the same
// memory and the jobs need no lock.
struct JobData
{
    int input;
    int result;
};

// data points at a JobData::input, and only that one int is read; the 16-step loop gives each job
// a small but non-empty amount of work.
int TinyJob(void* data)
{
    int value = static_cast<int*>(data)[0];
    int sum = 0;
    for (int i = 0; i < 16; ++i)
        sum += (value + i) * (value ^ i);
    return sum;
}

std::vector<JobData>& Inputs()
{
    // Built on the first call and shared by all three benchmarks: input i holds i for 0 to 9,999,
    // and result starts at zero because the vector value-initialises its elements.
    static std::vector<JobData> inputs = []
    {
        std::vector<JobData> data(kJobCount);
        for (int i = 0; i < kJobCount; ++i)
            data[i].input = i;
        return data;
    }();
    return inputs;
}

void JobSchedulerTinyJobs(benchmark::State& state)
{
    // Static, so the scheduler and its threads are created on the first run and reused by every
    // iteration; it is constructed with one less than the processor count.
    static JobScheduler scheduler(GetProcessorCount() - 1);
    std::vector<JobData>& jobs = Inputs();
    for (auto _ : state)
    {
        // A new group each iteration; every job is given TinyJob, its input and its result slot,
        // and the last result is read only after WaitForGroup returns.
        int group = scheduler.BeginGroup(0);
        for (JobData& job : jobs)
            scheduler.SubmitJob(group, &TinyJob, &job.input, &job.result);
        scheduler.WaitForGroup(group);
        // Reading the last result through DoNotOptimize keeps the compiler from treating the jobs'
        // writes as dead.
        benchmark::DoNotOptimize(jobs.back().result);
    }
    state.SetItemsProcessed(state.iterations() * kJobCount);
}
// Real time, because the jobs run on other threads and the benchmark thread's CPU time would leave
// out their work.
BENCHMARK(JobSchedulerTinyJobs)->UseRealTime();

// The plain pool: one worker per processor, a deque under a mutex, a condition variable for the waiter.
class PlainPool
{
public:
    explicit PlainPool(int workers)
    {
        for (int i = 0; i < workers; ++i)
            m_Threads.emplace_back([this] { Work(); });
    }
    // m_Quit is set under the lock so that no worker can check the predicate and then miss the
    // wake-up; jobs still queued at that point are dropped, because Work returns before popping
    // once m_Quit is set.
    ~PlainPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_WorkAvailable.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }
    // m_Pending is raised under the same lock as the push, so Wait can never see zero while a job
    // is still queued; it falls back to zero only after the job has run.
    void Submit(JobData* job)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Queue.push_back(job);
            ++m_Pending;
        }
        m_WorkAvailable.notify_one();
    }
    // Returns at once if nothing is pending; otherwise sleeps until the worker that finishes the
    // last job signals m_AllDone.
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_AllDone.wait(lock, [this] { return m_Pending == 0; });
    }

private:
    // A worker holds the lock at all times except while a job runs: it unlocks around TinyJob so
    // that other workers can pop at the same time, and locks again to lower m_Pending.
    void Work()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_WorkAvailable.wait(lock, [this] { return m_Quit || !m_Queue.empty(); });
            if (m_Quit)
                return;
            JobData* job = m_Queue.front();
            m_Queue.pop_front();
            lock.unlock();
            job->result = TinyJob(&job->input);
            lock.lock();
            if (--m_Pending == 0)
                m_AllDone.notify_all();
        }
    }

    // Guards m_Queue, m_Pending and m_Quit; both condition variables wait on it.
    std::mutex m_Mutex;
    std::condition_variable m_WorkAvailable;
    std::condition_variable m_AllDone;
    std::deque<JobData*> m_Queue;
    int m_Pending = 0;
    bool m_Quit = false;
    std::vector<std::thread> m_Threads;
};

void StdThreadQueueTinyJobs(benchmark::State& state)
{
    // Static, so the workers outlive each iteration and thread start-up is never timed.
    static PlainPool pool(GetProcessorCount());
    std::vector<JobData>& jobs = Inputs();
    for (auto _ : state)
    {
        for (JobData& job : jobs)
            pool.Submit(&job);
        pool.Wait();
        benchmark::DoNotOptimize(jobs.back().result);
    }
    state.SetItemsProcessed(state.iterations() * kJobCount);
}
BENCHMARK(StdThreadQueueTinyJobs)->UseRealTime();

// The same jobs spawned into a task group on an arena of one thread per processor (the waiter counts as one).
void TbbTaskGroupTinyJobs(benchmark::State& state)
{
    static oneapi::tbb::task_arena arena(GetProcessorCount());
    std::vector<JobData>& jobs = Inputs();
    for (auto _ : state)
    {
        arena.execute(
            [&]
            {
                // A fresh task_group each iteration; because it runs inside arena.execute, its
                // tasks run in the arena's threads, and wait returns only after every job has
                // written its result.
                oneapi::tbb::task_group group;
                for (JobData& job : jobs)
                    group.run([&job] { job.result = TinyJob(&job.input); });
                group.wait();
            });
        benchmark::DoNotOptimize(jobs.back().result);
    }
    state.SetItemsProcessed(state.iterations() * kJobCount);
}
BENCHMARK(TbbTaskGroupTinyJobs)->UseRealTime();

// The "/real_time" suffix matches the names Google Benchmark gives to benchmarks registered with
// UseRealTime.
VEZUD_BENCH_RATIO("job scheduler / std::thread queue (10,000 tiny jobs)", "JobSchedulerTinyJobs/real_time",
                  "StdThreadQueueTinyJobs/real_time", 1.0, true);
VEZUD_BENCH_RATIO("job scheduler / oneTBB task_group (10,000 tiny jobs)", "JobSchedulerTinyJobs/real_time",
                  "TbbTaskGroupTinyJobs/real_time", 1.5, true);
} // namespace
