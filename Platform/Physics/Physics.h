#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The collision world: an SDK object with its parameter table, scenes of actors whose shapes carry a group, a
// material index and flags, materials by index, CCD skeletons and cooked meshes. Over Bullet (single precision);
// nothing of Bullet shows here. Cooked meshes travel through a Stream in our own versioned format, whose reader
// refuses any count or index that does not fit. Every refusal is reported to the SDK's output stream. Not thread
// safe: one thread drives an SDK and its scenes.
namespace Physics
{
struct Vec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Quat
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// A rotation (row-major 3x3) and a translation.
struct Pose
{
    float rotation[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 position;

    static Pose FromQuat(const Quat& rotation, const Vec3& position);
    Quat GetQuat() const;
    bool IsFinite() const;
};

struct Bounds
{
    Vec3 min, max;
};

// The direction is normalised by the casts.
struct Ray
{
    Vec3 origin, direction;
};

// Error codes of OutputStream::ReportError.
enum ErrorCode
{
    kErrorInvalidParameter = 1,
    kErrorInvalidOperation = 2,
    kErrorOutOfMemory = 3,
    kErrorInternal = 4,
    kErrorDebugWarning = 206,
};

// Where the SDK reports refusals, assertions and messages.
class OutputStream
{
public:
    virtual ~OutputStream() = default;
    virtual void ReportError(int code, const char* message, const char* file, int line) = 0;
    // 0 continues.
    virtual int ReportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void Print(const char* message) = 0;
};

// Memory of the SDK's Bullet objects while an SDK made with it exists.
class Allocator
{
public:
    virtual ~Allocator() = default;
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Free(void* memory) = 0;
};

// Bytes in and out, native byte order. A read that does not fit reads nothing: the Read* forms then answer 0 and
// ReadBuffer false.
class Stream
{
public:
    virtual ~Stream() = default;
    virtual uint8_t ReadByte() = 0;
    virtual uint16_t ReadWord() = 0;
    virtual uint32_t ReadDword() = 0;
    virtual float ReadFloat() = 0;
    virtual double ReadDouble() = 0;
    virtual bool ReadBuffer(void* destination, uint32_t size) = 0;
    virtual Stream& StoreByte(uint8_t value) = 0;
    virtual Stream& StoreWord(uint16_t value) = 0;
    virtual Stream& StoreDword(uint32_t value) = 0;
    virtual Stream& StoreFloat(float value) = 0;
    virtual Stream& StoreDouble(double value) = 0;
    virtual Stream& StoreBuffer(const void* source, uint32_t size) = 0;
};

// Bytes in a vector, read from the front; reads past the end read nothing.
class BytesStream final : public Stream
{
public:
    std::vector<uint8_t> bytes;
    size_t position = 0;

    uint8_t ReadByte() override;
    uint16_t ReadWord() override;
    uint32_t ReadDword() override;
    float ReadFloat() override;
    double ReadDouble() override;
    bool ReadBuffer(void* destination, uint32_t size) override;
    Stream& StoreByte(uint8_t value) override;
    Stream& StoreWord(uint16_t value) override;
    Stream& StoreDword(uint32_t value) override;
    Stream& StoreFloat(float value) override;
    Stream& StoreDouble(double value) override;
    Stream& StoreBuffer(const void* source, uint32_t size) override;

private:
    template <class T> T Read()
    {
        T value{};
        ReadBuffer(&value, sizeof(T));
        return value;
    }
};

// SDK parameters by number; every other number up to kParameterCount is kept and answered as set.
enum Parameter
{
    kSkinWidth = 1,
    kDefaultSleepLinearVelocitySquared = 2,
    kDefaultSleepAngularVelocitySquared = 3,
    kBounceThreshold = 4,
    kMaxAngularVelocity = 7,
    kContinuousCD = 8,
    kCCDEpsilon = 73,
    kImprovedSpringSolver = 98,
    kParameterCount = 128,
};

// Combine modes of two materials' values; the higher mode of the pair wins.
enum CombineMode
{
    kCombineAverage = 0,
    kCombineMin = 1,
    kCombineMultiply = 2,
    kCombineMax = 3,
};
float Combine(float a, int modeA, float b, int modeB);

enum MaterialFlag
{
    kMaterialAnisotropic = 1,
    kMaterialDisableFriction = 0x10,
};

constexpr uint16_t kInvalidMaterialIndex = 0xFFFF;

struct MaterialDesc
{
    float dynamicFriction = 0.0f;
    float staticFriction = 0.0f;
    float restitution = 0.0f;
    float dynamicFrictionV = 0.0f;
    float staticFrictionV = 0.0f;
    Vec3 dirOfAnisotropy{1.0f, 0.0f, 0.0f};
    uint32_t flags = 0;
    int frictionCombineMode = kCombineAverage;
    int restitutionCombineMode = kCombineAverage;

    // Frictions at least 0, restitution in [0, 1], combine modes 0 to 3, a unit direction while anisotropic.
    bool IsValid() const;
};

class Material
{
public:
    virtual ~Material() = default;
    virtual uint16_t GetMaterialIndex() const = 0;
    // A refused description leaves the material as it was.
    virtual bool LoadFromDesc(const MaterialDesc& desc) = 0;
    virtual void SaveToDesc(MaterialDesc& desc) const = 0;
    virtual void SetDynamicFriction(float value) = 0;
    virtual void SetStaticFriction(float value) = 0;
    virtual void SetRestitution(float value) = 0;
    virtual void SetDirOfAnisotropy(const Vec3& direction) = 0;
    virtual void SetFlags(uint32_t flags) = 0;
    virtual uint32_t GetFlags() const = 0;
};

// A small closed triangle mesh in a shape's frame for continuous collision detection.
struct SimpleTriangleMesh
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 12;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0;
};

class CCDSkeleton
{
public:
    virtual ~CCDSkeleton() = default;
    virtual uint32_t GetVertexCount() const = 0;
    virtual uint32_t GetTriangleCount() const = 0;
    virtual const Vec3* GetVertices() const = 0;
    // Three indices a triangle.
    virtual const uint32_t* GetTriangles() const = 0;
};

enum MeshDescFlag
{
    kMeshFlipNormals = 1, // each triangle's winding reversed
    kMesh16BitIndices = 2,
};

// Vertices and triangles to cook; a convex description's triangles may be absent (the hull is computed).
struct TriangleMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 12;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0;
};

// The cooked format: magic, version, kind, then counts, vertices and triangles.
constexpr uint32_t kCookedMeshMagic = 0x4D505A56; // "VZPM"
constexpr uint32_t kCookedMeshVersion = 1;
constexpr uint32_t kCookedTriangleMesh = 1;
constexpr uint32_t kCookedConvexMesh = 2;
constexpr uint32_t kMaxCookedVertices = 1u << 20;
constexpr uint32_t kMaxCookedTriangles = 1u << 21;
constexpr uint32_t kMaxConvexVertices = 256;

// False (reported) for a description with no vertices, a bad stride, an index out of range or a non-finite point.
bool CookTriangleMesh(const TriangleMeshDesc& desc, Stream& stream, OutputStream* output);
// The convex hull of the points; false when they span no volume.
bool CookConvexMesh(const TriangleMeshDesc& desc, Stream& stream, OutputStream* output);

// What a cooked mesh holds: finite vertices and, three indices a triangle, triangles whose indices are below the
// vertex count (a convex mesh may have none).
struct CookedMesh
{
    uint32_t kind = 0;
    std::vector<Vec3> vertices;
    std::vector<uint32_t> triangles;
};

// Reads one cooked mesh of the kind; false (reported) for another kind or version, a count above its maximum or
// beyond the stream, an index out of range or a non-finite vertex.
bool ReadCookedMesh(Stream& stream, uint32_t kind, CookedMesh& mesh, OutputStream* output);

class TriangleMesh
{
public:
    virtual ~TriangleMesh() = default;
    virtual uint32_t GetVertexCount() const = 0;
    virtual uint32_t GetTriangleCount() const = 0;
    virtual const Vec3* GetVertices() const = 0;
    virtual const uint32_t* GetTriangles() const = 0;
    // Shapes using it.
    virtual uint32_t GetReferenceCount() const = 0;
};

class ConvexMesh
{
public:
    virtual ~ConvexMesh() = default;
    virtual uint32_t GetVertexCount() const = 0;
    virtual const Vec3* GetVertices() const = 0;
    virtual uint32_t GetReferenceCount() const = 0;
};

enum ShapeType
{
    kShapeBox,
    kShapeSphere,
    kShapeCapsule,
    kShapeConvex,
    kShapeTriangleMesh,
};

enum ShapeFlag
{
    kTriggerOnEnter = 1,
    kTriggerOnLeave = 2,
    kTriggerOnStay = 4,
    kTriggerEnable = 7,
    kDisableRaycasting = 0x40,
    kDynamicDynamicCCD = 0x2000,
};

enum MeshShapeFlag
{
    kMeshSmoothSphereCollisions = 1,
};

constexpr int kGroupCount = 32;

// One shape: the type's fields are read for that type only. A box takes half extents; a capsule lies along its
// local Y axis, height being the cylinder between the cap centres.
struct ShapeDesc
{
    ShapeType type = kShapeBox;
    Pose localPose;
    uint32_t shapeFlags = 0;
    uint16_t group = 0;
    uint16_t materialIndex = 0;
    void* userData = nullptr;
    CCDSkeleton* ccdSkeleton = nullptr;
    Vec3 dimensions;
    float radius = 1.0f;
    float height = 1.0f;
    ConvexMesh* convexMesh = nullptr;
    TriangleMesh* triangleMesh = nullptr;
    uint32_t meshFlags = 0;

    // A usable material index (not 0xFFFF), group below 32, a finite pose and finite, non-negative sizes (radius
    // above 0), and the mesh of a mesh type.
    bool IsValid() const;
};

class Shape;

struct RaycastHit
{
    Shape* shape = nullptr;
    Vec3 worldImpact;
    Vec3 worldNormal;
    // The triangle of a triangle mesh, else 0.
    uint32_t faceID = 0;
    float distance = 0.0f;
    // The impact is (1 - u - v) p0 + u p1 + v p2 on a triangle; 0 on primitives.
    float u = 0.0f, v = 0.0f;
    uint16_t materialIndex = 0;
};

class Actor;
class Scene;

class Shape
{
public:
    void* userData = nullptr;

    virtual ~Shape() = default;
    virtual Actor& GetActor() const = 0;
    virtual ShapeType GetType() const = 0;
    bool Is(ShapeType type) const { return GetType() == type; }
    virtual void SetGroup(uint16_t group) = 0;
    virtual uint16_t GetGroup() const = 0;
    virtual void SetFlag(uint32_t flag, bool value) = 0;
    virtual bool GetFlag(uint32_t flag) const = 0;
    virtual uint32_t GetFlags() const = 0;
    virtual void SetMaterial(uint16_t index) = 0;
    virtual uint16_t GetMaterial() const = 0;
    virtual void SetLocalPose(const Pose& pose) = 0;
    virtual Pose GetLocalPose() const = 0;
    // Of a static actor's shape: moves the shape within its actor.
    virtual void SetGlobalPose(const Pose& pose) = 0;
    virtual Pose GetGlobalPose() const = 0;
    virtual Bounds GetWorldBounds() const = 0;
    // The nearest hit within maxDistance; false for a shape hidden from ray casts.
    virtual bool Raycast(const Ray& ray, float maxDistance, uint32_t hintFlags, RaycastHit& hit,
                         bool firstHit) const = 0;
    virtual CCDSkeleton* GetCCDSkeleton() const = 0;

    // Resizing replaces the shape's Bullet child; out-of-type calls do nothing.
    virtual void SetDimensions(const Vec3& halfExtents) = 0;
    virtual Vec3 GetDimensions() const = 0;
    virtual void SetRadius(float radius) = 0;
    virtual float GetRadius() const = 0;
    virtual void SetHeight(float height) = 0;
    virtual float GetHeight() const = 0;
    virtual ConvexMesh* GetConvexMesh() const = 0;
    virtual TriangleMesh* GetTriangleMesh() const = 0;
    virtual uint32_t GetMeshFlags() const = 0;
};

// Body flags.
enum BodyFlag
{
    kBodyDisableGravity = 1,
    kBodyFrozenPositionX = 2,
    kBodyFrozenPositionY = 4,
    kBodyFrozenPositionZ = 8,
    kBodyFrozenRotationX = 16,
    kBodyFrozenRotationY = 32,
    kBodyFrozenRotationZ = 64,
    kBodyFrozen = 0x7E,
    kBodyKinematic = 0x80,
};

// How a force or torque applies: over the step, at once, as a velocity change or as an acceleration.
enum ForceMode
{
    kForceModeForce = 0,
    kForceModeImpulse = 1,
    kForceModeVelocityChange = 2,
    kForceModeAcceleration = 5,
};

constexpr float kDefaultWakeUpCounter = 0.4f;

// A body: a dynamic actor's mass properties, motion and flags. Kinematic bodies never sleep and follow their move
// targets.
struct BodyDesc
{
    float mass = 1.0f;
    // Inertia about the principal axes of the mass frame, which sits in the actor's frame.
    Vec3 massSpaceInertia{1.0f, 1.0f, 1.0f};
    Pose massLocalPose;
    Vec3 linearVelocity;
    Vec3 angularVelocity;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    uint32_t flags = 0;
    // Seconds of slow motion before the body may sleep.
    float wakeUpCounter = kDefaultWakeUpCounter;
    // Below 0: the SDK's default sleep velocities.
    float sleepLinearVelocity = -1.0f;
    float sleepAngularVelocity = -1.0f;
    bool sleeping = false;
    uint32_t solverIterationCount = 4;
};

struct ActorDesc
{
    const ShapeDesc* shapes = nullptr;
    uint32_t shapeCount = 0;
    // Null: a static actor.
    const BodyDesc* body = nullptr;
    Pose globalPose;
    uint16_t group = 0;
    void* userData = nullptr;
};

class Actor
{
public:
    void* userData = nullptr;

    virtual ~Actor() = default;
    virtual Scene& GetScene() const = 0;
    virtual bool IsDynamic() const = 0;
    virtual uint32_t GetNbShapes() const = 0;
    virtual Shape* const* GetShapes() const = 0;
    // Null (reported) for an invalid description.
    virtual Shape* CreateShape(const ShapeDesc& desc) = 0;
    virtual void ReleaseShape(Shape& shape) = 0;
    virtual void SetGlobalPose(const Pose& pose) = 0;
    virtual void SetGlobalPosition(const Vec3& position) = 0;
    virtual void SetGlobalOrientationQuat(const Quat& rotation) = 0;
    virtual Pose GetGlobalPose() const = 0;
    // The contact-report group.
    virtual void SetGroup(uint16_t group) = 0;
    virtual uint16_t GetGroup() const = 0;
    virtual float GetMass() const = 0;
    // Mass properties from the shapes that are not triggers, by volume: the total mass when above 0, else from the
    // density. The centre of mass moves; the actor's frame stays.
    virtual void UpdateMassFromShapes(float density, float totalMass) = 0;

    // Of a body; on a static actor the setters do nothing and the getters answer zero.
    virtual bool IsSleeping() const = 0;
    virtual void WakeUp(float wakeCounter = kDefaultWakeUpCounter) = 0;
    virtual void PutToSleep() = 0;
    virtual void RaiseBodyFlag(uint32_t flags) = 0;
    virtual void ClearBodyFlag(uint32_t flags) = 0;
    virtual bool ReadBodyFlag(uint32_t flag) const = 0;
    virtual void SetLinearVelocity(const Vec3& velocity) = 0;
    virtual Vec3 GetLinearVelocity() const = 0;
    virtual void SetAngularVelocity(const Vec3& velocity) = 0;
    virtual Vec3 GetAngularVelocity() const = 0;
    virtual Vec3 GetPointVelocity(const Vec3& worldPoint) const = 0;
    // Nothing on a kinematic body; a local force or torque is in the actor's frame.
    virtual void AddForce(const Vec3& force, int mode, bool wakeUp = true) = 0;
    virtual void AddLocalForce(const Vec3& force, int mode, bool wakeUp = true) = 0;
    virtual void AddTorque(const Vec3& torque, int mode, bool wakeUp = true) = 0;
    virtual void AddLocalTorque(const Vec3& torque, int mode, bool wakeUp = true) = 0;
    virtual void AddForceAtPos(const Vec3& force, const Vec3& worldPosition, int mode, bool wakeUp = true) = 0;
    virtual void SetLinearDamping(float damping) = 0;
    virtual float GetLinearDamping() const = 0;
    virtual void SetAngularDamping(float damping) = 0;
    virtual float GetAngularDamping() const = 0;
    virtual void SetMass(float mass) = 0;
    virtual void SetMassSpaceInertiaTensor(const Vec3& inertia) = 0;
    virtual Vec3 GetMassSpaceInertiaTensor() const = 0;
    // The centre of mass in the actor's frame; setting it shifts the mass frame, not the actor.
    virtual void SetCMassOffsetLocalPosition(const Vec3& position) = 0;
    virtual Vec3 GetCMassLocalPosition() const = 0;
    virtual Vec3 GetCMassGlobalPosition() const = 0;
    // A kinematic body's target, reached at the next step; a dynamic body is placed at once.
    virtual void MoveGlobalPose(const Pose& pose) = 0;
    virtual void MoveGlobalPosition(const Vec3& position) = 0;
    virtual void MoveGlobalOrientationQuat(const Quat& rotation) = 0;
    // The body's whole state, for an actor made again elsewhere; false for a static actor.
    virtual bool SaveBodyToDesc(BodyDesc& desc) const = 0;
};

enum TriggerStatus
{
    kTriggerEnter = 1,
    kTriggerLeave = 2,
    kTriggerStay = 4,
};

// What the scene hands its trigger report at FetchResults: a trigger shape and a shape that entered, stayed in or
// left it during the step. Triggers report no other triggers, and two actors without bodies report nothing.
class TriggerReport
{
public:
    virtual ~TriggerReport() = default;
    virtual void OnTrigger(Shape& triggerShape, Shape& otherShape, uint32_t status) = 0;
};

enum ContactPairFlag
{
    kNotifyOnStartTouch = 2,
    kNotifyOnEndTouch = 4,
    kNotifyOnTouch = 8,
};

// Shapes of a contact pair; a shape released since is named null with its flag set.
enum ContactShapeFlag
{
    kContactDeletedShape0 = 8,
    kContactDeletedShape1 = 16,
};

struct ContactPatch
{
    Vec3 normal;
    std::vector<Vec3> points;
};

struct ContactShapePair
{
    Shape* shapes[2] = {nullptr, nullptr};
    uint32_t flags = 0;
    std::vector<ContactPatch> patches;
};

// Two actors touching: the forces summed over the step's contact impulses, and one patch a touching shape pair.
struct ContactPair
{
    Actor* actors[2] = {nullptr, nullptr};
    Vec3 sumNormalForce;
    Vec3 sumFrictionForce;
    std::vector<ContactShapePair> stream;
};

// Pairs report by their actors' groups (Scene::SetActorGroupPairFlags): start, end and touch events, found by
// comparing the touching pairs of consecutive steps.
class ContactReport
{
public:
    virtual ~ContactReport() = default;
    virtual void OnContactNotify(ContactPair& pair, uint32_t events) = 0;
};

// Each hit of a ray cast over every shape; false stops the cast.
class RaycastReport
{
public:
    virtual ~RaycastReport() = default;
    virtual bool OnHit(const RaycastHit& hit) = 0;
};

// ---- joints ----------------------------------------------------------------------------------------------------

enum JointType
{
    kJointRevolute,
    kJointDistance,
};

enum JointState
{
    // Made, or left without its actors (an actor was released).
    kJointUnbound = 0,
    kJointSimulating = 1,
    kJointBroken = 2,
};

// One end of a limit: the value (radians for a revolute joint), the bounce kept when it is hit, and its hardness
// (0 the solver's default correction, 1 full).
struct JointLimitDesc
{
    float value = 0.0f;
    float restitution = 0.0f;
    float hardness = 0.0f;
};

struct JointLimitPairDesc
{
    JointLimitDesc low, high;
};

// Drives the angle at a velocity (radians per second) with at most maxForce; a free-spinning motor only
// accelerates, it never brakes a faster joint.
struct MotorDesc
{
    float velTarget = 0.0f;
    float maxForce = 0.0f;
    bool freeSpin = false;
};

// Pulls towards the target value with spring and damper.
struct SpringDesc
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetValue = 0.0f;
};

enum RevoluteJointFlag
{
    kRevoluteLimitEnabled = 1,
    kRevoluteMotorEnabled = 2,
    kRevoluteSpringEnabled = 4,
};

enum DistanceJointFlag
{
    kDistanceMaxEnabled = 1,
    kDistanceMinEnabled = 2,
    kDistanceSpringEnabled = 4,
};

// A joint between a body (actor 0) and a second actor, or the world when actor 1 is null. Each actor has a frame in
// its own space: an anchor, an axis and a normal (the world's frame is in world space). A revolute joint turns
// actor 0 about the axis relative to actor 1, the angle 0 where the normals meet; a distance joint keeps the two
// anchors between minDistance and maxDistance apart, pulling back with its spring outside the range (without the
// spring flag, a hard stop). The joint breaks when the force or the torque it carries at actor 0's anchor goes
// above maxForce or maxTorque.
struct JointDesc
{
    JointType type = kJointRevolute;
    Actor* actor[2] = {nullptr, nullptr};
    Vec3 localAnchor[2];
    Vec3 localAxis[2] = {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}};
    Vec3 localNormal[2] = {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    float maxForce = 3.402823466e38f;
    float maxTorque = 3.402823466e38f;
    void* userData = nullptr;
    uint32_t flags = 0;
    SpringDesc spring;
    // Revolute joints.
    JointLimitPairDesc limit;
    MotorDesc motor;
    // Distance joints.
    float minDistance = 0.0f;
    float maxDistance = 0.0f;

    // A dynamic actor 0 other than actor 1, finite frames with axes and normals of some length, break limits at
    // least 0, spring and damper at least 0, limits with restitution and hardness in [0, 1] and distances with
    // 0 <= min <= max.
    bool IsValid() const;
};

class Joint
{
public:
    void* userData = nullptr;

    virtual ~Joint() = default;
    virtual JointType GetType() const = 0;
    virtual int GetState() const = 0;
    virtual void SaveToDesc(JointDesc& desc) const = 0;
    // A refused description (another type, or invalid) leaves the joint as it was; an accepted one rebuilds it,
    // bound again when it was unbound.
    virtual bool LoadFromDesc(const JointDesc& desc) = 0;
    // Of a revolute joint: actor 0's angle about the axis relative to actor 1 and its rate.
    virtual float GetAngle() const = 0;
    virtual float GetVelocity() const = 0;
};

// Told of each joint that broke in a step, at FetchResults; true releases the joint.
class UserNotify
{
public:
    virtual ~UserNotify() = default;
    virtual bool OnJointBreak(float breakingImpulse, Joint& joint) = 0;
};

enum ShapesType
{
    kStaticShapes = 1,
    kDynamicShapes = 2,
    kAllShapes = 3,
};

enum SceneFlag
{
    kSceneSimulateSeparateThread = 4,
};

enum TimeStepMethod
{
    kTimeStepFixed = 0,
    kTimeStepVariable = 1,
};

struct SceneDesc
{
    Vec3 gravity;
    uint32_t flags = kSceneSimulateSeparateThread;
};

class Scene
{
public:
    virtual ~Scene() = default;
    virtual uint32_t GetFlags() const = 0;
    virtual void SetGravity(const Vec3& gravity) = 0;
    virtual Vec3 GetGravity() const = 0;
    virtual void SetTiming(float maxTimestep, uint32_t maxIterations, int method) = 0;
    // Steps the world by elapsed on the calling thread (variable timing: one step of exactly that length).
    // Single-threaded, in creation order, the solver order not randomised: the same run gives the same bits.
    virtual void Simulate(float elapsed) = 0;
    // Hands the step's reports to the report objects.
    virtual bool FetchResults() = 0;
    virtual void FlushCaches() = 0;
    // Iterations of the contact solver, for every body of the scene.
    virtual void SetSolverIterationCount(uint32_t count) = 0;
    virtual uint32_t GetSolverIterationCount() const = 0;
    // Null: no reports. The scene does not own them.
    virtual void SetUserTriggerReport(TriggerReport* report) = 0;
    virtual TriggerReport* GetUserTriggerReport() const = 0;
    virtual void SetUserContactReport(ContactReport* report) = 0;
    virtual ContactReport* GetUserContactReport() const = 0;

    // Over the shapes of the type whose group's bit is set in groups and that are not hidden from ray casts.
    // The closest hit; null without one.
    virtual Shape* RaycastClosestShape(const Ray& ray, uint32_t shapesType, RaycastHit& hit, uint32_t groups,
                                       float maxDistance) const = 0;
    // Every hit, nearest first (ties in creation order); the count reported.
    virtual uint32_t RaycastAllShapes(const Ray& ray, RaycastReport& report, uint32_t shapesType, uint32_t groups,
                                      float maxDistance) const = 0;
    virtual bool RaycastAnyShape(const Ray& ray, uint32_t shapesType, uint32_t groups, float maxDistance) const = 0;

    virtual void SetActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags) = 0;
    virtual uint32_t GetActorGroupPairFlags(uint16_t group1, uint16_t group2) const = 0;
    // Whether shapes of the two groups collide; all pairs collide at first.
    virtual void SetGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable) = 0;
    virtual bool GetGroupCollisionFlag(uint16_t group1, uint16_t group2) const = 0;

    // Null (reported) for an invalid description or a full table. Index 0 is the scene's default material.
    virtual Material* CreateMaterial(const MaterialDesc& desc) = 0;
    virtual void ReleaseMaterial(Material& material) = 0;
    // Material 0 for an index without a material.
    virtual Material* GetMaterialFromIndex(uint16_t index) const = 0;
    virtual uint32_t GetNbMaterials() const = 0;

    // Null (reported) for an invalid description.
    virtual Actor* CreateActor(const ActorDesc& desc) = 0;
    virtual void ReleaseActor(Actor& actor) = 0;
    virtual uint32_t GetNbActors() const = 0;
    virtual uint32_t GetNbStaticShapes() const = 0;
    virtual uint32_t GetNbDynamicShapes() const = 0;
    virtual uint32_t GetNbJoints() const = 0;
    // Null (reported) for an invalid description or an actor of another scene.
    virtual Joint* CreateJoint(const JointDesc& desc) = 0;
    virtual void ReleaseJoint(Joint& joint) = 0;
    // Null: breaks are not reported and broken joints stay until released. The scene does not own it.
    virtual void SetUserNotify(UserNotify* notify) = 0;
    virtual UserNotify* GetUserNotify() const = 0;
    // The union of every shape's world bounds; empty (min above max) without shapes.
    virtual Bounds GetWorldBounds() const = 0;
};

class SDK
{
public:
    virtual ~SDK() = default;
    virtual void SetParameter(int parameter, float value) = 0;
    // 0 for a number outside the table.
    virtual float GetParameter(int parameter) const = 0;
    virtual OutputStream* GetOutputStream() const = 0;

    virtual Scene* CreateScene(const SceneDesc& desc) = 0;
    virtual void ReleaseScene(Scene& scene) = 0;
    virtual uint32_t GetNbScenes() const = 0;

    // Null (reported) for a mesh whose indices do not fit.
    virtual CCDSkeleton* CreateCCDSkeleton(const SimpleTriangleMesh& mesh) = 0;
    virtual void ReleaseCCDSkeleton(CCDSkeleton& skeleton) = 0;
    // Null (reported) for data that is not a cooked mesh of the kind.
    virtual TriangleMesh* CreateTriangleMesh(Stream& stream) = 0;
    virtual void ReleaseTriangleMesh(TriangleMesh& mesh) = 0;
    virtual ConvexMesh* CreateConvexMesh(Stream& stream) = 0;
    virtual void ReleaseConvexMesh(ConvexMesh& mesh) = 0;

    // Releases what is left of its scenes and meshes, then itself.
    virtual void Release() = 0;
};

// The allocator and output stream may be null (the default heap; nothing reported); both must outlive the SDK.
SDK* CreateSDK(Allocator* allocator, OutputStream* output);
} // namespace Physics
