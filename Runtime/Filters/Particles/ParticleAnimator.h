#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// Ages, colours, moves and kills the particles of the emitter on the same game object, and destroys the object
// once its particles are gone when asked to. The emitter calls it once a frame after its emission.
class ParticleAnimator : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(ParticleAnimator, Vezud::Component, 12, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    ParticleAnimator(MemoryLabel label, ObjectCreationMode mode);

    void UpdateAnimator(ParticleArray& particles, ParticleInfo& info, float deltaTime);
    bool ShouldAutodestruct(const ParticleInfo& info) const;
    void AnimateParticles(ParticleArray& particles, ParticleInfo& info, float deltaTime);

    void SetWorldRotationAxis(const Vector3f& axis) { m_WorldRotationAxis = axis; }
    void SetLocalRotationAxis(const Vector3f& axis) { m_LocalRotationAxis = axis; }
    void SetRndForce(const Vector3f& force) { m_RndForce = force; }
    void SetForce(const Vector3f& force) { m_Force = force; }
    void SetDamping(float damping) { m_Damping = damping; }
    void SetSizeGrow(float grow) { m_SizeGrow = grow; }
    void SetColorAnimation(int index, const ColorRGBA& color) { m_ColorAnimation[index] = color; }
    const ColorRGBA& GetColorAnimation(int index) const { return m_ColorAnimation[index]; }
    void SetDoesAnimateColor(bool animate) { m_DoesAnimateColor = animate; }
    void SetStopSimulation(bool stop) { m_StopSimulation = stop; }
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct ? std::max(m_Autodestruct, 1) : 0; }
    int GetAutodestructState() const { return m_Autodestruct; }

private:
    Vector3f m_WorldRotationAxis;
    Vector3f m_LocalRotationAxis;
    Vector3f m_RndForce;
    Vector3f m_Force;
    float m_Damping = 1.0f;
    float m_SizeGrow = 0.0f;
    ColorRGBA m_ColorAnimation[kGradientKeyCount];
    int m_Autodestruct = 0; // 0 off, 1 armed, 2 armed and particles seen
    bool m_DoesAnimateColor = true;
    bool m_StopSimulation = false;
};
