// Scene graph: world positions of a 10,000-transform hierarchy after moving its root, and one update pass
// over 10,000 behaviours, each against a plain loop doing the same work.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "bench/BenchRatio.h"

using Vezud::GameObject;

namespace
{
// Times two scene-graph workloads against plain code doing the same work. The first reads the
// world position of every node in a 10-level, 10,000-node hierarchy after its root moves. The
// second calls Update on 10,000 behaviours through the behaviour manager, compared with a vector
// loop. GetScene builds one Scene on first use that holds the engine objects and plain-array
// copies of the same hierarchy. Each node's parent index is lower than its own, and the plain walk
// relies on this ordering.
constexpr int kTransformCount = 10000;
constexpr int kLevels = 10;
constexpr int kBehaviourCount = 10000;

// Joins the Update list; its update is an empty native call.
class BenchBehaviour : public Behaviour
{
    // Class ID 201 comes from the object-class macro. The Scene constructor registers the class's
    // lifecycle callbacks before the engine core is initialized.
    DECLARE_OBJECT_CLASS(BenchBehaviour, Behaviour, 201, false)
public:
    BenchBehaviour(MemoryLabel label, ObjectCreationMode mode)
        : Behaviour(label, mode)
        , m_Node(this)
    {
    }
    // m_Node is bound to this object and is what joins and leaves the manager's update list.
    void AddToManager() override { BehaviourManagerInstance().AddBehaviour(m_Node, 0); }
    void RemoveFromManager() override { BaseBehaviourManager::RemoveBehaviour(m_Node); }
    // noinline and the memory clobber keep each Update a real call that the compiler cannot drop,
    // in both the manager pass and the vector loop.
    __attribute__((noinline)) void Update() override { benchmark::ClobberMemory(); }

    BehaviourListNode m_Node;
};
IMPLEMENT_OBJECT_CLASS(BenchBehaviour)

struct Scene
{
    // The engine's hierarchy.
    std::vector<Transform*> transforms;
    // The same hierarchy as plain arrays.
    std::vector<int> parent;
    std::vector<Vector3f> position;
    std::vector<Quaternionf> rotation;
    std::vector<Vector3f> scale;

    std::vector<Behaviour*> behaviours;

    static GameObject* MakeGameObject()
    {
        GameObject* gameObject = ProduceObject<GameObject>();
        gameObject->ResetToDefaults();
        Transform* transform = ProduceObject<Transform>();
        transform->ResetToDefaults();
        gameObject->AddComponentInternal(transform);
        gameObject->Activate();
        return gameObject;
    }

    Scene()
    {
        RegisterClassLifecycleCallbacks(BenchBehaviour::GetClassIDStatic(), &BenchBehaviour::RegisterClass, nullptr,
                                        nullptr);
        InitializeEngineCore();
        InitializeEngineGraphics();

        // Level 0 is the root; each further level holds an equal share, parented at random in the level above.
        std::mt19937 random(42);
        // Seeded with 42, so every run builds the same hierarchy and values: local positions in
        // [-1, 1) per axis, Euler angles in the same range, and an x scale in [0.9, 1.1).
        std::uniform_real_distribution<float> value(-1.0F, 1.0F);
        // (10000 - 1) / (10 - 1) = 1111 transforms per level, so 1 root plus 9 levels of 1111
        // makes exactly 10,000.
        const int perLevel = (kTransformCount - 1) / (kLevels - 1);
        int levelStart = 0;
        int levelSize = 1;
        for (int i = 0; i < kTransformCount; ++i)
        {
            int father = -1;
            if (i > 0)
            {
                // Crossing into a new level: i = 1 starts level 1, i = 1112 starts level 2, and a
                // new level starts every 1111 after that.
                if (i >= levelStart + levelSize)
                {
                    levelStart += levelSize;
                    levelSize = i == 1 ? perLevel : perLevel;
                }
                // The level above: the root alone for level 1, otherwise the 1111 nodes ending
                // just before levelStart. For example, i = 1112 gives previousStart 1, so its
                // parent is one of nodes 1 to 1111.
                const int previousStart = levelStart == 1 ? 0 : levelStart - perLevel;
                const int previousSize = levelStart == 1 ? 1 : perLevel;
                father = previousStart + int(random() % unsigned(previousSize));
            }
            Transform* transform = MakeGameObject()->QueryComponent<Transform>();
            transform->SetLocalTRS(Vector3f(value(random), value(random), value(random)),
                                   EulerToQuaternion(Vector3f(value(random), value(random), value(random))),
                                   Vector3f(1.0F + 0.1F * value(random), 1.0F, 1.0F));
            if (father >= 0)
                transform->SetParent(transforms[father], 0);
            transforms.push_back(transform);
            parent.push_back(father);
            // Read back after SetLocalTRS, so the plain arrays hold the values the transform
            // stores rather than the inputs passed to it.
            position.push_back(transform->GetLocalPosition());
            rotation.push_back(transform->GetLocalRotation());
            scale.push_back(transform->GetLocalScale());
        }

        // All 10,000 behaviours go on one game object. The Update after the loop runs once during
        // setup, outside any timing.
        GameObject* holder = MakeGameObject();
        for (int i = 0; i < kBehaviourCount; ++i)
        {
            BenchBehaviour* behaviour = ProduceObject<BenchBehaviour>();
            holder->AddComponentInternal(behaviour);
            behaviours.push_back(behaviour);
        }
        BehaviourManagerInstance().Update();
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void TransformHierarchyWorldPositions(benchmark::State& state)
{
    Scene& scene = GetScene();
    float x = 0;
    for (auto _ : state)
    {
        x += 0.001F;
        // The root is an ancestor of every node, so moving it each iteration changes the world
        // position that every read below must return.
        scene.transforms[0]->SetLocalPosition(Vector3f(x, 0, 0));
        for (Transform* transform : scene.transforms)
            benchmark::DoNotOptimize(transform->GetPosition());
    }
    state.SetItemsProcessed(state.iterations() * kTransformCount);
}
BENCHMARK(TransformHierarchyWorldPositions);

void PlainHierarchyWorldPositions(benchmark::State& state)
{
    Scene& scene = GetScene();
    float x = 0;
    for (auto _ : state)
    {
        x += 0.001F;
        scene.position[0] = Vector3f(x, 0, 0);
        // Stops the compiler from carrying the root position or any derived value across
        // iterations.
        benchmark::ClobberMemory();
        for (int i = 0; i < kTransformCount; ++i)
        {
            Vector3f p = scene.position[i];
            // Walks every ancestor, applying scale, then rotation, then translation, with no
            // caching. Each node therefore costs its depth, up to 9 steps at the deepest level.
            for (int a = scene.parent[i]; a >= 0; a = scene.parent[a])
                p = scene.position[a] + RotateVectorByQuat(scene.rotation[a], Scale(scene.scale[a], p));
            benchmark::DoNotOptimize(p);
        }
    }
    state.SetItemsProcessed(state.iterations() * kTransformCount);
}
BENCHMARK(PlainHierarchyWorldPositions);

void BehaviourUpdatePass(benchmark::State& state)
{
    // Called only so the scene and its behaviours exist before the first timed pass.
    GetScene();
    BehaviourManager& manager = BehaviourManagerInstance();
    for (auto _ : state)
        manager.Update();
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(BehaviourUpdatePass);

void VectorUpdatePass(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        for (Behaviour* behaviour : scene.behaviours)
            behaviour->Update();
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(VectorUpdatePass);

VEZUD_BENCH_RATIO("transform hierarchy: move the root, read 10,000 world positions / plain arrays",
                  "TransformHierarchyWorldPositions", "PlainHierarchyWorldPositions", 1.3, true);
VEZUD_BENCH_RATIO("behaviour update pass (10,000) / std::vector loop", "BehaviourUpdatePass", "VectorUpdatePass", 1.2,
                  true);
} // namespace
