// The temporary stack allocator against malloc/free: 1 million small blocks allocated and freed.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "bench/BenchRatio.h"

namespace
{
constexpr int kBlocks = 1000000;
constexpr int kBatch = 250; // live blocks at a time (a frame's temporary work), freed in reverse order

// Small blocks of 16 to 496 bytes, the same sequence for both allocators.
inline size_t BlockSize(int j)
{
    return 16 + size_t((j * 37) % 31) * 16;
}

void TempStackAllocate(benchmark::State& state)
{
    GetMemoryManager().CreateThreadTempAllocator(MemoryManager::kMainThreadTempAllocatorSize);
    void* live[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBlocks; i += kBatch)
        {
            for (int j = 0; j < kBatch; ++j)
                live[j] = AllocateWithLabel(BlockSize(j), 16, kMemDefaultTemp, 0, __FILE__, __LINE__);
            benchmark::DoNotOptimize(live);
            for (int j = kBatch - 1; j >= 0; --j)
                DeallocateWithLabel(live[j], kMemDefaultTemp);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(TempStackAllocate)->Unit(benchmark::kMillisecond);

void SystemMalloc(benchmark::State& state)
{
    void* live[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBlocks; i += kBatch)
        {
            for (int j = 0; j < kBatch; ++j)
                live[j] = std::malloc(BlockSize(j));
            benchmark::DoNotOptimize(live);
            for (int j = kBatch - 1; j >= 0; --j)
                std::free(live[j]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(SystemMalloc)->Unit(benchmark::kMillisecond);

VEZUD_BENCH_RATIO("temp stack allocator speed-up over malloc/free (1M blocks)", "TempStackAllocate", "SystemMalloc",
                  5.0, false);
} // namespace
