/*
 * Tests for the particle simulation, run over a scene with a job scheduler of three workers.
 * MakeSystem places a game object and adds a particle system, with a renderer if asked. The tests
 * drive the static ParticleSystem::Update, which advances every playing system, or call
 * SimulateStep on one system directly. StopAll between cases empties the playing list so a later
 * case starts fresh. TearDown destroys the components before the scheduler.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include <gtest/gtest.h>

#include "Runtime/Threads/JobScheduler.h"
#include "Testing/ParticleSystemTestSetup.h"
#include "Testing/SceneTestSetup.h"

namespace
{
// Systems on game objects, updated by the jobs of a scheduler with three workers.
class ParticleSystemUpdateTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        CreateJobScheduler(3);
    }
    void TearDown() override
    {
        DestroyUnregisteredComponents();
        DestroyJobScheduler();
        SceneTest::TearDown();
    }
    ParticleSystem* MakeSystem(const Vector3f& position = Vector3f(0, 0, 0), bool renderer = false)
    {
        Vezud::GameObject* gameObject = MakeGameObject("Particles");
        TransformOf(gameObject).SetPosition(position);
        ParticleSystem* system = AddParticleSystem(gameObject, renderer);
        return system;
    }
};
} // namespace

TEST_F(ParticleSystemUpdateTest, FramesAreCutIntoEqualSubStepsOfAtMostThirtyMilliseconds)
{
    // The step count is the frame split into pieces of at most 0.03: 0.1 needs 4 steps of 0.025,
    // 0.03 needs 1, and 0.031 needs 2 of 0.0155.
    EXPECT_FLOAT_EQ(ParticleSystem::GetMinimumStep(0.1F, false), 0.025F);
    EXPECT_FLOAT_EQ(ParticleSystem::GetMinimumStep(0.03F, false), 0.03F);
    EXPECT_FLOAT_EQ(ParticleSystem::GetMinimumStep(0.031F, false), 0.0155F);

    // Gravity integrated per sub-step: after n steps of h, y = -g h^2 n (n + 1) / 2.
    struct Case
    {
        float dt;
        int steps;
    };
    for (const Case& c : {Case{0.1F, 4}, Case{0.03F, 1}})
    {
        ParticleSystem* system = MakeSystem();
        system->initial.gravityModifier = 1.0F;
        AddParticlesAt(*system, {Vector3f(0, 0, 0)});
        PlayParticleSystem(*system);
        ParticleSystem::Update(c.dt, false);
        const float h = c.dt / float(c.steps);
        // Velocity is updated before position on each step, giving the n (n + 1) / 2 sum. For 0.1
        // s: 9.81 × 0.025² × 4 × 5 / 2 ≈ 0.0613.
        EXPECT_NEAR(system->GetParticles().position[0].y, -9.81F * h * h * float(c.steps * (c.steps + 1)) / 2.0F, 1e-6F)
            << c.dt;
        // Added particles start with a lifetime of 10, and the whole frame is taken off it.
        EXPECT_NEAR(system->GetParticles().lifetime[0], 10.0F - c.dt, 1e-5F);
        ParticleSystem::StopAll();
    }
}

TEST_F(ParticleSystemUpdateTest, TinyFramesAndNegativeSpeedSimulateNothing)
{
    ParticleSystem* system = MakeSystem();
    system->emission.rate = MinMaxCurve::Constant(100.0F);
    AddParticlesAt(*system, {Vector3f(0, 0, 0)});
    PlayParticleSystem(*system);
    // A frame of 0.00005 s neither emits, despite the rate of 100, nor ages the particle.
    ParticleSystem::Update(0.00005F, false);
    EXPECT_EQ(system->GetParticles().Count(), 1u);
    EXPECT_FLOAT_EQ(system->GetParticles().lifetime[0], 10.0F);

    system->GetSettings().speed = -1.0F;
    // A negative speed also leaves particles, cycle time and the playing list as they were.
    ParticleSystem::Update(0.1F, false);
    EXPECT_EQ(system->GetParticles().Count(), 1u);
    EXPECT_FLOAT_EQ(system->GetParticles().lifetime[0], 10.0F);
    EXPECT_FLOAT_EQ(system->GetState().cycleTime, 0.0F);
    EXPECT_TRUE(system->IsInPlayingList());
}

TEST_F(ParticleSystemUpdateTest, ALifetimeOfZeroLivesOnAndAKillExaminesTheParticleMovedIn)
{
    ParticleSystem* system = MakeSystem();
    AddParticlesAt(*system, {Vector3f(0, 0, 0)});
    ParticleArrays& p = system->GetParticles();
    p.lifetime[0] = 0.25F;
    // 0.25 minus 0.25 is exactly 0, which survives; the next step makes it negative and removes
    // it.
    system->SimulateStep(0, 0.25F);
    ASSERT_EQ(p.Count(), 1u) << "exactly 0 lives on";
    EXPECT_EQ(p.lifetime[0], 0.0F);
    system->SimulateStep(0, 0.25F);
    EXPECT_EQ(p.Count(), 0u);

    // 0 and 2 die: the last one, moved into 0, dies in the same pass; 1 survives.
    AddParticlesAt(*system, {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)});
    p.lifetime[0] = p.lifetime[2] = 0.1F;
    // Removal moves the last particle into the dead slot. That particle (x 2) is itself examined
    // in the same pass and dies, so only x 1 is left.
    system->SimulateStep(0, 0.2F);
    ASSERT_EQ(p.Count(), 1u);
    EXPECT_FLOAT_EQ(p.position[0].x, 1.0F);
}

// Kills spread over a store of several blocks: each survivor, moved in or not, gets the modules exactly once, with
// gravity and velocity alone (one fused pass) and with a module that runs block by block.
TEST_F(ParticleSystemUpdateTest, KillsAcrossALargeStoreGiveEverySurvivorItsModulesOnce)
{
    for (const bool rotating : {false, true})
    {
        ParticleSystem* system = MakeSystem();
        system->initial.gravityModifier = 1.0F;
        system->velocity.enabled = 1;
        system->velocity.x = MinMaxCurve::Constant(1.0F);
        system->rotation.enabled = rotating ? 1 : 0;
        system->rotation.curve = MinMaxCurve::Curve(1.0F, {Vector2f(0, 2), Vector2f(1, 2)});
        ParticleArrays& p = system->GetParticles();
        for (int i = 0; i < 1000; ++i)
            AddParticlesAt(*system, {Vector3f(0, 0, 0)});
        // Indices 0, 3, …, 999 are marked: 334 of 1000 die, leaving 666.
        for (size_t i = 0; i < p.Count(); i += 3)
            p.lifetime[i] = 0.01F;
        system->SimulateStep(0, 0.02F);
        ASSERT_EQ(p.Count(), 666u) << rotating;
        for (size_t i = 0; i < p.Count(); ++i)
        {
            // Gravity for one step of 0.02 must be applied exactly once, whether or not a survivor
            // was moved into a dead slot.
            ASSERT_NEAR(p.velocity[i].y, -9.81F * 0.02F, 1e-6F) << i << (rotating ? " rotating" : "");
            ASSERT_EQ(p.animatedVelocity[i], Vector3f(1, 0, 0)) << i;
            // The rotation curve is flat at 2, so a rotating run sets angular velocity 2 on each
            // survivor.
            ASSERT_FLOAT_EQ(p.angularVelocity[i], rotating ? 2.0F : 0.0F) << i;
            ASSERT_FLOAT_EQ(p.lifetime[i], 10.0F - 0.02F) << i;
        }
        ParticleSystem::StopAll();
    }
}

TEST_F(ParticleSystemUpdateTest, EmissionStopsAtTheMaximumCountAndAtTheEndOfANonLoopingCycle)
{
    ParticleSystem* full = MakeSystem();
    full->emission.rate = MinMaxCurve::Constant(1000.0F);
    full->initial.maxParticles = 10;
    PlayParticleSystem(*full);
    for (int frame = 0; frame < 10; ++frame)
        ParticleSystem::Update(0.1F, false);
    EXPECT_EQ(full->GetParticles().Count(), 10u);

    ParticleSystem* once = MakeSystem();
    once->GetSettings().looping = 0;
    once->GetSettings().duration = 0.5F;
    once->emission.rate = MinMaxCurve::Constant(20.0F);
    once->initial.startLifetime = MinMaxCurve::Constant(0.3F);
    PlayParticleSystem(*once);
    size_t emitted = 0;
    int frames = 0;
    // The 100-frame guard stops the loop if the system never leaves the playing list.
    while (once->IsInPlayingList() && frames < 100)
    {
        const size_t before = once->GetParticles().Count();
        ParticleSystem::Update(0.05F, false);
        ++frames;
        if (once->GetState().emissionStopped && once->GetParticles().Count() > 0)
        {
            EXPECT_LE(once->GetParticles().Count(), before) << "no emission after the cycle ended";
        }
        emitted = std::max(emitted, once->GetParticles().Count());
    }
    EXPECT_FALSE(once->IsInPlayingList());
    EXPECT_EQ(once->GetState().playing, 0);
    EXPECT_EQ(once->GetState().stopped, 1);
    EXPECT_GT(emitted, 0u);
    // The cycle ends at 0.5 s and the last particles live 0.3 s more.
    EXPECT_GE(frames, 15);
    EXPECT_LE(frames, 17);
}

TEST_F(ParticleSystemUpdateTest, SpawnRequestsBeyondTheCapacityAreDropped)
{
    ParticleSystem* parent = MakeSystem();
    ParticleSystem* child = MakeSystem();
    child->initial.maxParticles = 100000;
    child->emission.burstCount = 1;
    child->emission.burstCounts[0] = 1;
    parent->sub.enabled = 1;
    parent->sub.systems[kSubEmitterDeath] = PPtr<ParticleSystem>(child);
    parent->initial.maxParticles = 5000;
    std::vector<Vector3f> positions(3000, Vector3f(0, 0, 0));
    for (const Vector3f& position : positions)
        AddParticlesAt(*parent, {position});
    // All 3000 parent particles die in the next update, and each death asks the child for a burst
    // of one.
    for (size_t i = 0; i < parent->GetParticles().Count(); ++i)
        parent->GetParticles().lifetime[i] = 0.01F;
    PlayParticleSystem(*parent);
    child->GetState().stopped = 1;

    ParticleSystem::Update(0.02F, false);
    EXPECT_EQ(parent->GetParticles().Count(), 0u);
    // Only 1024 of the 3000 death requests yield a child particle.
    EXPECT_EQ(child->GetParticles().Count(), 1024u) << "one particle per kept death";
    EXPECT_TRUE(child->IsInPlayingList()) << "a spawn into an empty stopped system starts it";
    EXPECT_EQ(child->GetState().isSubEmitter, 1);
    EXPECT_EQ(child->GetState().spawnCapacity, 0) << "the bookkeeping is cleared after the frame";
}

TEST_F(ParticleSystemUpdateTest, BoundsHoldTheParticlesWidenedByTheSizeFactorAndReachTheRendererInWorldSpace)
{
    ParticleSystem* system = MakeSystem(Vector3f(10, 0, 0), true);
    PlayParticleSystem(*system);
    ParticleSystem::Update(0.01F, false);
    // With no particles yet, the bounds collapse to the origin.
    EXPECT_EQ(system->GetState().bounds.m_Min, Vector3f(0, 0, 0));
    EXPECT_EQ(system->GetState().bounds.m_Max, Vector3f(0, 0, 0));

    system->GetSettings().simulateInLocalSpace = 1;
    system->initial.startSize = MinMaxCurve::Constant(2.0F);
    AddParticlesAt(*system, {Vector3f(1, 2, 3), Vector3f(-1, 0, 5)});
    ParticleSystem::Update(0.01F, false);
    const MinMaxBounds& bounds = system->GetState().bounds;
    // Each side is widened by the start size of 2 times 0.71.
    const float grow = 2.0F * 0.71F;
    EXPECT_NEAR(bounds.m_Min.x, -1.0F - grow, 1e-5F);
    EXPECT_NEAR(bounds.m_Max.z, 5.0F + grow, 1e-5F);
    EXPECT_NEAR(bounds.m_Max.y, 2.0F + grow, 1e-5F);
    const AABB world = system->GetRenderer()->GetWorldBounds();
    // The local x range −1 to 1 is centred at 0, and the transform at x 10 moves it to 10. z from
    // 3 to 5 centres at 4.
    EXPECT_NEAR(world.m_Center.x, 10.0F, 1e-5F) << "moved by the transform";
    EXPECT_NEAR(world.m_Center.z, 4.0F, 1e-5F);
    EXPECT_NEAR(world.m_Extent.x, 1.0F + grow, 1e-5F);
}

TEST_F(ParticleSystemUpdateTest, TheAgeSortReordersEveryArrayInPlace)
{
    ParticleSystem* system = MakeSystem();
    AddParticlesAt(*system, {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(3, 0, 0)});
    ParticleArrays& p = system->GetParticles();
    const float lifetimes[4] = {3.0F, 1.0F, 4.0F, 2.0F};
    for (size_t i = 0; i < 4; ++i)
        p.lifetime[i] = lifetimes[i];
    // Mode 3 orders by ascending lifetime: lifetimes 1, 2, 3 and 4 come from original indices 1,
    // 3, 0 and 2. The position x shows where each particle came from.
    ParticleSystem::Sort(Matrix4x4f(), p, 3);
    const float ascending[4] = {1, 3, 0, 2};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(p.position[i].x, ascending[i]) << i;
        EXPECT_FLOAT_EQ(p.lifetime[i], lifetimes[size_t(ascending[i])]);
    }
    ParticleSystem::Sort(Matrix4x4f(), p, 2);
    EXPECT_FLOAT_EQ(p.lifetime[0], 4.0F) << "mode 2: longest remaining life first";
    EXPECT_FLOAT_EQ(p.position[0].x, 2.0F);
    // Equal capacities show the arrays were permuted where they stand.
    EXPECT_EQ(p.position.capacity(), p.lifetime.capacity()) << "nothing reallocated on the side";
}

// Eight systems on the workers give the particles the same systems give without workers.
TEST_F(ParticleSystemUpdateTest, JobsOnTheWorkersMatchTheUpdateOnOneThread)
{
    // The single-thread run destroys the scheduler and recreates it afterwards, so TearDown still
    // has one to destroy. Each system is seeded with i + 1, so both runs draw the same random
    // numbers and can be compared float for float.
    auto run = [this](bool workers)
    {
        if (!workers)
            DestroyJobScheduler();
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < 8; ++i)
        {
            ParticleSystem* system = MakeSystem(Vector3f(float(i), 0, 0));
            system->emission.rate = MinMaxCurve::Constant(500.0F);
            system->initial.gravityModifier = 1.0F;
            system->initial.startSpeed = MinMaxCurve::TwoConstants(1.0F, 3.0F);
            system->initial.random.Seed(UInt32(i + 1));
            system->shape.enabled = 1;
            system->shape.type = ShapeModule::kSphere;
            system->velocity.enabled = 1;
            system->velocity.y = MinMaxCurve::Constant(0.5F);
            system->GetRenderer();
            PlayParticleSystem(*system);
            systems.push_back(system);
        }
        for (int frame = 0; frame < 20; ++frame)
            ParticleSystem::Update(1.0F / 30.0F, false);
        std::vector<float> result;
        for (ParticleSystem* system : systems)
            for (const Vector3f& position : system->GetParticles().position)
            {
                result.push_back(position.x);
                result.push_back(position.y);
            }
        ParticleSystem::StopAll();
        if (!workers)
            CreateJobScheduler(3);
        return result;
    };
    const std::vector<float> threaded = run(true);
    const std::vector<float> single = run(false);
    // More than 1600 floats means the eight systems emitted over 100 particles each on average, so
    // the comparison covers real work.
    EXPECT_GT(threaded.size(), 8u * 2u * 100u);
    EXPECT_EQ(threaded, single);
}

TEST_F(ParticleSystemUpdateTest, AnEmptyListStillRunsItsEmptyJobGroup)
{
    EXPECT_EQ(ParticleSystem::GetPlayingCount(), 0u);
    // More frames than kGroupCount: if an empty update kept its group each frame, none would be
    // left for BeginGroup below.
    for (int frame = 0; frame < JobScheduler::kGroupCount + 2; ++frame)
        ParticleSystem::Update(0.02F, false);
    // Every group came back: one more can be begun.
    const JobScheduler::JobGroupID group = JobSchedulerInstance()->BeginGroup(0);
    EXPECT_GE(group, 0);
    JobSchedulerInstance()->WaitForGroup(group);
}
