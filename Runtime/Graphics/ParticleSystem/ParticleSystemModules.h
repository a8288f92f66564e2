#pragma once

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/ParticleSystem/ParticleArrays.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

class Mesh;
class ParticleSystem;
class Transform;

struct ParticleSystemSettings
{
    float duration = 5.0F;
    float startDelay = 0.0F;
    float speed = 1.0F;
    UInt8 looping = 1;
    UInt8 reserved[2] = {0, 0};
    UInt8 simulateInLocalSpace = 0;
};

// The settings of a system's emission: by time (rate per second) or by distance (rate per unit moved), and
// up to four bursts at cycle times.
struct EmissionModule
{
    enum Type
    {
        kTime = 0,
        kDistance = 1,
    };
    SInt32 type = kTime;
    MinMaxCurve rate = MinMaxCurve::Constant(10.0F);
    float burstTimes[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    UInt16 burstCounts[4] = {0, 0, 0, 0};
    UInt8 burstCount = 0;
};

// Where the emission of a step left off: 1 / the amount emitted and the fraction of a particle carried on.
struct EmissionCarry
{
    float interval = 0.0F;
    float fraction = 0.0F;
};

struct EmissionCount
{
    int count = 0;
    int rateCount = 0;
};

// The particles an emission module gives for the cycle interval t0 .. t1 (wrapped when t0 > t1).
EmissionCount CalculateEmissionCount(const EmissionModule& module, EmissionCarry& carry,
                                     const Vector3f& emitterVelocity, float t0, float t1, float step, float duration);

// A request to emit particles into a sub-emitter system, made inside a job and carried out on the main thread.
struct SubEmitterSpawn
{
    float interval;
    float fraction;
    Vector3f position;
    Vector3f velocity;
    SInt32 slot;
    SInt32 count;
    SInt32 rateCount;
    float step;
    float time;
    float age;
};
static_assert(sizeof(SubEmitterSpawn) == 56, "spawn records are 56 bytes");

enum SubEmitterSlot
{
    kSubEmitterBirth = 0,
    kSubEmitterDeath = 1,
    kSubEmitterCollision = 2,
    kSubEmitterSlotCount = 3,
};

struct ParticleSystemState
{
    float timeToSimulate = 0.0F;
    float remainingStartDelay = 0.0F;
    UInt8 playing = 0;
    UInt8 stopped = 0;
    UInt8 emissionStopped = 0;
    UInt8 isSubEmitter = 0;
    UInt8 emitOncePerFrame = 0;
    SInt32 pendingEmitCount = 0;
    Matrix4x4f localToWorld;
    Vector3f emitterVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f emitterScale = Vector3f(1.0F, 1.0F, 1.0F);
    MinMaxBounds bounds = MinMaxBounds(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
    float cycleTime = 0.0F;
    Vector3f previousPosition = Vector3f(0.0F, 0.0F, 0.0F);
    SInt32 remainingSubSteps = 0;
    float maxSizeFactor = 1.0F;
    SInt32 tilesX = 1;
    SInt32 tilesY = 1;
    SInt32 sortMode = 0;
    SubEmitterSpawn* spawns = nullptr;
    SInt32 spawnCount = 0;
    SInt32 spawnCapacity = 0;
    EmissionModule subEmitterEmission[kSubEmitterSlotCount];
    float birthSubEmitterStartDelay = 0.0F;
    float birthSubEmitterDuration = 0.0F;
    float birthSubEmitterStartLifetimeScalar = 0.0F;
    UInt8 subEmitterPresent[kSubEmitterSlotCount] = {0, 0, 0};
    EmissionCarry emissionCarry;

    // Appends a record when the slice has room; false (the request dropped) when it is full.
    bool AddSpawn(const SubEmitterSpawn& spawn)
    {
        if (spawnCount >= spawnCapacity)
            return false;
        spawns[spawnCount++] = spawn;
        return true;
    }
};

// What a module's simulation stage works on: one system's settings, state and store.
struct ParticleSimulationContext
{
    const ParticleSystemSettings& settings;
    ParticleSystemState& state;
    ParticleArrays& particles;
};

struct InitialModule
{
    MinMaxCurve startLifetime = MinMaxCurve::Constant(5.0F);
    MinMaxCurve startSpeed = MinMaxCurve::Constant(5.0F);
    MinMaxGradient startColor;
    MinMaxCurve startSize = MinMaxCurve::Constant(1.0F);
    MinMaxCurve startRotation = MinMaxCurve::Constant(0.0F);
    float gravityModifier = 0.0F;
    float inheritVelocity = 0.0F;
    SInt32 maxParticles = 1000;
    Xorshift128Random random;

    // Start values of the new particles [first, count) at the cycle time, born at the matrix's origin
    // heading along its z axis.
    void Start(const ParticleSimulationContext& c, const Matrix4x4f& matrix, size_t first, float cycleTime);
    // Rebuilds the animated and angular velocities and adds gravity to [first, end).
    void Gravity(const ParticleSimulationContext& c, size_t first, size_t end, float step,
                 const Vector3f& gravity) const;
    // The velocity gravity adds over a step, in the simulation's space.
    Vector3f GravityStep(const ParticleSimulationContext& c, float step, const Vector3f& gravity) const;
    float GetMaximumSizeScalar() const { return startSize.scalar; }
};

struct ShapeModule
{
    enum Type
    {
        kSphere = 0,
        kSphereShell = 1,
        kHemisphere = 2,
        kHemisphereShell = 3,
        kCone = 4,
        kBox = 5,
        kMesh = 6,
    };
    enum Placement
    {
        kVertex = 0,
        kEdge = 1,
        kTriangle = 2,
    };
    struct Triangle
    {
        float area;
        UInt16 indices[3];
    };

    UInt8 enabled = 0;
    SInt32 type = kCone;
    float radius = 1.0F;
    float angle = 25.0F;
    float boxX = 1.0F, boxY = 1.0F, boxZ = 1.0F;
    SInt32 placement = kVertex;
    // The mesh's positions, normals and colours, copied when the mesh is set (the job never touches the asset).
    std::vector<Vector3f> meshPositions;
    std::vector<Vector3f> meshNormals;
    std::vector<ColorRGBA> meshColors;
    std::vector<Triangle> triangles;
    float totalArea = 0.0F;
    UInt8 randomDirection = 0;
    Xorshift128Random random;

    // Copies what placement needs of the mesh (null: no mesh) and builds its triangle table.
    void SetMesh(const Mesh* mesh);
    void Place(const ParticleSimulationContext& c, const Matrix4x4f& matrix, size_t first, float cycleTime);
};

struct SizeModule
{
    UInt8 enabled = 0;
    MinMaxCurve curve = MinMaxCurve::Curve(1.0F, {Vector2f(0.0F, 1.0F), Vector2f(1.0F, 1.0F)});
};

struct RotationModule
{
    UInt8 enabled = 0;
    MinMaxCurve curve = MinMaxCurve::Constant(0.0F);
    void Update(const ParticleSimulationContext& c, size_t first, size_t end) const;
};

struct ColorModule
{
    UInt8 enabled = 0;
    MinMaxGradient gradient;
};

struct UVModule
{
    enum Animation
    {
        kWholeSheet = 0,
        kSingleRow = 1,
    };
    UInt8 enabled = 0;
    MinMaxCurve frameOverTime = MinMaxCurve::Curve(1.0F, {Vector2f(0.0F, 0.0F), Vector2f(1.0F, 1.0F)});
    SInt32 tilesX = 1;
    SInt32 tilesY = 1;
    SInt32 animationType = kWholeSheet;
    SInt32 rowIndex = 0;
    float cycles = 1.0F;
    UInt8 randomRow = 0;
};

struct VelocityModule
{
    UInt8 enabled = 0;
    MinMaxCurve x = MinMaxCurve::Constant(0.0F), y = MinMaxCurve::Constant(0.0F), z = MinMaxCurve::Constant(0.0F);
    UInt8 inWorldSpace = 0;
    void Update(const ParticleSimulationContext& c, size_t first, size_t end) const;
    // True when the three curves are constants: every particle gets the same velocity.
    bool IsConstant() const
    {
        return x.mode == MinMaxCurve::kConstant && y.mode == MinMaxCurve::kConstant && z.mode == MinMaxCurve::kConstant;
    }
    // Particle i's velocity in the simulation's space; random says whether any curve reads its random numbers.
    Vector3f Evaluate(const ParticleSimulationContext& c, size_t i, bool random) const;
    // The velocity of every particle of a constant module, in the simulation's space.
    Vector3f EvaluateConstant(const ParticleSimulationContext& c) const;
};

struct ForceModule
{
    UInt8 enabled = 0;
    MinMaxCurve x = MinMaxCurve::Constant(0.0F), y = MinMaxCurve::Constant(0.0F), z = MinMaxCurve::Constant(0.0F);
    UInt8 inWorldSpace = 0;
    UInt8 randomizePerFrame = 0;
    Xorshift128Random random;
    void Update(const ParticleSimulationContext& c, size_t first, size_t end, float step);
};

struct ClampVelocityModule
{
    UInt8 enabled = 0;
    MinMaxCurve x = MinMaxCurve::Constant(1.0F), y = MinMaxCurve::Constant(1.0F), z = MinMaxCurve::Constant(1.0F);
    MinMaxCurve magnitude = MinMaxCurve::Constant(1.0F);
    UInt8 separateAxes = 0;
    float dampen = 1.0F;
    void Update(const ParticleSimulationContext& c, size_t first, size_t end) const;
};

struct SizeBySpeedModule
{
    UInt8 enabled = 0;
    MinMaxCurve curve = MinMaxCurve::Curve(1.0F, {Vector2f(0.0F, 1.0F), Vector2f(1.0F, 1.0F)});
    float minSpeed = 0.0F, maxSpeed = 1.0F;
};

struct RotationBySpeedModule
{
    UInt8 enabled = 0;
    MinMaxCurve curve = MinMaxCurve::Constant(0.0F);
    float minSpeed = 0.0F, maxSpeed = 1.0F;
    void Update(const ParticleSimulationContext& c, size_t first, size_t end) const;
};

struct ColorBySpeedModule
{
    UInt8 enabled = 0;
    MinMaxGradient gradient;
    float minSpeed = 0.0F, maxSpeed = 1.0F;
};

struct CollisionModule
{
    static constexpr int kMaxPlanes = 6;
    UInt8 enabled = 0;
    SInt32 type = 0;
    PPtr<Transform> planeTransforms[kMaxPlanes];
    Vector3f planeNormals[kMaxPlanes];
    float planeDistances[kMaxPlanes] = {0, 0, 0, 0, 0, 0};
    SInt32 planeCount = 0;
    float dampen = 0.0F;
    float bounce = 1.0F;
    float lifetimeLoss = 0.0F;
    float minKillSpeed = 0.0F;

    // Main thread: the planes of the resolving transforms, in the simulation's space.
    void Prepare(const ParticleSystemSettings& settings, const ParticleSystemState& state);
    // Planes set directly as (normal, distance); the normal is normalized.
    void SetPlane(int index, const Vector3f& normal, float distance);
};

struct SubModule
{
    UInt8 enabled = 0;
    PPtr<ParticleSystem> systems[kSubEmitterSlotCount];

    // Main thread: the three systems, null where a reference does not resolve to a particle system.
    void Resolve(ParticleSystem* out[kSubEmitterSlotCount]) const;
    static bool SlotPresent(const ParticleSystemState& state, int slot) { return state.subEmitterPresent[slot] != 0; }
    void BirthSpawns(const ParticleSimulationContext& c, size_t first, size_t end, float step) const;
};

// A spawn record for particle i in a slot, its position and velocity in world space.
SubEmitterSpawn MakeSpawn(const ParticleSimulationContext& c, size_t i, int slot, float time, float step,
                          EmissionCarry carry, EmissionCount count);
// The death and collision sub-emitters' count: their copied emission over 0 .. 0.0001 of a cycle of 1.
EmissionCount InstantSpawnCount(const ParticleSystemState& state, int slot, EmissionCarry& carry);

// The render-stage output of one store: what is drawn per particle.
struct ParticleRenderOutput
{
    ColorRGBA* color;
    float* size;
    float* sheetPosition; // null when the texture-sheet module is disabled
};

// The speed fraction (|velocity + animated velocity| - min) / (max - min) in [0, 1].
float SpeedFraction(const ParticleArrays& particles, size_t i, float minSpeed, float maxSpeed);
