#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/Utilities/LinkedList.h"

class ParticleSystemRenderer;

// A pool of particles simulated every frame on a worker thread, with its settings, running state and modules.
// Playing systems are linked into one global list that the player loop updates once a frame: the main thread
// prepares each system, one job per system simulates it in sub-steps of at most 0.03 s, and the main thread
// then carries out the sub-emitter spawns and hands the bounds to the renderer. The class has no registry
// entry: nothing creates one from data or scripts.
class ParticleSystem : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(ParticleSystem, Vezud::Component, 198, false)
public:
    ParticleSystem(MemoryLabel label, ObjectCreationMode mode);
    ~ParticleSystem() override;

    // The player loop's step: the time manager's delta time, nothing below 0.0001.
    static void UpdateAllSystems();
    // The update of every playing system over dt; with the fixed-step flag sub-steps are the fixed delta time.
    static void Update(float dt, bool fixedStep);
    // The sub-step length of a step: at most 0.03 s, equal parts.
    static float GetMinimumStep(float step, bool fixedStep);
    static size_t GetPlayingCount();
    // Leaves every system out of the list (tests, engine shut-down).
    static void StopAll();

    // Puts a stopped, idle system into the list (a spawn into a sub-emitter that had no particles).
    void Start();
    // Appends the system to the list as playing, whatever its state (the play operation's part the update needs).
    void AddToPlayingList();
    bool IsInPlayingList() const { return m_ListNode.IsInList(); }

    // Reorders the store: by view depth (mode 1, with the view matrix) or by remaining lifetime (2 and 3).
    static void Sort(const Matrix4x4f& view, ParticleArrays& particles, int sortMode);

    // Main-thread steps of the update, public for the renderer and the tests.
    bool PreUpdate(float dt);
    // The job body: simulates this system's store over dt.
    void UpdateSimulation(float dt, bool fixedStep);
    // The job's update over the step the main thread handed it.
    void RunUpdateJob();
    void EmitSpawns(bool fixedStep);
    void PostUpdate();
    // The sub-emitter capacity this frame needs (at most 1,024), refreshing the sub-emitters' emission copies.
    int EstimateSpawnCapacity(float dt, bool fixedStep);

    // One sub-step of the particles [first, count).
    void SimulateStep(size_t first, float step);
    // Emits the pending and counted particles of the cycle interval t0 .. t1.
    void Emit(float t0, float t1, float step, bool countingOn);
    // Initialises the particles [first, count), emitted with the carry by an emitter moving at velocity.
    void StartParticles(EmissionCarry carry, const Vector3f& velocity, const Matrix4x4f& matrix, size_t first,
                        float step, float cycleTime, int rateCount);
    // Kills particle i (death spawn, then the last particle moves in).
    void KillParticle(size_t i);

    ParticleArrays& GetParticles() { return m_Particles; }
    const ParticleArrays& GetParticles() const { return m_Particles; }
    ParticleSystemSettings& GetSettings() { return m_Settings; }
    ParticleSystemState& GetState() { return m_State; }
    const ParticleSystemState& GetState() const { return m_State; }
    ParticleSimulationContext GetContext() { return ParticleSimulationContext{m_Settings, m_State, m_Particles}; }
    ParticleSystemRenderer* GetRenderer();

    InitialModule initial;
    ShapeModule shape;
    UInt8 emissionEnabled = 1;
    EmissionModule emission;
    SizeModule size;
    RotationModule rotation;
    ColorModule color;
    UVModule uv;
    VelocityModule velocity;
    ForceModule force;
    ClampVelocityModule clampVelocity;
    SizeBySpeedModule sizeBySpeed;
    RotationBySpeedModule rotationBySpeed;
    ColorBySpeedModule colorBySpeed;
    CollisionModule collision;
    SubModule sub;

    // The render-stage modules over a store's output arrays, in their order.
    void UpdateRenderModules(const ParticleArrays& particles, ParticleRenderOutput& output) const;
    // The physics manager's gravity, (0, -9.81, 0) without one.
    static Vector3f GetGravity();

private:
    // The positions the last sub-step's pass met: particles [0, end) when valid.
    struct PositionScan
    {
        MinMaxBounds points;
        size_t end = 0;
        bool valid = false;
    };

    void PreIntegrationModules(size_t first, size_t end, float step);
    void PostIntegrationModules(size_t first, size_t end, float step);
    // A sub-step that also grows points by every surviving particle's new position when points is not null.
    void SimulateStep(size_t first, float step, MinMaxBounds* points);
    template <int kVelocity, bool kBounds> void IntegrateFused(size_t first, float step, MinMaxBounds* points);
    void IntegrateInBlocks(size_t first, float step, MinMaxBounds* points);
    void IntegrateInPasses(size_t first, float step, MinMaxBounds* points);
    bool CollisionMovesParticles() const;
    void SubStepLoop(float step, PositionScan& scan);
    void UpdateBounds(const PositionScan& scan);

    ParticleArrays m_Particles;
    ParticleSystemSettings m_Settings;
    ParticleSystemState m_State;
    float m_JobStep = 0.0F;
    UInt8 m_JobFixedStep = 0;
    // Gravity of this frame, read on the main thread for the job.
    Vector3f m_Gravity = Vector3f(0.0F, -9.81F, 0.0F);
    ListNode<ParticleSystem> m_ListNode;
};

inline void ParticleSystemUpdateAllSystems()
{
    ParticleSystem::UpdateAllSystems();
}
