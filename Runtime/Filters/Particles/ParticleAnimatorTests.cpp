/*
 * Drives UpdateAnimator directly on a local array and info, with no emitter on the animator's
 * object. SetUp gives a max particle size of 1 and a max energy of 2, which the growth check uses.
 * MakeParticle sets start energy equal to energy, so a fresh particle begins at t = 4. Steps of
 * 0.125 and 0.0625 are exact binary fractions, so most checks can compare exactly.
 */
#include "Runtime/Filters/Particles/ParticleAnimator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Testing/SteppedClockSceneTest.h"

namespace
{
class ParticleAnimatorTest : public SteppedClockSceneTest
{
protected:
    void SetUp() override
    {
        SteppedClockSceneTest::SetUp();
        Vezud::GameObject* gameObject = CreateGameObject("Animated", "Transform", "ParticleAnimator", nullptr);
        animator = gameObject->QueryComponent<ParticleAnimator>();
        info.maxParticleSize = 1.0f;
        info.maxEnergy = 2.0f;
    }
    static Particle MakeParticle(float energy, const Vector3f& velocity = Vector3f(0, 0, 0))
    {
        Particle p = {};
        p.velocity = velocity;
        p.size = 1.0f;
        p.energy = energy;
        p.startEnergy = energy;
        p.color = ColorRGBA(255, 255, 255, 255);
        return p;
    }

    ParticleAnimator* animator = nullptr;
    ParticleArray particles;
    ParticleInfo info;
};
} // namespace

TEST_F(ParticleAnimatorTest, BornParticleShowsTheFirstKeyExactly)
{
    // As the emitter makes it: start energy + dt + 0.001, then aged by dt.
    Particle p = MakeParticle(2.0f);
    // 2.126 aged by 0.125 leaves 2.001. Then t = 4 * 2.001 / 2 is clamped just under 4, giving key
    // 3 at weight 255, which is colorAnimation[0] with alpha 10.
    p.energy = (2.0f + 0.125f) + 0.001f;
    particles.push_back(p);
    animator->UpdateAnimator(particles, info, 0.125f);
    EXPECT_EQ(particles[0].color, ColorRGBA(255, 255, 255, 10));

    // Half-way through the life: key 2.
    particles[0].energy = 1.0f + 0.125f;
    // 1.125 - 0.125 = 1, so t = 2 exactly: key 2 at weight 0, alpha 255.
    animator->UpdateAnimator(particles, info, 0.125f);
    EXPECT_EQ(particles[0].color, ColorRGBA(255, 255, 255, 255));
}

TEST_F(ParticleAnimatorTest, DampingHalvesTheSpeedPerSecondAtAnyFrameRate)
{
    animator->SetDamping(0.5f);
    for (float step : {0.125f, 0.0625f})
    {
        particles.assign(1, MakeParticle(100.0f, Vector3f(8, 0, 0)));
        // Eight steps of 0.125 or sixteen of 0.0625 each multiply by 0.5^step, which is 0.5 in
        // total, so x goes from 8 to 4. Energy 100 keeps the particle alive.
        for (int i = 0; i < int(1.0f / step); ++i)
            animator->UpdateAnimator(particles, info, step);
        EXPECT_NEAR(particles[0].velocity.x, 4.0f, 1e-4f) << step;
    }
    // Bounds rebuilt from the moved particles; max size over lifetime unchanged without growth.
    EXPECT_EQ(info.bounds.m_Min, particles[0].position);
    EXPECT_EQ(info.maxEmitterParticleSize, 1.0f);
    animator->SetSizeGrow(1.0f);
    animator->UpdateAnimator(particles, info, 0.125f);
    // 1 * (1 + 1)^2 with max energy 2 gives 4.
    EXPECT_FLOAT_EQ(info.maxEmitterParticleSize, 4.0f);
}

TEST_F(ParticleAnimatorTest, RemovalDuringThePassAgesEverySurvivorOnce)
{
    // A dies; C moves into its slot and is aged in the same pass.
    particles.push_back(MakeParticle(0.1f));
    particles.push_back(MakeParticle(1.0f));
    particles.push_back(MakeParticle(2.0f));
    particles[1].size = 2.0f;
    particles[2].size = 3.0f;
    // The first particle (energy 0.1) dies at 0.125. The third (energy 2, size 3) is copied into
    // slot 0 and aged to 1.875, and the second ages to 0.875.
    animator->UpdateAnimator(particles, info, 0.125f);
    ASSERT_EQ(particles.size(), 2u);
    EXPECT_EQ(particles[0].size, 3.0f);
    EXPECT_FLOAT_EQ(particles[0].energy, 1.875f);
    EXPECT_FLOAT_EQ(particles[1].energy, 0.875f);
}

TEST_F(ParticleAnimatorTest, StopSimulationFreezesEverything)
{
    animator->SetStopSimulation(true);
    animator->SetForce(Vector3f(0, -10, 0));
    particles.push_back(MakeParticle(0.1f, Vector3f(1, 0, 0)));
    const MinMaxBounds before = info.bounds;
    for (int i = 0; i < 10; ++i)
        animator->UpdateAnimator(particles, info, 0.125f);
    ASSERT_EQ(particles.size(), 1u);
    // The energy is not aged, although ten steps of 0.125 would have killed it.
    EXPECT_EQ(particles[0].energy, 0.1f);
    EXPECT_EQ(particles[0].position, Vector3f(0, 0, 0));
    EXPECT_EQ(info.bounds.m_Min.x, before.m_Min.x);
}

TEST_F(ParticleAnimatorTest, ForcesAndRotationAxisMoveTheVelocity)
{
    animator->SetForce(Vector3f(0, -8, 0));
    particles.push_back(MakeParticle(10.0f, Vector3f(1, 0, 0)));
    animator->UpdateAnimator(particles, info, 0.125f);
    // The force adds -8 * 0.125 = -1 to y. The position then moves by velocity * dt: x by 0.125
    // and y by -0.125.
    EXPECT_FLOAT_EQ(particles[0].velocity.y, -1.0f);
    EXPECT_FLOAT_EQ(particles[0].position.x, 0.125f);
    EXPECT_FLOAT_EQ(particles[0].position.y, -0.125f);

    // A world axis (0, 0, 8) at 0.125 s: velocity += (0, 0, 1) x velocity.
    animator->SetForce(Vector3f(0, 0, 0));
    animator->SetWorldRotationAxis(Vector3f(0, 0, 8));
    particles.assign(1, MakeParticle(10.0f, Vector3f(1, 0, 0)));
    animator->UpdateAnimator(particles, info, 0.125f);
    // The axis becomes (0, 0, 1), and (0, 0, 1) x (1, 0, 0) = (0, 1, 0), so the velocity becomes
    // (1, 1, 0).
    EXPECT_FLOAT_EQ(particles[0].velocity.x, 1.0f);
    EXPECT_FLOAT_EQ(particles[0].velocity.y, 1.0f);
}
