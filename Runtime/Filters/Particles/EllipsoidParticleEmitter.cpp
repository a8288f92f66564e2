/*
 * Sets up newly spawned legacy particles. SetupParticles takes the frame's delta time, which is 0
 * with no time manager. It then sets up each particle from firstIndex to the end and grows the
 * emitter bounds by its position. SetupParticle takes every random value from the one generator
 * returned by SetupRandom, in a fixed order. Any added, removed or conditional draw therefore
 * shifts every later value in the sequence. Transfer writes the base emitter data, then the
 * ellipsoid and inner range at version 2.
 */
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"

#include <cmath>

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Xorshift128Random.h"

IMPLEMENT_OBJECT_CLASS(EllipsoidParticleEmitter)

namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.14159265f;

// Degrees to radians: 90 gives 90 / 360 * 2 * pi = pi / 2.
float Radians(float degrees)
{
    return (degrees / 360.0f) * 2.0f * kPi;
}
} // namespace

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemoryLabel label, ObjectCreationMode mode)
    : ParticleEmitter(label, mode)
    , m_Ellipsoid(1.0f, 1.0f, 1.0f)
{
}

template <class TransferFunction> void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", kScriptField);
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
}
IMPLEMENT_OBJECT_SERIALIZE(EllipsoidParticleEmitter)

void EllipsoidParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& velocity,
                                              const Matrix3x3f& rotation, size_t firstIndex)
{
    TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (size_t i = firstIndex; i < particles.size(); ++i)
    {
        SetupParticle(particles[i], velocity, rotation, deltaTime);
        EncapsulatePoint(m_PrivateInfo.bounds, particles[i].position);
    }
}

// Every draw from the set-up generator, in this order: 11 a particle, 12 with a random rotation.
void EllipsoidParticleEmitter::SetupParticle(Particle& p, const Vector3f& velocity, const Matrix3x3f& rotation,
                                             float deltaTime)
{
    Xorshift128Random& random = SetupRandom();
    InitParticleEnergy(p, random, deltaTime);

    // Starts at last frame's emitter position and moves a random part of the frame along the
    // velocity. It then adds a random fraction of this frame's emitter move, so particles spread
    // along the path instead of bunching at the current position.
    p.position = m_PreviousEmitterPosition;
    p.position += velocity * random.RangeFloat(0.0f, deltaTime);
    p.position += (m_EmitterPosition - m_PreviousEmitterPosition) * random.NextUnitFloat();

    const Vector3f direction = LegacyRandomDirection(random);
    // Taking the cube root of a uniform draw spreads points evenly by volume. A min range of 0.5
    // gives radii in about [0.794, 1], which leaves the inner part empty.
    const float range = std::pow(random.RangeFloat(m_MinEmitterRange, 1.0f), 0.33333334f);
    // Each axis is scaled by the ellipsoid, so ellipsoid (2, 1, 1), direction (1, 0, 0) and range
    // 1 give (2, 0, 0) before rotation.
    const Vector3f spawn(direction.x * m_Ellipsoid.x * range, direction.y * m_Ellipsoid.y * range,
                         direction.z * m_Ellipsoid.z * range);
    p.position += rotation.MultiplyVector3(spawn);

    p.velocity = velocity;
    const Vector3f ball = LegacyRandomPointInBall(random);
    p.velocity += rotation.MultiplyVector3(
        Vector3f(ball.x * m_RndVelocity.x, ball.y * m_RndVelocity.y, ball.z * m_RndVelocity.z));

    // The rotation draw happens only when random rotation is on, so toggling it changes every
    // later draw.
    p.rotation = m_RndRotation ? random.RangeFloat(0.0f, kTwoPi) : 0.0f;
    // The range draw happens even when the random angular velocity is 0. A base of 90 then gives
    // pi / 2 radians per second.
    p.angularVelocity = Radians(random.RangeFloat(-m_RndAngularVelocity, m_RndAngularVelocity) + m_AngularVelocity);

    // The tangent velocity's x and y run along two tangents built from the spawn offset, and its z
    // runs along the outward normal.
    const Vector3f tangent1 = LegacyNormalizeSafe(Vector3f(spawn.z, 0.0f, -spawn.x));
    const Vector3f tangent2 = LegacyNormalizeSafe(Vector3f(spawn.x, 0.0f, -spawn.y));
    const Vector3f normal = LegacyNormalizeSafe(spawn);
    p.velocity += rotation.MultiplyVector3(tangent1 * m_TangentVelocity.x);
    p.velocity += rotation.MultiplyVector3(tangent2 * m_TangentVelocity.y);
    p.velocity += rotation.MultiplyVector3(normal * m_TangentVelocity.z);

    p.color = ColorRGBA(255, 255, 255, 255);
    p.size = random.RangeFloat(m_MinSize, m_MaxSize);
}
