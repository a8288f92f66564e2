/*
 * Runs the per-frame legacy particle simulation. UpdateAnimator handles autodestruct when no
 * particles are left and moves state 1 to 2 once particles exist. Unless stopped, it resets the
 * bounds, runs AnimateParticles and recomputes the largest size over a lifetime. AnimateParticles
 * ages, kills, colours, damps, pushes, rotates and moves each particle, and rebuilds the bounds
 * from the survivors. Transfer stores autodestruct as a bool and restores it through
 * SetAutodestruct.
 */
#include "Runtime/Filters/Particles/ParticleAnimator.h"

#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/GameCode/SceneUtility.h"
#include "Runtime/Math/Xorshift128Random.h"

IMPLEMENT_OBJECT_CLASS(ParticleAnimator)

ParticleAnimator::ParticleAnimator(MemoryLabel label, ObjectCreationMode mode)
    : Vezud::Component(label, mode)
    , m_ColorAnimation{ColorRGBA(255, 255, 255, 10), ColorRGBA(255, 255, 255, 180), ColorRGBA(255, 255, 255, 255),
                       ColorRGBA(255, 255, 255, 180), ColorRGBA(255, 255, 255, 10)}
{
}

template <class TransferFunction> void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
    transfer.Align();
    transfer.Transfer(m_ColorAnimation[0], "colorAnimation[0]", kScriptField);
    transfer.Transfer(m_ColorAnimation[1], "colorAnimation[1]", kScriptField);
    transfer.Transfer(m_ColorAnimation[2], "colorAnimation[2]", kScriptField);
    transfer.Transfer(m_ColorAnimation[3], "colorAnimation[3]", kScriptField);
    transfer.Transfer(m_ColorAnimation[4], "colorAnimation[4]", kScriptField);
    transfer.Transfer(m_WorldRotationAxis, "worldRotationAxis");
    transfer.Transfer(m_LocalRotationAxis, "localRotationAxis");
    transfer.Transfer(m_SizeGrow, "sizeGrow", kScriptField);
    transfer.Transfer(m_RndForce, "rndForce", kScriptField);
    transfer.Transfer(m_Force, "force", kScriptField);
    transfer.Transfer(m_Damping, "damping", kScriptField);
    transfer.Transfer(m_StopSimulation, "stopSimulation", kHideInEditorMask);
    // States 1 and 2 both save as true; reading true gives max(current, 1), so a live state 2 is
    // kept.
    bool autodestruct = m_Autodestruct != 0;
    transfer.Transfer(autodestruct, "autodestruct");
    if (transfer.IsReading())
        SetAutodestruct(autodestruct);
}
IMPLEMENT_OBJECT_SERIALIZE(ParticleAnimator)

bool ParticleAnimator::ShouldAutodestruct(const ParticleInfo& info) const
{
    // State 2 means particles existed and are now gone. State 1 destroys only when the emitter
    // emitted this frame and has stopped emitting.
    if (m_Autodestruct == 2)
        return true;
    return m_Autodestruct == 1 && info.hasEmittedThisFrame && !info.isEmitting;
}

void ParticleAnimator::UpdateAnimator(ParticleArray& particles, ParticleInfo& info, float deltaTime)
{
    if (particles.empty())
    {
        if (ShouldAutodestruct(info))
            DestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
        return;
    }
    if (m_Autodestruct == 1)
        m_Autodestruct = 2;
    // The early return comes before the bounds reset, so energies, positions and the previous
    // bounds all stay as they were.
    if (m_StopSimulation)
        return;
    info.bounds = EmptyMinMaxBounds();
    AnimateParticles(particles, info, deltaTime);
    // Size compounds by (1 + grow) per second over the longest energy: max size 1, grow 1 and
    // energy 2 give 1 * 2^2 = 4. A negative grow leaves the maximum unchanged.
    info.maxEmitterParticleSize =
        m_SizeGrow >= 0.0f ? info.maxParticleSize * std::pow(1.0f + m_SizeGrow, info.maxEnergy) : info.maxParticleSize;
}

void ParticleAnimator::AnimateParticles(ParticleArray& particles, ParticleInfo& info, float deltaTime)
{
    const Vector3f force = m_Force * deltaTime;
    Vector3f axis;
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    // In world space, the local axis is turned into world and added to the world axis; local space
    // does the reverse. Without a transform, both are added unchanged.
    if (info.useWorldSpace)
        axis = m_WorldRotationAxis +
               (transform != nullptr ? transform->TransformDirection(m_LocalRotationAxis) : m_LocalRotationAxis);
    else
        axis = m_LocalRotationAxis +
               (transform != nullptr ? transform->InverseTransformDirection(m_WorldRotationAxis) : m_WorldRotationAxis);
    // Scaled by dt, Cross(axis, velocity) is this frame's change in velocity.
    axis *= deltaTime;
    // Raising to dt keeps damping per second: a factor of 0.5 over 8 steps of 0.125 gives 0.5^1 =
    // 0.5.
    const float damping = std::pow(m_Damping, deltaTime);
    const Vector3f randomForce = m_RndForce * deltaTime;
    // The keys are reversed because t grows with remaining energy. A newborn near t = 4 shows
    // colorAnimation[0], and a dying particle near t = 0 shows colorAnimation[4].
    const ColorRGBA keys[kGradientKeyCount] = {m_ColorAnimation[4], m_ColorAnimation[3], m_ColorAnimation[2],
                                               m_ColorAnimation[1], m_ColorAnimation[0]};
    const float grow = std::pow(m_SizeGrow + 1.0f, deltaTime);
    // Keeps the key index at 3 or below so key + 1 stays inside the five keys.
    const float maxT = 4.0f - 0.00001f;
    // A local copy of the shared generator, written back after the pass: its words stay in registers.
    Xorshift128Random& shared = ParticleEmitter::AnimatorRandom();
    Xorshift128Random random = shared;

    size_t i = 0;
    while (i < particles.size())
    {
        Particle& p = particles[i];
        p.energy -= deltaTime;
        if (p.energy <= 0.0f)
        {
            // The last particle takes the slot and is aged in this same pass.
            p = particles.back();
            particles.pop_back();
            continue;
        }
        if (m_DoesAnimateColor)
        {
            // For example, energy 1 of start 2 gives t = 2, key 2 and weight 0, which is exactly
            // colorAnimation[2].
            float t = std::min((p.energy * 4.0f) / p.startEnergy, maxT);
            // Catches a negative t and NaN.
            if (!(t >= 0.0f))
                t = 0.0f;
            const int key = int(t);
            const float fraction = t - float(key);
            // Rounds the fraction to a 0..255 weight; a clamped t near 4 gives 255, the full upper
            // key.
            const UInt32 weight = UInt32(0.5f + fraction * 255.0f);
            p.color = LerpColorRGBA(keys[key], keys[key + 1], weight);
        }
        p.velocity = Vector3f(p.velocity.x * damping + force.x, p.velocity.y * damping + force.y,
                              p.velocity.z * damping + force.z);
        // Survivors draw three values each in x, y, z order, even when the random force is zero;
        // particles that die draw nothing.
        const float rx = random.RangeFloat(-randomForce.x, randomForce.x);
        const float ry = random.RangeFloat(-randomForce.y, randomForce.y);
        const float rz = random.RangeFloat(-randomForce.z, randomForce.z);
        p.velocity += Vector3f(rx, ry, rz);
        p.velocity += Cross(axis, p.velocity);
        p.position += p.velocity * deltaTime;
        p.size *= grow;
        EncapsulatePoint(info.bounds, p.position);
        p.rotation += p.angularVelocity * deltaTime;
        ++i;
    }
    // Writing the copy back lets the next pass continue the same sequence.
    shared = random;
}
