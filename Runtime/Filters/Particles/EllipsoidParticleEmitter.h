/*
 * Declares the ellipsoid emitter. Its SetupParticles override receives the index of the first new
 * particle. m_Ellipsoid holds per-axis extents, (1, 1, 1) by default. m_MinEmitterRange is the
 * lower end of the radius draw taken before its cube root.
 */
#pragma once

#include "Runtime/Filters/Particles/ParticleEmitter.h"

// Spawns particles inside an ellipsoid around the emitter, outside an inner fraction of it.
class EllipsoidParticleEmitter : public ParticleEmitter
{
    DECLARE_OBJECT_CLASS(EllipsoidParticleEmitter, ParticleEmitter, 15, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    EllipsoidParticleEmitter(MemoryLabel label, ObjectCreationMode mode);

    void SetEllipsoid(const Vector3f& ellipsoid) { m_Ellipsoid = ellipsoid; }
    void SetMinEmitterRange(float range) { m_MinEmitterRange = range; }

protected:
    void SetupParticles(ParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation,
                        size_t firstIndex) override;

private:
    void SetupParticle(Particle& particle, const Vector3f& velocity, const Matrix3x3f& rotation, float deltaTime);

    Vector3f m_Ellipsoid;
    // At 0 the whole ellipsoid is used.
    float m_MinEmitterRange = 0.0f;
};
