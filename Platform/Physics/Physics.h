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

// A dynamic actor's body.
struct BodyDesc
{
    float mass = 1.0f;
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
    // Mass properties from the shapes: the total mass when above 0, else from the density.
    virtual void UpdateMassFromShapes(float density, float totalMass) = 0;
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
    virtual void Simulate(float elapsed) = 0;
    virtual bool FetchResults() = 0;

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
