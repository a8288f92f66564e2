// Instance-ID lookup of 100,000 live objects against a std::unordered_map of the same IDs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "bench/BenchRatio.h"

namespace
{
// A bare Object subclass used only to fill the instance-ID map.
class BenchObject : public Object
{
    DECLARE_OBJECT_CLASS(BenchObject, Object, 200, false)
public:
    BenchObject(MemoryLabel label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }
};
IMPLEMENT_OBJECT_CLASS(BenchObject)

constexpr int kObjectCount = 100000;

struct Population
{
    std::vector<Object*> objects;
    std::vector<SInt32> lookups; // the live IDs in a shuffled order
    std::unordered_map<int, Object*> plain;

    Population()
    {
        // The class registry must be set up before ProduceObject can create BenchObjects.
        RegisterMaximumClassID(221);
        RegisterClassLifecycleCallbacks(BenchObject::GetClassIDStatic(), &BenchObject::RegisterClass, nullptr, nullptr);
        InitializeClassRegistry();
        for (int i = 0; i < kObjectCount; ++i)
        {
            // Each object is recorded in objects, its ID in lookups and in plain under its ID, so
            // both maps hold the same 100,000 entries.
            Object* object = ProduceObject(BenchObject::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault);
            objects.push_back(object);
            lookups.push_back(object->GetInstanceID());
            plain[object->GetInstanceID()] = object;
        }
        // Shuffling with the fixed seed 1234 makes the lookups jump around instead of following
        // creation order.
        std::mt19937 random(1234);
        std::shuffle(lookups.begin(), lookups.end(), random);
    }
};

Population& GetPopulation()
{
    static Population population;
    return population;
}

void InstanceIDMapLookup(benchmark::State& state)
{
    Population& population = GetPopulation();
    // Every ID is live, so every lookup hits; no lock is taken.
    for (auto _ : state)
        for (SInt32 id : population.lookups)
            benchmark::DoNotOptimize(InstanceIDToObjectNoLock(id));
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(InstanceIDMapLookup);

void UnorderedMapLookup(benchmark::State& state)
{
    Population& population = GetPopulation();
    for (auto _ : state)
        for (SInt32 id : population.lookups)
        {
            auto found = population.plain.find(id);
            // Returns null on a miss, matching the instance-ID lookup.
            benchmark::DoNotOptimize(found != population.plain.end() ? found->second : nullptr);
        }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(UnorderedMapLookup);

// The instance-ID map must be no slower than std::unordered_map.
VEZUD_BENCH_RATIO("instance-ID map / std::unordered_map (100,000 lookups)", "InstanceIDMapLookup", "UnorderedMapLookup",
                  1.0, true);
} // namespace
