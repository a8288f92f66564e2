// Delayed calls against a std::multimap on the general heap doing the same work: 1,000 one-shot calls added and
// run; and a run over 10,000 calls that are not yet due, which should look no further than the first.

#include <benchmark/benchmark.h>

#include <map>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Testing/PlayerClasses.h"
#include "bench/BenchRatio.h"

namespace
{
// One-shot calls added and then run in each iteration of both add-and-run benchmarks; also the
// item count reported per iteration.
constexpr int kCalls = 1000;
// Calls queued once in the fixture with delays from 100 seconds up. While the time stays at 1.0,
// none of them ever becomes due.
constexpr int kLaterCalls = 10000;

// Bumped by every callback that runs. Both engine and multimap paths call CountRun, and the total
// is passed to DoNotOptimize so the calls are not dropped.
int s_Runs = 0;

void CountRun(Object*, void*)
{
    ++s_Runs;
}

// Shared by every benchmark in this file through GetFixture, so it is built once. calls starts
// empty; later keeps its 10,000 pending calls for the whole run.
struct Fixture
{
    TimeManager* time;
    DelayedCallManager* calls;
    DelayedCallManager* later;
    Object* target;

    Fixture()
    {
        RegisterPlayerClassesOnce();
        time = ProduceObject<TimeManager>();
        calls = ProduceObject<DelayedCallManager>();
        later = ProduceObject<DelayedCallManager>();
        target = ProduceObject<EditorExtension>();
        ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, time);
        // Time is set to 1.0 before queueing. The multimap baseline copies this queue with keys
        // 101.0 + i * 0.01, i.e. this time plus each delay: the first is 101.0 and the last (i =
        // 9,999) about 200.99.
        time->ApplyDynamicTime(1.0);
        for (int i = 0; i < kLaterCalls; ++i)
            later->CallDelayed(&CountRun, target, 100.0F + i * 0.01F, nullptr, 0.0F, nullptr, 2);
    }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void DelayedCallsAddAndRun(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        // Time goes back to 1.0 before each batch, so delays 0 to 0.999 give keys 1.0 to 1.999,
        // the same keys the baseline uses.
        fixture.time->ApplyDynamicTime(1.0);
        for (int i = 0; i < kCalls; ++i)
            fixture.calls->CallDelayed(&CountRun, fixture.target, i * 0.001F, nullptr, 0.0F, nullptr, 3);
        // 3.0 lies past every key of the batch, e.g. i = 999 gives 1.999 <= 3.0, so the run below
        // finds all 1,000 calls due and the queue is empty again for the next iteration.
        fixture.time->ApplyDynamicTime(3.0);
        // Mode 2 is the bit the baseline tests with mode & 2; the calls were added with mode 3,
        // which contains it.
        fixture.calls->RunDueCalls(2);
    }
    benchmark::DoNotOptimize(s_Runs);
    // Throughput counts calls per iteration, so both sides of the ratio report per-call rates.
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(DelayedCallsAddAndRun);

// The same records and walk in a multimap with the standard allocator, without the engine's checks.
struct PlainCall
{
    // -1 makes the baseline's frame >= earliestFrame check pass for any frame count of zero or
    // more.
    SInt32 earliestFrame;
    float repeatRate;
    bool repeat;
    void* userData;
    DelayedCallManager::Callback callback;
    DelayedCallManager::CleanupCallback cleanup;
    SInt32 object;
    int mode;
    // Left at 0. The baseline's run numbers start at 1, so a record never matches the current run
    // and is never skipped for that reason.
    UInt32 registrationRun;
};

void PlainMultimapAddAndRun(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    // Created outside the timed loop and reused. Every key is at most 3.0, so each walk erases the
    // whole batch and the map is empty at the start of the next iteration.
    std::multimap<float, PlainCall> queue;
    for (auto _ : state)
    {
        for (int i = 0; i < kCalls; ++i)
            queue.insert(std::make_pair(
                static_cast<float>(i * 0.001F + 1.0),
                PlainCall{-1, 0.0F, false, nullptr, &CountRun, nullptr, fixture.target->GetInstanceID(), 3, 0}));
        for (auto node = queue.begin(); node != queue.end() && node->first <= 3.0F;)
        {
            // The record is copied out before erase, because erase invalidates node. The walk
            // continues from the iterator that erase returns.
            const PlainCall call = node->second;
            node = queue.erase(node);
            // Every record was built with mode 3, so this test passes and all 1,000 callbacks run,
            // matching RunDueCalls(2).
            if ((call.mode & 2) != 0)
                call.callback(fixture.target, call.userData);
        }
    }
    benchmark::DoNotOptimize(s_Runs);
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(PlainMultimapAddAndRun);

void RunWithCallsDueLater(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    // Setting 1.0 keeps all 10,000 later calls (due from 101.0) pending. Each iteration then does
    // the same work and leaves the queue unchanged.
    fixture.time->ApplyDynamicTime(1.0);
    for (auto _ : state)
        fixture.later->RunDueCalls(2);
}
BENCHMARK(RunWithCallsDueLater);

// The same 10,000 records due later in a multimap, and the same run: the current time and frame, then the walk
// from the front while calls are due.
void PlainMultimapRunWithCallsDueLater(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    // Same time as the engine side, so now is 1.0 and the first key, 101.0, stops the walk at
    // once.
    fixture.time->ApplyDynamicTime(1.0);
    std::multimap<float, PlainCall> queue;
    for (int i = 0; i < kLaterCalls; ++i)
        queue.insert(std::make_pair(101.0F + i * 0.01F, PlainCall{-1, 0.0F, false, nullptr, &CountRun, nullptr,
                                                                  fixture.target->GetInstanceID(), 2, 0}));
    // Kept outside the timed loop so each pass gets a fresh run number, as the checks in the walk
    // expect.
    UInt32 runCounter = 0;
    for (auto _ : state)
    {
        // Time and frame are read every pass, as the engine run does. This happens even though no
        // record is due.
        const float now = static_cast<float>(GetTimeManagerPtr()->GetCurTime());
        const int frame = GetTimeManagerPtr()->GetFrameCount();
        const UInt32 run = ++runCounter;
        // With now = 1.0 and begin() at 101.0, the condition fails on the first node, so nothing
        // is erased and the map keeps all 10,000 records.
        for (auto node = queue.begin(); node != queue.end() && node->first <= now;)
        {
            const PlainCall call = node->second;
            node = queue.erase(node);
            // These are the same three checks the engine applies: mode bit 2, not registered in
            // this run, and the earliest frame reached.
            if ((call.mode & 2) != 0 && call.registrationRun != run && frame >= call.earliestFrame)
                call.callback(fixture.target, call.userData);
        }
        // This keeps the untouched queue observable so the empty-looking walk is not removed.
        benchmark::DoNotOptimize(queue);
    }
}
BENCHMARK(PlainMultimapRunWithCallsDueLater);
} // namespace

VEZUD_BENCH_RATIO("delayed calls / std::multimap (1,000 calls added and run)", "DelayedCallsAddAndRun",
                  "PlainMultimapAddAndRun", 1.5, true);
VEZUD_BENCH_RATIO("delayed calls / std::multimap (a run over 10,000 calls due later)", "RunWithCallsDueLater",
                  "PlainMultimapRunWithCallsDueLater", 1.5, true);
