// One legacy emitter holding 16,250 particles with its animator and billboards: emitted, animated and drawn per
// frame, against a plain loop that ages and moves the same 48-byte records and writes the same camera-space
// quads into the dynamic buffer. For reference: a 500-point trail's draw against a plain loop writing the same
// strip. Each iteration ends with glFinish.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"
#include "bench/BenchRatio.h"

namespace
{
constexpr float kFrame = 1.0f / 64.0f;
constexpr int kTrailPoints = 500;

// Shared fixture built once and used by all four benchmarks through World(); when the GL context
// is invalid the constructor returns early, leaving device null and everything after it unset.
struct ParticleWorld
{
    // Members initialise in declaration order, so this 64 by 64 context exists before the
    // constructor body checks it.
    HeadlessGL context{64, 64};
    // Stays nullptr when the context failed; each benchmark and the destructor test it before
    // touching the engine.
    GfxDevice* device = nullptr;
    Camera* camera = nullptr;
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleRenderer* renderer = nullptr;
    TrailRenderer* trail = nullptr;
    // Binds vertex, normal, colour and first texture coordinate, matching the fields the plain
    // loop writes into each ParticleRenderer::Vertex.
    ChannelAssigns quadChannels;
    // Same as the quad binding but without a normal.
    ChannelAssigns stripChannels;
    // The baseline's copy of the particles and its trail points.
    ParticleArray plain;
    std::vector<Vector3f> points;

    ParticleWorld()
    {
        // Returning here leaves device null, which is the only sign of failure the benchmarks look
        // at.
        if (!context.IsValid())
        {
            std::fprintf(stderr, "no GL context: %s\n", context.GetError().c_str());
            return;
        }
        device = CreateGfxDeviceGLES();
        // The device is installed as the instance before the engine is initialised.
        SetGfxDeviceInstance(device);
        device->SetViewport(0, 0, 64, 64);
        InitializeEngineCore();
        InitializeEngineGraphics();
        TimeManager* time = ProduceObject<TimeManager>();
        time->ResetToDefaults();
        time->SetFrameStep(kFrame);
        time->UpdateFrameTime();
        time->UpdateFrameTime();
        // Registered with the context so components created below use this time manager and its
        // fixed frame step.
        ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, time);
        RenderManager* renderManager = ProduceObject<RenderManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, renderManager);
        renderManager->SetWindowRect(Rectf(0, 0, 64, 64));

        Vezud::GameObject* cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        cameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -20));
        camera = cameraObject->QueryComponent<Camera>();
        renderManager->SetCurrentCamera(camera);
        // The camera's view is set once here; the plain benchmarks swap in an identity view only
        // around their own draw and restore it, so the legacy and trail draws keep seeing this
        // one.
        device->SetViewMatrix(camera->GetWorldToCameraMatrix());

        // 16,250 a second living one second: the list stays full, about 254 die and are born every frame.
        Vezud::GameObject* particles = CreateGameObject("Sparks", "Transform", "EllipsoidParticleEmitter",
                                                        "ParticleAnimator", "ParticleRenderer", nullptr);
        emitter = particles->QueryComponent<EllipsoidParticleEmitter>();
        emitter->SetMinEmission(16250.0f);
        emitter->SetMaxEmission(16250.0f);
        emitter->SetEnergy(1.0f, 1.0f);
        emitter->SetRndVelocity(Vector3f(1, 1, 1));
        emitter->SetEllipsoid(Vector3f(5, 5, 5));
        ParticleAnimator* animator = particles->QueryComponent<ParticleAnimator>();
        animator->SetForce(Vector3f(0, -1, 0));
        animator->SetDamping(0.9f);
        renderer = particles->QueryComponent<ParticleRenderer>();
        // 80 frames of 1/64 s make 1.25 s, longer than the one-second energy, so the list has
        // reached its steady size before it is copied.
        for (int i = 0; i < 80; ++i)
            emitter->UpdateParticles(kFrame);
        // Copied after the warm-up so the plain loop starts with the same particles and count;
        // from here the two sets evolve separately.
        plain = emitter->GetParticles();

        quadChannels.Bind(kShaderChannelVertex, kVertexCompVertex);
        quadChannels.Bind(kShaderChannelNormal, kVertexCompNormal);
        quadChannels.Bind(kShaderChannelColor, kVertexCompColor);
        quadChannels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
        stripChannels.Bind(kShaderChannelVertex, kVertexCompVertex);
        stripChannels.Bind(kShaderChannelColor, kVertexCompColor);
        stripChannels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);

        // A trail of 500 points along a spiral.
        Vezud::GameObject* comet = CreateGameObject("Comet", "Transform", "TrailRenderer", nullptr);
        trail = comet->QueryComponent<TrailRenderer>();
        trail->SetTime(1e6f);
        Transform* transform = comet->QueryComponent<Transform>();
        for (int i = 0; i < kTrailPoints; ++i)
        {
            // 0.1 rad per point at radius 5: 500 points span 50 rad, about 7.96 turns, while z
            // rises 0.01 per point to 4.99.
            const float angle = float(i) * 0.1f;
            const Vector3f p(std::cos(angle) * 5.0f, std::sin(angle) * 5.0f, float(i) * 0.01f);
            transform->SetPosition(p);
            // Runs after every move so each position is handed to the renderers before the next
            // one replaces it.
            Renderer::UpdateChangedRenderers();
        }
        // The plain strip copies however many points the trail actually holds, so both draws use
        // the same points.
        for (size_t i = 0; i < trail->GetPointCount(); ++i)
            points.push_back(trail->GetPoint(i));
    }
    // Tears down only what the constructor set up; nothing is cleaned when the context failed.
    ~ParticleWorld()
    {
        if (device == nullptr)
            return;
        // The engine is cleaned up while the device is still the instance, and only then is the
        // device cleared and deleted.
        CleanupEngine();
        SetGfxDeviceInstance(nullptr);
        VezudDelete(device, kMemRenderer);
    }
};

// Function statics are built on first call; the log capture is built before the world and
// destroyed after it, so it covers both the set-up and the teardown output.
ParticleWorld& World()
{
    static LogCapture quiet; // the device's start-up lines
    static ParticleWorld world;
    return world;
}

void LegacyParticlesEmitAnimateDraw(benchmark::State& state)
{
    ParticleWorld& w = World();
    if (w.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state)
    {
        // One step emits, animates and ages the particles; the render then builds and draws their
        // billboards.
        w.emitter->UpdateParticles(kFrame);
        w.renderer->Render(0, w.quadChannels);
        // Waits for the GPU so the draw's cost lands inside the timed iteration.
        GLES().Finish();
    }
    // Counts the particles alive at the end; with the list kept full this is the per-frame count.
    state.SetItemsProcessed(state.iterations() * int64_t(w.emitter->GetParticles().size()));
}
BENCHMARK(LegacyParticlesEmitAnimateDraw)->Unit(benchmark::kMillisecond);

// Ages and moves the records (a dead one is born again in place), then writes camera-facing squares.
void PlainParticleLoop(benchmark::State& state)
{
    ParticleWorld& w = World();
    if (w.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    // Read once outside the loop; the camera does not move.
    const Matrix4x4f view = w.camera->GetWorldToCameraMatrix();
    // Negative so that multiplying by a negative camera-space z gives a positive cap; the cap
    // grows with depth and reaches a quarter of the far-plane width at the far plane.
    const float limitFactor = -(w.camera->GetFarPlaneWorldWidth() * 0.25f) / w.camera->GetFar();
    for (auto _ : state)
    {
        // 0.9 raised to 1/64 is about 0.99835 per frame, so over 64 frames (one second) the
        // velocity shrinks to 0.9 of itself.
        const float damping = std::pow(0.9f, kFrame);
        for (Particle& p : w.plain)
        {
            p.energy -= kFrame;
            if (p.energy <= 0.0f)
            {
                // Rebirth in place keeps the count constant without allocating; the old velocity
                // is kept.
                p.energy = p.startEnergy;
                p.position = Vector3f(0, 0, 0);
            }
            // Adds the animator's force of (0, -1, 0) times the frame step.
            p.velocity = p.velocity * damping + Vector3f(0, -kFrame, 0);
            p.position += p.velocity * kFrame;
        }
        DynamicVBO& vbo = w.device->GetDynamicVBO();
        void* memory = nullptr;
        const size_t count = w.plain.size();
        // Asks for four vertices per particle and no indices, drawn as quads; on failure the
        // benchmark stops with an error.
        if (!vbo.GetChunk(15, UInt32(count * 4), 0, DynamicVBO::kDrawQuads, &memory, nullptr))
        {
            state.SkipWithError("no chunk");
            return;
        }
        ParticleRenderer::Vertex* out = static_cast<ParticleRenderer::Vertex*>(memory);
        for (const Particle& p : w.plain)
        {
            const Vector3f c = view.MultiplyPoint3(p.position);
            // Half the square's side: the particle size, capped by depth.
            const float h = std::min(c.z * limitFactor, p.size) * 0.5f;
            // Corners run top-left, top-right, bottom-right, bottom-left, paired with the texture
            // coordinates (0,1), (1,1), (1,0), (0,0) below.
            const Vector3f corners[4] = {Vector3f(c.x - h, c.y + h, c.z), Vector3f(c.x + h, c.y + h, c.z),
                                         Vector3f(c.x + h, c.y - h, c.z), Vector3f(c.x - h, c.y - h, c.z)};
            const float us[4] = {0, 1, 1, 0};
            const float vs[4] = {1, 1, 0, 0};
            for (int k = 0; k < 4; ++k)
            {
                out->position = corners[k];
                out->normal = Vector3f(0, 0, 1);
                out->color = p.color;
                out->u = us[k];
                out->v = vs[k];
                ++out;
            }
        }
        // Released with the same vertex count as requested, before the chunk is drawn.
        vbo.ReleaseChunk(UInt32(count * 4), 0);
        // The quads are already in camera space, so the view is made identity for this draw and
        // restored afterwards.
        const Matrix4x4f saved = w.device->GetViewMatrix();
        w.device->SetViewMatrix(Matrix4x4f());
        // Two triangles per quad: 16,250 particles give 32,500 triangles.
        vbo.DrawChunk(w.quadChannels, UInt32(count * 2));
        w.device->SetViewMatrix(saved);
        GLES().Finish();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w.plain.size()));
}
BENCHMARK(PlainParticleLoop)->Unit(benchmark::kMillisecond);

void TrailDraw500Points(benchmark::State& state)
{
    ParticleWorld& w = World();
    if (w.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state)
    {
        // The trail builds its strip from its stored points and draws it.
        w.trail->Render(0, w.stripChannels);
        GLES().Finish();
    }
}
BENCHMARK(TrailDraw500Points)->Unit(benchmark::kMicrosecond);

// The same strip written by the strip builder straight from a point array, and drawn.
void PlainStripDraw500Points(benchmark::State& state)
{
    ParticleWorld& w = World();
    if (w.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    const Matrix4x4f view = w.camera->GetWorldToCameraMatrix();
    for (auto _ : state)
    {
        DynamicVBO& vbo = w.device->GetDynamicVBO();
        void* memory = nullptr;
        // Two vertices per point: 500 points give 1,000 vertices.
        const UInt32 vertices = UInt32(w.points.size() * 2);
        if (!vbo.GetChunk(kStripChannelMask, vertices, 0, DynamicVBO::kDrawTriangleStrip, &memory, nullptr))
        {
            state.SkipWithError("no chunk");
            return;
        }
        StripParams params;
        params.output = static_cast<StripVertex*>(memory);
        // The builder transforms the points into camera space itself, which is why the draw below
        // uses an identity view.
        params.matrix = view;
        params.color0 = params.color1 = ColorRGBA(255, 255, 255, 255);
        BuildStrip(params, w.points.data(), int(w.points.size()));
        vbo.ReleaseChunk(vertices, 0);
        const Matrix4x4f saved = w.device->GetViewMatrix();
        w.device->SetViewMatrix(Matrix4x4f());
        // A strip of n vertices forms n - 2 triangles: 1,000 vertices give 998.
        vbo.DrawChunk(w.stripChannels, vertices - 2);
        w.device->SetViewMatrix(saved);
        GLES().Finish();
    }
}
BENCHMARK(PlainStripDraw500Points)->Unit(benchmark::kMicrosecond);

VEZUD_BENCH_RATIO("16,250 legacy particles emitted, animated and drawn vs a plain age, move and quad loop",
                  "LegacyParticlesEmitAnimateDraw", "PlainParticleLoop", 1.3, true);
VEZUD_BENCH_REFERENCE("500-point trail drawn vs the strip builder over a point array", "TrailDraw500Points",
                      "PlainStripDraw500Points");
} // namespace
