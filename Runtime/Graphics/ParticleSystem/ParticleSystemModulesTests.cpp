/*
 * Tests fix the behaviour of the particle modules through their public entry points. They cover
 * emission counting over a wrapping cycle, start values, velocity clamping, plane collision, shape
 * placement, the seeded random helpers, the per-substep simulation modules, the render-stage
 * modules and birth sub-emitters. Fixture tests put each system on a fresh game object through
 * ParticleModulesTest. They then either call one module's method directly on a particle range or
 * step the whole system. Every expected number is worked out from fixed inputs, so a changed
 * module formula shows up as a changed value.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Testing/ParticleSystemTestSetup.h"
#include "Testing/SceneTestSetup.h"

namespace
{
// Scene fixture whose systems each sit on a new game object named "Particles".
class ParticleModulesTest : public SceneTest
{
protected:
    void TearDown() override
    {
        // Components never registered with the scene are destroyed first, before the base teardown
        // runs.
        DestroyUnregisteredComponents();
        SceneTest::TearDown();
    }
    ParticleSystem* MakeSystem() { return AddParticleSystem(MakeGameObject("Particles")); }
};

// Builds an emission module with a constant rate and the given (time, count) bursts, stored in
// order from slot 0. Counts are narrowed to UInt16, and callers keep the list within the size of
// the burst arrays.
EmissionModule Bursts(std::initializer_list<std::pair<float, int>> bursts, float rate)
{
    EmissionModule module;
    module.rate = MinMaxCurve::Constant(rate);
    for (const auto& burst : bursts)
    {
        module.burstTimes[module.burstCount] = burst.first;
        module.burstCounts[module.burstCount] = UInt16(burst.second);
        ++module.burstCount;
    }
    return module;
}
} // namespace

TEST(ParticleEmission, CountsTheRateAndTheBurstsOfBothWindowsOfAWrappedInterval)
{
    // One interval of the cycle from t0 to t1; t1 < t0 means it wraps past the end. count includes
    // the bursts, while rateCount is the rate's share alone.
    struct Case
    {
        float t0, t1;
        int count;
        int rateCount;
    };
    // Cycle of 1 s, 10 a second, bursts of 3 at 0.05, of 5 at 0.95 and of 7 at the very end.
    const EmissionModule module = Bursts({{0.05F, 3}, {0.95F, 5}, {1.0F, 7}}, 10.0F);
    // Worked cases at 10 a second. 0 to 0.5: 5 from the rate plus the burst at 0.05 gives 8. 0.9
    // to 0.1 wraps into 0.9 to 1.0 and 0 to 0.1: 2 from the rate, plus 5 + 7 + 3 from the bursts.
    // 0.99 to 0.01: 0.2 from the rate stays below one particle, and only the burst at 1.0 falls
    // inside. 0.5 to 0.9: 4, with no burst.
    for (const Case& c : {Case{0.0F, 0.5F, 5 + 3, 5}, Case{0.9F, 0.1F, 2 + 3 + 5 + 7, 2}, Case{0.99F, 0.01F, 0 + 7, 0},
                          Case{0.5F, 0.9F, 4, 4}})
    {
        EmissionCarry carry;
        // Starting each case with half a particle carried shows the rounding: 5 + 0.5 gives 5
        // particles and leaves 0.5 carried.
        carry.fraction = 0.5F;
        // Here the rate share follows the interval (0.2 s in the wrapped case), not the 0.02 step
        // argument. The distance case below is where the step argument matters.
        const EmissionCount count = CalculateEmissionCount(module, carry, Vector3f(0, 0, 0), c.t0, c.t1, 0.02F, 1.0F);
        EXPECT_EQ(count.count, c.count) << c.t0 << " .. " << c.t1;
        EXPECT_EQ(count.rateCount, c.rateCount) << c.t0 << " .. " << c.t1;
        // Whatever the case, the carry keeps only the part below one whole particle.
        EXPECT_GE(carry.fraction, 0.0F);
        EXPECT_LT(carry.fraction, 1.0F);
    }

    // Below 0.0001 particles the interval is 1; the carry grows by the amount.
    EmissionModule slow = Bursts({}, 0.001F);
    EmissionCarry carry;
    // 0.001 a second over 0.05 s is 0.00005 particles, below the 0.0001 threshold.
    CalculateEmissionCount(slow, carry, Vector3f(0, 0, 0), 0.0F, 0.05F, 0.05F, 1.0F);
    EXPECT_FLOAT_EQ(carry.interval, 1.0F);
    EXPECT_NEAR(carry.fraction, 0.00005F, 1e-9F);
    // Reusing the same carry with the 10-a-second module moves the interval off 1, and the test
    // pins it at 0.2.
    CalculateEmissionCount(module, carry, Vector3f(0, 0, 0), 0.0F, 0.5F, 0.5F, 1.0F);
    EXPECT_FLOAT_EQ(carry.interval, 0.2F);

    // By distance: rate times the emitter's speed times the step.
    EmissionModule distance = Bursts({{0.0F, 9}}, 4.0F);
    distance.type = EmissionModule::kDistance;
    EmissionCarry moving;
    // The speed of (0, 3, 4) is 5, so 4 × 5 × 0.5 = 10. The burst of 9 at 0.0 adds nothing to this
    // count.
    EXPECT_EQ(CalculateEmissionCount(distance, moving, Vector3f(0, 3, 4), 0.0F, 0.5F, 0.5F, 1.0F).count, 10);
}

TEST_F(ParticleModulesTest, StartValuesClampSizeAndLifetimeAndFollowTheEmissionMatrix)
{
    ParticleSystem* system = MakeSystem();
    system->initial.startSize = MinMaxCurve::Constant(-2.0F);
    // Both start values are negative, and each is expected to clamp to 0.
    system->initial.startLifetime = MinMaxCurve::TwoConstants(-1.0F, -0.5F);
    system->initial.startRotation = MinMaxCurve::Constant(0.25F);
    ParticleArrays& p = system->GetParticles();
    // Start is called with index 0 and fills both resized particles, as the loop below checks.
    p.Resize(2);
    Matrix4x4f matrix;
    // A quarter turn about y maps the forward direction (0, 0, 1) onto (1, 0, 0).
    matrix.SetTR(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.1415927F / 2));
    system->initial.Start(system->GetContext(), matrix, 0, 0.0F);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(p.size[i], 0.0F);
        EXPECT_EQ(p.lifetime[i], 0.0F);
        EXPECT_EQ(p.rotation[i], 0.25F);
        EXPECT_EQ(p.position[i], Vector3f(1, 2, 3));
        EXPECT_NEAR(p.velocity[i].x, 1.0F, 1e-6F) << "(0, 0, 1) turned by the matrix";
        EXPECT_GE(p.randomSeed[i], 0.0F);
        EXPECT_LE(p.randomSeed[i], 1.0F);
    }
    // Each particle draws its own seed, so the two seeds differ.
    EXPECT_NE(p.randomSeed[0], p.randomSeed[1]);
}

TEST_F(ParticleModulesTest, ClampVelocityKeepsTheSignOfEachAxisAndDampensTheExcess)
{
    struct Case
    {
        float dampen;
        Vector3f expected;
    };
    // With separate axes the limit is 1 on each axis, and the excess is scaled by 1 - dampen. For
    // dampen 0.5: 1 + (3 - 1) × 0.5 = 2, and -1 + (-4 + 1) × 0.5 = -2.5. The z value 0.5 is under
    // the limit and stays.
    for (const Case& c :
         {Case{1.0F, Vector3f(1, -1, 0.5F)}, Case{0.0F, Vector3f(3, -4, 0.5F)}, Case{0.5F, Vector3f(2, -2.5F, 0.5F)}})
    {
        ParticleSystem* system = MakeSystem();
        system->clampVelocity.enabled = 1;
        system->clampVelocity.separateAxes = 1;
        system->clampVelocity.dampen = c.dampen;
        AddParticlesAt(*system, {Vector3f(0, 0, 0)});
        system->GetParticles().velocity[0] = Vector3f(3, -4, 0.5F);
        // Covers particle 0 only; the magnitude case below passes 2 to cover both particles.
        system->clampVelocity.Update(system->GetContext(), 0, 1);
        EXPECT_EQ(system->GetParticles().velocity[0], c.expected) << c.dampen;
    }
    // By magnitude: the direction stays, the length is limited; zero stays zero.
    ParticleSystem* system = MakeSystem();
    system->clampVelocity.enabled = 1;
    // A flat curve at 2 makes the length limit 2: (0, 3, 4) has length 5 and scales to (0, 1.2,
    // 1.6).
    system->clampVelocity.magnitude = MinMaxCurve::Curve(1.0F, {Vector2f(0, 2), Vector2f(1, 2)});
    AddParticlesAt(*system, {Vector3f(0, 0, 0), Vector3f(0, 0, 0)});
    system->GetParticles().velocity[0] = Vector3f(0, 3, 4);
    system->clampVelocity.Update(system->GetContext(), 0, 2);
    EXPECT_NEAR(system->GetParticles().velocity[0].y, 1.2F, 1e-6F);
    EXPECT_NEAR(system->GetParticles().velocity[0].z, 1.6F, 1e-6F);
    EXPECT_EQ(system->GetParticles().velocity[1], Vector3f(0, 0, 0));
}

TEST_F(ParticleModulesTest, AParticleCrossingACollisionPlaneIsReflectedBackToItsSide)
{
    struct Case
    {
        float bounce;
        float dampen;
        float normalSpeed;
    };
    // Each case expects normal speed 2 × bounce × (1 - dampen) and tangential speed 1 × (1 -
    // dampen). Dampen therefore scales the whole velocity, and bounce scales only the normal part.
    for (const Case& c : {Case{1.0F, 0.0F, 2.0F}, Case{0.5F, 0.0F, 1.0F}, Case{1.0F, 0.5F, 1.0F}})
    {
        ParticleSystem* system = MakeSystem();
        system->collision.enabled = 1;
        system->collision.bounce = c.bounce;
        system->collision.dampen = c.dampen;
        // The normal is given as (0, 2, 0), and the expectations hold as they would for a unit up
        // normal through the origin.
        system->collision.SetPlane(0, Vector3f(0, 2, 0), 0.0F);
        AddParticlesAt(*system, {Vector3f(0, 1, 0)});
        system->GetParticles().velocity[0] = Vector3f(1, -2, 0);
        // One step of 1 s from y = 1 ends at y = -1, half a second past the plane.
        system->SimulateStep(0, 1.0F);
        const ParticleArrays& p = system->GetParticles();
        ASSERT_EQ(p.Count(), 1u);
        EXPECT_GE(p.position[0].y, 0.0F) << "kept on the side it came from";
        EXPECT_NEAR(p.velocity[0].y, c.normalSpeed, 1e-5F) << c.bounce << " " << c.dampen;
        EXPECT_NEAR(p.velocity[0].x, 1.0F - c.dampen, 1e-5F);
        if (c.bounce == 1.0F && c.dampen == 0.0F)
        {
            // A full bounce with no dampen mirrors the end point y = -1 to y = 1.
            EXPECT_NEAR(p.position[0].y, 1.0F, 1e-5F);
        }
    }
    // Below the minimum speed it dies.
    ParticleSystem* system = MakeSystem();
    system->collision.enabled = 1;
    // After the bounce the speed is 2, below the kill speed of 10, so the particle is removed.
    system->collision.minKillSpeed = 10.0F;
    system->collision.SetPlane(0, Vector3f(0, 1, 0), 0.0F);
    AddParticlesAt(*system, {Vector3f(0, 1, 0)});
    system->GetParticles().velocity[0] = Vector3f(0, -2, 0);
    system->SimulateStep(0, 1.0F);
    EXPECT_EQ(system->GetParticles().Count(), 0u);
}

TEST_F(ParticleModulesTest, ShapesPlaceAndAimNewParticles)
{
    ParticleSystem* system = MakeSystem();
    ShapeModule& shape = system->shape;
    shape.enabled = 1;
    ParticleArrays& p = system->GetParticles();
    // Resets to three particles at the origin moving at (0, 0, 2), then places them with the
    // current shape under Matrix4x4f(). Each shape check therefore starts from the same state.
    auto place = [&](int type)
    {
        shape.type = type;
        // Emptying the store first makes the three new particles take indices 0 to 2.
        p.Resize(0);
        AddParticlesAt(*system, {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)});
        for (size_t i = 0; i < 3; ++i)
            p.velocity[i] = Vector3f(0, 0, 2);
        shape.Place(system->GetContext(), Matrix4x4f(), 0, 0.0F);
    };
    shape.radius = 2.0F;
    place(ShapeModule::kSphereShell);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(Magnitude(p.position[i]), 2.0F, 1e-5F);
        EXPECT_NEAR(Magnitude(p.velocity[i]), 2.0F, 1e-5F) << "the speed stays";
        // On a sphere shell the direction points straight outward from the centre.
        EXPECT_NEAR(Dot(Normalize(p.position[i]), Normalize(p.velocity[i])), 1.0F, 1e-5F);
    }
    place(ShapeModule::kHemisphereShell);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_GE(p.position[i].z, 0.0F);

    // A mesh shape without vertices leaves the start position and direction.
    Mesh* empty = ProduceObject<Mesh>();
    shape.SetMesh(empty);
    place(ShapeModule::kMesh);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(p.position[i], Vector3f(0, 0, 0));
        EXPECT_EQ(p.velocity[i], Vector3f(0, 0, 2));
    }

    // A triangle mesh without normals: points on the triangle, heading along the emission's z axis.
    Mesh* triangle = ProduceObject<Mesh>();
    const Vector3f vertices[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    triangle->SetVertices(vertices, 3);
    const UInt32 indices[3] = {0, 1, 2};
    triangle->SetTriangles(indices, 3, 0, false);
    shape.SetMesh(triangle);
    shape.placement = ShapeModule::kTriangle;
    place(ShapeModule::kMesh);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_GE(p.position[i].x, -1e-6F);
        // x ≥ 0 and x + y ≤ 1 together mean the point lies on the triangle (0,0), (1,0), (0,1).
        EXPECT_LE(p.position[i].x + p.position[i].y, 1.0F + 1e-6F);
        EXPECT_EQ(p.velocity[i], Vector3f(0, 0, 2));
    }
}

TEST(ParticleRandomRoutines, GiveFixedSequencesForASeedAndReachEveryTriangleEdge)
{
    // Two generators with the same seed must give identical draws.
    Xorshift128Random a(42), b(42);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(ParticleRandom::RangeInt(a, 3, 9), ParticleRandom::RangeInt(b, 3, 9));
        const Vector2f ca = ParticleRandom::InUnitCircle(a), cb = ParticleRandom::InUnitCircle(b);
        EXPECT_EQ(ca.x, cb.x);
        EXPECT_LE(ca.x * ca.x + ca.y * ca.y, 1.0F + 1e-6F);
    }
    Xorshift128Random r(7);
    for (int i = 0; i < 32; ++i)
    {
        const int v = ParticleRandom::RangeInt(r, 3, 9);
        EXPECT_GE(v, 3);
        EXPECT_LT(v, 9);
        // With reversed bounds the test expects the range (3, 9]: 9 can come up and 3 cannot.
        const int w = ParticleRandom::RangeInt(r, 9, 3);
        EXPECT_LE(w, 9);
        EXPECT_GT(w, 3);
    }
    EXPECT_EQ(ParticleRandom::RangeInt(r, 4, 4), 4);
    // The first draw of a seed is pinned: the next unit float of the generator.
    Xorshift128Random seeded(1);
    Xorshift128Random copy(1);
    // The first circle draw uses the angle (1 - the next unit float) × 2π.
    const float angle = (1.0F - copy.NextUnitFloat()) * 6.2831855F;
    EXPECT_FLOAT_EQ(ParticleRandom::OnUnitCircle(seeded).x, std::cos(angle));

    bool edges[3] = {false, false, false};
    Xorshift128Random e(3);
    for (int i = 0; i < 200; ++i)
    {
        const Vector3f w = ParticleRandom::OnTriangleEdge(e);
        EXPECT_NEAR(w.x + w.y + w.z, 1.0F, 1e-5F);
        for (int k = 0; k < 3; ++k)
            if (w[k] == 0.0F)
                edges[k] = true;
    }
    // Over 200 draws, every barycentric coordinate must reach 0 at least once, so each of the
    // three edges is hit.
    EXPECT_TRUE(edges[0] && edges[1] && edges[2]);
    const Vector3f inside = ParticleRandom::InTriangle(e);
    EXPECT_GE(std::min(inside.x, std::min(inside.y, inside.z)), -1e-6F);
}

TEST_F(ParticleModulesTest, SimulationModulesRebuildTheVelocitiesEverySubStep)
{
    ParticleSystem* system = MakeSystem();
    system->initial.gravityModifier = 2.0F;
    system->velocity.enabled = 1;
    system->velocity.x = MinMaxCurve::Constant(3.0F);
    system->force.enabled = 1;
    system->force.z = MinMaxCurve::Constant(4.0F);
    system->rotation.enabled = 1;
    system->rotation.curve = MinMaxCurve::Curve(1.0F, {Vector2f(0, 2), Vector2f(1, 2)});
    AddParticlesAt(*system, {Vector3f(0, 0, 0)});
    // Two steps of 0.5 s make one second of simulated time.
    for (int step = 0; step < 2; ++step)
        system->SimulateStep(0, 0.5F);
    const ParticleArrays& p = system->GetParticles();
    // The animated velocity is rebuilt each substep, so it stays at 3 instead of growing to 6.
    // Over 1 s that gives x = 3.
    EXPECT_EQ(p.animatedVelocity[0], Vector3f(3, 0, 0)) << "not accumulated over steps";
    // Gravity of 9.81 is scaled by the modifier 2 over 1 s. Force z = 4 over 1 s gives 4.
    EXPECT_NEAR(p.velocity[0].y, -9.81F * 2.0F, 1e-4F);
    EXPECT_NEAR(p.velocity[0].z, 4.0F, 1e-6F);
    EXPECT_NEAR(p.position[0].x, 3.0F, 1e-5F);
    EXPECT_FLOAT_EQ(p.angularVelocity[0], 2.0F);
    // A flat curve at 2 sets the angular velocity to 2, and one second of it turns the rotation to
    // 2.
    EXPECT_NEAR(p.rotation[0], 2.0F, 1e-6F);
}

TEST_F(ParticleModulesTest, RenderStageModulesChangeTheOutputNotTheStore)
{
    ParticleSystem* system = MakeSystem();
    system->color.enabled = 1;
    system->color.gradient.mode = MinMaxGradient::kGradient;
    for (ColorRGBA& key : system->color.gradient.gradient0.keys)
        key = ColorRGBA(255, 0, 0, 255);
    // Only key 4 is blue. The test expects the particle a quarter through its life to read red and
    // the one at the end of its life to read blue.
    system->color.gradient.gradient0.keys[4] = ColorRGBA(0, 0, 255, 255);
    system->size.enabled = 1;
    system->size.curve = MinMaxCurve::Curve(1.0F, {Vector2f(0, 1), Vector2f(1, -1)});
    system->uv.enabled = 1;
    system->uv.tilesX = 2;
    system->uv.tilesY = 2;
    system->uv.cycles = 2.0F;
    system->uv.frameOverTime = MinMaxCurve::Constant(0.25F);
    AddParticlesAt(*system, {Vector3f(0, 0, 0), Vector3f(0, 0, 0)});
    ParticleArrays& p = system->GetParticles();
    p.color[0] = ColorRGBA(128, 128, 128, 128);
    p.lifetime[1] = 0.0F; // at the end of its life
    p.lifetime[0] = 7.5F; // a quarter through
    ColorRGBA colors[2] = {p.color[0], p.color[1]};
    float sizes[2] = {2.0F, 2.0F};
    float sheet[2] = {0.0F, 0.0F};
    // The modules write into these caller-owned copies; the prefilled values 2 and 0 must be
    // overwritten.
    ParticleRenderOutput output{colors, sizes, sheet};
    system->UpdateRenderModules(p, output);
    EXPECT_EQ(colors[0].r, 128);
    // Red gradient times the grey particle colour keeps r at 128 and b at 0.
    EXPECT_EQ(colors[0].b, 0);
    EXPECT_GE(colors[1].b, 254);
    EXPECT_EQ(colors[1].r, 0);
    EXPECT_FLOAT_EQ(sizes[1], 0.0F) << "a negative size curve gives 0";
    // A frame of 0.25 over 2 cycles gives 0.5.
    EXPECT_NEAR(sheet[0], 0.5F, 1e-5F) << "two cycles of frame 0.25 are half a sheet";
    EXPECT_EQ(p.color[0], ColorRGBA(128, 128, 128, 128));
    // The store keeps its own size of 1 even though the output size became 0.
    EXPECT_FLOAT_EQ(p.size[1], 1.0F);
}

TEST_F(ParticleModulesTest, BirthSubEmittersEmitAlongTheParentsPath)
{
    ParticleSystem* parent = MakeSystem();
    ParticleSystem* child = MakeSystem();
    child->emission.rate = MinMaxCurve::Constant(100.0F);
    child->initial.startLifetime = MinMaxCurve::Constant(1.0F);
    child->initial.maxParticles = 10000;
    // The child starts stopped so that it emits only when the parent spawns.
    child->GetState().stopped = 1;
    child->GetSettings().duration = 1.0F;
    parent->sub.enabled = 1;
    parent->sub.systems[kSubEmitterBirth] = PPtr<ParticleSystem>(child);
    parent->initial.startLifetime = MinMaxCurve::Constant(1.0F);
    AddParticlesAt(*parent, {Vector3f(0, 0, 0)});
    parent->GetParticles().velocity[0] = Vector3f(0, 0, 1);
    PlayParticleSystem(*parent);
    for (int frame = 0; frame < 10; ++frame)
        ParticleSystem::Update(0.02F, false);
    EXPECT_TRUE(parent->GetParticles().hasBirthCarry);
    // 100 a second for 0.2 s.
    EXPECT_NEAR(double(child->GetParticles().Count()), 20.0, 2.0);
    EXPECT_TRUE(child->IsInPlayingList());
    EXPECT_EQ(child->GetState().emissionStopped, 1) << "a sub-emitter emits only through spawns";
    float furthest = 0.0F;
    for (const Vector3f& position : child->GetParticles().position)
        furthest = std::max(furthest, position.z);
    EXPECT_GT(furthest, 0.1F) << "born where the parent was";
    // Child particles lie along the parent's path, from z = 0 up to about 0.2.
    EXPECT_LE(furthest, 0.2F + 1e-4F);
}
