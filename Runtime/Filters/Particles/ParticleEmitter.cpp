/*
 * Drives the legacy particle emitters. Active emitters sit on a process-wide list that
 * UpdateAllLegacy walks once per frame. For each one, UpdateParticles emits through TimedEmit,
 * passes the particle list to the sibling animator and flags the sibling renderer. TimedEmit
 * reserves list capacity from the emission and energy settings and carries fractional particles
 * between frames in m_EmissionFrac. EmitParticles appends slots and has the derived class's
 * SetupParticles fill them with the velocity and rotation from ComputeEmissionFrame. Emission,
 * set-up and animation each draw from their own engine generator, so draws in one do not shift the
 * others' sequences.
 */
#include "Runtime/Filters/Particles/ParticleEmitter.h"

#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/EngineRandom.h"
#include "Runtime/Math/Quaternion.h"

// Abstract: registered without a factory.
void ParticleEmitter::RegisterClass()
{
    // The base class record has to exist before this class can register under it.
    if (ClassIDToClassRecord(Super::GetClassIDStatic()) == nullptr)
        Super::RegisterClass();
    RegisterObjectClass(GetClassIDStatic(), Super::GetClassIDStatic(), "ParticleEmitter", sizeof(ParticleEmitter),
                        nullptr, true);
}

namespace
{
// Intrusive list of emitters to update. Membership is kept by UpdateListMembership and by the
// node's unlink in the destructor.
ListHead<ParticleEmitter> g_Emitters;

// The engine generators seeded 2, 3 and 5, re-seeded at every level load.
constexpr int kAnimatorGenerator = 1;
constexpr int kSetupGenerator = 2;
constexpr int kEmissionGenerator = 4;

// The largest float below 1.
constexpr float kAlmostOne = 0.99999994f;

float DeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the delta reads as 0, which UpdateAllLegacy treats as a frame too
    // short to update.
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

Transform* TransformOf(Vezud::Component& component)
{
    Vezud::GameObject* gameObject = component.GetGameObjectPtr();
    // Null when there is no game object or no Transform; callers then fall back to the origin or
    // the identity.
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

// Truncation of a float count; nothing for a negative or undefined value.
UInt32 TruncateCount(float value)
{
    // The negated comparison also sends NaN to 0. Values at or above 4294967040, the largest float
    // below 2^32, stop there so the cast to UInt32 stays in range.
    if (!(value > 0.0f))
        return 0;
    return value >= 4294967040.0f ? 0xFFFFFF00u : UInt32(value);
}
} // namespace

Xorshift128Random& ParticleEmitter::EmissionRandom()
{
    return GetEngineRandomGenerator(kEmissionGenerator);
}

Xorshift128Random& ParticleEmitter::SetupRandom()
{
    return GetEngineRandomGenerator(kSetupGenerator);
}

Xorshift128Random& ParticleEmitter::AnimatorRandom()
{
    return GetEngineRandomGenerator(kAnimatorGenerator);
}

Vector3f LegacyRandomDirection(Xorshift128Random& random)
{
    const float u1 = random.NextUnitFloat();
    const float u2 = random.NextUnitFloat();
    // z = 1 - 2·u1 is uniform in height and the angle is uniform around the axis, which spreads
    // directions evenly over the sphere. Example: u1 = 0.25 and u2 = 0.5 give z = 0.5, angle = π,
    // r ≈ 0.866 and the direction (-0.866, 0, 0.5).
    const float z = (1.0f - u1) - u1;
    const float angle = (1.0f - u2) * 6.2831855f;
    const float r = std::sqrt(1.0f - z * z);
    return Vector3f(r * std::cos(angle), r * std::sin(angle), z);
}

Vector3f LegacyRandomPointInBall(Xorshift128Random& random)
{
    const Vector3f direction = LegacyRandomDirection(random);
    // The cube root of a uniform draw makes the radius follow the enclosed volume, so points fill
    // the ball evenly instead of crowding its centre.
    return direction * std::pow(random.NextUnitFloat(), 0.33333334f);
}

Vector3f LegacyNormalizeSafe(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

ParticleEmitter::ParticleEmitter(MemoryLabel label, ObjectCreationMode mode)
    : Vezud::Component(label, mode)
    , m_EmittersNode(this)
{
}

ParticleEmitter::~ParticleEmitter()
{
    // Unlinking here keeps UpdateAllLegacy from ever reaching a destroyed emitter.
    m_EmittersNode.RemoveFromList();
}

template <class TransferFunction> void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
    transfer.Transfer(m_Emit, "m_Emit", kScriptField);
    // The two bools before this leave the stream unaligned, so it is padded before the float
    // fields.
    transfer.Align();
    transfer.Transfer(m_MinSize, "minSize", kScriptField);
    transfer.Transfer(m_MaxSize, "maxSize", kScriptField);
    transfer.Transfer(m_MinEnergy, "minEnergy", kScriptField);
    transfer.Transfer(m_MaxEnergy, "maxEnergy", kScriptField);
    transfer.Transfer(m_MinEmission, "minEmission", kScriptField);
    transfer.Transfer(m_MaxEmission, "maxEmission", kScriptField);
    transfer.Transfer(m_WorldVelocity, "worldVelocity", kScriptField);
    transfer.Transfer(m_LocalVelocity, "localVelocity", kScriptField);
    transfer.Transfer(m_RndVelocity, "rndVelocity", kScriptField);
    transfer.Transfer(m_EmitterVelocityScale, "emitterVelocityScale");
    transfer.Transfer(m_TangentVelocity, "tangentVelocity");
    transfer.Transfer(m_AngularVelocity, "angularVelocity", kScriptField);
    transfer.Transfer(m_RndAngularVelocity, "rndAngularVelocity", kScriptField);
    transfer.Transfer(m_RndRotation, "rndRotation", kScriptField);
    transfer.Transfer(m_UseWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(m_OneShot, "m_OneShot");
}
IMPLEMENT_OBJECT_SERIALIZE(ParticleEmitter)

void ParticleEmitter::CleanupClass()
{
    g_Emitters.Clear();
}

// ---- life cycle ---------------------------------------------------------------------------------

void ParticleEmitter::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    const bool active = IsGameObjectActive();
    // Only an active object takes its current position, so its first emission starts where it
    // stands.
    if (active)
        ResetEmitterPosition();
    // A one-shot emitter loses its particles on load; an empty list is what lets TimedEmit burst
    // again.
    if (m_OneShot)
        ClearParticles();
    UpdateListMembership(active);
}

void ParticleEmitter::Deactivate(int mode)
{
    Super::Deactivate(mode);
    m_PrivateInfo.hasEmittedThisFrame = false;
    UpdateListMembership(false);
}

void ParticleEmitter::UpdateListMembership(bool active)
{
    // Returns when membership already matches, so a node is never pushed twice or unlinked when
    // absent.
    if (m_EmittersNode.IsInList() == active)
        return;
    if (active)
        g_Emitters.PushBack(m_EmittersNode);
    else
        m_EmittersNode.RemoveFromList();
}

void ParticleEmitter::ResetEmitterPosition()
{
    Transform* transform = TransformOf(*this);
    // A local-space emitter works relative to its own origin, so its position is kept at zero.
    if (m_UseWorldSpace && transform != nullptr)
        m_EmitterPosition = transform->GetPosition();
    else
        m_EmitterPosition = Vector3f(0.0f, 0.0f, 0.0f);
    // Equal positions make the next emission's own-motion term zero, so a jump in position is not
    // read as speed.
    m_PreviousEmitterPosition = m_EmitterPosition;
}

void ParticleEmitter::SetEmit(bool emit)
{
    if (m_Emit == emit)
        return;
    m_Emit = emit;
    UpdateListMembership(IsGameObjectActive());
    // Restarting from the current position keeps the distance moved while idle from being turned
    // into particle velocity.
    if (emit)
        ResetEmitterPosition();
}

void ParticleEmitter::ClearParticles()
{
    m_Particles.clear();
    UpdateListMembership(IsGameObjectActive());
}

// ---- the frame ----------------------------------------------------------------------------------

void ParticleEmitter::UpdateAllLegacy()
{
    const float deltaTime = DeltaTime();
    // This early return also skips the animator, so particles do not age on such frames.
    if (deltaTime < 0.0001f)
        return;
    // The next node is fetched first: an update may unlink the current emitter.
    for (ListHead<ParticleEmitter>::iterator it = g_Emitters.begin(); it != g_Emitters.end();)
    {
        ParticleEmitter* emitter = it->GetData();
        ++it;
        emitter->UpdateParticles(deltaTime);
    }
}

void ParticleEmitter::UpdateParticles(float deltaTime)
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    // A disabled emitter neither emits nor ages its particles, because the animator call below is
    // skipped as well.
    if (gameObject == nullptr || !gameObject->IsActive() || !m_Enabled)
        return;

    // These info fields are what the animator and renderer read. The energy bound is clamped to
    // [0, 1e20], the same range InitParticleEnergy gives each particle.
    m_PrivateInfo.maxParticleSize = m_MaxSize;
    m_PrivateInfo.maxEmitterParticleSize = m_MaxSize;
    m_PrivateInfo.maxEnergy = std::min(std::max(m_MaxEnergy, 0.0f), 1e20f);
    m_PrivateInfo.useWorldSpace = m_UseWorldSpace;
    if (m_Emit)
        m_PrivateInfo.hasEmittedThisFrame = true;
    m_PrivateInfo.isEmitting = m_Emit;

    ParticleAnimator* animator = gameObject->QueryComponent<ParticleAnimator>();
    if (m_Emit)
    {
        // A one-shot emitter whose burst has died out stops emitting once the animator reports
        // autodestruct, so no second burst comes before the object goes.
        const bool dying =
            animator != nullptr && m_OneShot && m_Particles.empty() && animator->ShouldAutodestruct(m_PrivateInfo);
        if (!dying)
            TimedEmit(deltaTime);
    }
    if (animator != nullptr)
        animator->UpdateAnimator(m_Particles, m_PrivateInfo, deltaTime);
    // A world particle collider would step here; no such component exists in this build.

    if (ParticleRenderer* renderer = gameObject->QueryComponent<ParticleRenderer>())
        renderer->SetPendingSceneUpdate(true);
}

void ParticleEmitter::TimedEmit(float deltaTime)
{
    const float cap = float(kMaxParticleCount);
    // Reserve example: 50 per second for 3 s gives 150 + kAlmostOne, which rounds to 151.0f and
    // truncates to 151. A one-shot of 40 gives 40.5, then 40. A negative energy makes the sum
    // negative, which gives 0 and no reserve.
    const float wanted =
        m_OneShot ? std::min(m_MaxEmission, cap) + 0.5f : std::min(m_MaxEmission * m_MaxEnergy, cap) + kAlmostOne;
    const UInt32 reserve = TruncateCount(wanted);
    if (m_Particles.capacity() < reserve)
        m_Particles.reserve(reserve);

    // One rate draw per call. A minimum above the maximum still yields a value between the two, as
    // the tests check. The rate is then capped at the reserve so a burst never outgrows it.
    float rate = EmissionRandom().RangeFloat(m_MinEmission, m_MaxEmission);
    if (rate > float(reserve))
        rate = float(reserve);

    UInt32 count;
    if (m_OneShot)
        count = m_Particles.empty() ? TruncateCount(rate + 0.5f) : 0;
    else
    {
        // Example: 3 per second at 0.125 s adds 0.375 per frame, so the third frame reaches 1.125
        // and emits one particle, carrying 0.125 forward.
        const float accumulated = m_EmissionFrac + rate * deltaTime;
        count = TruncateCount(accumulated);
        m_EmissionFrac = accumulated - float(count);
    }
    // Continuous emission is limited to the capacity already reserved, so it never reallocates the
    // list.
    const size_t room = m_Particles.capacity() - m_Particles.size();
    if (count > room)
        count = UInt32(room);

    if (m_UseWorldSpace)
    {
        // The previous position is stored before the new one is read, so ComputeEmissionFrame sees
        // this frame's displacement.
        m_PreviousEmitterPosition = m_EmitterPosition;
        if (Transform* transform = TransformOf(*this))
            m_EmitterPosition = transform->GetPosition();
    }
    else
        m_PreviousEmitterPosition = m_EmitterPosition = Vector3f(0.0f, 0.0f, 0.0f);

    if (count > 0)
        EmitParticles(count, deltaTime > 1e-5f ? 1.0f / deltaTime : 1.0f);
}

void ParticleEmitter::Emit(UInt32 count)
{
    // An inverse delta of 0 removes the emitter's own motion from the burst, and the reset places
    // the burst at the current position.
    ResetEmitterPosition();
    EmitParticles(count, 0.0f);
}

void ParticleEmitter::EmitParticles(UInt32 count, float invDeltaTime)
{
    if (count == 0)
        return;
    // The first emission discards any motion since construction; the tests expect zero velocity
    // here.
    if (m_FirstFrame)
    {
        ResetEmitterPosition();
        m_FirstFrame = false;
    }
    // The count is limited to the room left first, so the sum never wraps and the list never shrinks.
    const size_t oldSize = m_Particles.size();
    const size_t room = oldSize < kMaxParticleCount ? kMaxParticleCount - oldSize : 0;
    if (count > room)
        count = UInt32(room);
    if (count == 0)
        return;
    m_Particles.resize(oldSize + count);

    Vector3f velocity;
    Matrix3x3f rotation;
    ComputeEmissionFrame(velocity, rotation, invDeltaTime);
    // SetupParticles fills only the slots from oldSize on, leaving earlier particles untouched.
    SetupParticles(m_Particles, velocity, rotation, oldSize);
}

void ParticleEmitter::ComputeEmissionFrame(Vector3f& velocity, Matrix3x3f& rotation, float invDeltaTime)
{
    Transform* transform = TransformOf(*this);
    if (m_UseWorldSpace)
    {
        if (transform != nullptr)
        {
            // The position is read again so the own-motion term uses the same pose as the
            // rotation.
            m_EmitterPosition = transform->GetPosition();
            QuaternionToMatrix(transform->GetRotation(), rotation);
        }
        else
            rotation.SetIdentity();
        // Example: moving 1 unit in a 0.125 s frame gives an own velocity of 8, then scaled by
        // m_EmitterVelocityScale (0.05 by default, giving 0.4).
        const Vector3f own = (m_EmitterPosition - m_PreviousEmitterPosition) * invDeltaTime;
        velocity = rotation.MultiplyVector3(m_LocalVelocity) + m_WorldVelocity + own * m_EmitterVelocityScale;
    }
    else
    {
        rotation.SetIdentity();
        // In local space the world velocity is turned into the emitter's axes, and the emitter's
        // own motion is not added.
        const Vector3f world =
            transform != nullptr ? transform->InverseTransformDirection(m_WorldVelocity) : m_WorldVelocity;
        velocity = m_LocalVelocity + world;
    }
}

void ParticleEmitter::InitParticleEnergy(Particle& particle, Xorshift128Random& random, float deltaTime) const
{
    float energy = random.RangeFloat(m_MinEnergy, m_MaxEnergy);
    energy = std::min(std::max(energy, 0.0f), 1e20f);
    particle.startEnergy = energy;
    // The frame's delta and 0.001 are added on top of the drawn life. A 0.25 s draw at 0.125 s
    // frames starts at 0.376, which the autodestruct test counts to death in the fourth frame.
    particle.energy = (energy + deltaTime) + 0.001f;
}
