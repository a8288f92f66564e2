// 3,120 halos built and drawn per frame by the level's halo manager, against a plain loop writing the same
// 21-vertex strips into the dynamic buffer and drawing them once with the same pass. For reference: one
// projector over 200 renderers drawn per frame, against the same 200 draws issued directly with the same pass
// and matrices; its draw calls per frame are a counter. The built-in halo shader comes from the built data.
// Each iteration ends with glFinish.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/VezudScene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Scripting/ScriptMapper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"
#include "bench/BenchRatio.h"

namespace
{
// The renderers form a 20 × 10 grid under the projector.
constexpr int kRenderers = 200;
// Passed unchanged as the channel argument when the plain halo loop asks the dynamic buffer for a
// chunk.
constexpr UInt32 kHaloChannels = 13;

// Members are built in declaration order, so the headless GL context exists before the constructor
// creates the device and the persistent manager exists before it is installed.
struct HaloWorld
{
    HeadlessGL context{64, 64};
    PathNamePersistentManager manager;
    GfxDevice* device = nullptr;
    Camera* camera = nullptr;
    HaloManager* halos = nullptr;
    Projector* projector = nullptr;
    Vezud::Material* projected = nullptr;
    std::vector<MeshRenderer*> renderers;

    HaloWorld()
    {
        // Without a context the constructor returns with device still null; Ready then skips every
        // benchmark and the destructor does no cleanup.
        if (!context.IsValid())
        {
            std::fprintf(stderr, "no GL context: %s\n", context.GetError().c_str());
            return;
        }
        device = CreateGfxDeviceGLES();
        SetGfxDeviceInstance(device);
        device->SetViewport(0, 0, 64, 64);
        // The persistent manager is installed and the built-in resources path is remapped to the
        // bench data before the engine starts, so the built-in resources, the halo shader among
        // them, load from there.
        SetPersistentManagerInstance(&manager);
        manager.SetPathRemap(kBuiltinResourcesPath, VEZUD_BENCH_DATA_DIR "/vezud default resources");
        InitializeEngineCore();
        InitializeEngineGraphics();
        // dynamic_cast yields null if the loaded object is not a ScriptMapper; that value is what
        // gets registered.
        ScriptMapper* mapper = dynamic_cast<ScriptMapper*>(
            manager.LoadObject(manager.InstanceIDForPathAndPathID(VEZUD_BENCH_DATA_DIR "/mainData", 5)));
        ManagerContext::Instance().SetManager(ManagerContext::kScriptMapper, mapper);
        InitializeBuiltinResources();
        // The render manager, the scene and the halo manager are each registered with the manager
        // context before the camera and halos are made.
        RenderManager* renderManager = ProduceObject<RenderManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, renderManager);
        renderManager->SetWindowRect(Rectf(0, 0, 64, 64));
        ManagerContext::Instance().SetManager(ManagerContext::kScene, ProduceObject<Vezud::Scene>());
        halos = ProduceObject<HaloManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kHaloManager, halos);
        halos->OnAfterLoad(0);

        Vezud::GameObject* eye = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        eye->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -30));
        camera = eye->QueryComponent<Camera>();
        // The camera's projection and view are also pushed into the device, so later draws use
        // this camera.
        renderManager->SetCurrentCamera(camera);
        device->SetProjectionMatrix(camera->GetProjectionMatrix());
        device->SetViewMatrix(camera->GetWorldToCameraMatrix());

        // 3,120 halos on a 60 x 52 grid in front of the camera, all drawn.
        for (int i = 0; i < HaloManager::kMaxHalos; ++i)
        {
            // The grid position comes from the index: i = 61 gives x = 1 × 0.5 − 15 = −14.5, y = 1
            // × 0.5 − 13 = −12.5, z = 61 % 7 = 5; the 3,120 halos fill 52 rows of 60, so x runs
            // from −15 to 14.5 and y from −13 to 12.5.
            const int handle = halos->AddHalo();
            const Vector3f position(float(i % 60) * 0.5f - 15.0f, float(i / 60) * 0.5f - 13.0f, float(i % 7));
            halos->UpdateHalo(handle, position, ColorRGBA(200, 150, 100, 255), 0.4f, 1);
        }

        // 200 quads on a 20 x 10 grid under one orthographic projector that reaches them all.
        Mesh* mesh = ProduceObject<Mesh>();
        // A 0.8 × 0.8 quad from four corners and two triangles, shared by every renderer.
        const Vector3f positions[] = {Vector3f(-0.4f, -0.4f, 0), Vector3f(0.4f, -0.4f, 0), Vector3f(-0.4f, 0.4f, 0),
                                      Vector3f(0.4f, 0.4f, 0)};
        const UInt32 triangles[] = {0, 1, 2, 2, 1, 3};
        mesh->SetVertices(positions, 4);
        mesh->SetTriangles(triangles, 6, 0, false);
        Vezud::Material* white =
            Vezud::Material::CreateWithShaderText("Shader \"W\" { SubShader { Pass { Color (1,1,1,1) } } }", 0);
        for (int i = 0; i < kRenderers; ++i)
        {
            Vezud::GameObject* quad = CreateGameObject("Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
            // Index i = 0 sits at (−9.5, −4.5, 5) and i = 199 at (9.5, 4.5, 5), one unit apart on
            // a grid 20 wide and 10 tall.
            quad->QueryComponent<Transform>()->SetPosition(Vector3f(float(i % 20) - 9.5f, float(i / 20) - 4.5f, 5));
            quad->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
            MeshRenderer* renderer = quad->QueryComponent<MeshRenderer>();
            renderer->SetMaterial(PPtr<Object>(white), 0);
            renderers.push_back(renderer);
        }
        // Run once after every renderer is set up and before anything is drawn.
        Renderer::UpdateChangedRenderers();
        // The projected material draws in the transparent queue without depth writes, multiplies
        // onto what is already drawn and generates its texture coordinates through the _Projector
        // matrix.
        projected = Vezud::Material::CreateWithShaderText(
            "Shader \"P\" { Properties { _ShadowTex (\"Cookie\", 2D) = \"\" { TexGen ObjectLinear } }"
            " SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { ZWrite Off Blend DstColor Zero"
            " SetTexture [_ShadowTex] { combine texture Matrix [_Projector] } } } }",
            0);
        Vezud::GameObject* thrower = CreateGameObject("Projector", "Transform", nullptr);
        projector = static_cast<Projector*>(AddComponentByName(*thrower, "Projector"));
        // An orthographic projector with size 6, aspect 2 and far plane 20, set up to cover the
        // quad grid.
        projector->SetOrthographic(true);
        projector->SetOrthographicSize(6.0f);
        projector->SetAspectRatio(2.0f);
        projector->SetFarClipPlane(20.0f);
        projector->SetMaterial(PPtr<Vezud::Material>(projected));
    }
    // Cleanup only when the device was made; the engine is shut down before the device instance is
    // cleared and the device freed.
    ~HaloWorld()
    {
        if (device == nullptr)
            return;
        CleanupEngine();
        SetGfxDeviceInstance(nullptr);
        VezudDelete(device, kMemRenderer);
    }
};

HaloWorld& World()
{
    // Constructed before the world, so its start-up lines are captured, and destroyed after it,
    // since statics are destroyed in reverse order.
    static LogCapture quiet; // the device's start-up lines
    static HaloWorld world;
    return world;
}

// Shared guard: without a device or a halo material from the built data, the benchmark is skipped
// with an error.
bool Ready(benchmark::State& state, HaloWorld& w)
{
    if (w.device == nullptr || GetHaloMaterial() == nullptr)
    {
        state.SkipWithError("no GL context or no built halo shader");
        return false;
    }
    return true;
}

void HaloManagerDraws3120(benchmark::State& state)
{
    HaloWorld& w = World();
    if (!Ready(state, w))
        return;
    for (auto _ : state)
    {
        // Finish waits for the GL work, so each iteration's time includes the GPU drawing and not
        // just issuing it.
        w.halos->Render(HaloManager::kQueue);
        GLES().Finish();
    }
    // Items are halos, 3,120 per iteration.
    state.SetItemsProcessed(state.iterations() * HaloManager::kMaxHalos);
}
BENCHMARK(HaloManagerDraws3120)->Unit(benchmark::kMicrosecond);

// The same records turned into the same strips by a loop of its own, drawn once with the halo pass.
void PlainHaloStrips3120(benchmark::State& state)
{
    HaloWorld& w = World();
    if (!Ready(state, w))
        return;
    const std::vector<HaloRecord>& records = w.halos->GetHalos();
    Vezud::Material* material = GetHaloMaterial();
    for (auto _ : state)
    {
        // The view matrix is read each iteration, as the halo manager would read it per frame.
        const Matrix4x4f view = w.camera->GetWorldToCameraMatrix();
        DynamicVBO& vbo = w.device->GetDynamicVBO();
        void* memory = nullptr;
        const UInt32 count = UInt32(records.size());
        // Each halo takes 21 vertices (one centre, nine centre/ring pairs, two more centres), so
        // 3,120 halos need 65,520 in one chunk with no indices.
        if (!vbo.GetChunk(kHaloChannels, count * 21, 0, DynamicVBO::kDrawTriangleStrip, &memory, nullptr))
        {
            state.SkipWithError("no chunk");
            return;
        }
        HaloVertex* out = static_cast<HaloVertex*>(memory);
        for (const HaloRecord& r : records)
        {
            const Vector3f p = view.MultiplyPoint3(r.position);
            const float s = r.size;
            // The centre is moved along z by a third of the size; with size 0.4 that is 0.1332.
            const HaloVertex c = {Vector3f(p.x, p.y, p.z + 0.333f * s), r.color, Vector2f(0.5f, 0.5f)};
            const HaloVertex ring[8] = {
                {Vector3f(p.x - s, p.y, p.z), r.color, Vector2f(0, 0.5f)},
                {Vector3f(p.x - s, p.y - s, p.z), r.color, Vector2f(0, 0)},
                {Vector3f(p.x, p.y - s, p.z), r.color, Vector2f(0.5f, 0)},
                {Vector3f(p.x + s, p.y - s, p.z), r.color, Vector2f(1, 0)},
                {Vector3f(p.x + s, p.y, p.z), r.color, Vector2f(1, 0.5f)},
                {Vector3f(p.x + s, p.y + s, p.z), r.color, Vector2f(1, 1)},
                {Vector3f(p.x, p.y + s, p.z), r.color, Vector2f(0.5f, 1)},
                {Vector3f(p.x - s, p.y + s, p.z), r.color, Vector2f(0, 1)},
            };
            *out++ = c;
            // The ninth pair uses ring[8 % 8], the first ring vertex again, so the ring is closed.
            for (int k = 0; k < 9; ++k)
            {
                *out++ = c;
                *out++ = ring[k % 8];
            }
            *out++ = c;
            *out++ = c;
        }
        // Releases as many vertices as were written, 65,520 for 3,120 halos.
        vbo.ReleaseChunk(count * 21, 0);
        // The vertices are already in camera space from view.MultiplyPoint3, so the view is set to
        // identity for the draw and then restored for the other benchmarks.
        const Matrix4x4f saved = w.device->GetViewMatrix();
        w.device->SetViewMatrix(Matrix4x4f());
        // If no pass is set, nothing is drawn, but the chunk has already been released and Finish
        // still runs.
        if (const ChannelAssigns* channels = material->SetPassWithShader(0, material->GetShader(), 0))
            vbo.DrawChunk(*channels, count * 19);
        w.device->SetViewMatrix(saved);
        GLES().Finish();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(records.size()));
}
BENCHMARK(PlainHaloStrips3120)->Unit(benchmark::kMicrosecond);

void ProjectorOver200Renderers(benchmark::State& state)
{
    HaloWorld& w = World();
    if (!Ready(state, w))
        return;
    int draws = 0;
    for (auto _ : state)
    {
        // Resetting the stats each iteration makes drawCalls count a single frame; the counter
        // reports the last iteration's value.
        w.device->GetFrameStats().ResetFrame();
        w.projector->Render(w.projector->GetRenderQueue());
        GLES().Finish();
        draws = w.device->GetFrameStats().drawCalls;
    }
    state.counters["draws"] = draws;
}
BENCHMARK(ProjectorOver200Renderers)->Unit(benchmark::kMicrosecond);

// The same 200 draws with the projected pass, each renderer's world matrix set, without culling or matrices.
void Plain200ProjectedDraws(benchmark::State& state)
{
    HaloWorld& w = World();
    if (!Ready(state, w))
        return;
    for (auto _ : state)
    {
        // The pass is set once for all 200 draws; each draw then needs only its renderer's world
        // matrix.
        if (const ChannelAssigns* channels = w.projected->SetPass(0))
            for (MeshRenderer* renderer : w.renderers)
            {
                // The renderer's stored world matrix and transform type are set on the device
                // before each draw.
                const TransformInfo& info = renderer->GetTransformInfo();
                w.device->SetWorldMatrixAndType(info.worldMatrix, info.transformType);
                renderer->Render(0, *channels);
            }
        GLES().Finish();
    }
}
BENCHMARK(Plain200ProjectedDraws)->Unit(benchmark::kMicrosecond);
} // namespace

// The halo ratio is reported against the plain strip loop; the projector pair is only listed as a
// reference.
VEZUD_BENCH_RATIO("3,120 halos built and drawn, against a plain strip loop", "HaloManagerDraws3120",
                  "PlainHaloStrips3120", 1.2, true);
VEZUD_BENCH_REFERENCE("One projector over 200 renderers, against the same draws issued directly",
                      "ProjectorOver200Renderers", "Plain200ProjectedDraws");
