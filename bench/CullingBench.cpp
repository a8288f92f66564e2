// Culling: one camera culls 10,000 renderers (about a quarter visible, one layer masked out, a per-layer distance)
// through the culling scene and its culler, against a plain loop testing the same bounds against six planes and
// copying the same transform records; again with the renderers in LOD groups of three levels.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingUtility.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/VezudScene.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Testing/RecordingRenderer.h"
#include "bench/BenchRatio.h"

namespace
{
// Renderers in the scene. In the LOD world this makes 3,333 full groups of three, plus one last
// renderer (index 9,999) that belongs to no group.
constexpr int kRendererCount = 10000;

struct CullingWorld
{
    Camera* camera = nullptr;
    std::vector<RecordingRenderer*> renderers;
    std::vector<AABB> bounds;
    // Output of the plain loop, reused across iterations. It is reserved to the full renderer
    // count in the constructor so push_back never reallocates while timed.
    std::vector<VisibleRendererEntry> plainVisible;
    Vezud::Scene* scene = nullptr;

    // withLOD: the renderers three by three in groups (heights 0.5, 0.2, 0.05 of size 40).
    explicit CullingWorld(bool withLOD)
    {
        RecordingRenderer::RegisterForTests();
        InitializeEngineCore();
        InitializeEngineGraphics();
        RenderManager* renderManager = ProduceObject<RenderManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, renderManager);
        scene = ProduceObject<Vezud::Scene>();
        ManagerContext::Instance().SetManager(ManagerContext::kScene, scene);
        renderManager->SetWindowRect(Rectf(0, 0, 480, 320));

        // A fixed seed gives the same positions on every run. Both benchmarks of a world see the
        // same scene because the world is shared.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> side(-150.0f, 150.0f);
        // Depth runs from -250 to 350, so part of the renderers lie behind or beyond the camera as
        // well as off to the sides.
        std::uniform_real_distribution<float> depth(-250.0f, 350.0f);
        Vector3f position;
        for (int i = 0; i < kRendererCount; ++i)
        {
            // With LOD groups, a new position is drawn only for the first renderer of each group
            // of three. The other two reuse it, so a group's levels sit in one place.
            if (!withLOD || i % 3 == 0)
                position = Vector3f(side(random), side(random), depth(random));
            Vezud::GameObject* gameObject = CreateGameObject("R", "Transform", "RecordingRenderer", nullptr);
            // Layers 0 to 3 each take a quarter of the renderers. The camera masks out layer 3 and
            // limits layer 1 by distance.
            gameObject->SetLayer(i % 4);
            gameObject->QueryComponent<Transform>()->SetPosition(position);
            renderers.push_back(gameObject->QueryComponent<RecordingRenderer>());
            // This fires on the third member of each group. Levels 0 to 2 then point at renderers
            // i - 2, i - 1 and i, e.g. i = 5 groups renderers 3, 4 and 5.
            if (withLOD && i % 3 == 2)
            {
                Vezud::GameObject* groupObject = CreateGameObject("G", "Transform", nullptr);
                groupObject->QueryComponent<Transform>()->SetPosition(position);
                LODGroup* group = static_cast<LODGroup*>(AddComponentByName(*groupObject, "LODGroup"));
                LODGroup::LODArray lods(3);
                const float heights[3] = {0.5f, 0.2f, 0.05f};
                for (int level = 0; level < 3; ++level)
                {
                    lods[size_t(level)].screenRelativeHeight = heights[level];
                    lods[size_t(level)].renderers.resize(1);
                    lods[size_t(level)].renderers[0].renderer = PPtr<Renderer>(renderers[size_t(i - 2 + level)]);
                }
                group->SetLODs(lods);
                group->SetSize(40.0f);
                group->OnAfterLoad(0);
            }
        }
        // Runs before the bounds are copied, so the plain loop's boxes are taken after this
        // update.
        Renderer::UpdateChangedRenderers();
        for (RecordingRenderer* renderer : renderers)
        {
            AABB box;
            renderer->GetWorldAABB(box);
            // bounds is parallel to renderers by index, which the plain loop relies on to pair a
            // box with its renderer.
            bounds.push_back(box);
        }
        camera = CreateGameObject("Camera", "Transform", "Camera", nullptr)->QueryComponent<Camera>();
        // Every layer but 3 is rendered.
        camera->SetCullingMask(~(1u << 3));
        float distances[32] = {};
        // Only layer 1 gets a nonzero distance, 120. The plain loop ignores both this and the
        // mask, so its visible count can differ from the camera's.
        distances[1] = 120.0f;
        camera->SetLayerCullDistances(distances);
        plainVisible.reserve(kRendererCount);
    }
};

// Creates a world on first use and keeps at most one alive. Asking for the other kind tears down
// the engine and both worlds, then builds the requested one.
CullingWorld& World(bool withLOD)
{
    static CullingWorld* plain = nullptr;
    static CullingWorld* lod = nullptr;
    // This is a reference to the static slot, so the assignment below stores the new world where
    // the next call will find it.
    CullingWorld*& world = withLOD ? lod : plain;
    if (world == nullptr)
    {
        // One engine at a time: the other world's objects go first.
        if (plain != nullptr || lod != nullptr)
        {
            // The engine is cleaned up before the worlds are deleted, and both pointers are reset
            // so no stale world is handed out later.
            CleanupEngine();
            delete plain;
            delete lod;
            plain = lod = nullptr;
        }
        world = new CullingWorld(withLOD);
    }
    return *world;
}

void CullThroughTheScene(benchmark::State& state, bool withLOD)
{
    CullingWorld& world = World(withLOD);
    for (auto _ : state)
    {
        world.camera->CullView(false, false);
        benchmark::DoNotOptimize(world.camera->GetVisibleRenderers().data());
    }
    // This reports the count from the last cull, after the loop, so reading it adds nothing to the
    // timing.
    state.counters["visible"] = double(world.camera->GetVisibleRenderers().size());
}

void PlainSixPlaneLoop(benchmark::State& state, bool withLOD)
{
    CullingWorld& world = World(withLOD);
    Plane planes[6];
    // The six planes are computed once, outside the loop. The loop then tests only bounds against
    // planes, with no layer mask, distance or LOD selection.
    PlanesFromViewProjection(world.camera->GetViewProjectionMatrix(), planes);
    for (auto _ : state)
    {
        world.plainVisible.clear();
        for (size_t i = 0; i < world.bounds.size(); ++i)
            if (IntersectBoundsPlanes(world.bounds[i], planes, 6))
            {
                VisibleRendererEntry entry;
                entry.renderer = world.renderers[i];
                // The same transform record the camera path stores is copied per visible renderer,
                // so both sides pay for that copy.
                entry.transform = world.renderers[i]->GetTransformInfo();
                world.plainVisible.push_back(entry);
            }
        benchmark::DoNotOptimize(world.plainVisible.data());
    }
    state.counters["visible"] = double(world.plainVisible.size());
}

void CameraCullView(benchmark::State& state)
{
    CullThroughTheScene(state, false);
}
void PlainCullLoop(benchmark::State& state)
{
    PlainSixPlaneLoop(state, false);
}
void CameraCullViewWithLODGroups(benchmark::State& state)
{
    CullThroughTheScene(state, true);
}
void PlainCullLoopWithLODGroups(benchmark::State& state)
{
    PlainSixPlaneLoop(state, true);
}
} // namespace

BENCHMARK(CameraCullView);
BENCHMARK(PlainCullLoop);
BENCHMARK(CameraCullViewWithLODGroups);
BENCHMARK(PlainCullLoopWithLODGroups);

VEZUD_BENCH_RATIO("camera cull of 10,000 renderers / plain six-plane loop", "CameraCullView", "PlainCullLoop", 1.5,
                  true);
VEZUD_BENCH_RATIO("camera cull of 10,000 renderers in LOD groups of three / plain six-plane loop",
                  "CameraCullViewWithLODGroups", "PlainCullLoopWithLODGroups", 1.5, true);
