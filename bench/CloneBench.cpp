// Cloning a 1,000-game-object hierarchy (and destroying the copy) against writing and reading the same
// objects one by one through the transfer system into fresh objects (and destroying those).

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/CloneObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "bench/BenchRatio.h"

using Vezud::GameObject;

namespace
{
// Size of the hierarchy. With its transforms, objects holds twice this many entries, 2,000.
constexpr int kGameObjectCount = 1000;
// Each node's parent is node (i - 1) / 10. For example, nodes 1 to 10 hang under the root, node 15
// goes under node 1 ((15 - 1) / 10 = 1), and node 999 goes under node 99.
constexpr int kFanOut = 10;

struct CloneScene
{
    GameObject* root = nullptr;
    std::vector<Object*> objects; // every game object and transform of the hierarchy

    // Built once through Get and shared by both benchmarks, so they clone or copy exactly the same
    // objects.
    CloneScene()
    {
        InitializeEngineCore();
        InitializeEngineGraphics();
        std::vector<GameObject*> gameObjects;
        for (int i = 0; i < kGameObjectCount; ++i)
        {
            GameObject* gameObject = CreateGameObject("Node", "Transform", nullptr);
            // Node 0 stays parentless and becomes root. A parent always has a lower index than its
            // child, so it already exists in gameObjects.
            if (i > 0)
                gameObject->QueryComponent<Transform>()->SetParent(
                    gameObjects[(i - 1) / kFanOut]->QueryComponent<Transform>());
            gameObjects.push_back(gameObject);
            objects.push_back(gameObject);
            // Each game object is followed by its own transform, so the transfer baseline copies
            // the same 2,000 objects the clone produces.
            objects.push_back(gameObject->QueryComponent<Transform>());
        }
        root = gameObjects[0];
    }
    static CloneScene& Get()
    {
        static CloneScene scene;
        return scene;
    }
};

void CloneHierarchy(benchmark::State& state)
{
    CloneScene& scene = CloneScene::Get();
    for (auto _ : state)
    {
        // Cloning the root brings along its whole subtree. The copy is destroyed right away so the
        // scene stays at 1,000 game objects across iterations.
        Object* copy = CloneObject(*scene.root);
        benchmark::DoNotOptimize(copy);
        DestroyObjectImmediate(copy);
    }
}
BENCHMARK(CloneHierarchy)->Unit(benchmark::kMillisecond);

void TransferSameObjects(benchmark::State& state)
{
    CloneScene& scene = CloneScene::Get();
    SerializeBuffer buffer;
    std::vector<Object*> copies;
    // Reserved once so push_back never reallocates inside the timed loop.
    copies.reserve(scene.objects.size());
    for (auto _ : state)
    {
        for (Object* object : scene.objects)
        {
            // A fresh object of the same class receives each source object's data, one object at a
            // time.
            Object* copy = ProduceObject(object->GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
            WriteObjectToBuffer(*object, buffer, kSkipHierarchyReferences);
            // The read uses the same flag as the write, so both sides skip the same references.
            ReadObjectFromBuffer(*copy, buffer.data(), buffer.size(), kSkipHierarchyReferences);
            copies.push_back(copy);
        }
        benchmark::DoNotOptimize(copies.data());
        // Copies are destroyed in the timed loop, just as the clone is. Clearing the vector starts
        // the next iteration with none.
        for (Object* copy : copies)
            Object::DestroyLocked(copy);
        copies.clear();
    }
}
BENCHMARK(TransferSameObjects)->Unit(benchmark::kMillisecond);
} // namespace

VEZUD_BENCH_RATIO("clone a 1,000-game-object hierarchy / write and read the same objects", "CloneHierarchy",
                  "TransferSameObjects", 2.0, true);
