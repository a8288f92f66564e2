// A 64 MiB file of 200,000 objects loaded through the persistent manager: read on a loading thread and
// integrated by the main thread within a per-frame budget, against the same load done on one thread.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Serialize/ByteBuilder.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Testing/SerializeTestClasses.h"
#include "bench/BenchRatio.h"

namespace
{
// Computed once and cached, so the file builder and later callers agree on one count.
int ObjectCount()
{
    static const int count = BenchWorkload(200000, 6000);
    return count;
}
// Four milliseconds of integration allowed per simulated frame.
constexpr double kFrameBudget = 0.004;

// Built once on first use and removed with its folder when the program ends.
struct LevelFile
{
    std::string folder;
    std::string path;

    LevelFile()
    {
        RegisterSerializeTestClasses();
        // The pattern must be a writable array because mkdtemp rewrites its trailing X's in place.
        char pattern[] = "/tmp/persistent-manager-bench-XXXXXX";
        folder = mkdtemp(pattern);
        path = JoinPath(folder, "level");
        SerializedFileWriter builder;
        for (int i = 0; i < ObjectCount(); ++i)
        {
            // A TestBlobObject of 336 bytes: name, a 200-byte run and a 108-byte blob.
            ByteBuilder bytes;
            // A 16-character name whose letter cycles through the alphabet by index: object 27
            // gets "bbbb…".
            bytes.String(std::string(16, char('a' + i % 26)));
            bytes.S32(200).Zeros(200);
            bytes.S32(108).Zeros(108);
            // Identifiers start at 1: object i is stored under i + 1.
            builder.AddObject(UInt64(i + 1), TestBlobObject::GetClassIDStatic(), bytes.Get());
        }
        std::vector<UInt8> data = builder.Build();
        WriteBytesToFile(data.data(), int(data.size()), path);
    }
    ~LevelFile() { DeleteFileOrDirectory(folder); }
};

LevelFile& GetLevel()
{
    static LevelFile level;
    return level;
}

// Destroys each loaded instance, so the next iteration loads every object afresh.
void DestroyLoaded(const std::vector<SInt32>& ids)
{
    for (SInt32 id : ids)
        Object::DestroyLocked(InstanceIDToObject(id));
}

void LoadThreadedWithIntegration(benchmark::State& state)
{
    LevelFile& level = GetLevel();
    double busy = 0;
    SInt64 frames = 0;
    double longest = 0;
    for (auto _ : state)
    {
        // A fresh manager each iteration, so no state is carried between loads.
        PathNamePersistentManager manager;
        std::vector<SInt32> pathIDs;
        std::vector<SInt32> ids;
        std::atomic<bool> done{false};
        // The loader reads the whole file, then blocks until the main thread has integrated
        // everything, and only then sets done; this main thread is the only one integrating.
        std::thread loader(
            [&]
            {
                manager.LoadWholeFileThreaded(level.path, pathIDs, ids, -1, false, nullptr);
                manager.WaitUntilIntegrated();
                done = true;
            });
        // Each pass stands for one frame: up to the budget of integration, then the rest of the
        // frame.
        while (!done.load())
        {
            auto start = std::chrono::steady_clock::now();
            // A frame counts when integration is on and objects wait.
            bool integrating = manager.IsIntegrating() && manager.HasLoadedObjectsWaiting();
            // Called on every pass; the time is only counted when the check above found
            // integration running with objects waiting.
            manager.IntegrateLoadedObjects(kFrameBudget);
            if (integrating)
            {
                double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                busy += took;
                if (took > longest)
                    longest = took;
                ++frames;
            }
            else
                std::this_thread::yield(); // the rest of the frame
        }
        loader.join();
        // Destroying the objects is kept out of the timing.
        state.PauseTiming();
        DestroyLoaded(ids);
        state.ResumeTiming();
    }
    state.counters["integrating_frames"] = benchmark::Counter(double(frames) / double(state.iterations()));
    // Falls back to zero when no frame ever integrated, avoiding a division by zero.
    state.counters["main_busy_ms_per_frame"] = benchmark::Counter(frames > 0 ? 1000.0 * busy / double(frames) : 0);
    state.counters["longest_frame_ms"] = benchmark::Counter(1000.0 * longest);
    state.counters["main_busy_ms_total"] = benchmark::Counter(1000.0 * busy / double(state.iterations()));
}
// Real time is used because the work spans two threads and the main thread's CPU time alone would
// miss the loader.
BENCHMARK(LoadThreadedWithIntegration)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadOnOneThread(benchmark::State& state)
{
    LevelFile& level = GetLevel();
    for (auto _ : state)
    {
        PathNamePersistentManager manager;
        std::vector<SInt32> pathIDs;
        std::vector<SInt32> ids;
        // The same read call, made on the calling thread, followed by integrating everything with
        // no budget.
        manager.LoadWholeFileThreaded(level.path, pathIDs, ids, -1, false, nullptr);
        manager.IntegrateAllLoadedObjects();
        state.PauseTiming();
        DestroyLoaded(ids);
        state.ResumeTiming();
    }
}
BENCHMARK(LoadOnOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

VEZUD_BENCH_RATIO("64 MiB file of 200,000 objects: threaded load with budgeted integration / one thread",
                  "LoadThreadedWithIntegration/real_time", "LoadOnOneThread/real_time", 1.3, true);
} // namespace
