#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"

class Xorshift128Random;

// The base of the legacy emitters: owns the particle list of its game object, emits into it by rate or in
// bursts, and each frame hands the list to the animator and marks the renderer on the same object. An emitter
// is on the process-wide emitter list while its game object is active.
class ParticleEmitter : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(ParticleEmitter, Vezud::Component, 88, true)
    DECLARE_OBJECT_SERIALIZE()
public:
    ParticleEmitter(MemoryLabel label, ObjectCreationMode mode);
    ~ParticleEmitter() override;

    void OnAfterLoad(int mode) override;
    void Deactivate(int mode) override;

    // Every listed emitter, once per frame; nothing when the frame is shorter than 0.0001 s.
    static void UpdateAllLegacy();
    static void CleanupClass();

    void UpdateParticles(float deltaTime);
    void TimedEmit(float deltaTime);
    // Appends up to count particles (never beyond the per-emitter cap) and sets them up. invDeltaTime scales
    // the emitter's own motion into the new particles (0: none).
    void EmitParticles(UInt32 count, float invDeltaTime);
    // A script's burst: from where the emitter stands now, whatever its flags.
    void Emit(UInt32 count);
    void ResetEmitterPosition();
    void SetEmit(bool emit);
    bool IsEmitting() const { return m_Emit; }
    void ClearParticles();
    void UpdateListMembership(bool active);
    bool IsInEmitterList() const { return m_EmittersNode.IsInList(); }

    ParticleArray& GetParticles() { return m_Particles; }
    const ParticleArray& GetParticles() const { return m_Particles; }
    ParticleInfo& GetInfo() { return m_PrivateInfo; }
    const ParticleInfo& GetInfo() const { return m_PrivateInfo; }
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }

    // Settings; the size and emission setters store a negative value as 0.
    float GetMinSize() const { return m_MinSize; }
    float GetMaxSize() const { return m_MaxSize; }
    float GetMinEmission() const { return m_MinEmission; }
    float GetMaxEmission() const { return m_MaxEmission; }
    void SetMinSize(float value) { m_MinSize = value < 0.0f ? 0.0f : value; }
    void SetMaxSize(float value) { m_MaxSize = value < 0.0f ? 0.0f : value; }
    void SetMinEmission(float value) { m_MinEmission = value < 0.0f ? 0.0f : value; }
    void SetMaxEmission(float value) { m_MaxEmission = value < 0.0f ? 0.0f : value; }
    void SetEnergy(float minEnergy, float maxEnergy)
    {
        m_MinEnergy = minEnergy;
        m_MaxEnergy = maxEnergy;
    }
    const Vector3f& GetLocalVelocity() const { return m_LocalVelocity; }
    void SetLocalVelocity(const Vector3f& velocity) { m_LocalVelocity = velocity; }
    void SetWorldVelocity(const Vector3f& velocity) { m_WorldVelocity = velocity; }
    void SetRndVelocity(const Vector3f& velocity) { m_RndVelocity = velocity; }
    void SetTangentVelocity(const Vector3f& velocity) { m_TangentVelocity = velocity; }
    void SetEmitterVelocityScale(float scale) { m_EmitterVelocityScale = scale; }
    void SetAngularVelocity(float degreesPerSecond, float randomDegreesPerSecond)
    {
        m_AngularVelocity = degreesPerSecond;
        m_RndAngularVelocity = randomDegreesPerSecond;
    }
    void SetRndRotation(bool random) { m_RndRotation = random; }
    void SetUseWorldSpace(bool world) { m_UseWorldSpace = world; }
    void SetOneShot(bool oneShot) { m_OneShot = oneShot; }
    bool GetOneShot() const { return m_OneShot; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool GetEnabled() const { return m_Enabled; }

    // The generators of emission rates, of particle set-up and of the animator.
    static Xorshift128Random& EmissionRandom();
    static Xorshift128Random& SetupRandom();
    static Xorshift128Random& AnimatorRandom();

protected:
    // The start velocity shared by one emission and the rotation from emitter axes into particle space.
    void ComputeEmissionFrame(Vector3f& velocity, Matrix3x3f& rotation, float invDeltaTime);
    virtual void SetupParticles(ParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation,
                                size_t firstIndex) = 0;
    void InitParticleEnergy(Particle& particle, Xorshift128Random& random, float deltaTime) const;

    Vector3f m_EmitterPosition;
    Vector3f m_PreviousEmitterPosition;
    ParticleArray m_Particles;
    ParticleInfo m_PrivateInfo;
    float m_EmissionFrac = 0.0f;
    float m_MinSize = 0.1f;
    float m_MaxSize = 0.1f;
    float m_MinEnergy = 3.0f;
    float m_MaxEnergy = 3.0f;
    float m_MinEmission = 50.0f;
    float m_MaxEmission = 50.0f;
    float m_EmitterVelocityScale = 0.05f;
    Vector3f m_WorldVelocity;
    Vector3f m_LocalVelocity;
    Vector3f m_TangentVelocity;
    Vector3f m_RndVelocity;
    bool m_UseWorldSpace = true;
    bool m_RndRotation = false;
    float m_RndAngularVelocity = 0.0f;
    float m_AngularVelocity = 0.0f;
    bool m_Enabled = true;
    bool m_Emit = true;
    bool m_OneShot = false;
    bool m_FirstFrame = true;
    ListNode<ParticleEmitter> m_EmittersNode;
};

// A particle's unit direction in two draws and a point in the unit ball in three, as the emitters draw them.
Vector3f LegacyRandomDirection(Xorshift128Random& random);
Vector3f LegacyRandomPointInBall(Xorshift128Random& random);
// (0, 0, 0) when the length is not above 1e-5.
Vector3f LegacyNormalizeSafe(const Vector3f& v);
