#include "Runtime/Filters/Particles/ParticleRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Testing/CullingSceneTest.h"

namespace
{
// An emitter that emits nothing by itself and a particle renderer on one object, seen by a camera at the
// origin; particles are placed by hand.
class ParticleRendererTest : public CullingSceneTest
{
protected:
    void SetUp() override
    {
        CullingSceneTest::SetUp();
        Vezud::GameObject* gameObject =
            CreateGameObject("Particles", "Transform", "EllipsoidParticleEmitter", "ParticleRenderer", nullptr);
        emitter = gameObject->QueryComponent<EllipsoidParticleEmitter>();
        emitter->SetEmit(false);
        renderer = gameObject->QueryComponent<ParticleRenderer>();
        camera = MakeCamera("Camera");
    }
    Particle& Add(const Vector3f& position, float size = 0.1f)
    {
        Particle p = {};
        p.position = position;
        p.size = size;
        p.energy = p.startEnergy = 1.0f;
        p.color = ColorRGBA(255, 255, 255, 255);
        emitter->GetParticles().push_back(p);
        return emitter->GetParticles().back();
    }
    std::vector<ParticleRenderer::Vertex> Generate()
    {
        std::vector<ParticleRenderer::Vertex> out(emitter->GetParticles().size() * 4);
        renderer->GenerateQuads(*emitter, *camera, camera->GetWorldToCameraMatrix(), Vector3f(0, 0, 0), out.data());
        return out;
    }
    static float Width(const std::vector<ParticleRenderer::Vertex>& v, size_t quad)
    {
        return v[quad * 4 + 1].position.x - v[quad * 4].position.x;
    }

    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleRenderer* renderer = nullptr;
    Camera* camera = nullptr;
};
} // namespace

TEST_F(ParticleRendererTest, SheetFramesRunFromTopLeftAtBirthToBottomRightAtDeath)
{
    renderer->SetUVAnimation(4, 2, 1.0f);
    ASSERT_EQ(renderer->GetUVTable().size(), 8u);
    Add(Vector3f(0, 0, 10));
    Add(Vector3f(0, 0, 10)).energy = 0.01f;
    const std::vector<ParticleRenderer::Vertex> v = Generate();
    // Corners 0 (left, top) and 2 (right, bottom) of each quad.
    EXPECT_FLOAT_EQ(v[0].u, 0.0f);
    EXPECT_FLOAT_EQ(v[0].v, 1.0f);
    EXPECT_FLOAT_EQ(v[2].u, 0.25f);
    EXPECT_FLOAT_EQ(v[2].v, 0.5f);
    EXPECT_FLOAT_EQ(v[4].u, 0.75f);
    EXPECT_FLOAT_EQ(v[4].v, 0.5f);
    EXPECT_FLOAT_EQ(v[6].u, 1.0f);
    EXPECT_FLOAT_EQ(v[6].v, 0.0f);

    // One tile means no animation: the whole texture.
    renderer->SetUVAnimation(1, 1, 1.0f);
    EXPECT_TRUE(renderer->GetUVTable().empty());
    EXPECT_FLOAT_EQ(Generate()[6].u, 1.0f);
}

TEST_F(ParticleRendererTest, LargeParticlesAreLimitedToAShareOfTheViewWidth)
{
    Add(Vector3f(0, 0, 10), 100.0f);
    Add(Vector3f(0, 0, 20), 100.0f);
    Add(Vector3f(0, 0, 10), 0.5f);
    const float farWidth = camera->GetFarPlaneWorldWidth();
    std::vector<ParticleRenderer::Vertex> v = Generate();
    // Perspective: a quarter of the view's width at the particle's depth.
    EXPECT_NEAR(Width(v, 0), 0.25f * farWidth * 10.0f / camera->GetFar(), 1e-3f);
    EXPECT_NEAR(Width(v, 1), 0.25f * farWidth * 20.0f / camera->GetFar(), 1e-3f);
    EXPECT_FLOAT_EQ(Width(v, 2), 0.5f);

    camera->SetOrthographic(true);
    const float orthoWidth = camera->GetFarPlaneWorldWidth();
    v = Generate();
    EXPECT_NEAR(Width(v, 0), 0.25f * orthoWidth, 1e-4f);
    EXPECT_NEAR(Width(v, 1), 0.25f * orthoWidth, 1e-4f);
}

TEST_F(ParticleRendererTest, ModesAndTheirShapes)
{
    struct Case
    {
        int mode;
        Vector3f velocity;
        float width; // of the first edge, Q0 to Q1, in camera x
        bool collapsed;
    };
    const Case cases[] = {
        {ParticleRenderer::kBillboard, Vector3f(0, 0, 0), 0.5f, false},
        // Values without a shape of their own draw as billboards.
        {9, Vector3f(0, 0, 0), 0.5f, false},
        {-1, Vector3f(0, 0, 0), 0.5f, false},
        // Stretched at rest: head and tail coincide, nothing is visible.
        {ParticleRenderer::kStretched, Vector3f(0, 0, 0), 0.0f, true},
        // Stretched sideways: the quad runs back along the velocity by the length scale times the size.
        {ParticleRenderer::kStretched, Vector3f(1, 0, 0), -1.0f, false},
        {ParticleRenderer::kStretch3D, Vector3f(1, 0, 0), 1.0f, false},
    };
    Add(Vector3f(0, 0, 10), 0.5f);
    for (const Case& c : cases)
    {
        renderer->SetRenderMode(c.mode);
        emitter->GetParticles()[0].velocity = c.velocity;
        const std::vector<ParticleRenderer::Vertex> v = Generate();
        // Camera x runs opposite to world x for this camera: compare magnitudes along the edge.
        EXPECT_NEAR(std::fabs(v[1].position.x - v[0].position.x), std::fabs(c.width), 1e-5f) << c.mode;
        const bool collapsed =
            v[0].position == v[1].position && v[0].position == v[2].position && v[0].position == v[3].position;
        EXPECT_EQ(collapsed, c.collapsed) << c.mode;
    }
}

TEST_F(ParticleRendererTest, SortedModeLeavesTheListFarToNear)
{
    renderer->SetRenderMode(ParticleRenderer::kSortedBillboard);
    for (float z : {5.0f, 30.0f, 10.0f, 20.0f, 1.0f})
        Add(Vector3f(0, 0, z)).size = z;
    Generate();
    const ParticleArray& particles = emitter->GetParticles();
    const float expected[] = {30.0f, 20.0f, 10.0f, 5.0f, 1.0f};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(particles[i].position.z, expected[i]) << i;
        // Whole records moved.
        EXPECT_EQ(particles[i].size, expected[i]) << i;
    }
}

TEST_F(ParticleRendererTest, RefreshFollowsTheParticlesAndBoundsGrowByTheLargestSize)
{
    Renderer::UpdateChangedRenderers();
    EXPECT_FALSE(renderer->GetSceneVisible());
    Add(Vector3f(1, 2, 3));
    Add(Vector3f(-1, 0, 5));
    emitter->GetInfo().bounds = MinMaxBounds(Vector3f(-1, 0, 3), Vector3f(1, 2, 5));
    emitter->GetInfo().maxEmitterParticleSize = 2.0f;
    renderer->SetPendingSceneUpdate(true);
    Renderer::UpdateChangedRenderers();
    EXPECT_TRUE(renderer->GetSceneVisible());
    AABB world;
    renderer->GetWorldAABB(world);
    EXPECT_NEAR(world.GetMin().x, -1.0f - 2.0f * 0.70710677f, 1e-5f);
    EXPECT_NEAR(world.GetMax().z, 5.0f + 2.0f * 0.70710677f, 1e-5f);
}
