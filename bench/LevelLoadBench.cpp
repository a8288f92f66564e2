// Levels of 20,000 and 200,000 objects read on a loading thread and integrated by the main thread within a
// per-frame budget. A level holds its game objects first and then their transforms, in groups of eight under a
// root, so that integrating a game object fetches its transform from far down the waiting list. The smaller
// level is loaded ten times per run: both runs integrate 200,000 objects, and their ratio is that of the time per
// object.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/ByteBuilder.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "bench/BenchRatio.h"

namespace
{
constexpr int kGroupSize = 8;
constexpr double kFrameBudget = 0.004;

struct LevelFile
{
    std::string folder;
    std::string path;

    explicit LevelFile(int objectCount)
    {
        InitializeEngineCore();
        InitializeEngineGraphics();
        char pattern[] = "/tmp/level-load-bench-XXXXXX";
        folder = mkdtemp(pattern);
        path = JoinPath(folder, "level");
        const int pairs = objectCount / 2;
        SerializedFileWriter builder;
        for (int k = 0; k < pairs; ++k)
        {
            ByteBuilder bytes;
            bytes.S32(1).S32(Transform::GetClassIDStatic()).S32(0).S32(pairs + k + 1);
            bytes.U32(0).String("level object").U16(0).U8(1);
            builder.AddObject(UInt64(k + 1), Vezud::GameObject::GetClassIDStatic(), bytes.Get());
        }
        for (int k = 0; k < pairs; ++k)
        {
            const int root = k - k % kGroupSize;
            ByteBuilder bytes;
            bytes.S32(0).S32(k + 1);
            bytes.F32(0).F32(0).F32(0).F32(1).F32(float(k % kGroupSize)).F32(0).F32(0).F32(1).F32(1).F32(1);
            if (k == root)
            {
                const int last = std::min(root + kGroupSize, pairs);
                bytes.S32(last - root - 1);
                for (int child = root + 1; child < last; ++child)
                    bytes.S32(0).S32(pairs + child + 1);
                bytes.S32(0).S32(0);
            }
            else
                bytes.S32(0).S32(0).S32(pairs + root + 1);
            builder.AddObject(UInt64(pairs + k + 1), Transform::GetClassIDStatic(), bytes.Get());
        }
        std::vector<UInt8> data = builder.Build();
        WriteBytesToFile(data.data(), int(data.size()), path);
    }
    ~LevelFile() { DeleteFileOrDirectory(folder); }
};

// One load: the loading thread reads the file and waits until the main thread has integrated every object.
void LoadLevel(const LevelFile& level, std::vector<SInt32>& ids)
{
    PathNamePersistentManager manager;
    PersistentManager* previous = PersistentManagerInstance();
    SetPersistentManagerInstance(&manager);
    std::vector<SInt32> pathIDs;
    std::atomic<bool> done{false};
    std::thread loader(
        [&]
        {
            manager.LoadWholeFileThreaded(level.path, pathIDs, ids, -1, false, nullptr);
            manager.WaitUntilIntegrated();
            done = true;
        });
    while (!done.load())
    {
        manager.IntegrateLoadedObjects(kFrameBudget);
        std::this_thread::yield(); // the rest of the frame
    }
    loader.join();
    for (SInt32 id : ids)
        Object::DestroyLocked(InstanceIDToObject(id));
    SetPersistentManagerInstance(previous);
}

void LoadLevels(benchmark::State& state, bool large, int objectCount, int loads)
{
    static LevelFile* levels[2] = {nullptr, nullptr};
    LevelFile*& level = levels[large ? 1 : 0];
    if (level == nullptr)
        level = new LevelFile(objectCount);
    for (auto _ : state)
        for (int load = 0; load < loads; ++load)
        {
            std::vector<SInt32> ids;
            LoadLevel(*level, ids);
            if (ids.size() != size_t(objectCount))
                state.SkipWithError("the level did not load");
        }
    state.SetItemsProcessed(state.iterations() * loads * objectCount);
}

void LevelLoad20000x10(benchmark::State& state)
{
    LoadLevels(state, false, BenchWorkload(20000, 2000), 10);
}
BENCHMARK(LevelLoad20000x10)->Unit(benchmark::kMillisecond)->UseRealTime();

void LevelLoad200000(benchmark::State& state)
{
    LoadLevels(state, true, BenchWorkload(200000, 20000), 1);
}
BENCHMARK(LevelLoad200000)->Unit(benchmark::kMillisecond)->UseRealTime();

VEZUD_BENCH_RATIO("level load, time per object: 200,000 objects / 20,000 objects", "LevelLoad200000/real_time",
                  "LevelLoad20000x10/real_time", 1.2, true);
} // namespace
