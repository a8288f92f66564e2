/*
 * Tests the legacy emitter on a stepped clock, using the ellipsoid emitter as the concrete class.
 * Each test builds objects with MakeEmitter and advances time with Frames, which ticks the clock
 * and then runs the emitter step as the player loop would. The tests check particle counts, the
 * list's reserve and cap, list membership, one-shot behaviour, velocities, and how far each engine
 * generator has moved. SetUp reseeds the generators so every test starts from the same draws.
 */
#include "Runtime/Filters/Particles/ParticleEmitter.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Math/EngineRandom.h"
#include "Testing/SteppedClockSceneTest.h"

namespace
{
class ParticleEmitterTest : public SteppedClockSceneTest
{
protected:
    void SetUp() override
    {
        SteppedClockSceneTest::SetUp();
        // Reseeding here makes particle values and draw counts repeatable from test to test.
        SeedEngineRandomGenerators();
    }
    static EllipsoidParticleEmitter* MakeEmitter(bool animator = false)
    {
        // The trailing null ends the component list; with animator false it ends one name earlier.
        Vezud::GameObject* gameObject = CreateGameObject("Emitter", "Transform", "EllipsoidParticleEmitter",
                                                         animator ? "ParticleAnimator" : nullptr, nullptr);
        return gameObject->QueryComponent<EllipsoidParticleEmitter>();
    }
    // Frames of the player loop's emitter step.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Tick();
            ParticleEmitter::UpdateAllLegacy();
        }
    }
    // How many draws a generator took since its seed.
    static int DrawsSince(const Xorshift128Random& random, UInt32 seed)
    {
        // Replays a fresh generator from the seed and compares two of its state words after each
        // draw. Returns -1 if a million draws never match.
        Xorshift128Random replay(seed);
        for (int draws = 0; draws < 1000000; ++draws)
        {
            if (replay.GetW() == random.GetW() && replay.GetX() == random.GetX())
                return draws;
            replay.NextUInt32();
        }
        return -1;
    }
};
} // namespace

TEST_F(ParticleEmitterTest, GeneratorsDrawElevenPerParticleTwelveWithRotationAndRepeatAfterReseeding)
{
    struct Case
    {
        bool randomRotation;
        int drawsPerParticle;
    };
    // Set-up takes eleven draws per particle, and a random rotation adds a twelfth.
    for (const Case c : {Case{false, 11}, Case{true, 12}})
    {
        SeedEngineRandomGenerators();
        EllipsoidParticleEmitter* emitter = MakeEmitter(true);
        emitter->SetRndRotation(c.randomRotation);
        emitter->SetEnergy(1.0f, 2.0f);
        emitter->SetMinSize(0.1f);
        emitter->SetMaxSize(0.5f);
        Frames(1); // 50 a second for 0.125 s: 6 particles, the fraction carried
        const ParticleArray first = emitter->GetParticles();
        ASSERT_EQ(first.size(), 6u);
        EXPECT_EQ(DrawsSince(ParticleEmitter::SetupRandom(), 3), 6 * c.drawsPerParticle);
        // The emission generator moves once because TimedEmit draws a single rate per frame.
        EXPECT_EQ(DrawsSince(ParticleEmitter::EmissionRandom(), 5), 1);
        // The animator draws three per surviving particle.
        EXPECT_EQ(DrawsSince(ParticleEmitter::AnimatorRandom(), 2), 18);

        // After a level load the same draws follow.
        DestroyObjectImmediate(emitter->GetGameObjectPtr());
        SeedEngineRandomGenerators();
        emitter = MakeEmitter(true);
        emitter->SetRndRotation(c.randomRotation);
        emitter->SetEnergy(1.0f, 2.0f);
        emitter->SetMinSize(0.1f);
        emitter->SetMaxSize(0.5f);
        Frames(1);
        // Identical counts and values after reseeding show the particles depend only on the seeds.
        ASSERT_EQ(emitter->GetParticles().size(), first.size());
        for (size_t i = 0; i < first.size(); ++i)
        {
            EXPECT_EQ(emitter->GetParticles()[i].size, first[i].size) << i;
            EXPECT_EQ(emitter->GetParticles()[i].startEnergy, first[i].startEnergy) << i;
            EXPECT_EQ(emitter->GetParticles()[i].position, first[i].position) << i;
        }
        EXPECT_GE(first[0].size, 0.1f);
        EXPECT_LE(first[0].size, 0.5f);
        // Rotation stays exactly zero unless the random-rotation flag is set.
        EXPECT_EQ(first[0].rotation != 0.0f, c.randomRotation);
        DestroyObjectImmediate(emitter->GetGameObjectPtr());
    }
}

TEST_F(ParticleEmitterTest, ReserveCapacityAndCap)
{
    struct Case
    {
        float maxEmission, maxEnergy;
        bool oneShot;
        size_t capacity;
    };
    // Reserve is maxEmission × maxEnergy plus just under one, or maxEmission plus a half for
    // one-shots, each capped first. 60000 is capped to 16250 and gives 16251. Negative energy
    // gives 0, so nothing is reserved. 40000 as a one-shot becomes 16250.5, then 16250.
    const Case cases[] = {
        {50.0f, 3.0f, false, 151}, {20000.0f, 3.0f, false, 16251}, {10.0f, -1.0f, false, 0},
        {40.0f, 3.0f, true, 40},   {40000.0f, 3.0f, true, 16250},
    };
    for (const Case& c : cases)
    {
        EllipsoidParticleEmitter* emitter = MakeEmitter();
        emitter->SetMinEmission(c.maxEmission);
        emitter->SetMaxEmission(c.maxEmission);
        emitter->SetEnergy(c.maxEnergy, c.maxEnergy);
        emitter->SetOneShot(c.oneShot);
        emitter->TimedEmit(0.125f);
        EXPECT_EQ(emitter->GetParticles().capacity(), c.capacity) << c.maxEmission << " x " << c.maxEnergy;
        DestroyObjectImmediate(emitter->GetGameObjectPtr());
    }

    // Without an animator particles never die: continuous emission stops at the reserve.
    EllipsoidParticleEmitter* emitter = MakeEmitter();
    Frames(40);
    // 151 is the reserve for 50 per second over 3 s; continuous emission fills it and stops.
    EXPECT_EQ(emitter->GetParticles().size(), 151u);

    // Script bursts grow the list past the reserve but never past the cap, and never shrink it.
    emitter->Emit(16000);
    // The whole burst fits, since EmitParticles limits by the cap, not the reserve: 151 + 16000.
    EXPECT_EQ(emitter->GetParticles().size(), 16151u);
    emitter->Emit(200);
    // Only 99 of the 200 fit under the 16250 cap.
    EXPECT_EQ(emitter->GetParticles().size(), 16250u);
    emitter->Emit(0xFFFFFFFFu);
    // The largest possible count finds no room and leaves the list as it is.
    EXPECT_EQ(emitter->GetParticles().size(), 16250u);
    Frames(1);
    // Capacity now equals size, so continuous emission has no room either.
    EXPECT_EQ(emitter->GetParticles().size(), 16250u);
}

TEST_F(ParticleEmitterTest, ContinuousEmissionCarriesTheFraction)
{
    EllipsoidParticleEmitter* emitter = MakeEmitter();
    emitter->SetMinEmission(3.0f);
    emitter->SetMaxEmission(3.0f);
    // 3 a second at 0.125 s a frame: 0.375 a frame, 3 particles after 8 frames.
    Frames(2);
    // After two frames 0.75 has accumulated, still below one particle.
    EXPECT_EQ(emitter->GetParticles().size(), 0u);
    Frames(1);
    // 1.125 emits one particle and carries 0.125.
    EXPECT_EQ(emitter->GetParticles().size(), 1u);
    Frames(5);
    EXPECT_EQ(emitter->GetParticles().size(), 3u);

    // A minimum above the maximum draws between the two, as the swapped pair would.
    EllipsoidParticleEmitter* swapped = MakeEmitter();
    swapped->SetMinEmission(40.0f);
    swapped->SetMaxEmission(8.0f);
    swapped->SetEnergy(100.0f, 100.0f);
    // Eight frames make one second, each drawing a rate between 8 and 40. The 100 s energy is long
    // enough that none of the counted particles would expire.
    Frames(8);
    const size_t count = swapped->GetParticles().size();
    EXPECT_GE(count, 8u);
    EXPECT_LE(count, 40u);
}

TEST_F(ParticleEmitterTest, ShortFramesUpdateNothingAndInactiveEmittersLeaveTheList)
{
    EllipsoidParticleEmitter* emitter = MakeEmitter();
    EXPECT_TRUE(emitter->IsInEmitterList());
    // 0.00005 s frames fall below UpdateAllLegacy's 0.0001 s threshold, so nothing is emitted.
    time->SetFrameStep(0.00005);
    time->UpdateFrameTime();
    time->UpdateFrameTime();
    Frames(3);
    EXPECT_TRUE(emitter->GetParticles().empty());

    emitter->GetGameObjectPtr()->Deactivate(0);
    // Deactivate takes the emitter off the update list.
    EXPECT_FALSE(emitter->IsInEmitterList());
    // A script burst adds particles whatever the state.
    emitter->Emit(5);
    // Emit works outside the update list and ignores the active state.
    EXPECT_EQ(emitter->GetParticles().size(), 5u);
    emitter->GetGameObjectPtr()->Activate();
    EXPECT_TRUE(emitter->IsInEmitterList());
    EXPECT_EQ(emitter->GetParticles().size(), 5u);
}

TEST_F(ParticleEmitterTest, OneShotBurstsOnceWhileParticlesLiveAndClearsOnReactivation)
{
    EllipsoidParticleEmitter* emitter = MakeEmitter(true);
    emitter->SetOneShot(true);
    emitter->SetMinEmission(20.0f);
    emitter->SetMaxEmission(20.0f);
    emitter->SetEnergy(1.0f, 1.0f);
    Frames(1);
    // The burst fills the empty list with all 20 particles in one frame.
    EXPECT_EQ(emitter->GetParticles().size(), 20u);
    Frames(4);
    // While its particles live, the one-shot emitter's list blocks a second burst.
    EXPECT_EQ(emitter->GetParticles().size(), 20u);
    // All die after one second; the next frame bursts again.
    Frames(5);
    EXPECT_EQ(emitter->GetParticles().size(), 0u);
    Frames(1);
    EXPECT_EQ(emitter->GetParticles().size(), 20u);

    emitter->GetGameObjectPtr()->Deactivate(0);
    emitter->GetGameObjectPtr()->Activate();
    EXPECT_TRUE(emitter->GetParticles().empty());
}

TEST_F(ParticleEmitterTest, OneShotWithAutodestructBurstsOnceThenDestroysItsObject)
{
    EllipsoidParticleEmitter* emitter = MakeEmitter(true);
    emitter->SetOneShot(true);
    emitter->SetMinEmission(5.0f);
    emitter->SetMaxEmission(5.0f);
    emitter->SetEnergy(0.25f, 0.25f);
    emitter->GetGameObjectPtr()->QueryComponent<ParticleAnimator>()->SetAutodestruct(true);
    const SInt32 id = emitter->GetGameObjectPtr()->GetInstanceID();
    Frames(1);
    EXPECT_EQ(emitter->GetParticles().size(), 5u);
    // Born with 0.25 + 0.125 + 0.001 s: dead in the fourth frame.
    Frames(3);
    EXPECT_TRUE(emitter->GetParticles().empty());
    // With the list empty no new burst comes; the object goes at the next delayed-call run.
    Frames(1);
    EXPECT_TRUE(emitter->GetParticles().empty());
    EXPECT_NE(InstanceIDToObjectNoLock(id), nullptr);
    RunDueCalls();
    EXPECT_EQ(InstanceIDToObjectNoLock(id), nullptr);
}

TEST_F(ParticleEmitterTest, WorldSpaceParticlesInheritTheEmitterMotionLocalOnesStayRelative)
{
    EllipsoidParticleEmitter* world = MakeEmitter();
    world->SetEllipsoid(Vector3f(0, 0, 0));
    world->SetEmitterVelocityScale(1.0f);
    Frames(1);
    // The first emission starts where the emitter stands, without its motion.
    for (const Particle& p : world->GetParticles())
        EXPECT_EQ(p.velocity, Vector3f(0, 0, 0));
    TransformOf(world->GetGameObjectPtr()).SetPosition(Vector3f(1, 0, 0));
    Frames(1);
    const Particle& moved = world->GetParticles().back();
    // This is the own-motion term at a scale of 1.
    EXPECT_FLOAT_EQ(moved.velocity.x, 8.0f); // 1 unit in 0.125 s
    EXPECT_GE(moved.position.x, 0.0f);
    EXPECT_LE(moved.position.x, 2.0f);

    EllipsoidParticleEmitter* local = MakeEmitter();
    local->SetUseWorldSpace(false);
    local->SetEllipsoid(Vector3f(0, 0, 0));
    TransformOf(local->GetGameObjectPtr()).SetPosition(Vector3f(5, 0, 0));
    Frames(1);
    ASSERT_FALSE(local->GetParticles().empty());
    // A local-space emitter's particles sit at its own origin whatever the object's world
    // position.
    EXPECT_EQ(local->GetParticles()[0].position, Vector3f(0, 0, 0));
}
