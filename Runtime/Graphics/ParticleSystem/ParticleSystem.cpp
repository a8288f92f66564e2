/*
 * Simulates the playing particle systems once a frame. Update copies the playing list, gives each
 * system a share of one sub-emitter spawn buffer from its estimate, runs each system's simulation
 * as a job (or inline without a scheduler), then on the main thread starts the recorded spawns in
 * their target systems, clears the per-frame state and lets PostUpdate drop finished systems and
 * pass bounds to the renderer. A simulation splits its scaled time into sub-steps; each step ages
 * and moves particles along one of three integration paths, applies plane collisions and spawn
 * triggers, then emits, with StartParticles advancing each newborn by its own offset. A kill moves
 * the last particle into the dead one's index, so loops revisit that index.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/StripGeometry.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Threads/JobScheduler.h"

IMPLEMENT_OBJECT_CLASS(ParticleSystem)

namespace
{
// Frames shorter than this simulate nothing: UpdateAllSystems returns at once, and Update only
// runs PreUpdate and PostUpdate.
constexpr float kMinimumDeltaTime = 0.0001F;
// Longest variable sub-step; GetMinimumStep splits a longer step into equal pieces no longer than
// this.
constexpr float kMaximumStep = 0.03F;
// Most spawn-buffer entries one system gets in a frame; spawns past its share are not recorded.
constexpr int kMaxSpawnsPerSystem = 1024;
// Particles whose arrays fit the first-level cache together while several modules pass over them in turn.
constexpr size_t kModuleBlock = 256;

// What the velocity-over-lifetime module adds in a fused pass.
enum VelocityKind
{
    kNoVelocity = 0,
    kConstantVelocity = 1,
    kVelocityPerParticle = 2,
};

// The playing systems; touched only on the main thread.
ListHead<ParticleSystem>& PlayingSystems()
{
    // Built on first use; systems are linked through their own m_ListNode.
    static ListHead<ParticleSystem> s_Systems;
    return s_Systems;
}

Transform* TransformOf(ParticleSystem& system)
{
    Vezud::GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

float WrapCycle(float t, const ParticleSystemSettings& settings)
{
    // Looping time wraps by the duration, other time stops at it: with a duration of 5, t = 7
    // gives 2 when looping and 5 otherwise.
    return settings.looping ? std::fmod(t, settings.duration) : std::min(t, settings.duration);
}

int UpdateJob(void* userData)
{
    // The step and fixed-step flag come from m_JobStep and m_JobFixedStep, which Update sets
    // before submitting.
    static_cast<ParticleSystem*>(userData)->RunUpdateJob();
    return 0;
}
} // namespace

ParticleSystem::ParticleSystem(MemoryLabel label, ObjectCreationMode mode)
    : Vezud::Component(label, mode)
    , m_ListNode(this)
{
}

ParticleSystem::~ParticleSystem() = default;

Vector3f ParticleSystem::GetGravity()
{
    GameManager* manager = ManagerContext::Instance().GetManager(ManagerContext::kPhysicsManager);
    // The physics manager's gravity when one is registered, else 9.81 straight down.
    if (manager != nullptr && manager->IsDerivedFrom<PhysicsManager>())
        return static_cast<PhysicsManager*>(manager)->GetGravity();
    return Vector3f(0.0F, -9.81F, 0.0F);
}

ParticleSystemRenderer* ParticleSystem::GetRenderer()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<ParticleSystemRenderer*>(
        gameObject->QueryComponentExact(ParticleSystemRenderer::GetClassIDStatic()));
}

float ParticleSystem::GetMinimumStep(float step, bool fixedStep)
{
    // Fixed stepping ignores step and uses the time manager's fixed delta, or 0.02 without a time
    // manager.
    if (fixedStep)
        return GetTimeManagerPtr() != nullptr ? GetTimeManagerPtr()->GetFixedDeltaTime() : 0.02F;
    // A longer variable step is cut into the fewest equal pieces that fit: 0.1 needs ceil(0.1 /
    // 0.03) = 4 pieces of 0.025.
    if (step > kMaximumStep)
        return step / std::ceil(step / kMaximumStep);
    return step;
}

size_t ParticleSystem::GetPlayingCount()
{
    return PlayingSystems().Size();
}

void ParticleSystem::StopAll()
{
    ListHead<ParticleSystem>& list = PlayingSystems();
    // Always takes the first node, since each removal changes the list; clearing playing is one of
    // the two conditions Start checks.
    while (ListNode<ParticleSystem>* node = list.First())
    {
        node->GetData()->m_State.playing = 0;
        node->RemoveFromList();
    }
}

void ParticleSystem::AddToPlayingList()
{
    m_State.playing = 1;
    PlayingSystems().PushBack(m_ListNode);
}

void ParticleSystem::Start()
{
    // Only a stopped system that is not playing starts, and it starts with emission stopped, as
    // EmitSpawns uses it for a sub-emitter target that has just received particles.
    if (m_State.playing || !m_State.stopped)
        return;
    m_State.playing = 1;
    m_State.emissionStopped = 1;
    PlayingSystems().PushBack(m_ListNode);
}

void ParticleSystem::UpdateAllSystems()
{
    TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0F;
    // Unlike Update's own short-frame branch, this skips PreUpdate and PostUpdate as well.
    if (dt < kMinimumDeltaTime)
        return;
    Update(dt, false);
}

void ParticleSystem::Update(float dt, bool fixedStep)
{
    // The frame's copy of the list, its capacity kept from frame to frame (main thread only).
    static std::vector<ParticleSystem*> systems;
    systems.clear();
    ListHead<ParticleSystem>& list = PlayingSystems();
    // The list is circular: the walk stops on coming back to the root.
    for (ListElement* node = list.Root().GetNext(); node != &list.Root(); node = node->GetNext())
        systems.push_back(static_cast<ListNode<ParticleSystem>*>(node)->GetData());

    if (dt < kMinimumDeltaTime)
    {
        // A system that PreUpdate rejects also skips PostUpdate, so it keeps its place in the list
        // and its old bounds.
        for (ParticleSystem* system : systems)
            if (system->PreUpdate(dt))
                system->PostUpdate();
        return;
    }

    int total = 0;
    for (ParticleSystem* system : systems)
    {
        // Every share is fixed before any job runs, because each job writes its spawns into its
        // own slice of one buffer.
        const int capacity = std::min(system->EstimateSpawnCapacity(dt, fixedStep), kMaxSpawnsPerSystem);
        system->m_State.spawnCapacity = capacity;
        total += capacity;
    }

    // For three active systems with shares 10, 0 and 40, a 50-entry buffer with slices starting at
    // 0, 10 and 10; no buffer at all when every share is 0.
    SubEmitterSpawn* buffer =
        total > 0
            ? static_cast<SubEmitterSpawn*>(VEZUD_MALLOC(kMemGeometryTemp, sizeof(SubEmitterSpawn) * size_t(total)))
            : nullptr;
    JobScheduler* scheduler = JobSchedulerInstance();
    // Without a scheduler the group id is -1 and unused; the work runs inline below.
    const JobScheduler::JobGroupID group = scheduler != nullptr ? scheduler->BeginGroup(0) : -1;

    SubEmitterSpawn* slice = buffer;
    for (ParticleSystem* system : systems)
    {
        // An inactive system gets no slice and no job; its share stays counted in the buffer but
        // unused.
        if (!system->PreUpdate(dt))
            continue;
        ParticleSystemState& state = system->m_State;
        state.spawns = slice;
        state.spawnCount = 0;
        slice += state.spawnCapacity;
        system->m_JobStep = dt;
        system->m_JobFixedStep = fixedStep ? 1 : 0;
        if (scheduler != nullptr)
            scheduler->SubmitJob(group, &UpdateJob, system, nullptr);
        else
            UpdateJob(system);
    }
    // Emitting spawns writes into other systems' particle arrays, so every job must finish first.
    if (scheduler != nullptr)
        scheduler->WaitForGroup(group);

    // Spawns are started on the main thread in list order; then the spawn slice and sub-emitter
    // state are cleared so the next frame's estimate starts from nothing.
    for (ParticleSystem* system : systems)
    {
        ParticleSystemState& state = system->m_State;
        if (state.spawnCount > 0)
            system->EmitSpawns(fixedStep);
        state.spawns = nullptr;
        state.spawnCount = 0;
        state.spawnCapacity = 0;
        state.birthSubEmitterStartDelay = 0.0F;
        state.birthSubEmitterDuration = 0.0F;
        state.birthSubEmitterStartLifetimeScalar = 0.0F;
        for (UInt8& present : state.subEmitterPresent)
            present = 0;
    }

    // Post-update may take a system out of the list: the copy is walked.
    for (ParticleSystem* system : systems)
        system->PostUpdate();
    if (buffer != nullptr)
        VEZUD_FREE(kMemGeometryTemp, buffer);
}

int ParticleSystem::EstimateSpawnCapacity(float dt, bool fixedStep)
{
    // A system without an enabled sub-emitter module records no spawns, so it gets no share.
    if (!sub.enabled)
        return 0;
    ParticleSystem* systems[kSubEmitterSlotCount];
    sub.Resolve(systems);
    int k = 0;
    for (int slot = 0; slot < kSubEmitterSlotCount; ++slot)
    {
        ParticleSystem* q = systems[slot];
        if (q == nullptr)
            continue;
        // Before any job reads them, each target is marked as a sub-emitter, has its counted
        // emission stopped, and lends its emission module to this slot.
        m_State.subEmitterPresent[slot] = 1;
        m_State.subEmitterEmission[slot] = q->emission;
        q->m_State.emissionStopped = 1;
        q->m_State.isSubEmitter = 1;
        ++k;
    }
    if (ParticleSystem* birth = systems[kSubEmitterBirth])
    {
        // The birth target's delay, duration (FLT_MAX when it loops) and start lifetime are copied
        // here for the job to read.
        m_State.birthSubEmitterStartDelay = birth->m_Settings.startDelay;
        m_State.birthSubEmitterDuration = birth->m_Settings.looping ? FLT_MAX : birth->m_Settings.duration;
        m_State.birthSubEmitterStartLifetimeScalar = birth->initial.startLifetime.scalar;
    }
    if (k == 0)
        return 0;

    // The dry run below advances the emission carry as the simulation would; it is restored so the
    // simulation starts from the same fraction.
    const EmissionCarry saved = m_State.emissionCarry;
    const float h = GetMinimumStep(dt, fixedStep);
    long long n = (long long)m_Particles.Count();
    long long sum = 0;
    float t = m_State.cycleTime;
    float r = dt;
    if (h > 0.0F)
        while (r >= h)
        {
            r -= h;
            const float t1 = WrapCycle(t + (dt - r), m_Settings);
            if (emissionEnabled)
                n += CalculateEmissionCount(emission, m_State.emissionCarry, m_State.emitterVelocity, t, t1, h,
                                            m_Settings.duration)
                         .count;
            sum += n;
            t = t1;
        }
    m_State.emissionCarry = saved;
    // Each sub-step adds the running count n (current particles plus those emitted so far) to sum;
    // the estimate is k * (sum + n) + 5k. One slot, 10 particles, no emission and two sub-steps
    // give 1 * (20 + 10) + 5 = 35.
    const long long estimate = (long long)k * (sum + n) + 5LL * k;
    return int(std::min<long long>(estimate, kMaxSpawnsPerSystem));
}

bool ParticleSystem::PreUpdate(float dt)
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    // Distance emission is counted once a frame in UpdateSimulation; the sub-step loop then counts
    // none.
    m_State.emitOncePerFrame = emission.type == EmissionModule::kDistance ? 1 : 0;
    Transform* transform = TransformOf(*this);
    // Position and rotation only; emitterScale is fixed at 1.
    if (transform != nullptr)
        m_State.localToWorld.SetTR(transform->GetPosition(), transform->GetRotation());
    else
        m_State.localToWorld.SetIdentity();
    m_State.emitterScale = Vector3f(1.0F, 1.0F, 1.0F);
    // Emitter velocity from the frame's movement: moving 0.5 along x in a 0.1 s frame gives (5, 0,
    // 0). In local space it is zero; a system not playing, or a frame too short, keeps the last
    // value.
    if (m_State.playing && dt > kMinimumDeltaTime)
    {
        const Vector3f p = m_State.localToWorld.GetPosition();
        m_State.emitterVelocity =
            m_Settings.simulateInLocalSpace ? Vector3f(0.0F, 0.0F, 0.0F) : (p - m_State.previousPosition) / dt;
        m_State.previousPosition = p;
    }
    if (collision.enabled)
        collision.Prepare(m_Settings, m_State);
    if (ParticleSystemRenderer* renderer = GetRenderer())
    {
        m_State.sortMode = renderer->GetSortMode();
        // Mesh particles need an axis each; the array is made on first need and kept.
        if (renderer->GetRenderMode() == ParticleSystemRenderer::kMesh && !m_Particles.hasAxis)
            m_Particles.EnableAxis();
    }
    // A birth sub-emitter needs the carry array; it too is enabled once and stays.
    if (sub.enabled && !m_Particles.hasBirthCarry)
    {
        ParticleSystem* systems[kSubEmitterSlotCount];
        sub.Resolve(systems);
        if (systems[kSubEmitterBirth] != nullptr)
            m_Particles.EnableBirthCarry();
    }
    // Read here on the main thread; the job uses the stored copy.
    m_Gravity = GetGravity();
    return true;
}

void ParticleSystem::RunUpdateJob()
{
    UpdateSimulation(m_JobStep, m_JobFixedStep != 0);
}

void ParticleSystem::UpdateSimulation(float dt, bool fixedStep)
{
    // A negative speed counts as 0.
    const float s = dt * std::max(m_Settings.speed, 0.0F);
    const float h = GetMinimumStep(s, fixedStep);
    // Written negated so that a NaN step returns, as a zero step does.
    if (!(h >= 0.00001F))
        return;
    PositionScan scan;
    if (m_State.playing)
    {
        // Time is banked: the part under one sub-step carries to the next frame. A fixed step of
        // 0.02 with 0.05 banked runs two sub-steps and keeps 0.01.
        m_State.timeToSimulate += s;
        if (m_State.emitOncePerFrame)
        {
            // Per-frame emission covers the whole scaled frame before the sub-steps move anything.
            const float t1 = WrapCycle(m_State.timeToSimulate + m_State.cycleTime, m_Settings);
            Emit(m_State.cycleTime, t1, s, true);
        }
        SubStepLoop(h, scan);

        // The largest size factor the enabled size modules allow; UpdateBounds pads the box by it.
        float factor = 1.0F;
        factor *= initial.GetMaximumSizeScalar();
        if (size.enabled)
            factor *= size.curve.scalar;
        m_State.tilesX = uv.enabled ? uv.tilesX : 1;
        m_State.tilesY = uv.enabled ? uv.tilesY : 1;
        if (sizeBySpeed.enabled)
            factor *= sizeBySpeed.curve.scalar;
        m_State.maxSizeFactor = factor;
    }
    UpdateBounds(scan);
    // Only the lifetime orders, 2 and 3, are applied here, and they do not read the view matrix;
    // Sort ignores modes above 3.
    if (m_State.sortMode > 1)
        Sort(Matrix4x4f(), m_Particles, m_State.sortMode);
}

void ParticleSystem::UpdateBounds(const PositionScan& scan)
{
    MinMaxBounds& bounds = m_State.bounds;
    const size_t count = m_Particles.Count();
    // With no particles the box collapses to the origin.
    if (count == 0)
    {
        bounds = MinMaxBounds(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
        return;
    }
    // The last sub-step met the particles before its emission; only those emitted after it are left to add.
    const bool scanned = scan.valid && scan.end <= count;
    // A scan reaching past the current count is not used; the box is rebuilt from every position
    // instead.
    MinMaxBounds points = scanned ? scan.points : EmptyMinMaxBounds();
    const Vector3f* position = m_Particles.position.data();
    for (size_t i = scanned ? scan.end : 0; i < count; ++i)
        EncapsulatePoint(points, position[i]);
    // Half the largest size times 1.42 is added on each side: a factor of 2 adds 1.42.
    const float grow = m_State.maxSizeFactor * 1.42F * 0.5F;
    bounds.m_Min = points.m_Min - Vector3f(grow, grow, grow);
    bounds.m_Max = points.m_Max + Vector3f(grow, grow, grow);
}

bool ParticleSystem::CollisionMovesParticles() const
{
    // Only plane collisions, type 0 with at least one plane, move particles after the integration
    // pass.
    return collision.enabled && collision.type == 0 && collision.planeCount > 0;
}

void ParticleSystem::SubStepLoop(float h, PositionScan& scan)
{
    ParticleSystemState& state = m_State;
    // The start delay eats the banked time first: a delay of 0.3 with 0.5 banked leaves 0.2 to
    // simulate; with 0.1 banked, 0.2 of delay remains and no step runs.
    if (state.remainingStartDelay > 0.0F)
    {
        state.remainingStartDelay -= state.timeToSimulate;
        state.timeToSimulate = std::max(-state.remainingStartDelay, 0.0F);
        state.remainingStartDelay = std::max(state.remainingStartDelay, 0.0F);
    }
    // Whole sub-steps at entry; m - 1 is stored for every step alike, and StartParticles pushes
    // new particles back along the emitter velocity by it.
    const int m = int(state.timeToSimulate / h);
    while (h <= state.timeToSimulate)
    {
        const float t0 = state.cycleTime;
        state.cycleTime += h;
        // Spawns recorded earlier this frame age with every later step; EmitSpawns uses that age
        // to catch their particles up.
        for (int i = 0; i < state.spawnCount; ++i)
            state.spawns[i].age += h;
        if (m_Settings.looping && state.cycleTime > m_Settings.duration)
            state.cycleTime -= m_Settings.duration;
        if (!m_Settings.looping)
            state.cycleTime = std::min(state.cycleTime, m_Settings.duration);
        state.remainingSubSteps = m - 1;
        // A non-looping system stops once its cycle reaches the duration; the particles it already
        // has go on simulating.
        if (!m_Settings.looping && state.cycleTime >= m_Settings.duration)
        {
            state.stopped = 1;
            state.emissionStopped = 1;
        }
        // The last sub-step's pass gathers the positions for the bounds, unless collisions move particles after it.
        scan.valid = false;
        // True only on the last sub-step: with 0.05 banked and h = 0.02, the first step sees 0.02
        // <= 0.03 and the second's 0.02 <= 0.01 fails.
        if (!(h <= state.timeToSimulate - h) && !CollisionMovesParticles())
        {
            scan.points = EmptyMinMaxBounds();
            SimulateStep(0, h, &scan.points);
            scan.end = m_Particles.Count();
            scan.valid = true;
        }
        else
            SimulateStep(0, h, nullptr);
        // Emission follows the movement, so new particles are not stepped here; StartParticles
        // advances each by its own offset instead.
        Emit(t0, state.cycleTime, h, !state.emitOncePerFrame && !state.emissionStopped);
        state.timeToSimulate -= h;
    }
    // Reset so per-frame emission and sub-emitter starts, which run outside this loop, add no
    // sub-step offset.
    state.remainingSubSteps = 0;
}

void ParticleSystem::PreIntegrationModules(size_t first, size_t end, float step)
{
    const ParticleSimulationContext c = GetContext();
    // Gravity always; the other modules only when enabled, in this order, which every integration
    // path keeps.
    initial.Gravity(c, first, end, step, m_Gravity);
    if (rotation.enabled)
        rotation.Update(c, first, end);
    if (velocity.enabled)
        velocity.Update(c, first, end);
    if (force.enabled)
        force.Update(c, first, end, step);
    if (clampVelocity.enabled)
        clampVelocity.Update(c, first, end);
    if (rotationBySpeed.enabled)
        rotationBySpeed.Update(c, first, end);
}

void ParticleSystem::PostIntegrationModules(size_t first, size_t end, float step)
{
    // Birth spawns are recorded for the range before collisions can kill any of it.
    if (sub.enabled)
        sub.BirthSpawns(GetContext(), first, end, step);
    // Only plane collisions, type 0, are handled here.
    if (!collision.enabled || collision.type != 0)
        return;
    ParticleArrays& p = m_Particles;
    const float f = collision.dampen;
    const float b = collision.bounce;
    for (int plane = 0; plane < collision.planeCount; ++plane)
    {
        const Vector3f n = collision.planeNormals[plane];
        const float d = collision.planeDistances[plane];
        for (size_t i = first; i < end; ++i)
        {
            const Vector3f p1 = p.position[i];
            const Vector3f v = p.velocity[i] + p.animatedVelocity[i];
            // The position before this step, reconstructed from the velocity.
            const Vector3f p0 = p1 - v * step;
            const float s0 = Dot(n, p0) + d;
            const float s1 = Dot(n, p1) + d;
            // The plane is crossed only when the signed distances differ in sign; two zeros count
            // as the same side, which also keeps the division below from 0 / 0.
            if ((s0 < 0.0F) == (s1 < 0.0F))
                continue;
            // How far back from p1 toward p0 the plane lies: s0 = 1 and s1 = -3 give w = 0.75, and
            // the hit point's distance is 0.25 * -3 + 0.75 * 1 = 0.
            const float w = std::fabs(s1) / (std::fabs(s1) + std::fabs(s0));
            const Vector3f hit = p1 * (1.0F - w) + p0 * w;
            // The normal is turned toward the side p1 ended on; the path past the plane and the
            // velocity are both mirrored across it.
            const Vector3f normal = s1 < 0.0F ? -n : n;
            const Vector3f along = p1 - hit;
            const Vector3f reflected = along - normal * (2.0F * Dot(normal, along));
            const Vector3f bounced = v - normal * (2.0F * Dot(normal, v));
            const Vector3f dampedOffset = reflected * (1.0F - f);
            const Vector3f dampedVelocity = bounced * (1.0F - f);
            // dampen scales the whole bounce by 1 - dampen; bounce keeps that share of the normal
            // part: bounce 1 keeps all of it, bounce 0 removes it and the particle slides along
            // the plane.
            p.position[i] = hit + dampedOffset - normal * ((1.0F - b) * Dot(normal, dampedOffset));
            p.velocity[i] =
                dampedVelocity - normal * ((1.0F - b) * Dot(normal, dampedVelocity)) - p.animatedVelocity[i];
            // Once this system's slice is full, further collision spawns this frame are dropped.
            if (SubModule::SlotPresent(m_State, kSubEmitterCollision) && m_State.spawnCount < m_State.spawnCapacity)
            {
                EmissionCarry carry;
                const EmissionCount count = InstantSpawnCount(m_State, kSubEmitterCollision, carry);
                m_State.AddSpawn(MakeSpawn(GetContext(), i, kSubEmitterCollision, 0.0F, 0.0001F, carry, count));
            }
            // lifetimeLoss takes a share of the start lifetime per hit: 0.25 of a 4 s life removes
            // 1 s.
            p.lifetime[i] -= collision.lifetimeLoss * p.startLifetime[i];
            const Vector3f after = p.velocity[i] + p.animatedVelocity[i];
            if (p.lifetime[i] < 0.0F || SqrMagnitude(after) < collision.minKillSpeed * collision.minKillSpeed)
            {
                // The particle moved in is not tested against this plane in this step.
                KillParticle(i);
                // Keeps end inside the shortened store when the range ran to its last particle.
                --end;
            }
        }
    }
}

void ParticleSystem::KillParticle(size_t i)
{
    // The death spawn is made first because it reads particle i, which the move then overwrites
    // with the last particle.
    if (SubModule::SlotPresent(m_State, kSubEmitterDeath) && m_State.spawnCount < m_State.spawnCapacity)
    {
        EmissionCarry carry;
        const EmissionCount count = InstantSpawnCount(m_State, kSubEmitterDeath, carry);
        m_State.AddSpawn(MakeSpawn(GetContext(), i, kSubEmitterDeath, 0.0F, 0.0001F, carry, count));
    }
    m_Particles.MoveLastInto(i);
}

void ParticleSystem::SimulateStep(size_t first, float h)
{
    SimulateStep(first, h, nullptr);
}

// Each particle gets the modules before its integration, whatever the pass: a kill moves in the last particle,
// which gets them then if it had not had them, so that no particle gets them twice or misses them.
void ParticleSystem::SimulateStep(size_t first, float h, MinMaxBounds* points)
{
    if (force.enabled && force.randomizePerFrame)
        IntegrateInPasses(first, h, points); // the generator's draws follow the store's order before any kill
    else if (rotation.enabled || force.enabled || clampVelocity.enabled || rotationBySpeed.enabled)
        IntegrateInBlocks(first, h, points);
    else if (!velocity.enabled)
        points != nullptr ? IntegrateFused<kNoVelocity, true>(first, h, points)
                          : IntegrateFused<kNoVelocity, false>(first, h, points);
    else if (velocity.IsConstant())
        points != nullptr ? IntegrateFused<kConstantVelocity, true>(first, h, points)
                          : IntegrateFused<kConstantVelocity, false>(first, h, points);
    else
        points != nullptr ? IntegrateFused<kVelocityPerParticle, true>(first, h, points)
                          : IntegrateFused<kVelocityPerParticle, false>(first, h, points);
    // Collisions and birth spawns run over the whole range once every particle has moved.
    PostIntegrationModules(first, m_Particles.Count(), h);
}

// Gravity, the velocity module and the integration in one pass: the same arithmetic as the module passes.
template <int kVelocity, bool kBounds> void ParticleSystem::IntegrateFused(size_t first, float h, MinMaxBounds* points)
{
    const ParticleSimulationContext c = GetContext();
    ParticleArrays& p = m_Particles;
    // Gravity's change of velocity for one step, the same for every particle.
    const Vector3f dv = initial.GravityStep(c, h, m_Gravity);
    const Vector3f zero(0.0F, 0.0F, 0.0F);
    Vector3f constant = zero;
    if (kVelocity == kConstantVelocity)
        constant = zero + velocity.EvaluateConstant(c);
    // Whether the velocity curves draw random values, settled once for the whole pass.
    const bool random = velocity.x.UsesRandom() || velocity.y.UsesRandom() || velocity.z.UsesRandom();
    // A kill only shrinks the arrays: the pointers stay.
    Vector3f* position = p.position.data();
    Vector3f* speed = p.velocity.data();
    Vector3f* animated = p.animatedVelocity.data();
    float* rotation = p.rotation.data();
    float* angular = p.angularVelocity.data();
    float* lifetime = p.lifetime.data();
    MinMaxBounds bounds;
    if (kBounds)
        bounds = *points;
    size_t count = p.Count();
    for (size_t i = first; i < count;)
    {
        // A block at a time; its positions go into the bounds while they are in cache.
        const size_t block = i;
        // count is re-read after each kill, so a kill also pulls the block's end in.
        for (; i < std::min(block + kModuleBlock, count);)
        {
            Vector3f w = constant;
            if (kVelocity == kVelocityPerParticle)
                w = zero + velocity.Evaluate(c, i, random);
            // Component by component: the same operations as the vector ones, without their temporaries.
            Vector3f& u = speed[i];
            const float vx = u.x + dv.x, vy = u.y + dv.y, vz = u.z + dv.z;
            u.x = vx, u.y = vy, u.z = vz;
            // Animated velocity is replaced, not summed: it holds only this step's module
            // velocity.
            animated[i] = w;
            const float spin = 0.0F;
            // In this path angular velocity is set to 0, so rotation stays where it was.
            angular[i] = spin;
            const float life = lifetime[i] - h;
            lifetime[i] = life;
            // A particle whose lifetime falls below 0 dies before it moves: 0.01 left with h =
            // 0.02 gives -0.01.
            if (life < 0.0F)
            {
                KillParticle(i);
                // The kill moved the last particle into i, which this loop handles next; the
                // block's bounds take only the indices below i, all of them finished.
                count = p.Count();
                continue;
            }
            Vector3f& at = position[i];
            at.x = at.x + (vx + w.x) * h, at.y = at.y + (vy + w.y) * h, at.z = at.z + (vz + w.z) * h;
            rotation[i] += h * spin;
            ++i;
        }
        if (kBounds)
            for (size_t j = block; j < i; ++j)
                EncapsulatePoint(bounds, position[j]);
    }
    if (kBounds)
        *points = bounds;
}

// The modules over a block of particles at a time, then the block's integration while its arrays are in cache.
void ParticleSystem::IntegrateInBlocks(size_t first, float h, MinMaxBounds* points)
{
    ParticleArrays& p = m_Particles;
    size_t prepared = first; // the particles [first, prepared) that have had the modules
    for (size_t i = first; i < p.Count();)
    {
        // Modules run a block ahead of the integration: [i, i + 256) once i reaches the prepared
        // end.
        if (i == prepared)
        {
            prepared = std::min(p.Count(), i + kModuleBlock);
            PreIntegrationModules(i, prepared, h);
        }
        p.lifetime[i] -= h;
        if (p.lifetime[i] < 0.0F)
        {
            const size_t last = p.Count() - 1;
            KillParticle(i);
            // The moved-in particle came from past the prepared range, so it gets the modules now:
            // with [0, 256) prepared and 1000 particles, killing 10 brings in 999, which is
            // prepared alone.
            if (i < p.Count() && last >= prepared)
                PreIntegrationModules(i, i + 1, h);
            continue;
        }
        p.position[i] = p.position[i] + (p.velocity[i] + p.animatedVelocity[i]) * h;
        p.rotation[i] += h * p.angularVelocity[i];
        if (points != nullptr)
            EncapsulatePoint(*points, p.position[i]);
        ++i;
    }
}

void ParticleSystem::IntegrateInPasses(size_t first, float h, MinMaxBounds* points)
{
    // The modules run over every particle before any kill, so a particle moved in by a kill has
    // already had them.
    PreIntegrationModules(first, m_Particles.Count(), h);
    ParticleArrays& p = m_Particles;
    for (size_t i = first; i < p.Count();)
    {
        p.lifetime[i] -= h;
        if (p.lifetime[i] < 0.0F)
        {
            KillParticle(i);
            continue;
        }
        p.position[i] = p.position[i] + (p.velocity[i] + p.animatedVelocity[i]) * h;
        p.rotation[i] += h * p.angularVelocity[i];
        ++i;
    }
    // Positions are gathered in a second pass, after the integration.
    if (points != nullptr)
        for (size_t i = first; i < p.Count(); ++i)
            EncapsulatePoint(*points, p.position[i]);
}

void ParticleSystem::Emit(float t0, float t1, float step, bool countingOn)
{
    ParticleSystemState& state = m_State;
    int rateCount = 0;
    // The fraction the step began with: the count call below advances the stored carry for later
    // steps, while this step's births are spaced from the old one.
    const EmissionCarry before = state.emissionCarry;
    if (countingOn && emissionEnabled)
    {
        const EmissionCount count = CalculateEmissionCount(emission, state.emissionCarry, state.emitterVelocity, t0, t1,
                                                           step, m_Settings.duration);
        state.pendingEmitCount += count.count;
        rateCount = count.rateCount;
    }
    if (state.pendingEmitCount > 0)
    {
        const size_t first = m_Particles.Count();
        // Capped by maxParticles, a negative one counting as 0: with 95 live, a cap of 100 and 8
        // pending, 5 start.
        const size_t target =
            std::min<size_t>(first + size_t(state.pendingEmitCount), size_t(std::max(initial.maxParticles, 0)));
        if (target > first)
        {
            m_Particles.Resize(target);
            Matrix4x4f matrix;
            if (!m_Settings.simulateInLocalSpace)
                matrix = state.localToWorld;
            EmissionCarry carry = state.emissionCarry;
            carry.fraction = before.fraction;
            StartParticles(carry, state.emitterVelocity, matrix, first, step, t1, rateCount);
        }
    }
    // Cleared even when the cap left no room, so particles beyond it are dropped rather than kept
    // for later.
    state.pendingEmitCount = 0;
}

void ParticleSystem::StartParticles(EmissionCarry carry, const Vector3f& v, const Matrix4x4f& matrix, size_t first,
                                    float h, float cycleTime, int rateCount)
{
    const ParticleSimulationContext c = GetContext();
    // Start values and shape placement go to every new particle first; the loop then ages and
    // moves each one.
    initial.Start(c, matrix, first, cycleTime);
    if (shape.enabled)
        shape.Place(c, matrix, first, cycleTime);
    const float k = initial.inheritVelocity;
    // Sub-steps still left this frame, set by SubStepLoop; 0 outside it.
    const float m = float(m_State.remainingSubSteps);
    const float t = cycleTime / m_Settings.duration;
    ParticleArrays& p = m_Particles;
    for (size_t i = first; i < p.Count();)
    {
        const size_t index = i - first;
        // Birth offset in steps, for the first rateCount particles only; later ones get 0. A
        // fraction of 0.5 with an interval of 0.25 gives 0.125, 0.375 and 0.625.
        const float o =
            index < size_t(std::max(rateCount, 0)) ? (float(index) + carry.fraction) * carry.interval : 0.0F;
        const float a = o * h;
        p.velocity[i] = p.velocity[i] * initial.startSpeed.Evaluate(t, p.randomSeed[i]);
        // The modules see the particle as already aged a = o * h.
        PreIntegrationModules(i, i + 1, a);
        // The emitter's velocity is inherited after the modules, scaled by inheritVelocity.
        p.velocity[i] = p.velocity[i] + v * k;
        // With o = 0.5, m = 2 and h = 0.02 the particle moves back by 0.05 times the emitter
        // velocity.
        p.position[i] = p.position[i] - v * ((o + m) * h);
        p.lifetime[i] -= a;
        // A particle whose lifetime is shorter than its offset dies at once; the kill moves the
        // last new particle into i, which the loop starts next.
        if (p.lifetime[i] < 0.0F)
        {
            KillParticle(i);
            continue;
        }
        // Then it moves for its own offset with its full velocity.
        p.position[i] = p.position[i] + (p.velocity[i] + p.animatedVelocity[i]) * (h * o);
        p.rotation[i] += o * p.angularVelocity[i] * h;
        const size_t before = p.Count();
        PostIntegrationModules(i, i + 1, a);
        // A collision may have killed the particle: its replacement is the next one to start.
        if (p.Count() == before)
            ++i;
    }
}

void ParticleSystem::EmitSpawns(bool fixedStep)
{
    ParticleSystem* systems[kSubEmitterSlotCount];
    sub.Resolve(systems);
    for (int r = 0; r < m_State.spawnCount; ++r)
    {
        SubEmitterSpawn& spawn = m_State.spawns[r];
        // A slot outside the table is skipped, as is a spawn whose target is gone or whose count
        // is not positive.
        if (spawn.slot < 0 || spawn.slot >= kSubEmitterSlotCount)
            continue;
        ParticleSystem* q = systems[spawn.slot];
        if (q == nullptr || spawn.count <= 0)
            continue;
        const float length = Magnitude(spawn.velocity);
        const Vector3f d = length >= Vector3f::epsilon ? spawn.velocity / length : Vector3f(0.0F, 0.0F, 0.0F);
        const float w = std::fabs(d.z);
        // The up vector leans toward y as the direction nears z: a direction along z uses (0, 1,
        // 0), one along x uses (0, 0, 1).
        const Vector3f up = Vector3f(0.0F, 0.0F, 1.0F) * (1.0F - w) + Vector3f(0.0F, 1.0F, 0.0F) * w;
        Quaternionf rotation = Quaternionf::identity();
        // A zero velocity, or a failed look rotation, leaves the identity.
        if (length >= Vector3f::epsilon && !LookRotationToQuaternion(d, up, &rotation))
            rotation = Quaternionf::identity();
        Matrix4x4f matrix;
        matrix.SetTR(spawn.position, rotation);
        Vector3f velocity = spawn.velocity;
        // A target simulating in local space gets the velocity and placement in its own frame,
        // through its inverted localToWorld.
        if (q->m_Settings.simulateInLocalSpace)
        {
            Matrix4x4f inverse;
            InvertMatrix4x4Affine(q->m_State.localToWorld, inverse);
            velocity = inverse.MultiplyVector3(velocity);
            inverse *= matrix;
            matrix = inverse;
        }
        // The spawn's age is caught up in steps: with variable steps an age of 0.05 gives two
        // steps of 0.025; a remainder below one step is dropped.
        const float h = GetMinimumStep(spawn.age, fixedStep);
        float t = spawn.time;
        if (q->m_Settings.looping)
            t = std::fmod(t, q->m_Settings.duration);

        ParticleArrays& particles = q->m_Particles;
        const size_t first = particles.Count();
        // The target's maxParticles caps the new count as in Emit.
        const size_t target =
            std::min<size_t>(first + size_t(spawn.count), size_t(std::max(q->initial.maxParticles, 0)));
        if (target > first)
        {
            particles.Resize(target);
            EmissionCarry carry;
            carry.interval = spawn.interval;
            carry.fraction = spawn.fraction;
            q->StartParticles(carry, velocity, matrix, first, spawn.step, t, spawn.rateCount);
        }
        // A target that had no particles is started; Start itself refuses one that is not stopped
        // or is already playing.
        if (first == 0)
            q->Start();
        if (h > 0.0001F)
            while (spawn.age >= h)
            {
                spawn.age -= h;
                // Only the particles from first on are stepped; the target's older ones move in
                // its own update.
                q->SimulateStep(first, h);
            }
    }
    m_State.spawnCount = 0;
}

void ParticleSystem::PostUpdate()
{
    // A system leaves the list once its emission has stopped and its last particle has died; a
    // sub-emitter target, its emission stopped by its parent, leaves as soon as it is empty.
    if (m_Particles.Count() == 0 && m_State.playing && m_State.emissionStopped)
    {
        m_State.playing = 0;
        m_ListNode.RemoveFromList();
    }
    ParticleSystemRenderer* renderer = GetRenderer();
    if (renderer == nullptr)
        return;
    AABB box = m_State.bounds.ToAABB();
    // Local-space bounds reach the renderer in world terms, through the transform's position and
    // rotation.
    if (m_Settings.simulateInLocalSpace)
        if (Transform* transform = TransformOf(*this))
            box = TransformAABBByPose(box, transform->GetPosition(), transform->GetRotation());
    renderer->SetLocalBounds(box);
}

namespace
{
struct SortEntry
{
    SInt32 index;
    SInt32 key;
};
} // namespace

void ParticleSystem::Sort(const Matrix4x4f& view, ParticleArrays& particles, int sortMode)
{
    const size_t count = particles.Count();
    // Fewer than two particles, or a mode outside 1 to 3, leaves the order as it is.
    if (count < 2 || sortMode < 1 || sortMode > 3)
        return;
    SortEntry* entries = static_cast<SortEntry*>(VEZUD_MALLOC(kMemGeometryTemp, sizeof(SortEntry) * count));
    const float* v = view.GetPtr();
    // Mode 1 sorts by the dot product with the view matrix's elements 2, 6 and 10; mode 2 by
    // lifetime descending, mode 3 ascending.
    const Vector3f z(v[2], v[6], v[10]);
    for (size_t i = 0; i < count; ++i)
    {
        float key;
        if (sortMode == 1)
            key = Dot(z, particles.position[i]) * 40000.0F;
        else if (sortMode == 3)
            key = particles.lifetime[i] * 40000.0F;
        else
            key = particles.lifetime[i] * -40000.0F;
        entries[i].index = SInt32(i);
        entries[i].key = SInt32(key);
    }
    std::sort(entries, entries + count, [](const SortEntry& a, const SortEntry& b) { return a.key < b.key; });
    // Each particle's destination, then the cycles of the permutation walked by swaps.
    for (size_t p = 0; p < count; ++p)
        entries[size_t(entries[p].index)].key = SInt32(p);
    // A wanted order of 2, 0, 1 gives destinations 1, 2, 0 for particles 0, 1, 2; at j = 0,
    // swapping with 1 and then with 2 leaves particles 2, 0, 1 in place.
    for (size_t j = 0; j < count; ++j)
        while (size_t(entries[j].key) != j)
        {
            const size_t to = size_t(entries[j].key);
            std::swap(entries[j].key, entries[to].key);
            particles.Swap(j, to);
        }
    VEZUD_FREE(kMemGeometryTemp, entries);
}

void ParticleSystem::UpdateRenderModules(const ParticleArrays& p, ParticleRenderOutput& out) const
{
    const size_t count = p.Count();
    // Colour modules multiply into whatever out.color already holds, so they combine with each
    // other and with it.
    if (color.enabled)
        for (size_t i = 0; i < count; ++i)
            out.color[i] =
                MultiplyColors(out.color[i], color.gradient.Evaluate32(p.GetNormalizedAge(i), p.randomSeed[i]));
    if (colorBySpeed.enabled)
        for (size_t i = 0; i < count; ++i)
            out.color[i] = MultiplyColors(
                out.color[i], colorBySpeed.gradient.Evaluate32(
                                  SpeedFraction(p, i, colorBySpeed.minSpeed, colorBySpeed.maxSpeed), p.randomSeed[i]));
    if (size.enabled)
        for (size_t i = 0; i < count; ++i)
            out.size[i] *= std::max(size.curve.EvaluateDirect(p.GetNormalizedAge(i), p.randomSeed[i]), 0.0F);
    if (sizeBySpeed.enabled)
        for (size_t i = 0; i < count; ++i)
            out.size[i] *=
                std::max(sizeBySpeed.curve.EvaluateDirect(
                             SpeedFraction(p, i, sizeBySpeed.minSpeed, sizeBySpeed.maxSpeed), p.randomSeed[i]),
                         0.0F);
    // Skipped when the output has no sheet positions.
    if (uv.enabled && out.sheetPosition != nullptr)
    {
        const float tilesX = float(std::max(uv.tilesX, 1));
        const float tilesY = float(std::max(uv.tilesY, 1));
        for (size_t i = 0; i < count; ++i)
        {
            const float f = uv.frameOverTime.Evaluate(p.GetNormalizedAge(i), p.randomSeed[i]);
            // Only the fraction of cycles * f is kept: 3 cycles at f = 0.5 give 1.5, so u = 0.5.
            const float repeated = uv.cycles * f;
            const float u = repeated - std::floor(repeated);
            // Animation types other than these two leave sheetPosition untouched.
            if (uv.animationType == UVModule::kWholeSheet)
                out.sheetPosition[i] = u;
            else if (uv.animationType == UVModule::kSingleRow)
            {
                // h reduces to 1 / tilesY, one row's share of the sheet; with 4 rows, row 2 and u
                // = 0.5 the position is 2 * 0.25 + 0.5 * 0.25 = 0.625.
                const float h = tilesX * (1.0F / (tilesX * tilesY));
                const float row =
                    uv.randomRow ? std::floor(tilesY * p.randomSeed[i]) : std::floor(float(uv.rowIndex) * h * tilesY);
                out.sheetPosition[i] = row * h + u * h;
            }
        }
    }
}
