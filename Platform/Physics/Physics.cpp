// The SDK, scenes, actors, shapes and materials over Bullet.

#include "Platform/Physics/Physics.h"

#include "Platform/Physics/BulletJoint.h"
#include "Platform/Physics/BulletQueries.h"
#include "Platform/Physics/FiniteVec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btAlignedAllocator.h>
#include <btBulletDynamicsCommon.h>

// The layer hands Vec3 float triples straight to Bullet as vertex data (convex hull points,
// PHY_FLOAT mesh vertices, stride sizeof(Vec3)), so btScalar has to be float for those reads to
// line up.
static_assert(sizeof(btScalar) == sizeof(float), "the physics layer needs Bullet in single precision");

namespace Physics
{
namespace
{
// Declared ahead because the material, shape and actor classes hold references to the SDK, the
// actor and the scene before those classes are defined.
class BulletSDK;
class BulletScene;
class BulletActor;

// ---- math ------------------------------------------------------------------------------------------------------

btVector3 ToBullet(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

Vec3 FromBullet(const btVector3& v)
{
    return Vec3{v.x(), v.y(), v.z()};
}

btTransform ToBullet(const Pose& pose)
{
    const float* r = pose.rotation;
    // Pose::rotation holds nine floats row by row, and btMatrix3x3 takes its nine arguments in the
    // same row order, so r[0..2] become the first row of the basis.
    btMatrix3x3 basis(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
    return btTransform(basis, ToBullet(pose.position));
}

// The inverse of ToBullet(Pose): the basis is written back row by row into rotation[row * 3 +
// column], so converting a pose there and back gives the same nine floats and position.
Pose FromBullet(const btTransform& transform)
{
    Pose pose;
    const btMatrix3x3& basis = transform.getBasis();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            pose.rotation[row * 3 + column] = basis[row][column];
    pose.position = FromBullet(transform.getOrigin());
    return pose;
}

// Min starts at +FLT_MAX and max at -FLT_MAX, so the first Grow replaces both corners; bounds that
// are never grown stay inverted (min above max), which is what an empty scene returns.
Bounds EmptyBounds()
{
    const float m = std::numeric_limits<float>::max();
    return Bounds{Vec3{m, m, m}, Vec3{-m, -m, -m}};
}

// Component-wise union of the box with [low, high]; e.g. bounds (0..1) grown by (-2..0.5) on x
// give -2..1.
void Grow(Bounds& bounds, const btVector3& low, const btVector3& high)
{
    bounds.min =
        Vec3{std::min(bounds.min.x, low.x()), std::min(bounds.min.y, low.y()), std::min(bounds.min.z, low.z())};
    bounds.max =
        Vec3{std::max(bounds.max.x, high.x()), std::max(bounds.max.y, high.y()), std::max(bounds.max.z, high.z())};
}

// ---- allocator -------------------------------------------------------------------------------------------------

Allocator* gInstalledAllocator = nullptr;

// Installed into Bullet's aligned allocator hook by the SDK constructor only when
// gInstalledAllocator is set, and uninstalled with it in the SDK destructor; Bullet passes the
// alignment as an int, widened here.
void* AllocateThroughInstalled(size_t size, int alignment)
{
    return gInstalledAllocator->Allocate(size, size_t(alignment));
}

// Pairs with AllocateThroughInstalled: every block Bullet frees goes back to the same installed
// allocator that handed it out.
void FreeThroughInstalled(void* memory)
{
    gInstalledAllocator->Free(memory);
}

// ---- meshes and skeletons --------------------------------------------------------------------------------------

class BulletCCDSkeleton final : public CCDSkeleton
{
public:
    // Cooked vertices, moved in from the cooked mesh by CreateCCDSkeleton.
    std::vector<Vec3> vertices;
    // Three vertex indices per triangle, which is why GetTriangleCount divides the size by 3.
    std::vector<uint32_t> triangles;

    uint32_t GetVertexCount() const override { return uint32_t(vertices.size()); }
    uint32_t GetTriangleCount() const override { return uint32_t(triangles.size() / 3); }
    const Vec3* GetVertices() const override { return vertices.data(); }
    const uint32_t* GetTriangles() const override { return triangles.data(); }

    // Half the smallest extent of the skeleton's box: the swept sphere of continuous collision detection.
    float SweptRadius() const
    {
        // With no vertices the radius is 0, which CreateShape then sets as the body's motion
        // threshold and swept-sphere radius.
        if (vertices.empty())
            return 0.0f;
        Vec3 low = vertices[0], high = vertices[0];
        for (const Vec3& v : vertices)
        {
            low = Vec3{std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
            high = Vec3{std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
        }
        // E.g. vertices spanning 2 by 4 by 6 give a smallest extent of 2 and a radius of 1.
        return 0.5f * std::min({high.x - low.x, high.y - low.y, high.z - low.z});
    }
};

// Owns the cooked mesh; Bullet's index/vertex array only points into m_Mesh's vectors, so m_Mesh
// is declared first to be built before and destroyed after the Bullet objects, and its vectors
// must not be resized while they exist.
class BulletTriangleMesh final : public TriangleMesh
{
public:
    explicit BulletTriangleMesh(CookedMesh&& mesh)
        : m_Mesh(std::move(mesh))
    {
        btIndexedMesh part;
        // The cooked index list is flat, three uint32_t per triangle, so e.g. 36 indices make 12
        // triangles.
        part.m_numTriangles = int(m_Mesh.triangles.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_Mesh.triangles.data());
        // One triangle record is three 32-bit indices, matching PHY_INTEGER below.
        part.m_triangleIndexStride = 3 * sizeof(uint32_t);
        part.m_numVertices = int(m_Mesh.vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(m_Mesh.vertices.data());
        // Vertices are read as consecutive x, y, z floats spaced by sizeof(Vec3), relying on the
        // single-precision check at the top.
        part.m_vertexStride = sizeof(Vec3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        m_Array = std::make_unique<btTriangleIndexVertexArray>();
        m_Array->addIndexedMesh(part, PHY_INTEGER);
        // The shape builds its bounding volume hierarchy over the array here, with quantized node
        // bounds, so the array must be complete before this line.
        m_Shape = std::make_unique<btBvhTriangleMeshShape>(m_Array.get(), true);
        // No collision margin: contacts are found on the mesh surface itself.
        m_Shape->setMargin(0.0f);
    }
    // The shape reads through the array, so the shape is released first and the array after it,
    // before the cooked data goes.
    ~BulletTriangleMesh() override
    {
        m_Shape.reset();
        m_Array.reset();
    }

    uint32_t GetVertexCount() const override { return uint32_t(m_Mesh.vertices.size()); }
    uint32_t GetTriangleCount() const override { return uint32_t(m_Mesh.triangles.size() / 3); }
    const Vec3* GetVertices() const override { return m_Mesh.vertices.data(); }
    const uint32_t* GetTriangles() const override { return m_Mesh.triangles.data(); }
    // Counted up and down by the shapes that use this mesh; the SDK refuses to release the mesh
    // while it is not zero.
    uint32_t GetReferenceCount() const override { return references; }

    btCollisionShape* GetBulletShape() const { return m_Shape.get(); }
    uint32_t references = 0;

private:
    CookedMesh m_Mesh;
    std::unique_ptr<btTriangleIndexVertexArray> m_Array;
    std::unique_ptr<btBvhTriangleMeshShape> m_Shape;
};

// The hull shape takes its own copy of the points, but the cooked vertices are kept to answer
// GetVertices and GetVertexCount.
class BulletConvexMesh final : public ConvexMesh
{
public:
    explicit BulletConvexMesh(CookedMesh&& mesh)
        : m_Mesh(std::move(mesh))
    {
        // The first vertex's x is the start of a float array of x, y, z triples with a stride of
        // sizeof(Vec3).
        m_Shape =
            std::make_unique<btConvexHullShape>(&m_Mesh.vertices[0].x, int(m_Mesh.vertices.size()), int(sizeof(Vec3)));
        m_Shape->setMargin(0.0f);
    }

    uint32_t GetVertexCount() const override { return uint32_t(m_Mesh.vertices.size()); }
    const Vec3* GetVertices() const override { return m_Mesh.vertices.data(); }
    uint32_t GetReferenceCount() const override { return references; }

    btCollisionShape* GetBulletShape() const { return m_Shape.get(); }
    // Raised by each BulletShape built on this mesh and lowered in its destructor;
    // ReleaseConvexMesh checks it.
    uint32_t references = 0;

private:
    CookedMesh m_Mesh;
    std::unique_ptr<btConvexHullShape> m_Shape;
};

// ---- materials -------------------------------------------------------------------------------------------------

class BulletMaterial final : public Material
{
public:
    // The SDK reference is kept only for error reporting in LoadFromDesc.
    BulletMaterial(BulletSDK& sdk, uint16_t index, const MaterialDesc& desc)
        : m_SDK(sdk)
        , m_Index(index)
        , m_Desc(desc)
    {
    }

    // The slot of this material in its scene's table; shapes name materials by this number.
    uint16_t GetMaterialIndex() const override { return m_Index; }
    bool LoadFromDesc(const MaterialDesc& desc) override;
    void SaveToDesc(MaterialDesc& desc) const override { desc = m_Desc; }
    // The setters store without the IsValid check that LoadFromDesc applies; the stored values are
    // read by CombineContactMaterials when a contact point is added, so points already made keep
    // their old combined values.
    void SetDynamicFriction(float value) override { m_Desc.dynamicFriction = value; }
    void SetStaticFriction(float value) override { m_Desc.staticFriction = value; }
    void SetRestitution(float value) override { m_Desc.restitution = value; }
    void SetDirOfAnisotropy(const Vec3& direction) override { m_Desc.dirOfAnisotropy = direction; }
    void SetFlags(uint32_t flags) override { m_Desc.flags = flags; }
    uint32_t GetFlags() const override { return m_Desc.flags; }

    // Read by the contact callback to combine friction and restitution of two touching shapes.
    const MaterialDesc& Desc() const { return m_Desc; }

private:
    BulletSDK& m_SDK;
    uint16_t m_Index;
    MaterialDesc m_Desc;
};

// ---- shapes ----------------------------------------------------------------------------------------------------

class BulletShape final : public Shape
{
public:
    // Takes a reference on a convex or triangle mesh, or builds its own primitive for box, sphere
    // and capsule; the actor adds it to the compound afterwards.
    BulletShape(BulletActor& actor, const ShapeDesc& desc);
    ~BulletShape() override;

    Actor& GetActor() const override;
    ShapeType GetType() const override { return m_Type; }
    void SetGroup(uint16_t group) override;
    uint16_t GetGroup() const override { return m_Group; }
    void SetFlag(uint32_t flag, bool value) override;
    bool GetFlag(uint32_t flag) const override { return (m_Flags & flag) != 0; }
    uint32_t GetFlags() const override { return m_Flags; }
    void SetMaterial(uint16_t index) override { m_Material = index; }
    uint16_t GetMaterial() const override { return m_Material; }
    void SetLocalPose(const Pose& pose) override;
    Pose GetLocalPose() const override;
    void SetGlobalPose(const Pose& pose) override;
    // The world transform of the compound child; the child pose is in the body's mass frame, so no
    // further conversion is needed.
    Pose GetGlobalPose() const override { return FromBullet(WorldTransform()); }
    Bounds GetWorldBounds() const override;
    bool Raycast(const Ray& ray, float maxDistance, uint32_t hintFlags, RaycastHit& hit, bool firstHit) const override;
    CCDSkeleton* GetCCDSkeleton() const override { return m_Skeleton; }

    void SetDimensions(const Vec3& halfExtents) override;
    // m_Dimensions keeps the description's value for every type, but only a box reports it; every
    // other type answers zero.
    Vec3 GetDimensions() const override { return m_Type == kShapeBox ? m_Dimensions : Vec3{}; }
    void SetRadius(float radius) override;
    float GetRadius() const override { return m_Type == kShapeSphere || m_Type == kShapeCapsule ? m_Radius : 0.0f; }
    void SetHeight(float height) override;
    float GetHeight() const override { return m_Type == kShapeCapsule ? m_Height : 0.0f; }
    ConvexMesh* GetConvexMesh() const override { return m_Convex; }
    TriangleMesh* GetTriangleMesh() const override { return m_TriangleMesh; }
    uint32_t GetMeshFlags() const override { return m_MeshFlags; }

    // The shared mesh shape for convex and triangle mesh types, otherwise the primitive this shape
    // owns.
    btCollisionShape* GetBulletShape() const;
    // The body's world transform (the mass frame in the world) times the compound child's
    // transform (relative to the mass frame).
    btTransform WorldTransform() const;
    bool IsTrigger() const { return (m_Flags & kTriggerEnable) != 0; }
    // The position of this shape both in the actor's shape list and among the compound's children;
    // AddChild and ReleaseShape keep the two equal.
    int index = 0;

private:
    // A new Bullet primitive for the current sizes, replacing the child when the shape is attached.
    void RebuildPrimitive();

    BulletActor& m_Actor;
    ShapeType m_Type;
    uint32_t m_Flags;
    uint16_t m_Group;
    uint16_t m_Material;
    // Not owned and not reference counted; the SDK holds the skeleton.
    CCDSkeleton* m_Skeleton;
    Vec3 m_Dimensions;
    float m_Radius;
    float m_Height;
    // Borrowed from the SDK, with the mesh's reference count raised for as long as this shape
    // lives.
    BulletConvexMesh* m_Convex = nullptr;
    BulletTriangleMesh* m_TriangleMesh = nullptr;
    uint32_t m_MeshFlags;
    // Owned only for box, sphere and capsule shapes; mesh shapes leave it empty.
    std::unique_ptr<btCollisionShape> m_Primitive;
};

// ---- actors ----------------------------------------------------------------------------------------------------

class BulletActor final : public Actor
{
public:
    // A description with a body makes a btRigidBody, without one a static btCollisionObject;
    // either way every shape is a child of one compound shape.
    BulletActor(BulletScene& scene, const ActorDesc& desc);
    ~BulletActor() override;

    Scene& GetScene() const override;
    // An actor is dynamic exactly when it was created with a body description; kinematic bodies
    // count as dynamic here.
    bool IsDynamic() const override { return m_Body != nullptr; }
    uint32_t GetNbShapes() const override { return uint32_t(m_Shapes.size()); }
    Shape* const* GetShapes() const override { return reinterpret_cast<Shape* const*>(m_Shapes.data()); }
    Shape* CreateShape(const ShapeDesc& desc) override;
    void ReleaseShape(Shape& shape) override;
    void SetGlobalPose(const Pose& pose) override;
    void SetGlobalPosition(const Vec3& position) override;
    void SetGlobalOrientationQuat(const Quat& rotation) override;
    Pose GetGlobalPose() const override { return FromBullet(ActorTransform()); }
    void SetGroup(uint16_t group) override { m_Group = group; }
    uint16_t GetGroup() const override { return m_Group; }
    float GetMass() const override { return m_Mass; }
    void UpdateMassFromShapes(float density, float totalMass) override;

    bool IsSleeping() const override;
    void WakeUp(float wakeCounter) override;
    void PutToSleep() override;
    void RaiseBodyFlag(uint32_t flags) override { SetBodyFlags(m_BodyFlags | flags); }
    void ClearBodyFlag(uint32_t flags) override { SetBodyFlags(m_BodyFlags & ~flags); }
    // Static actors read every body flag as clear.
    bool ReadBodyFlag(uint32_t flag) const override { return m_Body != nullptr && (m_BodyFlags & flag) != 0; }
    void SetLinearVelocity(const Vec3& velocity) override;
    Vec3 GetLinearVelocity() const override;
    void SetAngularVelocity(const Vec3& velocity) override;
    Vec3 GetAngularVelocity() const override;
    Vec3 GetPointVelocity(const Vec3& worldPoint) const override;
    void AddForce(const Vec3& force, int mode, bool wakeUp) override;
    void AddLocalForce(const Vec3& force, int mode, bool wakeUp) override;
    void AddTorque(const Vec3& torque, int mode, bool wakeUp) override;
    void AddLocalTorque(const Vec3& torque, int mode, bool wakeUp) override;
    void AddForceAtPos(const Vec3& force, const Vec3& worldPosition, int mode, bool wakeUp) override;
    void SetLinearDamping(float damping) override;
    float GetLinearDamping() const override { return m_Body != nullptr ? m_LinearDamping : 0.0f; }
    void SetAngularDamping(float damping) override;
    float GetAngularDamping() const override { return m_Body != nullptr ? m_AngularDamping : 0.0f; }
    void SetMass(float mass) override;
    void SetMassSpaceInertiaTensor(const Vec3& inertia) override;
    Vec3 GetMassSpaceInertiaTensor() const override { return m_Body != nullptr ? FromBullet(m_Inertia) : Vec3{}; }
    void SetCMassOffsetLocalPosition(const Vec3& position) override;
    Vec3 GetCMassLocalPosition() const override
    {
        return m_Body != nullptr ? FromBullet(m_MassFrame.getOrigin()) : Vec3{};
    }
    // The body's world transform is its centre of mass frame, so its origin is the global centre
    // of mass.
    Vec3 GetCMassGlobalPosition() const override
    {
        return m_Body != nullptr ? FromBullet(m_Object->getWorldTransform().getOrigin()) : Vec3{};
    }
    void MoveGlobalPose(const Pose& pose) override;
    void MoveGlobalPosition(const Vec3& position) override;
    void MoveGlobalOrientationQuat(const Quat& rotation) override;
    bool SaveBodyToDesc(BodyDesc& desc) const override;

    BulletScene& Owner() const { return m_Scene; }
    btCollisionObject& Object() const { return *m_Object; }
    btRigidBody* Body() const { return m_Body; }
    bool IsKinematic() const { return m_Body != nullptr && (m_BodyFlags & kBodyKinematic) != 0; }
    // Holds one child per shape, each placed relative to the mass frame.
    btCompoundShape& Compound() const { return *m_Compound; }
    // Actor frame to the body's mass frame (identity for a static actor).
    const btTransform& MassFrame() const { return m_MassFrame; }
    // The object sits at the mass frame, so removing the mass frame gives the actor pose; e.g. a
    // mass frame offset (0,1,0) with the object at (5,1,0) and no rotation gives the actor at
    // (5,0,0).
    btTransform ActorTransform() const { return m_Object->getWorldTransform() * m_MassFrame.inverse(); }
    const std::vector<BulletShape*>& Shapes() const { return m_Shapes; }
    // Adds, replaces or removes a child, keeping child i the shape of index i; the world sees the change.
    void AddChild(BulletShape& shape, const btTransform& local);
    void ReplaceChild(BulletShape& shape);
    void ChildrenChanged();
    // The world sees a new pose of a child.
    void ChildMoved();
    // Out of the world and back in: the broadphase pairs are found again under the group table.
    void Reinsert();
    // Whether any shape of this actor collides with any of the other's by their groups.
    bool GroupsCollide(const BulletActor& other) const;
    // Sets or clears Bullet's no-contact-response flag from the trigger flags of all the shapes.
    void UpdateTriggerResponse();
    // Before a step: a kinematic body takes its move target.
    void ApplyMoveTarget();
    // After a step: the angular speed limit.
    void ClampAngularVelocity(float maximum);

private:
    void AddToWorld();
    void RemoveFromWorld();
    void SetBodyFlags(uint32_t flags);
    void ApplyMassProperties();
    void SetMassFrame(const btTransform& frame);
    void SetBodyTransform(const btTransform& actor);
    void Activate();
    btVector3 ToWorldDirection(const Vec3& local) const;

    BulletScene& m_Scene;
    // Kept for a static actor too, where it is the collision object's shape from the start.
    std::unique_ptr<btCompoundShape> m_Compound;
    // The collision shape a body carries while it has no shapes, so it can still be in the world
    // and move.
    std::unique_ptr<btEmptyShape> m_Empty;
    // Owns the collision object; for a dynamic actor it is the btRigidBody that m_Body points to.
    std::unique_ptr<btCollisionObject> m_Object;
    // Non-owning view of m_Object as a rigid body; null for a static actor, which most body
    // methods test first.
    btRigidBody* m_Body = nullptr;
    std::vector<BulletShape*> m_Shapes;
    uint16_t m_Group;
    float m_Mass;
    // Diagonal inertia in the mass frame, for the whole mass; a kinematic body keeps it but hands
    // zero to Bullet.
    btVector3 m_Inertia{1.0f, 1.0f, 1.0f};
    // Actor frame to the body's centre of mass and principal axes; the compound's children are
    // stored relative to this frame.
    btTransform m_MassFrame = btTransform::getIdentity();
    uint32_t m_BodyFlags = 0;
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.0f;
    // A kinematic move waiting for the next Simulate with time passing; MoveGlobalPosition and
    // MoveGlobalOrientationQuat build on it when set.
    bool m_HasMoveTarget = false;
    btTransform m_MoveTarget = btTransform::getIdentity();
    // Whether the object is currently added to the Bullet world; a static actor without shapes is
    // never added.
    bool m_InWorld = false;
    // Set by the destructor so that releasing the last shape does not add the body back to the
    // world.
    bool m_Dying = false;
};

// ---- scenes ----------------------------------------------------------------------------------------------------

class GroupFilter final : public btOverlapFilterCallback
{
public:
    // Installed on the scene's pair cache: Bullet's own group and mask test comes first, then the
    // actors' shape groups decide.
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        if ((proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) == 0 ||
            (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) == 0)
            return false;
        const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        const auto* actorA = static_cast<const BulletActor*>(a->getUserPointer());
        const auto* actorB = static_cast<const BulletActor*>(b->getUserPointer());
        // Objects carrying no actor pointer never form a broadphase pair through this filter.
        return actorA != nullptr && actorB != nullptr && actorA->GroupsCollide(*actorB);
    }
};

// Owns a Bullet discrete dynamics world with its actors, materials and joints; Simulate steps it
// and queues contact, trigger and joint-break reports, and FetchResults hands them to the user
// callbacks.
class BulletScene final : public Scene
{
public:
    BulletScene(BulletSDK& sdk, const SceneDesc& desc);
    ~BulletScene() override;

    uint32_t GetFlags() const override { return m_Flags; }
    void SetGravity(const Vec3& gravity) override { m_World->setGravity(ToBullet(gravity)); }
    Vec3 GetGravity() const override { return FromBullet(m_World->getGravity()); }
    // Stored for the next Simulate; with fixed timing Bullet runs at most maxIterations substeps
    // of maxTimestep each.
    void SetTiming(float maxTimestep, uint32_t maxIterations, int method) override
    {
        m_MaxTimestep = maxTimestep;
        m_MaxIterations = maxIterations;
        m_TimingMethod = method;
    }
    void Simulate(float elapsed) override;
    bool FetchResults() override;
    void FlushCaches() override {}
    void SetSolverIterationCount(uint32_t count) override
    {
        // Kept between 1 and 255: e.g. 0 becomes 1 and 1000 becomes 255.
        m_World->getSolverInfo().m_numIterations = int(std::max(1u, std::min(count, 255u)));
    }
    uint32_t GetSolverIterationCount() const override { return uint32_t(m_World->getSolverInfo().m_numIterations); }
    void SetUserTriggerReport(TriggerReport* report) override { m_TriggerReport = report; }
    TriggerReport* GetUserTriggerReport() const override { return m_TriggerReport; }
    void SetUserContactReport(ContactReport* report) override { m_ContactReport = report; }
    ContactReport* GetUserContactReport() const override { return m_ContactReport; }
    Shape* RaycastClosestShape(const Ray& ray, uint32_t shapesType, RaycastHit& hit, uint32_t groups,
                               float maxDistance) const override;
    uint32_t RaycastAllShapes(const Ray& ray, RaycastReport& report, uint32_t shapesType, uint32_t groups,
                              float maxDistance) const override;
    bool RaycastAnyShape(const Ray& ray, uint32_t shapesType, uint32_t groups, float maxDistance) const override;

    void SetActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags) override;
    uint32_t GetActorGroupPairFlags(uint16_t group1, uint16_t group2) const override;
    void SetGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable) override;
    bool GetGroupCollisionFlag(uint16_t group1, uint16_t group2) const override
    {
        // Groups outside the table never collide as far as this query is concerned.
        return group1 < kGroupCount && group2 < kGroupCount && m_GroupCollides[group1][group2];
    }

    Material* CreateMaterial(const MaterialDesc& desc) override;
    void ReleaseMaterial(Material& material) override;
    Material* GetMaterialFromIndex(uint16_t index) const override;
    uint32_t GetNbMaterials() const override;

    Actor* CreateActor(const ActorDesc& desc) override;
    void ReleaseActor(Actor& actor) override;
    uint32_t GetNbActors() const override { return uint32_t(m_Actors.size()); }
    uint32_t GetNbStaticShapes() const override { return CountShapes(false); }
    uint32_t GetNbDynamicShapes() const override { return CountShapes(true); }
    uint32_t GetNbJoints() const override { return uint32_t(m_Joints.size()); }
    Joint* CreateJoint(const JointDesc& desc) override;
    void ReleaseJoint(Joint& joint) override;
    void SetUserNotify(UserNotify* notify) override { m_UserNotify = notify; }
    UserNotify* GetUserNotify() const override { return m_UserNotify; }
    Bounds GetWorldBounds() const override;

    const std::vector<std::unique_ptr<BulletActor>>& Actors() const { return m_Actors; }
    BulletSDK& SDKOwner() const { return m_SDK; }
    btDiscreteDynamicsWorld& World() const { return *m_World; }
    const BulletMaterial& MaterialOrDefault(uint16_t index) const;
    // Drops the broadphase pairs of an object (and the collision algorithms cached on them), waking the bodies
    // that touched it.
    void ForgetPairs(btCollisionObject& object);
    void WakeTouching(const btCollisionObject& object);
    // Every actor out of the world and back in, under the new group table.
    void Refilter();
    // A shape or actor going away leaves the pairs of the reports.
    void ForgetShape(const BulletShape& shape);
    void ForgetActor(const BulletActor& actor);

private:
    // An ordered pair of actors that touched at the end of the last step; seen is set when the
    // current step finds the pair again.
    struct TouchingPair
    {
        BulletActor* actors[2];
        bool seen;
    };
    // A trigger shape and a non-trigger shape that overlapped at the last step; seen marks the
    // pair as found again.
    struct TriggerPair
    {
        BulletShape* trigger;
        BulletShape* other;
        bool seen;
    };
    uint32_t CountShapes(bool dynamic) const;
    // The hits of every shape the ray may see, in creation order.
    template <class Visit>
    void VisitRayHits(const Ray& ray, uint32_t shapesType, uint32_t groups, float maxDistance, Visit visit) const;
    // Reports of the step just taken, handed out by FetchResults.
    void FindContacts(float elapsed);
    void FindTriggers();

    // One end of a joint: false for an actor of another scene.
    bool ResolveJointEnd(Actor* actor, bullet::JointEnd& end) const;
    // Registered as Bullet internal tick callbacks, so they run around every substep, which may be
    // several per Simulate; PreTick runs before a substep and PostTick after it.
    static void PreTick(btDynamicsWorld* world, btScalar step);
    static void PostTick(btDynamicsWorld* world, btScalar step);

    TriggerReport* m_TriggerReport = nullptr;
    ContactReport* m_ContactReport = nullptr;
    UserNotify* m_UserNotify = nullptr;
    std::vector<std::unique_ptr<bullet::BulletJoint>> m_Joints;
    // A joint whose break check fired during a substep, with the impulse to report; FetchResults
    // delivers it.
    struct PendingBreak
    {
        bullet::BulletJoint* joint;
        float impulse;
    };
    // Filled by PostTick and emptied by FetchResults or by ReleaseJoint for the released joint.
    std::vector<PendingBreak> m_PendingBreaks;
    std::vector<TouchingPair> m_Touching;
    std::vector<TriggerPair> m_Triggering;
    // A contact pair with its event bits; built by FindContacts and handed out by FetchResults.
    std::vector<std::pair<ContactPair, uint32_t>> m_PendingContacts;
    struct PendingTrigger
    {
        BulletShape* trigger;
        BulletShape* other;
        uint32_t status;
    };
    std::vector<PendingTrigger> m_PendingTriggers;

    BulletSDK& m_SDK;
    uint32_t m_Flags;
    float m_MaxTimestep = 1.0f / 60.0f;
    uint32_t m_MaxIterations = 8;
    int m_TimingMethod = kTimeStepFixed;
    // Symmetric: SetGroupCollisionFlag writes both [a][b] and [b][a]; all entries start true.
    bool m_GroupCollides[kGroupCount][kGroupCount];
    // Keyed by group1 << 16 | group2 in the order given, searched linearly; a pair never set reads
    // as zero flags.
    std::vector<std::pair<uint32_t, uint32_t>> m_ActorGroupPairFlags;
    // Slot 0 is the default material, made by the constructor and never released; later slots may
    // be null after a release.
    std::vector<std::unique_ptr<BulletMaterial>> m_Materials;
    std::vector<std::unique_ptr<BulletActor>> m_Actors;

    // The world uses the dispatcher, broadphase, solver and configuration, so these are built
    // before it and must be destroyed after it.
    std::unique_ptr<btDefaultCollisionConfiguration> m_Configuration;
    std::unique_ptr<btCollisionDispatcher> m_Dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_Broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_Solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_World;
    // The world's pair cache points at this filter, so the destructor resets the world before the
    // filter, which is declared last and would otherwise be destroyed first.
    GroupFilter m_Filter;
};

// ---- SDK -------------------------------------------------------------------------------------------------------

class BulletSDK final : public SDK
{
public:
    BulletSDK(Allocator* allocator, OutputStream* output);
    ~BulletSDK() override;

    // An index outside the parameter table is reported and ignored.
    void SetParameter(int parameter, float value) override
    {
        if (parameter < 0 || parameter >= kParameterCount)
            return Report(kErrorInvalidParameter, "SetParameter: no such parameter", __LINE__);
        m_Parameters[parameter] = value;
    }
    float GetParameter(int parameter) const override
    {
        // An index outside the table reads as 0.
        return parameter < 0 || parameter >= kParameterCount ? 0.0f : m_Parameters[parameter];
    }
    OutputStream* GetOutputStream() const override { return m_Output; }

    Scene* CreateScene(const SceneDesc& desc) override;
    void ReleaseScene(Scene& scene) override;
    uint32_t GetNbScenes() const override { return uint32_t(m_Scenes.size()); }

    CCDSkeleton* CreateCCDSkeleton(const SimpleTriangleMesh& mesh) override;
    void ReleaseCCDSkeleton(CCDSkeleton& skeleton) override;
    TriangleMesh* CreateTriangleMesh(Stream& stream) override;
    void ReleaseTriangleMesh(TriangleMesh& mesh) override;
    ConvexMesh* CreateConvexMesh(Stream& stream) override;
    void ReleaseConvexMesh(ConvexMesh& mesh) override;
    // Deletes the SDK and with it every scene and mesh it owns; nothing from it may be used
    // afterwards.
    void Release() override { delete this; }

    // The caller passes its own __LINE__; the file named is this one.
    void Report(int code, const char* message, int line) const
    {
        if (m_Output != nullptr)
            m_Output->ReportError(code, message, __FILE__, line);
    }

private:
    // Destroys the owned object whose address matches; an address not in the list leaves it
    // unchanged without a report.
    template <class T> static void Erase(std::vector<std::unique_ptr<T>>& list, const void* item)
    {
        list.erase(
            std::remove_if(list.begin(), list.end(), [&](const std::unique_ptr<T>& p) { return p.get() == item; }),
            list.end());
    }

    OutputStream* m_Output;
    // True only for the SDK that installed its allocator into Bullet, so only that one removes it.
    bool m_InstalledAllocator = false;
    // Zero-filled here, then the constructor sets the non-zero defaults.
    float m_Parameters[kParameterCount] = {};
    std::vector<std::unique_ptr<BulletScene>> m_Scenes;
    std::vector<std::unique_ptr<BulletCCDSkeleton>> m_Skeletons;
    std::vector<std::unique_ptr<BulletTriangleMesh>> m_TriangleMeshes;
    std::vector<std::unique_ptr<BulletConvexMesh>> m_ConvexMeshes;
};

} // namespace

// Written as a subtraction so a large size cannot wrap the sum: e.g. 10 bytes with position 8 and
// size 4 gives 4 > 2, the read fails and position stays at 8.
bool BytesStream::ReadBuffer(void* destination, uint32_t size)
{
    if (size > bytes.size() - position)
        return false;
    // A zero-size read succeeds and copies nothing, even at the end of the data.
    if (size != 0)
        std::memcpy(destination, bytes.data() + position, size);
    position += size;
    return true;
}

uint8_t BytesStream::ReadByte()
{
    return Read<uint8_t>();
}
uint16_t BytesStream::ReadWord()
{
    return Read<uint16_t>();
}
uint32_t BytesStream::ReadDword()
{
    return Read<uint32_t>();
}
float BytesStream::ReadFloat()
{
    return Read<float>();
}
double BytesStream::ReadDouble()
{
    return Read<double>();
}

// Appends the raw bytes; the Store methods write each value in this machine's byte order.
Stream& BytesStream::StoreBuffer(const void* source, uint32_t size)
{
    const auto* p = static_cast<const uint8_t*>(source);
    bytes.insert(bytes.end(), p, p + size);
    return *this;
}

Stream& BytesStream::StoreByte(uint8_t value)
{
    return StoreBuffer(&value, 1);
}
Stream& BytesStream::StoreWord(uint16_t value)
{
    return StoreBuffer(&value, 2);
}
Stream& BytesStream::StoreDword(uint32_t value)
{
    return StoreBuffer(&value, 4);
}
Stream& BytesStream::StoreFloat(float value)
{
    return StoreBuffer(&value, 4);
}
Stream& BytesStream::StoreDouble(double value)
{
    return StoreBuffer(&value, 8);
}

namespace
{

// Friction and restitution of a contact from the materials of the two shapes it touches.
const BulletShape* ShapeOfContact(const btCollisionObjectWrapper* wrapper)
{
    // The wrapper of the compound's child sits right under the object's own; deeper ones are triangles.
    while (wrapper->m_parent != nullptr && wrapper->m_parent->m_parent != nullptr)
        wrapper = wrapper->m_parent;
    // A wrapper with a parent is a child of the compound and its index is that child's slot; a
    // wrapper with no parent is the object's own shape, counted as child 0.
    const int child = wrapper->m_parent != nullptr ? wrapper->m_index : 0;
    const auto* actor = static_cast<const BulletActor*>(wrapper->getCollisionObject()->getUserPointer());
    // Slots beyond the shape list, or objects without an actor, give no shape.
    if (actor == nullptr || child < 0 || size_t(child) >= actor->Shapes().size())
        return nullptr;
    return actor->Shapes()[size_t(child)];
}

// Installed as Bullet's contact-added callback by the SDK; Bullet calls it for new points on
// objects with the custom material flag, which every actor sets.
bool CombineContactMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int,
                             const btCollisionObjectWrapper* wrapper1, int, int)
{
    const BulletShape* shape0 = ShapeOfContact(wrapper0);
    const BulletShape* shape1 = ShapeOfContact(wrapper1);
    // A point whose shapes cannot be found keeps Bullet's friction, restitution and part ids.
    if (shape0 == nullptr || shape1 == nullptr)
        return false;
    // The point remembers its shapes for the contact reports.
    point.m_partId0 = shape0->index;
    point.m_partId1 = shape1->index;
    // Both shapes share one scene, so the first actor's scene gives both materials; an index with
    // no material falls back to material 0.
    const BulletScene& scene = static_cast<BulletActor&>(shape0->GetActor()).Owner();
    const MaterialDesc& a = scene.MaterialOrDefault(shape0->GetMaterial()).Desc();
    const MaterialDesc& b = scene.MaterialOrDefault(shape1->GetMaterial()).Desc();
    // Either material's disable-friction flag is enough to give the point zero friction; otherwise
    // only the dynamic friction values are combined.
    const bool noFriction = ((a.flags | b.flags) & kMaterialDisableFriction) != 0;
    point.m_combinedFriction =
        noFriction ? 0.0f : Combine(a.dynamicFriction, a.frictionCombineMode, b.dynamicFriction, b.frictionCombineMode);
    point.m_combinedRestitution =
        Combine(a.restitution, a.restitutionCombineMode, b.restitution, b.restitutionCombineMode);
    return true;
}

// Trigger shapes meet nothing in the dynamics; the scene finds their overlaps itself. Primitives name their shape;
// a mesh is shared, so a trigger mesh on an actor with other shapes still responds.
bool ChildrenRespond(const btCollisionShape* child0, const btCollisionShape* child1)
{
    for (const btCollisionShape* child : {child0, child1})
    {
        // Only primitives carry a BulletShape pointer; a shared mesh shape has none and so always
        // responds here.
        const auto* shape = static_cast<const BulletShape*>(child->getUserPointer());
        if (shape != nullptr && shape->IsTrigger())
            return false;
    }
    return true;
}

// ---- material implementation -----------------------------------------------------------------------------------

bool BulletMaterial::LoadFromDesc(const MaterialDesc& desc)
{
    // An invalid description is reported and the material keeps its previous values.
    if (!desc.IsValid())
    {
        m_SDK.Report(kErrorInvalidParameter, "Material::LoadFromDesc: the description is not valid", __LINE__);
        return false;
    }
    m_Desc = desc;
    return true;
}

// ---- shape implementation --------------------------------------------------------------------------------------

BulletShape::BulletShape(BulletActor& actor, const ShapeDesc& desc)
    : m_Actor(actor)
    , m_Type(desc.type)
    , m_Flags(desc.shapeFlags)
    , m_Group(desc.group)
    , m_Material(desc.materialIndex)
    , m_Skeleton(desc.ccdSkeleton)
    , m_Dimensions(desc.dimensions)
    , m_Radius(desc.radius)
    , m_Height(desc.height)
    , m_MeshFlags(desc.meshFlags)
{
    // Copied through unchanged for the user.
    userData = desc.userData;
    if (m_Type == kShapeConvex)
    {
        // The mesh is taken to be one this SDK created; its count is raised so the SDK will not
        // release it while this shape exists.
        m_Convex = static_cast<BulletConvexMesh*>(desc.convexMesh);
        ++m_Convex->references;
    }
    else if (m_Type == kShapeTriangleMesh)
    {
        m_TriangleMesh = static_cast<BulletTriangleMesh*>(desc.triangleMesh);
        ++m_TriangleMesh->references;
    }
    else
        RebuildPrimitive();
}

BulletShape::~BulletShape()
{
    // Drops this shape from the scene's trigger pairs and pending reports before it goes.
    m_Actor.Owner().ForgetShape(*this);
    if (m_Convex != nullptr)
        --m_Convex->references;
    if (m_TriangleMesh != nullptr)
        --m_TriangleMesh->references;
}

Actor& BulletShape::GetActor() const
{
    return m_Actor;
}

// Mesh shapes return the SDK's shared Bullet shape, primitives their own.
btCollisionShape* BulletShape::GetBulletShape() const
{
    if (m_Convex != nullptr)
        return m_Convex->GetBulletShape();
    if (m_TriangleMesh != nullptr)
        return m_TriangleMesh->GetBulletShape();
    return m_Primitive.get();
}

void BulletShape::RebuildPrimitive()
{
    std::unique_ptr<btCollisionShape> made;
    switch (m_Type)
    {
    case kShapeBox:
    {
        // btBoxShape takes half extents, the same convention as m_Dimensions.
        auto box = std::make_unique<btBoxShape>(ToBullet(m_Dimensions));
        // The margin lies inside the box; a thin box gets a thinner one.
        box->setMargin(std::min({0.04f, m_Dimensions.x, m_Dimensions.y, m_Dimensions.z}));
        made = std::move(box);
        break;
    }
    case kShapeSphere:
        made = std::make_unique<btSphereShape>(m_Radius);
        break;
    case kShapeCapsule:
        // Bullet's capsule lies along Y, with height the distance between the two sphere centres.
        made = std::make_unique<btCapsuleShape>(m_Radius, m_Height);
        break;
    // Mesh types have no primitive to rebuild.
    default:
        return;
    }
    // The compounds' child pairs find the shape, and its trigger flag, through this.
    made->setUserPointer(this);
    // The old primitive is kept alive until the compound's child points at the new one, so the
    // compound never holds a freed shape.
    std::unique_ptr<btCollisionShape> old = std::move(m_Primitive);
    m_Primitive = std::move(made);
    // A null old primitive means the first build from the constructor, before the shape is a
    // child.
    if (old != nullptr)
        m_Actor.ReplaceChild(*this);
}

void BulletShape::SetGroup(uint16_t group)
{
    // Out-of-range groups are reported and the group is left unchanged.
    if (group >= kGroupCount)
        return m_Actor.Owner().SDKOwner().Report(kErrorInvalidParameter, "Shape::SetGroup: group above 31", __LINE__);
    m_Group = group;
    // The broadphase pairs of the whole actor are rebuilt under the new group.
    m_Actor.Reinsert();
}

void BulletShape::SetFlag(uint32_t flag, bool value)
{
    m_Flags = value ? (m_Flags | flag) : (m_Flags & ~flag);
    // Only the trigger flag changes how the actor responds to contacts; other flags are just
    // stored.
    if ((flag & kTriggerEnable) != 0)
    {
        m_Actor.UpdateTriggerResponse();
        // Contacts already made would go on responding.
        m_Actor.ChildrenChanged();
    }
}

// The pose is relative to the actor; the compound stores children relative to the mass frame, so
// the inverse mass frame is applied first.
void BulletShape::SetLocalPose(const Pose& pose)
{
    if (!pose.IsFinite())
        return m_Actor.Owner().SDKOwner().Report(kErrorInvalidParameter, "Shape::SetLocalPose: not finite", __LINE__);
    // The last argument asks the compound to recompute its local box for the new child pose.
    m_Actor.Compound().updateChildTransform(index, m_Actor.MassFrame().inverse() * ToBullet(pose), true);
    m_Actor.ChildMoved();
}

// Mass frame times the child's transform turns the stored child pose back into an actor-relative
// pose.
Pose BulletShape::GetLocalPose() const
{
    return FromBullet(m_Actor.MassFrame() * m_Actor.Compound().getChildTransform(index));
}

// The world pose is brought into the actor's frame by the inverse actor transform, then set as a
// local pose.
void BulletShape::SetGlobalPose(const Pose& pose)
{
    if (!pose.IsFinite())
        return m_Actor.Owner().SDKOwner().Report(kErrorInvalidParameter, "Shape::SetGlobalPose: not finite", __LINE__);
    SetLocalPose(FromBullet(m_Actor.ActorTransform().inverse() * ToBullet(pose)));
}

btTransform BulletShape::WorldTransform() const
{
    return m_Actor.Object().getWorldTransform() * m_Actor.Compound().getChildTransform(index);
}

// Bullet's box of the shape at its world transform, copied into a Bounds.
Bounds BulletShape::GetWorldBounds() const
{
    btVector3 low, high;
    GetBulletShape()->getAabb(WorldTransform(), low, high);
    Bounds bounds = EmptyBounds();
    Grow(bounds, low, high);
    return bounds;
}

void BulletShape::SetDimensions(const Vec3& halfExtents)
{
    // Calls on shapes that are not boxes are ignored without a report.
    if (m_Type != kShapeBox)
        return;
    // Zero half extents are accepted; negative or non-finite ones are reported and ignored.
    if (!IsFinite(halfExtents) || halfExtents.x < 0.0f || halfExtents.y < 0.0f || halfExtents.z < 0.0f)
        return m_Actor.Owner().SDKOwner().Report(kErrorInvalidParameter, "Shape::SetDimensions: not valid", __LINE__);
    m_Dimensions = halfExtents;
    RebuildPrimitive();
}

void BulletShape::SetRadius(float radius)
{
    if (m_Type != kShapeSphere && m_Type != kShapeCapsule)
        return;
    // Written as !(radius > 0) so that NaN is rejected along with zero and negative values.
    if (!(radius > 0.0f) || !std::isfinite(radius))
        return m_Actor.Owner().SDKOwner().Report(kErrorInvalidParameter, "Shape::SetRadius: not valid", __LINE__);
    m_Radius = radius;
    RebuildPrimitive();
}

void BulletShape::SetHeight(float height)
{
    if (m_Type != kShapeCapsule)
        return;
    // A height of zero is accepted and makes the capsule a sphere.
    if (!(height >= 0.0f) || !std::isfinite(height))
        return m_Actor.Owner().SDKOwner().Report(kErrorInvalidParameter, "Shape::SetHeight: not valid", __LINE__);
    m_Height = height;
    RebuildPrimitive();
}

// The nearest hit of a ray on one shape, with the triangle it hit.
class SingleShapeRayCallback final : public btCollisionWorld::ClosestRayResultCallback
{
public:
    // The ray runs between the two given points; Bullet reports the hit as a fraction of that
    // segment.
    SingleShapeRayCallback(const btVector3& from, const btVector3& to)
        : ClosestRayResultCallback(from, to)
    {
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        // The triangle index is recorded just before the base class accepts a result at least as
        // close as the best so far; shapes without triangle info give 0.
        if (result.m_hitFraction <= m_closestHitFraction)
            triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : 0;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    int triangle = 0;
};

// The hint flags and first-hit argument are not used; the nearest hit on this one shape is
// returned.
bool BulletShape::Raycast(const Ray& ray, float maxDistance, uint32_t, RaycastHit& hit, bool) const
{
    // Shapes with raycasting disabled, a non-positive or NaN distance, or a non-finite ray give no
    // hit.
    if ((m_Flags & kDisableRaycasting) != 0 || !(maxDistance > 0.0f) || !IsFinite(ray.origin) ||
        !IsFinite(ray.direction))
        return false;
    btVector3 direction = ToBullet(ray.direction);
    const btScalar length = direction.length();
    if (!(length > 1e-12f))
        return false;
    // The direction is made unit length so hit distances come out in world units.
    direction /= length;
    // A long ray is cut just past the farthest corner of the shape's box.
    const btVector3 origin = ToBullet(ray.origin);
    const Bounds bounds = GetWorldBounds();
    btScalar far = 0.0f;
    // Bits 0, 1 and 2 of the corner number pick the max or min on x, y and z, covering all eight
    // corners of the box.
    for (int corner = 0; corner < 8; ++corner)
    {
        const btVector3 point((corner & 1) ? bounds.max.x : bounds.min.x, (corner & 2) ? bounds.max.y : bounds.min.y,
                              (corner & 4) ? bounds.max.z : bounds.min.z);
        far = std::max(far, (point - origin).length());
    }
    // E.g. maxDistance 1e30 with every corner within 10 of the origin gives limit 11, keeping the
    // segment's far point close to the shape.
    const btScalar limit = std::min(btScalar(maxDistance), far + 1.0f);
    const btVector3 to = origin + direction * limit;
    SingleShapeRayCallback callback(origin, to);
    const btTransform world = WorldTransform();
    // Tests this single shape at its world transform against the segment, without going through
    // the world's broadphase.
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), origin),
                                    btTransform(btQuaternion::getIdentity(), to), &m_Actor.Object(), GetBulletShape(),
                                    world, callback);
    if (!callback.hasHit())
        return false;
    hit = RaycastHit();
    hit.shape = const_cast<BulletShape*>(this);
    // The hit fraction is along the segment of length limit: e.g. fraction 0.5 with limit 11 gives
    // distance 5.5.
    hit.distance = callback.m_closestHitFraction * limit;
    hit.worldImpact = FromBullet(origin + direction * hit.distance);
    hit.worldNormal = FromBullet(callback.m_hitNormalWorld.normalized());
    hit.materialIndex = m_Material;
    // Triangle meshes also report the triangle hit and the impact's barycentric coordinates on it.
    if (m_TriangleMesh != nullptr && callback.triangle >= 0 &&
        uint32_t(callback.triangle) < m_TriangleMesh->GetTriangleCount())
    {
        hit.faceID = uint32_t(callback.triangle);
        const uint32_t* t = m_TriangleMesh->GetTriangles() + size_t(hit.faceID) * 3;
        const Vec3* v = m_TriangleMesh->GetVertices();
        const btVector3 p0 = ToBullet(v[t[0]]), p1 = ToBullet(v[t[1]]), p2 = ToBullet(v[t[2]]);
        // The impact point is taken into the mesh's own frame, where its vertices are stored.
        const btVector3 local = world.invXform(ToBullet(hit.worldImpact));
        const btVector3 e0 = p1 - p0, e1 = p2 - p0, e2 = local - p0;
        const btScalar d00 = e0.dot(e0), d01 = e0.dot(e1), d11 = e1.dot(e1), d20 = e2.dot(e0), d21 = e2.dot(e1);
        // A degenerate triangle gives a zero denominator, and u and v keep their default values.
        const btScalar denominator = d00 * d11 - d01 * d01;
        if (denominator != 0.0f)
        {
            // Solves impact = p0 + u e0 + v e1: for the triangle (0,0,0), (1,0,0), (0,1,0) and an
            // impact at (0.25,0.5,0), u = 0.25 and v = 0.5.
            hit.u = (d11 * d20 - d01 * d21) / denominator;
            hit.v = (d00 * d21 - d01 * d20) / denominator;
        }
    }
    return true;
}

// ---- actor implementation --------------------------------------------------------------------------------------

BulletActor::BulletActor(BulletScene& scene, const ActorDesc& desc)
    : m_Scene(scene)
    , m_Group(desc.group)
    , m_Mass(desc.body != nullptr ? desc.body->mass : 0.0f)
{
    userData = desc.userData;
    // The compound keeps a tree over its children, sized up front for the described shape count.
    m_Compound = std::make_unique<btCompoundShape>(true, int(desc.shapeCount));
    m_Empty = std::make_unique<btEmptyShape>();
    const btTransform pose = ToBullet(desc.globalPose);
    if (desc.body != nullptr)
    {
        const BodyDesc& body = *desc.body;
        m_Inertia = ToBullet(body.massSpaceInertia);
        m_MassFrame = ToBullet(body.massLocalPose);
        m_BodyFlags = body.flags;
        m_LinearDamping = body.linearDamping;
        m_AngularDamping = body.angularDamping;
        // The body starts with the empty shape and no motion state; AddChild swaps in the compound
        // when the first shape arrives.
        btRigidBody::btRigidBodyConstructionInfo info(m_Mass, nullptr, m_Empty.get(), m_Inertia);
        const BulletSDK& sdk = scene.SDKOwner();
        // A negative value in the description means the SDK default, which is stored squared: e.g.
        // 0.15 * 0.15 becomes a threshold of 0.15.
        info.m_linearSleepingThreshold = body.sleepLinearVelocity >= 0.0f
                                             ? body.sleepLinearVelocity
                                             : std::sqrt(sdk.GetParameter(kDefaultSleepLinearVelocitySquared));
        info.m_angularSleepingThreshold = body.sleepAngularVelocity >= 0.0f
                                              ? body.sleepAngularVelocity
                                              : std::sqrt(sdk.GetParameter(kDefaultSleepAngularVelocitySquared));
        auto made = std::make_unique<btRigidBody>(info);
        m_Body = made.get();
        m_Object = std::move(made);
        // Bullet gets damping clamped to 0..1, while the unclamped values are kept and returned by
        // the getters.
        m_Body->setDamping(std::clamp(m_LinearDamping, 0.0f, 1.0f), std::clamp(m_AngularDamping, 0.0f, 1.0f));
        // The body's transform is the actor pose times the mass frame, i.e. the centre of mass in
        // the world.
        m_Body->setCenterOfMassTransform(pose * m_MassFrame);
        // Needs the body to exist: it sets the frozen axes, kinematic mass and gravity from the
        // flags.
        ApplyMassProperties();
        m_Body->setLinearVelocity(ToBullet(body.linearVelocity));
        m_Body->setAngularVelocity(ToBullet(body.angularVelocity));
        // Kinematic bodies never deactivate; otherwise the deactivation time is set so the body
        // may sleep after wakeUpCounter more seconds of slow motion, floored at zero.
        if (IsKinematic())
            m_Body->forceActivationState(DISABLE_DEACTIVATION);
        else if (body.sleeping)
            m_Body->forceActivationState(ISLAND_SLEEPING);
        else
            m_Body->setDeactivationTime(std::max(0.0f, gDeactivationTime - body.wakeUpCounter));
    }
    else
    {
        // A static actor's object uses the compound directly; its interpolation transform is set
        // too so it is drawn at the same pose.
        m_Object = std::make_unique<btCollisionObject>();
        m_Object->setCollisionShape(m_Compound.get());
        m_Object->setWorldTransform(pose);
        m_Object->setInterpolationWorldTransform(pose);
    }
    m_Object->setUserPointer(this);
    // The custom material flag makes Bullet call CombineContactMaterials for this object's new
    // contact points.
    m_Object->setCollisionFlags(m_Object->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                                (m_Body == nullptr ? btCollisionObject::CF_STATIC_OBJECT : 0));
    // A body goes into the world at once, on its empty shape; a static actor is added by AddChild
    // only once it has a shape.
    if (m_Body != nullptr)
        AddToWorld();
    for (uint32_t i = 0; i < desc.shapeCount; ++i)
        CreateShape(desc.shapes[i]);
    // With a total mass given and density 0, the body keeps its mass while its centre and inertia
    // come from the shapes; a mass of 0 leaves the described inertia and mass frame.
    if (m_Body != nullptr && desc.shapeCount != 0)
        UpdateMassFromShapes(0.0f, m_Mass);
}

BulletActor::~BulletActor()
{
    // Must come before the shapes are released, so releasing the last shape does not re-add the
    // body.
    m_Dying = true;
    RemoveFromWorld();
    while (!m_Shapes.empty())
        ReleaseShape(*m_Shapes.back());
}

Scene& BulletActor::GetScene() const
{
    return m_Scene;
}

void BulletActor::AddToWorld()
{
    if (m_InWorld || m_Dying)
        return;
    // addRigidBody picks Bullet's default filter from the body's state: dynamic bodies take the
    // default group and collide with all, while static and kinematic ones take the static group.
    if (m_Body != nullptr)
    {
        // A body without shapes moves but meets nothing.
        m_Body->setCollisionShape(m_Shapes.empty() ? static_cast<btCollisionShape*>(m_Empty.get()) : m_Compound.get());
        m_Scene.World().addRigidBody(m_Body);
    }
    else if (!m_Shapes.empty())
        m_Scene.World().addCollisionObject(m_Object.get(), btBroadphaseProxy::StaticFilter,
                                           btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    else
        return;
    m_InWorld = true;
}

void BulletActor::RemoveFromWorld()
{
    // Calling this when not in the world does nothing.
    if (!m_InWorld)
        return;
    if (m_Body != nullptr)
        m_Scene.World().removeRigidBody(m_Body);
    else
        m_Scene.World().removeCollisionObject(m_Object.get());
    m_InWorld = false;
}

Shape* BulletActor::CreateShape(const ShapeDesc& desc)
{
    if (!desc.IsValid())
    {
        m_Scene.SDKOwner().Report(kErrorInvalidParameter, "Actor::CreateShape: the shape description is not valid",
                                  __LINE__);
        return nullptr;
    }
    // Owned through m_Shapes and deleted by ReleaseShape.
    auto* shape = new BulletShape(*this, desc);
    AddChild(*shape, ToBullet(desc.localPose));
    // Continuous collision is set up only for bodies, when the shape names a skeleton and the SDK
    // parameter is non-zero; a later shape with a skeleton overrides the radius.
    if (m_Body != nullptr && desc.ccdSkeleton != nullptr && m_Scene.SDKOwner().GetParameter(kContinuousCD) != 0.0f)
    {
        const float radius = static_cast<BulletCCDSkeleton*>(desc.ccdSkeleton)->SweptRadius();
        m_Body->setCcdMotionThreshold(radius);
        m_Body->setCcdSweptSphereRadius(radius);
    }
    return shape;
}

void BulletActor::AddChild(BulletShape& shape, const btTransform& local)
{
    // A body's first shape replaces its empty one.
    if (m_Body != nullptr && m_Shapes.empty())
        RemoveFromWorld();
    // The new shape takes the next slot, matching the index the compound gives its new child.
    shape.index = int(m_Shapes.size());
    m_Shapes.push_back(&shape);
    // The pose given is relative to the actor and is stored relative to the mass frame.
    m_Compound->addChildShape(m_MassFrame.inverse() * local, shape.GetBulletShape());
    // Does nothing if the actor is already in the world; otherwise adds it now that a shape
    // exists.
    AddToWorld();
    UpdateTriggerResponse();
    ChildrenChanged();
}

void BulletActor::ReplaceChild(BulletShape& shape)
{
    // The child record is rewritten in place so the shape keeps its index and pose.
    btCompoundShapeChild& child = m_Compound->getChildList()[shape.index];
    child.m_childShape = shape.GetBulletShape();
    child.m_childShapeType = child.m_childShape->getShapeType();
    child.m_childMargin = child.m_childShape->getMargin();
    // Re-setting the same transform makes the compound refresh this child's bounds and its own.
    m_Compound->updateChildTransform(shape.index, child.m_transform, true);
    // Cached collision algorithms were built for the old child shape, so the pairs are dropped and
    // rebuilt.
    ChildrenChanged();
}

void BulletActor::ReleaseShape(Shape& released)
{
    auto& shape = static_cast<BulletShape&>(released);
    // A shape of another actor is reported and left alone.
    if (&shape.GetActor() != this)
        return m_Scene.SDKOwner().Report(kErrorInvalidOperation, "Actor::ReleaseShape: not a shape of this actor",
                                         __LINE__);
    const int index = shape.index;
    // The pairs are dropped before the child goes, since their cached algorithms keep per-child
    // state.
    if (m_InWorld)
        m_Scene.ForgetPairs(*m_Object);
    // The compound moves its last child into the freed place; the shape list does the same.
    m_Compound->removeChildShapeByIndex(index);
    // E.g. removing shape 1 of A, B, C, D leaves A, D, C with D's index set to 1; removing the
    // last shape just pops it.
    m_Shapes[size_t(index)] = m_Shapes.back();
    m_Shapes[size_t(index)]->index = index;
    m_Shapes.pop_back();
    // Deleted only after the lists are updated; the destructor clears the shape from the scene's
    // reports and lowers the mesh count.
    delete &shape;
    if (m_Shapes.empty())
    {
        // A static actor with no shapes leaves the world; a body returns on its empty shape,
        // unless the actor is being destroyed.
        RemoveFromWorld();
        if (m_Body != nullptr)
            AddToWorld();
    }
    else
    {
        // The compound's box is recomputed without the removed child.
        m_Compound->recalculateLocalAabb();
        UpdateTriggerResponse();
        ChildrenChanged();
    }
}

void BulletActor::ChildrenChanged()
{
    if (!m_InWorld)
        return;
    // Drops the pairs and their cached algorithms, then updates the broadphase box so new pairs
    // are found.
    m_Scene.ForgetPairs(*m_Object);
    m_Scene.World().updateSingleAabb(m_Object.get());
}

void BulletActor::ChildMoved()
{
    // Only the broadphase box changes; the existing pairs are kept.
    if (m_InWorld)
        m_Scene.World().updateSingleAabb(m_Object.get());
}

void BulletActor::Reinsert()
{
    if (!m_InWorld)
        return;
    // Bodies resting on this object are woken before its pairs disappear.
    m_Scene.WakeTouching(*m_Object);
    RemoveFromWorld();
    AddToWorld();
}

bool BulletActor::GroupsCollide(const BulletActor& other) const
{
    // True when any shape pair's groups collide; an actor with no shapes collides with nothing
    // here.
    for (const BulletShape* a : m_Shapes)
        for (const BulletShape* b : other.m_Shapes)
            if (m_Scene.GetGroupCollisionFlag(a->GetGroup(), b->GetGroup()))
                return true;
    return false;
}

void BulletActor::UpdateTriggerResponse()
{
    // An actor of trigger shapes only reports: it has no contact response.
    bool allTriggers = !m_Shapes.empty();
    for (const BulletShape* shape : m_Shapes)
        allTriggers = allTriggers && shape->IsTrigger();
    int flags = m_Object->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    m_Object->setCollisionFlags(flags | (allTriggers ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
}

void BulletActor::SetBodyTransform(const btTransform& actor)
{
    // The object is placed at the mass frame, so the actor transform is followed by the mass
    // frame.
    const btTransform world = actor * m_MassFrame;
    // setCenterOfMassTransform moves a body's world and interpolation transforms together; a
    // static object sets both itself.
    if (m_Body != nullptr)
        m_Body->setCenterOfMassTransform(world);
    else
    {
        m_Object->setWorldTransform(world);
        m_Object->setInterpolationWorldTransform(world);
    }
    ChildMoved();
}

void BulletActor::SetGlobalPose(const Pose& pose)
{
    if (!pose.IsFinite())
        return m_Scene.SDKOwner().Report(kErrorInvalidParameter, "Actor::SetGlobalPose: not finite", __LINE__);
    SetBodyTransform(ToBullet(pose));
    // Wakes a body after a teleport; static actors ignore the wake.
    Activate();
}

void BulletActor::SetGlobalPosition(const Vec3& position)
{
    // Only the position changes; the current orientation is kept.
    Pose pose = GetGlobalPose();
    pose.position = position;
    SetGlobalPose(pose);
}

void BulletActor::SetGlobalOrientationQuat(const Quat& rotation)
{
    SetGlobalPose(Pose::FromQuat(rotation, GetGlobalPose().position));
}

void BulletActor::MoveGlobalPose(const Pose& pose)
{
    // Only kinematic bodies queue a move; any other actor is simply placed at the pose at once.
    if (!IsKinematic())
        return SetGlobalPose(pose);
    if (!pose.IsFinite())
        return m_Scene.SDKOwner().Report(kErrorInvalidParameter, "Actor::MoveGlobalPose: not finite", __LINE__);
    // Applied by ApplyMoveTarget at the next Simulate with elapsed time above zero.
    m_MoveTarget = ToBullet(pose);
    m_HasMoveTarget = true;
}

void BulletActor::MoveGlobalPosition(const Vec3& position)
{
    // Starts from a pending target when there is one, so a position move and an orientation move
    // in the same frame combine.
    Pose pose = m_HasMoveTarget ? FromBullet(m_MoveTarget) : GetGlobalPose();
    pose.position = position;
    MoveGlobalPose(pose);
}

void BulletActor::MoveGlobalOrientationQuat(const Quat& rotation)
{
    const Pose pose = m_HasMoveTarget ? FromBullet(m_MoveTarget) : GetGlobalPose();
    MoveGlobalPose(Pose::FromQuat(rotation, pose.position));
}

void BulletActor::ApplyMoveTarget()
{
    if (!m_HasMoveTarget || !IsKinematic())
        return;
    // The world transform alone: the step derives the body's velocity from where it was.
    m_Body->setWorldTransform(m_MoveTarget * m_MassFrame);
    // One target per step: without a new move the body stays where it was put.
    m_HasMoveTarget = false;
    ChildMoved();
}

void BulletActor::ClampAngularVelocity(float maximum)
{
    // Only awake dynamic bodies are limited, and only by a positive maximum.
    if (m_Body == nullptr || IsKinematic() || !(maximum > 0.0f))
        return;
    const btVector3 velocity = m_Body->getAngularVelocity();
    const btScalar speed = velocity.length();
    // The direction is kept and the speed scaled down: e.g. maximum 7 with speed 14 halves the
    // angular velocity.
    if (speed > maximum)
        m_Body->setAngularVelocity(velocity * (maximum / speed));
}

bool BulletActor::IsSleeping() const
{
    return m_Body != nullptr && m_Body->getActivationState() == ISLAND_SLEEPING;
}

void BulletActor::WakeUp(float wakeCounter)
{
    // Static and kinematic actors ignore wake-ups.
    if (m_Body == nullptr || IsKinematic())
        return;
    m_Body->forceActivationState(ACTIVE_TAG);
    // Sets the time already spent slow so that the body may sleep after wakeCounter more seconds:
    // with the SDK's deactivation time equal to the default counter, Activate sets it to 0.
    m_Body->setDeactivationTime(std::max(0.0f, gDeactivationTime - wakeCounter));
}

void BulletActor::Activate()
{
    WakeUp(kDefaultWakeUpCounter);
}

void BulletActor::PutToSleep()
{
    if (m_Body == nullptr || IsKinematic())
        return;
    // Velocities are cleared so the body does not drift when it wakes.
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Body->forceActivationState(ISLAND_SLEEPING);
}

void BulletActor::SetBodyFlags(uint32_t flags)
{
    if (m_Body == nullptr)
        return;
    // The kinematic state before the change decides whether the switch handling below runs.
    const bool wasKinematic = IsKinematic();
    m_BodyFlags = flags;
    // Frozen axes and gravity may change with any flag, so the mass properties are applied every
    // time.
    ApplyMassProperties();
    if (wasKinematic == IsKinematic())
        return;
    // A pending kinematic move does not survive a switch in either direction.
    m_HasMoveTarget = false;
    if (IsKinematic())
        m_Body->forceActivationState(DISABLE_DEACTIVATION);
    else
    {
        // A body that stops being kinematic wakes with a fresh deactivation timer.
        m_Body->forceActivationState(ACTIVE_TAG);
        m_Body->setDeactivationTime(0.0f);
    }
    // Kinematic bodies filter like static ones in the broadphase.
    Reinsert();
}

void BulletActor::ApplyMassProperties()
{
    // A frozen axis gets factor 0, so the solver neither moves nor turns the body along it.
    const auto axis = [this](uint32_t flag) { return (m_BodyFlags & flag) != 0 ? 0.0f : 1.0f; };
    m_Body->setLinearFactor(
        btVector3(axis(kBodyFrozenPositionX), axis(kBodyFrozenPositionY), axis(kBodyFrozenPositionZ)));
    m_Body->setAngularFactor(
        btVector3(axis(kBodyFrozenRotationX), axis(kBodyFrozenRotationY), axis(kBodyFrozenRotationZ)));
    int collisionFlags = 0;
    if (IsKinematic())
    {
        // Zero mass makes Bullet treat the body as immovable and marks it static, so the static
        // flag is cleared again and the kinematic flag set.
        m_Body->setMassProps(0.0f, btVector3(0, 0, 0));
        collisionFlags = (m_Body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                         ~btCollisionObject::CF_STATIC_OBJECT;
    }
    else
    {
        m_Body->setMassProps(m_Mass, m_Inertia);
        collisionFlags = m_Body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    m_Body->setCollisionFlags(collisionFlags);
    // Kinematic bodies never feel gravity; the disable flag stops a later world SetGravity from
    // handing this body the world's gravity.
    const bool gravity = (m_BodyFlags & kBodyDisableGravity) == 0 && !IsKinematic();
    m_Body->setFlags(gravity ? (m_Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY)
                             : (m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY));
    m_Body->setGravity(gravity ? m_Scene.World().getGravity() : btVector3(0, 0, 0));
    // Refreshes the world-space inverse inertia from the new local inertia and the current
    // orientation.
    m_Body->updateInertiaTensor();
}

void BulletActor::SetMassFrame(const btTransform& frame)
{
    // The actor pose is read while the old mass frame is still in place, so it can be restored
    // after.
    const btTransform actor = ActorTransform();
    const btTransform inverse = frame.inverse();
    for (int i = 0; i < m_Compound->getNumChildShapes(); ++i)
        m_Compound->updateChildTransform(i, inverse * (m_MassFrame * m_Compound->getChildTransform(i)), false);
    m_Compound->recalculateLocalAabb();
    m_MassFrame = frame;
    // Velocities are read before the body is moved and set back after it.
    const btVector3 linear = m_Body->getLinearVelocity(), angular = m_Body->getAngularVelocity();
    SetBodyTransform(actor);
    m_Body->setLinearVelocity(linear);
    m_Body->setAngularVelocity(angular);
}

// Volume of a shape for the mass split; meshes count their box.
btScalar ShapeVolume(const BulletShape& shape, const btVector3& boxHalfExtents)
{
    // Volumes only weigh the shapes against each other, so a mesh's box volume is an
    // approximation.
    constexpr btScalar kPi = btScalar(3.14159265358979);
    switch (shape.GetType())
    {
    case kShapeBox:
    {
        const Vec3 d = shape.GetDimensions();
        // Dimensions are half extents: e.g. (1, 2, 3) gives 2 * 4 * 6 = 48.
        return 8.0f * d.x * d.y * d.z;
    }
    case kShapeSphere:
        return 4.0f / 3.0f * kPi * std::pow(shape.GetRadius(), 3.0f);
    case kShapeCapsule:
    {
        const btScalar r = shape.GetRadius();
        // A cylinder of the capsule's height plus a whole sphere from the two caps: r 1, height 2
        // give 2π + 4π/3 ≈ 10.47.
        return kPi * r * r * shape.GetHeight() + 4.0f / 3.0f * kPi * r * r * r;
    }
    default:
        return 8.0f * boxHalfExtents.x() * boxHalfExtents.y() * boxHalfExtents.z();
    }
}

void BulletActor::UpdateMassFromShapes(float density, float totalMass)
{
    if (m_Body == nullptr)
        return;
    // The contribution of one solid shape: its volume, its centre in the actor frame, its
    // orientation, and its inertia for unit mass about its own axes.
    struct Part
    {
        btScalar volume;
        btVector3 centre;
        btMatrix3x3 rotation;
        btVector3 inertia; // for unit mass
    };
    std::vector<Part> parts;
    btScalar volume = 0.0f;
    for (const BulletShape* shape : m_Shapes)
    {
        // Trigger shapes add no mass.
        if (shape->IsTrigger())
            continue;
        const btTransform local = ToBullet(shape->GetLocalPose());
        btVector3 low, high;
        // The shape's box in its own frame; its middle, taken into the actor frame, is the part's
        // centre.
        shape->GetBulletShape()->getAabb(btTransform::getIdentity(), low, high);
        const btVector3 half = 0.5f * (high - low);
        Part part{ShapeVolume(*shape, half), local * (0.5f * (low + high)), local.getBasis(), btVector3(0, 0, 0)};
        // Primitives take Bullet's own unit-mass inertia; meshes use their box's.
        if (shape->Is(kShapeBox) || shape->Is(kShapeSphere) || shape->Is(kShapeCapsule))
            shape->GetBulletShape()->calculateLocalInertia(1.0f, part.inertia);
        else
        {
            // The box of a mesh.
            const btVector3 size = 2.0f * half;
            // Inertia of a solid box per unit mass: e.g. a 2 by 2 by 2 box gives (4 + 4) / 12 ≈
            // 0.667 on each axis.
            part.inertia =
                btVector3(size.y() * size.y() + size.z() * size.z(), size.x() * size.x() + size.z() * size.z(),
                          size.x() * size.x() + size.y() * size.y()) /
                12.0f;
        }
        volume += part.volume;
        parts.push_back(part);
    }
    // A positive total mass wins; otherwise density times the summed volume gives the mass.
    const float mass = totalMass > 0.0f ? totalMass : density * volume;
    // No solid shapes, no volume or no positive mass: mass, inertia and mass frame all stay as
    // they were.
    if (parts.empty() || !(volume > 0.0f) || !(mass > 0.0f))
        return;
    btVector3 centre(0, 0, 0);
    // Volume-weighted mean of the centres: two equal boxes at x 0 and x 2 give x 1.
    for (const Part& part : parts)
        centre += part.centre * (part.volume / volume);
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const Part& part : parts)
    {
        // Mass is split by volume, so equal boxes get equal halves.
        const btScalar partMass = mass * part.volume / volume;
        // The part's diagonal inertia turned into the actor frame by its rotation.
        const btMatrix3x3 own = part.rotation.scaled(part.inertia * partMass) * part.rotation.transpose();
        const btVector3 d = part.centre - centre;
        const btScalar d2 = d.length2();
        // Parallel-axis term m(|d|² I − d dᵀ): a part of mass 2 at d (1,0,0) adds 0 about x and 2
        // about y and z.
        const btMatrix3x3 shift(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(), d2 - d.y() * d.y(),
                                -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z());
        for (int row = 0; row < 3; ++row)
            tensor[row] += own[row] + shift[row] * partMass;
    }
    btMatrix3x3 axes;
    axes.setIdentity();
    // Jacobi sweeps, at most 20 with threshold 1e-6, leave the tensor diagonal and put the
    // principal axes in the columns of axes.
    tensor.diagonalize(axes, btScalar(1e-6), 20);
    m_Mass = mass;
    m_Inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
    // The new mass frame has its origin at the centre and its basis on the principal axes;
    // ApplyMassProperties then hands the new mass and inertia to Bullet.
    SetMassFrame(btTransform(axes, centre));
    ApplyMassProperties();
}

void BulletActor::SetMass(float mass)
{
    // A non-positive or non-finite mass is ignored without a report; a kinematic body stores the
    // mass but still gives Bullet zero.
    if (m_Body == nullptr || !(mass > 0.0f) || !std::isfinite(mass))
        return;
    m_Mass = mass;
    ApplyMassProperties();
}

void BulletActor::SetMassSpaceInertiaTensor(const Vec3& inertia)
{
    if (m_Body == nullptr || !IsFinite(inertia))
        return;
    // Taken as the diagonal about the current mass frame's axes.
    m_Inertia = ToBullet(inertia);
    ApplyMassProperties();
}

void BulletActor::SetCMassOffsetLocalPosition(const Vec3& position)
{
    if (m_Body == nullptr || !IsFinite(position))
        return;
    btTransform frame = m_MassFrame;
    // Only the centre moves; the principal axes are kept.
    frame.setOrigin(ToBullet(position));
    SetMassFrame(frame);
}

void BulletActor::SetLinearVelocity(const Vec3& velocity)
{
    if (m_Body == nullptr || !IsFinite(velocity))
        return;
    m_Body->setLinearVelocity(ToBullet(velocity));
    // Setting zero does not wake a sleeping body; any other velocity does.
    if (!m_Body->getLinearVelocity().isZero())
        Activate();
}

Vec3 BulletActor::GetLinearVelocity() const
{
    return m_Body != nullptr ? FromBullet(m_Body->getLinearVelocity()) : Vec3{};
}

void BulletActor::SetAngularVelocity(const Vec3& velocity)
{
    if (m_Body == nullptr || !IsFinite(velocity))
        return;
    m_Body->setAngularVelocity(ToBullet(velocity));
    if (!m_Body->getAngularVelocity().isZero())
        Activate();
}

Vec3 BulletActor::GetAngularVelocity() const
{
    return m_Body != nullptr ? FromBullet(m_Body->getAngularVelocity()) : Vec3{};
}

Vec3 BulletActor::GetPointVelocity(const Vec3& worldPoint) const
{
    if (m_Body == nullptr)
        return Vec3{};
    // Bullet wants the point relative to the centre of mass in world orientation.
    return FromBullet(m_Body->getVelocityInLocalPoint(ToBullet(worldPoint) - m_Body->getCenterOfMassPosition()));
}

btVector3 BulletActor::ToWorldDirection(const Vec3& local) const
{
    // Turned by the actor's orientation, not the mass frame's.
    return ActorTransform().getBasis() * ToBullet(local);
}

void BulletActor::AddForce(const Vec3& force, int mode, bool wakeUp)
{
    // Static, kinematic and non-finite inputs are ignored.
    if (m_Body == nullptr || IsKinematic() || !IsFinite(force))
        return;
    const btVector3 f = ToBullet(force);
    switch (mode)
    {
    case kForceModeForce:
        // Forces gather on the body until the next step integrates them.
        m_Body->applyCentralForce(f);
        break;
    case kForceModeImpulse:
        m_Body->applyCentralImpulse(f);
        break;
    case kForceModeVelocityChange:
        // Added straight to the velocity, scaled by the linear factor so frozen axes stay still.
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() + f * m_Body->getLinearFactor());
        break;
    case kForceModeAcceleration:
        // Acceleration times mass gives the force.
        m_Body->applyCentralForce(f * m_Mass);
        break;
    default:
        // An unknown mode is reported and the body is not woken.
        return m_Scene.SDKOwner().Report(kErrorInvalidParameter, "Actor::AddForce: no such force mode", __LINE__);
    }
    if (wakeUp)
        Activate();
}

void BulletActor::AddTorque(const Vec3& torque, int mode, bool wakeUp)
{
    if (m_Body == nullptr || IsKinematic() || !IsFinite(torque))
        return;
    const btVector3 t = ToBullet(torque);
    switch (mode)
    {
    case kForceModeForce:
        m_Body->applyTorque(t);
        break;
    case kForceModeImpulse:
        m_Body->applyTorqueImpulse(t);
        break;
    case kForceModeVelocityChange:
        // Scaled by the angular factor so frozen rotation axes stay still.
        m_Body->setAngularVelocity(m_Body->getAngularVelocity() + t * m_Body->getAngularFactor());
        break;
    case kForceModeAcceleration:
    {
        const btMatrix3x3& rotation = m_Body->getWorldTransform().getBasis();
        // World inertia R diag(I) Rᵀ from the body's current orientation, times the angular
        // acceleration, gives the torque.
        m_Body->applyTorque(rotation.scaled(m_Inertia) * rotation.transpose() * t);
        break;
    }
    default:
        return m_Scene.SDKOwner().Report(kErrorInvalidParameter, "Actor::AddTorque: no such force mode", __LINE__);
    }
    if (wakeUp)
        Activate();
}

void BulletActor::AddLocalForce(const Vec3& force, int mode, bool wakeUp)
{
    AddForce(FromBullet(ToWorldDirection(force)), mode, wakeUp);
}

void BulletActor::AddLocalTorque(const Vec3& torque, int mode, bool wakeUp)
{
    AddTorque(FromBullet(ToWorldDirection(torque)), mode, wakeUp);
}

void BulletActor::AddForceAtPos(const Vec3& force, const Vec3& worldPosition, int mode, bool wakeUp)
{
    if (m_Body == nullptr || IsKinematic() || !IsFinite(force) || !IsFinite(worldPosition))
        return;
    // The force through the centre, then the torque of its arm: a force (0,0,1) one unit along +x
    // from the centre gives torque (0,-1,0).
    AddForce(force, mode, wakeUp);
    const btVector3 arm = ToBullet(worldPosition) - m_Body->getCenterOfMassPosition();
    AddTorque(FromBullet(arm.cross(ToBullet(force))), mode, wakeUp);
}

void BulletActor::SetLinearDamping(float damping)
{
    if (m_Body == nullptr)
        return;
    m_LinearDamping = damping;
    // Bullet gets both values clamped to 0..1; the unclamped values are kept for the getters.
    m_Body->setDamping(std::clamp(m_LinearDamping, 0.0f, 1.0f), std::clamp(m_AngularDamping, 0.0f, 1.0f));
}

void BulletActor::SetAngularDamping(float damping)
{
    if (m_Body == nullptr)
        return;
    m_AngularDamping = damping;
    m_Body->setDamping(std::clamp(m_LinearDamping, 0.0f, 1.0f), std::clamp(m_AngularDamping, 0.0f, 1.0f));
}

bool BulletActor::SaveBodyToDesc(BodyDesc& desc) const
{
    if (m_Body == nullptr)
        return false;
    desc.mass = m_Mass;
    desc.massSpaceInertia = FromBullet(m_Inertia);
    desc.massLocalPose = FromBullet(m_MassFrame);
    desc.linearVelocity = FromBullet(m_Body->getLinearVelocity());
    desc.angularVelocity = FromBullet(m_Body->getAngularVelocity());
    desc.linearDamping = m_LinearDamping;
    desc.angularDamping = m_AngularDamping;
    desc.flags = m_BodyFlags;
    // The inverse of the constructor's formula, so saving and loading a body keeps its remaining
    // time awake.
    desc.wakeUpCounter = std::max(0.0f, gDeactivationTime - m_Body->getDeactivationTime());
    // The actual thresholds are saved, so a reload reproduces them instead of falling back to the
    // defaults.
    desc.sleepLinearVelocity = m_Body->getLinearSleepingThreshold();
    desc.sleepAngularVelocity = m_Body->getAngularSleepingThreshold();
    desc.sleeping = IsSleeping();
    // The scene's solver count is saved; bodies have none of their own.
    desc.solverIterationCount = uint32_t(m_Scene.World().getSolverInfo().m_numIterations);
    return true;
}

// ---- scene implementation --------------------------------------------------------------------------------------

BulletScene::BulletScene(BulletSDK& sdk, const SceneDesc& desc)
    : m_SDK(sdk)
    , m_Flags(desc.flags)
{
    // Every group pair starts colliding.
    for (auto& row : m_GroupCollides)
        for (bool& entry : row)
            entry = true;
    m_Configuration = std::make_unique<btDefaultCollisionConfiguration>();
    m_Dispatcher = std::make_unique<btCollisionDispatcher>(m_Configuration.get());
    m_Broadphase = std::make_unique<btDbvtBroadphase>();
    m_Solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_World = std::make_unique<btDiscreteDynamicsWorld>(m_Dispatcher.get(), m_Broadphase.get(), m_Solver.get(),
                                                        m_Configuration.get());
    // From here on, every broadphase pair passes the group tests.
    m_World->getPairCache()->setOverlapFilterCallback(&m_Filter);
    m_World->setGravity(ToBullet(desc.gravity));
    // The world's user info is set to this scene, which both tick callbacks read back; the true
    // call registers the callback that runs before each substep.
    m_World->setInternalTickCallback(&BulletScene::PreTick, this, true);
    m_World->setInternalTickCallback(&BulletScene::PostTick, this, false);
    // Material 0, the scene's default.
    m_Materials.push_back(std::make_unique<BulletMaterial>(m_SDK, 0, MaterialDesc()));
}

BulletScene::~BulletScene()
{
    // Joints go first as they refer to bodies, then actors, which leave the world in their
    // destructors, then the world itself.
    m_Joints.clear();
    m_Actors.clear();
    m_World.reset();
}

void BulletScene::Simulate(float elapsed)
{
    // Negative, NaN and infinite times are reported and nothing runs.
    if (!(elapsed >= 0.0f) || !std::isfinite(elapsed))
        return m_SDK.Report(kErrorInvalidParameter, "Scene::Simulate: the elapsed time is not valid", __LINE__);
    // Kinematic moves are applied only when time passes.
    if (elapsed > 0.0f)
        for (const auto& actor : m_Actors)
            actor->ApplyMoveTarget();
    // With zero substeps Bullet steps once by exactly the elapsed time; otherwise it runs fixed
    // substeps, e.g. elapsed 1/30 with a timestep of 1/60 gives two.
    if (m_TimingMethod == kTimeStepVariable)
        m_World->stepSimulation(elapsed, 0);
    else
        m_World->stepSimulation(elapsed, int(m_MaxIterations), m_MaxTimestep);
    if (elapsed > 0.0f)
    {
        // Applied once per Simulate, after all substeps.
        const float maximum = m_SDK.GetParameter(kMaxAngularVelocity);
        for (const auto& actor : m_Actors)
            actor->ClampAngularVelocity(maximum);
    }
    else
        // No step ran: the contacts of the poses as they are.
        m_World->performDiscreteCollisionDetection();
    // Reports are appended to the pending lists and wait for FetchResults, so several Simulate
    // calls may queue several steps' reports.
    FindContacts(elapsed);
    FindTriggers();
}

bool BulletScene::FetchResults()
{
    // The lists are taken first: a report may change the scene.
    std::vector<PendingTrigger> triggers;
    triggers.swap(m_PendingTriggers);
    std::vector<std::pair<ContactPair, uint32_t>> contacts;
    contacts.swap(m_PendingContacts);
    std::vector<PendingBreak> breaks;
    breaks.swap(m_PendingBreaks);
    if (m_TriggerReport != nullptr)
        for (const PendingTrigger& trigger : triggers)
            m_TriggerReport->OnTrigger(*trigger.trigger, *trigger.other, trigger.status);
    if (m_ContactReport != nullptr)
        for (auto& contact : contacts)
            m_ContactReport->OnContactNotify(contact.first, contact.second);
    // Joint breaks come after the trigger and contact reports.
    for (const PendingBreak& broken : breaks)
    {
        // A report before may have released it.
        const bool live =
            std::any_of(m_Joints.begin(), m_Joints.end(),
                        [&](const std::unique_ptr<bullet::BulletJoint>& j) { return j.get() == broken.joint; });
        // A joint is released only when the notify callback returns true; PostTick may queue a
        // joint more than once in one Simulate, and a released joint no longer matches here.
        if (live && m_UserNotify != nullptr && m_UserNotify->OnJointBreak(broken.impulse, *broken.joint))
            ReleaseJoint(*broken.joint);
    }
    return true;
}

void BulletScene::PreTick(btDynamicsWorld* world, btScalar step)
{
    auto* scene = static_cast<BulletScene*>(world->getWorldUserInfo());
    // Each joint prepares for the substep about to run.
    for (const auto& joint : scene->m_Joints)
        joint->PreStep(step);
}

void BulletScene::PostTick(btDynamicsWorld* world, btScalar step)
{
    auto* scene = static_cast<BulletScene*>(world->getWorldUserInfo());
    for (const auto& joint : scene->m_Joints)
    {
        float impulse = 0.0f;
        // Checked after every substep, so a break is queued as soon as its substep ends.
        if (joint->CheckBreak(step, impulse))
            scene->m_PendingBreaks.push_back({joint.get(), impulse});
    }
}

bool BulletScene::ResolveJointEnd(Actor* actor, bullet::JointEnd& end) const
{
    // Cleared first, so a null actor gives an empty end: the world.
    end = bullet::JointEnd();
    if (actor == nullptr)
        return true;
    for (const auto& own : m_Actors)
        if (own.get() == actor)
        {
            // A body end keeps a pointer to the actor's mass frame, a static end to its collision
            // object; both point into the actor, so ReleaseActor unbinds joints that use it.
            end.actor = actor;
            end.body = own->Body();
            if (end.body != nullptr)
                end.massFrame = &own->MassFrame();
            else
                end.staticObject = &own->Object();
            return true;
        }
    return false;
}

Joint* BulletScene::CreateJoint(const JointDesc& desc)
{
    bullet::JointEnd ends[2];
    // The description must be valid, both actors must belong to this scene (or be null), and the
    // first end must be a body.
    if (!desc.IsValid() || !ResolveJointEnd(desc.actor[0], ends[0]) || !ResolveJointEnd(desc.actor[1], ends[1]) ||
        ends[0].body == nullptr)
    {
        m_SDK.Report(kErrorInvalidParameter, "Scene::CreateJoint: the joint description is not valid", __LINE__);
        return nullptr;
    }
    // Given to the joint so it can resolve actors against this scene's own list.
    auto resolver = [this](Actor* actor, bullet::JointEnd& end) { return ResolveJointEnd(actor, end); };
    m_Joints.push_back(std::make_unique<bullet::BulletJoint>(*m_World, desc, ends, resolver));
    return m_Joints.back().get();
}

void BulletScene::ReleaseJoint(Joint& joint)
{
    // Pending breaks naming the joint are removed first, so FetchResults never reports it after it
    // is freed.
    m_PendingBreaks.erase(std::remove_if(m_PendingBreaks.begin(), m_PendingBreaks.end(),
                                         [&](const PendingBreak& p) { return p.joint == &joint; }),
                          m_PendingBreaks.end());
    for (auto it = m_Joints.begin(); it != m_Joints.end(); ++it)
        if (it->get() == &joint)
            return void(m_Joints.erase(it));
    m_SDK.Report(kErrorInvalidOperation, "Scene::ReleaseJoint: not a joint of this scene", __LINE__);
}

namespace
{
// A manifold point touches when the solver pushed on it or the shapes overlap.
bool Touches(const btManifoldPoint& point)
{
    // A point counts when it carried impulse in the last solve or has zero or negative distance.
    return point.getAppliedImpulse() > 0.0f || point.getDistance() <= 0.0f;
}

// An ordered pair of actor addresses; lookups try both orders where the order does not matter.
struct ActorPairKey
{
    const void* first;
    const void* second;
    bool operator==(const ActorPairKey& other) const { return first == other.first && second == other.second; }
};

struct ActorPairHash
{
    size_t operator()(const ActorPairKey& key) const
    {
        const size_t a = std::hash<const void*>()(key.first);
        return a ^ (std::hash<const void*>()(key.second) + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
    }
};

// A part id that is not a valid slot falls back to the first shape; an actor with no shapes gives
// null.
const BulletShape* ChildShape(const BulletActor& actor, int child)
{
    const std::vector<BulletShape*>& shapes = actor.Shapes();
    if (shapes.empty())
        return nullptr;
    return child >= 0 && size_t(child) < shapes.size() ? shapes[size_t(child)] : shapes[0];
}
} // namespace

void BulletScene::FindContacts(float elapsed)
{
    struct Found
    {
        BulletActor* actors[2];
        ContactPair pair;
    };
    // Last step's touching pairs by ordered pair, so findPrevious can test both orders.
    std::unordered_map<ActorPairKey, size_t, ActorPairHash> previousByPair;
    for (size_t i = 0; i < m_Touching.size(); ++i)
    {
        m_Touching[i].seen = false;
        previousByPair.emplace(ActorPairKey{m_Touching[i].actors[0], m_Touching[i].actors[1]}, i);
    }
    // Finds a pair from the last step in either order.
    const auto findPrevious = [&](BulletActor* a, BulletActor* b) -> TouchingPair*
    {
        auto it = previousByPair.find(ActorPairKey{a, b});
        if (it == previousByPair.end())
            it = previousByPair.find(ActorPairKey{b, a});
        return it != previousByPair.end() ? &m_Touching[it->second] : nullptr;
    };
    std::vector<Found> found;
    // Lookups only: the order comes from the manifolds and the previous step's list.
    std::unordered_map<ActorPairKey, size_t, ActorPairHash> foundByPair;
    const auto findFound = [&](BulletActor* a, BulletActor* b) -> Found*
    {
        auto it = foundByPair.find(ActorPairKey{a, b});
        return it != foundByPair.end() ? &found[it->second] : nullptr;
    };
    // Turns impulses into forces: e.g. an impulse of 0.5 over 1/60 s gives 30; a zero step gives
    // zero forces.
    const float inverse = elapsed > 0.0f ? 1.0f / elapsed : 0.0f;
    // Bullet keeps manifolds per object pair and, for compound children, may keep several for one
    // actor pair; they are merged below.
    const int count = m_Dispatcher->getNumManifolds();
    for (int m = 0; m < count; ++m)
    {
        const btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(m);
        auto* actor0 = static_cast<BulletActor*>(manifold->getBody0()->getUserPointer());
        auto* actor1 = static_cast<BulletActor*>(manifold->getBody1()->getUserPointer());
        if (actor0 == nullptr || actor1 == nullptr || manifold->getNumContacts() == 0)
            continue;
        // Actor group pairs without report flags are not tracked at all, so they give no start,
        // touch or end events.
        if (GetActorGroupPairFlags(actor0->GetGroup(), actor1->GetGroup()) == 0)
            continue;
        // One pair of actors each way round: the second order swaps sides.
        bool swapped = false;
        Found* entry = findFound(actor0, actor1);
        // A pair met first as (B, A) and now as (A, B) is merged into the first entry, with sides
        // swapped.
        if (entry == nullptr && (entry = findFound(actor1, actor0)) != nullptr)
            swapped = true;
        // A pair that goes on touching and wants no touch events needs no points.
        const uint32_t pairFlags = GetActorGroupPairFlags(actor0->GetGroup(), actor1->GetGroup());
        // Points are collected for every-step touch events and for pairs new this step; other
        // manifolds are only checked for one touching point.
        const bool wanted = (pairFlags & kNotifyOnTouch) != 0 || findPrevious(actor0, actor1) == nullptr;
        ContactShapePair shapes;
        ContactPatch patch;
        Vec3 normalForce, frictionForce;
        bool touching = false;
        // When points are not wanted, the loop stops at the first touching point.
        for (int p = 0; p < manifold->getNumContacts() && (wanted || !touching); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            const BulletShape* shape0 = ChildShape(*actor0, point.m_partId0);
            const BulletShape* shape1 = ChildShape(*actor1, point.m_partId1);
            // Points on trigger shapes are ignored, as are points that are not touching.
            if (shape0 == nullptr || shape1 == nullptr || shape0->IsTrigger() || shape1->IsTrigger() || !Touches(point))
                continue;
            touching = true;
            if (!wanted)
                continue;
            // The first touching point fixes the shape pair and the normal of this manifold's
            // patch.
            if (patch.points.empty())
            {
                shapes.shapes[0] = const_cast<BulletShape*>(shape0);
                shapes.shapes[1] = const_cast<BulletShape*>(shape1);
                patch.normal = FromBullet(point.m_normalWorldOnB);
            }
            patch.points.push_back(FromBullet(point.getPositionWorldOnB()));
            // Normal force along the normal on body B, from the impulse of the last solve.
            const btVector3 normal = point.m_normalWorldOnB * (point.getAppliedImpulse() * inverse);
            const btVector3 friction = (point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                        point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2) *
                                       inverse;
            normalForce = Vec3{normalForce.x + normal.x(), normalForce.y + normal.y(), normalForce.z + normal.z()};
            frictionForce =
                Vec3{frictionForce.x + friction.x(), frictionForce.y + friction.y(), frictionForce.z + friction.z()};
        }
        if (!touching)
            continue;
        if (entry == nullptr)
        {
            foundByPair.emplace(ActorPairKey{actor0, actor1}, found.size());
            found.push_back(Found{{actor0, actor1}, ContactPair()});
            entry = &found.back();
            entry->pair.actors[0] = actor0;
            entry->pair.actors[1] = actor1;
        }
        // A swapped manifold has its forces negated and its shapes and normal flipped, so sums are
        // seen from the first actor's side.
        const float sign = swapped ? -1.0f : 1.0f;
        if (swapped)
        {
            std::swap(shapes.shapes[0], shapes.shapes[1]);
            patch.normal = Vec3{-patch.normal.x, -patch.normal.y, -patch.normal.z};
        }
        Vec3& sumNormal = entry->pair.sumNormalForce;
        Vec3& sumFriction = entry->pair.sumFrictionForce;
        sumNormal = Vec3{sumNormal.x + sign * normalForce.x, sumNormal.y + sign * normalForce.y,
                         sumNormal.z + sign * normalForce.z};
        sumFriction = Vec3{sumFriction.x + sign * frictionForce.x, sumFriction.y + sign * frictionForce.y,
                           sumFriction.z + sign * frictionForce.z};
        // Forces are summed even when no points were kept.
        if (!wanted)
            continue;
        shapes.patches.push_back(std::move(patch));
        entry->pair.stream.push_back(std::move(shapes));
    }

    // Start and touch from this step's pairs, end from the last step's pairs that are gone.
    std::vector<TouchingPair> touching;
    touching.reserve(found.size());
    for (Found& entry : found)
    {
        const uint32_t flags = GetActorGroupPairFlags(entry.actors[0]->GetGroup(), entry.actors[1]->GetGroup());
        TouchingPair* previous = findPrevious(entry.actors[0], entry.actors[1]);
        // Touch events fire on every step the pair touches; start events only for pairs not
        // touching at the last step.
        uint32_t events = flags & kNotifyOnTouch;
        if (previous != nullptr)
            previous->seen = true;
        else
            events |= flags & kNotifyOnStartTouch;
        touching.push_back(TouchingPair{{entry.actors[0], entry.actors[1]}, false});
        if (events != 0)
            m_PendingContacts.emplace_back(std::move(entry.pair), events);
    }
    // Pairs of the last step that were not found again end their touch.
    for (const TouchingPair& previous : m_Touching)
    {
        if (previous.seen)
            continue;
        const uint32_t events =
            GetActorGroupPairFlags(previous.actors[0]->GetGroup(), previous.actors[1]->GetGroup()) & kNotifyOnEndTouch;
        if (events == 0)
            continue;
        ContactPair pair;
        pair.actors[0] = previous.actors[0];
        pair.actors[1] = previous.actors[1];
        m_PendingContacts.emplace_back(std::move(pair), events);
    }
    // This step's pairs become the list the next step compares against.
    m_Touching.swap(touching);
}

namespace
{
// Whether two shapes overlap where they are now.
class OverlapCallback final : public btCollisionWorld::ContactResultCallback
{
public:
    // Every pair is tested; no group filtering applies to these checks.
    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        // A point at zero or negative distance counts as overlap; the return value is not used
        // here.
        overlapping = overlapping || point.getDistance() <= 0.0f;
        return 0.0f;
    }
    bool overlapping = false;
};

bool BoundsOverlap(const Bounds& a, const Bounds& b)
{
    // Inclusive on every axis, so boxes that only touch count as overlapping.
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z &&
           b.min.z <= a.max.z;
}
} // namespace

void BulletScene::FindTriggers()
{
    for (TriggerPair& pair : m_Triggering)
        pair.seen = false;
    std::vector<TriggerPair> current;
    for (const auto& owner : m_Actors)
        for (BulletShape* trigger : owner->Shapes())
        {
            if (!trigger->IsTrigger())
                continue;
            // The trigger's box is computed once and tested against every candidate shape's box
            // before the exact test.
            const Bounds triggerBounds = trigger->GetWorldBounds();
            for (const auto& other : m_Actors)
            {
                // Triggers see bodies, and bodies see static triggers.
                if (other.get() == owner.get() || (!owner->IsDynamic() && !other->IsDynamic()))
                    continue;
                for (BulletShape* shape : other->Shapes())
                {
                    // Trigger shapes never trigger each other; the shape group table decides which
                    // groups meet, and the box test filters before the exact test.
                    if (shape->IsTrigger() || !GetGroupCollisionFlag(trigger->GetGroup(), shape->GetGroup()) ||
                        !BoundsOverlap(triggerBounds, shape->GetWorldBounds()))
                        continue;
                    // Temporary objects outside the world carry the two shapes at their world
                    // transforms for a single pair test.
                    btCollisionObject a, b;
                    a.setCollisionShape(trigger->GetBulletShape());
                    a.setWorldTransform(trigger->WorldTransform());
                    b.setCollisionShape(shape->GetBulletShape());
                    b.setWorldTransform(shape->WorldTransform());
                    OverlapCallback overlap;
                    m_World->contactPairTest(&a, &b, overlap);
                    if (overlap.overlapping)
                        current.push_back(TriggerPair{trigger, shape, false});
                }
            }
        }
    for (const TriggerPair& pair : current)
    {
        // A pair seen at the last step stays; a new one enters.
        uint32_t status = kTriggerEnter;
        for (TriggerPair& previous : m_Triggering)
            if (previous.trigger == pair.trigger && previous.other == pair.other)
            {
                previous.seen = true;
                status = kTriggerStay;
                break;
            }
        // The status value is used as a flag bit on the trigger shape, so each kind of event is
        // reported only if that flag is set.
        if (pair.trigger->GetFlag(status))
            m_PendingTriggers.push_back(PendingTrigger{pair.trigger, pair.other, status});
    }
    // Pairs gone since the last step leave.
    for (const TriggerPair& previous : m_Triggering)
        if (!previous.seen && previous.trigger->GetFlag(kTriggerLeave))
            m_PendingTriggers.push_back(PendingTrigger{previous.trigger, previous.other, kTriggerLeave});
    m_Triggering.swap(current);
}

void BulletScene::ForgetShape(const BulletShape& shape)
{
    // Matches a pair on either side.
    const auto named = [&](const BulletShape* a, const BulletShape* b) { return a == &shape || b == &shape; };
    m_Triggering.erase(std::remove_if(m_Triggering.begin(), m_Triggering.end(),
                                      [&](const TriggerPair& p) { return named(p.trigger, p.other); }),
                       m_Triggering.end());
    m_PendingTriggers.erase(std::remove_if(m_PendingTriggers.begin(), m_PendingTriggers.end(),
                                           [&](const PendingTrigger& p) { return named(p.trigger, p.other); }),
                            m_PendingTriggers.end());
    // Pending contact pairs stay, but their stream marks the released shape as deleted and drops
    // its pointer.
    for (auto& contact : m_PendingContacts)
        for (ContactShapePair& pair : contact.first.stream)
            for (int side = 0; side < 2; ++side)
                if (pair.shapes[side] == &shape)
                {
                    pair.shapes[side] = nullptr;
                    pair.flags |= side == 0 ? kContactDeletedShape0 : kContactDeletedShape1;
                }
}

void BulletScene::ForgetActor(const BulletActor& actor)
{
    const auto named = [&](const Actor* a, const Actor* b) { return a == &actor || b == &actor; };
    // Touching pairs and pending contacts naming the actor are dropped, so its release gives no
    // end-touch report.
    m_Touching.erase(std::remove_if(m_Touching.begin(), m_Touching.end(),
                                    [&](const TouchingPair& p) { return named(p.actors[0], p.actors[1]); }),
                     m_Touching.end());
    m_PendingContacts.erase(std::remove_if(m_PendingContacts.begin(), m_PendingContacts.end(),
                                           [&](const std::pair<ContactPair, uint32_t>& p)
                                           { return named(p.first.actors[0], p.first.actors[1]); }),
                            m_PendingContacts.end());
}

namespace
{
// Whether the ray meets the box within the distance.
bool RayMeetsBounds(const btVector3& origin, const btVector3& direction, float maxDistance, const Bounds& bounds)
{
    // Slab test over the three axes: near and far narrow the part of the ray inside the box,
    // starting from 0 to maxDistance.
    float near = 0.0f, far = maxDistance;
    const float low[3] = {bounds.min.x, bounds.min.y, bounds.min.z};
    const float high[3] = {bounds.max.x, bounds.max.y, bounds.max.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        const float o = origin[axis], d = direction[axis];
        // A ray parallel to an axis meets the box only if its origin lies inside that axis's slab.
        if (std::fabs(d) < 1e-12f)
        {
            if (o < low[axis] || o > high[axis])
                return false;
            continue;
        }
        float t0 = (low[axis] - o) / d, t1 = (high[axis] - o) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        // E.g. origin (0,0,0), direction (1,0,0) and a box from x 2 to 3: near 2 and far 3 meet,
        // but with maxDistance 1.5 far becomes 1.5 and the ray misses.
        if (near > far)
            return false;
    }
    return true;
}
} // namespace

template <class Visit>
void BulletScene::VisitRayHits(const Ray& ray, uint32_t shapesType, uint32_t groups, float maxDistance,
                               Visit visit) const
{
    btVector3 direction = ToBullet(ray.direction);
    const btScalar length = direction.length();
    if (!(length > 1e-12f) || !IsFinite(ray.origin) || !(maxDistance > 0.0f))
        return;
    direction /= length;
    const btVector3 origin = ToBullet(ray.origin);
    for (const auto& actor : m_Actors)
    {
        // The shapesType bits choose static actors, dynamic actors or both.
        if ((shapesType & (actor->IsDynamic() ? kDynamicShapes : kStaticShapes)) == 0)
            continue;
        for (const BulletShape* shape : actor->Shapes())
        {
            // groups is a bit mask over shape groups; e.g. 0b101 lets groups 0 and 2 through.
            if ((groups & (1u << shape->GetGroup())) == 0 || shape->GetFlag(kDisableRaycasting) ||
                !RayMeetsBounds(origin, direction, maxDistance, shape->GetWorldBounds()))
                continue;
            RaycastHit hit;
            // A visitor returning false stops the walk; the shape's Raycast validates the ray
            // itself and uses its own cut.
            if (shape->Raycast(ray, maxDistance, 0xFFFFFFFF, hit, false) && !visit(hit))
                return;
        }
    }
}

Shape* BulletScene::RaycastClosestShape(const Ray& ray, uint32_t shapesType, RaycastHit& hit, uint32_t groups,
                                        float maxDistance) const
{
    Shape* closest = nullptr;
    VisitRayHits(ray, shapesType, groups, maxDistance,
                 [&](const RaycastHit& candidate)
                 {
                     // Strictly nearer hits replace the best, so on a tie the earlier-created
                     // shape wins; with no hit, hit is left untouched and null is returned.
                     if (closest == nullptr || candidate.distance < hit.distance)
                     {
                         hit = candidate;
                         closest = candidate.shape;
                     }
                     return true;
                 });
    return closest;
}

uint32_t BulletScene::RaycastAllShapes(const Ray& ray, RaycastReport& report, uint32_t shapesType, uint32_t groups,
                                       float maxDistance) const
{
    std::vector<RaycastHit> hits;
    VisitRayHits(ray, shapesType, groups, maxDistance,
                 [&](const RaycastHit& hit)
                 {
                     hits.push_back(hit);
                     return true;
                 });
    // Stable, so hits at equal distances keep creation order.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    uint32_t reported = 0;
    for (const RaycastHit& hit : hits)
    {
        // The count includes the hit whose report stopped the walk: of three hits, a false return
        // on the second gives 2.
        ++reported;
        if (!report.OnHit(hit))
            break;
    }
    return reported;
}

bool BulletScene::RaycastAnyShape(const Ray& ray, uint32_t shapesType, uint32_t groups, float maxDistance) const
{
    bool any = false;
    VisitRayHits(ray, shapesType, groups, maxDistance,
                 [&](const RaycastHit&)
                 {
                     any = true;
                     // Returning false stops at the first hit found.
                     return false;
                 });
    return any;
}

void BulletScene::SetActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags)
{
    // The order of the two groups matters: (3, 5) is key 0x00030005 and a different entry from (5,
    // 3).
    const uint32_t key = (uint32_t(group1) << 16) | group2;
    for (auto& entry : m_ActorGroupPairFlags)
        if (entry.first == key)
            return void(entry.second = flags);
    m_ActorGroupPairFlags.emplace_back(key, flags);
}

uint32_t BulletScene::GetActorGroupPairFlags(uint16_t group1, uint16_t group2) const
{
    const uint32_t key = (uint32_t(group1) << 16) | group2;
    for (const auto& entry : m_ActorGroupPairFlags)
        if (entry.first == key)
            return entry.second;
    // Pairs never set have no flags, and FindContacts skips them.
    return 0;
}

void BulletScene::SetGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable)
{
    if (group1 >= kGroupCount || group2 >= kGroupCount)
        return m_SDK.Report(kErrorInvalidParameter, "Scene::SetGroupCollisionFlag: group above 31", __LINE__);
    // Both orders are written so the table stays symmetric.
    m_GroupCollides[group1][group2] = enable;
    m_GroupCollides[group2][group1] = enable;
    // Every actor is reinserted so existing pairs are tested again under the new table.
    Refilter();
}

void BulletScene::Refilter()
{
    // Each actor in the world leaves and returns, waking bodies that touched it.
    for (const auto& actor : m_Actors)
        actor->Reinsert();
}

void BulletScene::WakeTouching(const btCollisionObject& object)
{
    // Bodies resting on the object would sleep on through the change.
    for (int m = 0; m < m_Dispatcher->getNumManifolds(); ++m)
    {
        const btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(m);
        if (manifold->getBody0() != &object && manifold->getBody1() != &object)
            continue;
        // Both objects of the manifold are checked, the object itself included; objects without an
        // actor are skipped.
        for (const btCollisionObject* touched : {manifold->getBody0(), manifold->getBody1()})
            if (auto* actor = static_cast<BulletActor*>(touched->getUserPointer()))
                if (actor->IsSleeping())
                    actor->WakeUp(kDefaultWakeUpCounter);
    }
}

void BulletScene::ForgetPairs(btCollisionObject& object)
{
    WakeTouching(object);
    // Objects outside the world have no broadphase handle; the pairs dropped here, with their
    // cached algorithms, are found again by the next broadphase update.
    if (object.getBroadphaseHandle() != nullptr)
        m_World->getPairCache()->cleanProxyFromPairs(object.getBroadphaseHandle(), m_Dispatcher.get());
}

Material* BulletScene::CreateMaterial(const MaterialDesc& desc)
{
    if (!desc.IsValid())
    {
        m_SDK.Report(kErrorInvalidParameter, "Scene::CreateMaterial: the material description is not valid", __LINE__);
        return nullptr;
    }
    // The first free slot after the default is reused: with slots default, A, empty, B the new
    // material gets index 2.
    size_t index = 1;
    while (index < m_Materials.size() && m_Materials[index] != nullptr)
        ++index;
    // Indices at or above kInvalidMaterialIndex cannot be handed out, so the table reports it is
    // full.
    if (index >= kInvalidMaterialIndex)
    {
        m_SDK.Report(kErrorOutOfMemory, "Scene::CreateMaterial: the material table is full", __LINE__);
        return nullptr;
    }
    if (index == m_Materials.size())
        m_Materials.emplace_back();
    m_Materials[index] = std::make_unique<BulletMaterial>(m_SDK, uint16_t(index), desc);
    return m_Materials[index].get();
}

void BulletScene::ReleaseMaterial(Material& material)
{
    const uint16_t index = material.GetMaterialIndex();
    // The default material and any material not in this scene's table cannot be released.
    if (index == 0 || index >= m_Materials.size() || m_Materials[index].get() != &material)
        return m_SDK.Report(kErrorInvalidOperation, "Scene::ReleaseMaterial: not a releasable material of this scene",
                            __LINE__);
    m_Materials[index].reset();
    // Trailing empty slots are trimmed; holes in the middle stay, and shapes still naming a freed
    // index fall back to material 0.
    while (m_Materials.size() > 1 && m_Materials.back() == nullptr)
        m_Materials.pop_back();
}

Material* BulletScene::GetMaterialFromIndex(uint16_t index) const
{
    if (index < m_Materials.size() && m_Materials[index] != nullptr)
        return m_Materials[index].get();
    // Unknown or released indices give the default material.
    return m_Materials[0].get();
}

const BulletMaterial& BulletScene::MaterialOrDefault(uint16_t index) const
{
    // Every entry of the table is a BulletMaterial, and GetMaterialFromIndex never returns null.
    return *static_cast<BulletMaterial*>(GetMaterialFromIndex(index));
}

uint32_t BulletScene::GetNbMaterials() const
{
    uint32_t count = 0;
    // The default material is counted too.
    for (const auto& material : m_Materials)
        count += material != nullptr ? 1 : 0;
    return count;
}

Actor* BulletScene::CreateActor(const ActorDesc& desc)
{
    // The pose must be finite, shapes must be supplied when counted, a static actor needs at least
    // one shape, and a body's mass must be finite and not negative.
    bool valid = desc.globalPose.IsFinite() && (desc.shapeCount == 0 || desc.shapes != nullptr) &&
                 (desc.body != nullptr || desc.shapeCount > 0) &&
                 (desc.body == nullptr || (std::isfinite(desc.body->mass) && desc.body->mass >= 0.0f));
    // Every shape is checked before the actor is built, so the constructor never meets an invalid
    // shape.
    for (uint32_t i = 0; valid && i < desc.shapeCount; ++i)
        valid = desc.shapes[i].IsValid();
    if (!valid)
    {
        m_SDK.Report(kErrorInvalidParameter, "Scene::CreateActor: the actor description is not valid", __LINE__);
        return nullptr;
    }
    m_Actors.push_back(std::make_unique<BulletActor>(*this, desc));
    return m_Actors.back().get();
}

void BulletScene::ReleaseActor(Actor& actor)
{
    for (auto it = m_Actors.begin(); it != m_Actors.end(); ++it)
        if (it->get() == &actor)
        {
            // Its reports are dropped and its joints unbound before the erase destroys the actor.
            ForgetActor(**it);
            // Its joints stay, unbound, until released.
            for (const auto& joint : m_Joints)
                if (joint->Uses(actor))
                    joint->Unbind();
            return void(m_Actors.erase(it));
        }
    m_SDK.Report(kErrorInvalidOperation, "Scene::ReleaseActor: not an actor of this scene", __LINE__);
}

uint32_t BulletScene::CountShapes(bool dynamic) const
{
    uint32_t count = 0;
    for (const auto& actor : m_Actors)
        if (actor->IsDynamic() == dynamic)
            count += actor->GetNbShapes();
    return count;
}

Bounds BulletScene::GetWorldBounds() const
{
    // With no shapes the bounds stay inverted.
    Bounds bounds = EmptyBounds();
    for (const auto& actor : m_Actors)
        for (const BulletShape* shape : actor->Shapes())
        {
            const Bounds b = shape->GetWorldBounds();
            Grow(bounds, ToBullet(b.min), ToBullet(b.max));
        }
    return bounds;
}

// ---- SDK implementation ----------------------------------------------------------------------------------------

BulletSDK::BulletSDK(Allocator* allocator, OutputStream* output)
    : m_Output(output)
{
    // The sleep velocities are stored squared; the actor constructor takes their square roots.
    m_Parameters[kSkinWidth] = 0.025f;
    m_Parameters[kDefaultSleepLinearVelocitySquared] = 0.15f * 0.15f;
    m_Parameters[kDefaultSleepAngularVelocitySquared] = 0.14f * 0.14f;
    m_Parameters[kBounceThreshold] = -2.0f;
    m_Parameters[kMaxAngularVelocity] = 7.0f;
    m_Parameters[kCCDEpsilon] = 0.01f;
    m_Parameters[kImprovedSpringSolver] = 1.0f;
    // Only the first SDK given an allocator installs it; later SDKs leave Bullet's allocator as it
    // is.
    if (allocator != nullptr && gInstalledAllocator == nullptr)
    {
        gInstalledAllocator = allocator;
        btAlignedAllocSetCustomAligned(&AllocateThroughInstalled, &FreeThroughInstalled);
        m_InstalledAllocator = true;
    }
    // These Bullet callbacks are process-wide, so every SDK sets the same ones.
    gContactAddedCallback = &CombineContactMaterials;
    gCompoundCompoundChildShapePairCallback = &ChildrenRespond;
    gCompoundChildShapePairCallback = &ChildrenRespond;
    // Bodies sleep after the wake counter's time of slow motion.
    gDeactivationTime = kDefaultWakeUpCounter;
}

BulletSDK::~BulletSDK()
{
    // Scenes go first, as their shapes hold references to the meshes, then the meshes; the
    // allocator is removed only after every Bullet object it served is gone.
    m_Scenes.clear();
    m_Skeletons.clear();
    m_TriangleMeshes.clear();
    m_ConvexMeshes.clear();
    if (m_InstalledAllocator)
    {
        btAlignedAllocSetCustomAligned(nullptr, nullptr);
        gInstalledAllocator = nullptr;
    }
}

Scene* BulletSDK::CreateScene(const SceneDesc& desc)
{
    // Only the gravity is checked; flags are taken as given.
    if (!IsFinite(desc.gravity))
    {
        Report(kErrorInvalidParameter, "SDK::CreateScene: the gravity is not finite", __LINE__);
        return nullptr;
    }
    m_Scenes.push_back(std::make_unique<BulletScene>(*this, desc));
    return m_Scenes.back().get();
}

void BulletSDK::ReleaseScene(Scene& scene)
{
    // A scene not owned by this SDK leaves the list unchanged, without a report.
    Erase(m_Scenes, &scene);
}

CCDSkeleton* BulletSDK::CreateCCDSkeleton(const SimpleTriangleMesh& mesh)
{
    // The simple mesh is copied into a full triangle mesh description so it goes through the same
    // cooking.
    TriangleMeshDesc desc;
    desc.numVertices = mesh.numVertices;
    desc.numTriangles = mesh.numTriangles;
    desc.pointStrideBytes = mesh.pointStrideBytes;
    desc.triangleStrideBytes = mesh.triangleStrideBytes;
    desc.points = mesh.points;
    desc.triangles = mesh.triangles;
    desc.flags = mesh.flags;
    // The cooking check and layout, then the cooked data read straight back.
    BytesStream stream;
    CookedMesh cooked;
    // Failing either the cooking or the read-back gives null and no skeleton.
    if (!CookTriangleMesh(desc, stream, m_Output) || !ReadCookedMesh(stream, kCookedTriangleMesh, cooked, m_Output))
        return nullptr;
    auto skeleton = std::make_unique<BulletCCDSkeleton>();
    skeleton->vertices = std::move(cooked.vertices);
    skeleton->triangles = std::move(cooked.triangles);
    m_Skeletons.push_back(std::move(skeleton));
    return m_Skeletons.back().get();
}

void BulletSDK::ReleaseCCDSkeleton(CCDSkeleton& skeleton)
{
    // Skeletons carry no reference count; shapes hold plain pointers to them.
    Erase(m_Skeletons, &skeleton);
}

TriangleMesh* BulletSDK::CreateTriangleMesh(Stream& stream)
{
    CookedMesh cooked;
    if (!ReadCookedMesh(stream, kCookedTriangleMesh, cooked, m_Output))
        return nullptr;
    m_TriangleMeshes.push_back(std::make_unique<BulletTriangleMesh>(std::move(cooked)));
    return m_TriangleMeshes.back().get();
}

void BulletSDK::ReleaseTriangleMesh(TriangleMesh& mesh)
{
    // A mesh still used by shapes is reported and kept.
    if (mesh.GetReferenceCount() != 0)
        return Report(kErrorInvalidOperation, "SDK::ReleaseTriangleMesh: shapes still use the mesh", __LINE__);
    Erase(m_TriangleMeshes, &mesh);
}

ConvexMesh* BulletSDK::CreateConvexMesh(Stream& stream)
{
    CookedMesh cooked;
    if (!ReadCookedMesh(stream, kCookedConvexMesh, cooked, m_Output))
        return nullptr;
    m_ConvexMeshes.push_back(std::make_unique<BulletConvexMesh>(std::move(cooked)));
    return m_ConvexMeshes.back().get();
}

void BulletSDK::ReleaseConvexMesh(ConvexMesh& mesh)
{
    if (mesh.GetReferenceCount() != 0)
        return Report(kErrorInvalidOperation, "SDK::ReleaseConvexMesh: shapes still use the mesh", __LINE__);
    Erase(m_ConvexMeshes, &mesh);
}
} // namespace

// ---- controller queries ----------------------------------------------------------------------------------------

namespace
{
// The closest hit of the shapes tried so far; a hit whose normal does not face the motion is left out.
class SweepCallback final : public btCollisionWorld::ConvexResultCallback
{
public:
    explicit SweepCallback(const btVector3& motion)
        : m_Motion(motion)
    {
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        // Bullet gives the normal either in world space or in the hit shape's frame; the latter is
        // turned by the current shape's world basis.
        btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal : world.getBasis() * result.m_hitNormalLocal;
        // A zero-length normal cannot be tested against the motion, so the result is dropped.
        if (!(normal.length2() > 1e-12f))
            return m_closestHitFraction;
        normal.normalize();
        // Only surfaces facing against the motion count: motion (0,-1,0) onto ground with normal
        // (0,1,0) gives -1 and is kept.
        if (normal.dot(m_Motion) >= 0.0f)
            return m_closestHitFraction;
        // Lowering the closest fraction makes later shapes report only nearer hits.
        m_closestHitFraction = result.m_hitFraction;
        hitShape = current;
        hitNormal = normal;
        hitPoint = result.m_hitPointLocal;
        return result.m_hitFraction;
    }

    // Set by the caller before each shape is swept, so a hit knows its shape and frame.
    BulletShape* current = nullptr;
    btTransform world;
    BulletShape* hitShape = nullptr;
    btVector3 hitNormal;
    btVector3 hitPoint;

private:
    btVector3 m_Motion;
};

bool BoundsOverlap(const Bounds& a, const btVector3& low, const btVector3& high)
{
    return a.min.x <= high.x() && a.max.x >= low.x() && a.min.y <= high.y() && a.max.y >= low.y() &&
           a.min.z <= high.z() && a.max.z >= low.z();
}

// Trigger shapes and shapes outside the groups mask are not solid targets.
bool IsSolidQueryTarget(const BulletShape& shape, uint32_t groups)
{
    return !shape.IsTrigger() && (groups & (1u << shape.GetGroup())) != 0;
}
} // namespace

bool bullet::SweepCapsule(const Scene& scene, float radius, float height, const Vec3& from, const Vec3& motion,
                          uint32_t groups, const Actor* ignored, QueryHit& hit)
{
    const btVector3 start = ToBullet(from), move = ToBullet(motion);
    const btScalar length = move.length();
    // Zero-length motion, non-finite input and a non-positive radius or negative height give no
    // hit.
    if (!(length > 1e-7f) || !IsFinite(from) || !IsFinite(motion) || !(radius > 0.0f) || !(height >= 0.0f))
        return false;
    // An upright capsule: Bullet's capsule lies along Y and the poses carry no rotation.
    btCapsuleShape capsule(radius, height);
    const btTransform fromPose(btQuaternion::getIdentity(), start);
    const btTransform toPose(btQuaternion::getIdentity(), start + move);
    // Half extents of the capsule's box: radius 0.5 and height 1 give (0.5, 1.0, 0.5).
    const btVector3 reach(radius, radius + 0.5f * height, radius);
    const btVector3 end = start + move;
    // The box of the sweep's start and end, grown by the capsule's half extents, rules out shapes
    // the sweep cannot reach.
    const btVector3 low(std::min(start.x(), end.x()), std::min(start.y(), end.y()), std::min(start.z(), end.z()));
    const btVector3 high(std::max(start.x(), end.x()), std::max(start.y(), end.y()), std::max(start.z(), end.z()));
    SweepCallback callback(move);
    for (const auto& actor : static_cast<const BulletScene&>(scene).Actors())
    {
        if (actor.get() == ignored)
            continue;
        for (BulletShape* shape : actor->Shapes())
        {
            if (!IsSolidQueryTarget(*shape, groups) ||
                !BoundsOverlap(shape->GetWorldBounds(), low - reach, high + reach))
                continue;
            callback.current = shape;
            callback.world = shape->WorldTransform();
            // Sweeps the capsule against this one shape at its world transform, with no allowed
            // penetration.
            btCollisionWorld::objectQuerySingle(&capsule, fromPose, toPose, &actor->Object(), shape->GetBulletShape(),
                                                callback.world, callback, 0.0f);
        }
    }
    if (callback.hitShape == nullptr)
        return false;
    hit = QueryHit();
    hit.shape = callback.hitShape;
    // The fraction is along the motion: 0.25 of a motion of length 4 gives a distance of 1.
    hit.distance = callback.m_closestHitFraction * length;
    hit.point = FromBullet(callback.hitPoint);
    hit.normal = FromBullet(callback.hitNormal);
    return true;
}

bool bullet::RaycastSolidShapes(const Scene& scene, const Ray& ray, float maxDistance, uint32_t groups,
                                const Actor* ignored, QueryHit& hit)
{
    // As the scene's raycasts: no hit for these, and none on a shape whose box the ray misses.
    btVector3 direction = ToBullet(ray.direction);
    const btScalar length = direction.length();
    if (!(length > 1e-12f) || !IsFinite(ray.origin) || !(maxDistance > 0.0f))
        return false;
    direction /= length;
    const btVector3 origin = ToBullet(ray.origin);
    bool found = false;
    for (const auto& actor : static_cast<const BulletScene&>(scene).Actors())
    {
        if (actor.get() == ignored)
            continue;
        for (const BulletShape* shape : actor->Shapes())
        {
            RaycastHit candidate;
            if (!IsSolidQueryTarget(*shape, groups) ||
                !RayMeetsBounds(origin, direction, maxDistance, shape->GetWorldBounds()) ||
                !shape->Raycast(ray, maxDistance, 0xFFFFFFFF, candidate, false) ||
                (found && candidate.distance >= hit.distance))
                continue;
            found = true;
            hit.shape = candidate.shape;
            hit.distance = candidate.distance;
            hit.point = candidate.worldImpact;
            hit.normal = candidate.worldNormal;
        }
    }
    return found;
}

// ---- plain types -----------------------------------------------------------------------------------------------

Pose Pose::FromQuat(const Quat& rotation, const Vec3& position)
{
    // btQuaternion takes x, y, z, w in that order; the basis comes from the rotation and the
    // position is set after.
    Pose pose = FromBullet(btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w)));
    pose.position = position;
    return pose;
}

Quat Pose::GetQuat() const
{
    btQuaternion q;
    // The rotation part of the pose, read back as a quaternion.
    ToBullet(*this).getBasis().getRotation(q);
    return Quat{q.x(), q.y(), q.z(), q.w()};
}

bool Pose::IsFinite() const
{
    for (float r : rotation)
        if (!std::isfinite(r))
            return false;
    return Physics::IsFinite(position);
}

float Combine(float a, int modeA, float b, int modeB)
{
    // The larger mode value of the two chooses the rule, and a value other than min, multiply or
    // max averages: 0.4 and 0.6 give 0.5 averaged or 0.24 multiplied.
    switch (std::max(modeA, modeB))
    {
    case kCombineMin:
        return std::min(a, b);
    case kCombineMultiply:
        return a * b;
    case kCombineMax:
        return std::max(a, b);
    default:
        return 0.5f * (a + b);
    }
}

bool MaterialDesc::IsValid() const
{
    // Every friction must be finite and not negative; the NaN test comes from the negated
    // comparison.
    const float frictions[4] = {dynamicFriction, staticFriction, dynamicFrictionV, staticFrictionV};
    for (float f : frictions)
        if (!(f >= 0.0f) || !std::isfinite(f))
            return false;
    // Restitution must lie in 0..1; NaN fails.
    if (!(restitution >= 0.0f && restitution <= 1.0f))
        return false;
    if (frictionCombineMode < 0 || frictionCombineMode > kCombineMax || restitutionCombineMode < 0 ||
        restitutionCombineMode > kCombineMax)
        return false;
    if ((flags & kMaterialAnisotropic) != 0)
    {
        const Vec3& d = dirOfAnisotropy;
        const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
        // The anisotropy direction must be near unit length: (0,0,0.995) gives 0.990 and passes.
        if (!(squared >= 0.98f && squared <= 1.03f))
            return false;
    }
    return true;
}

bool JointDesc::IsValid() const
{
    const auto finite = [](const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    const auto hasLength = [](const Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z > 1e-10f; };
    const auto unit = [](float value) { return value >= 0.0f && value <= 1.0f; };
    // Needs a first actor, two different actors, and a revolute or distance joint.
    if (actor[0] == nullptr || actor[0] == actor[1] || !(type == kJointRevolute || type == kJointDistance))
        return false;
    for (int i = 0; i < 2; ++i)
        if (!finite(localAnchor[i]) || !finite(localAxis[i]) || !finite(localNormal[i]) || !hasLength(localAxis[i]) ||
            !hasLength(localNormal[i]))
            return false;
    if (!(maxForce >= 0.0f) || !(maxTorque >= 0.0f) || !(spring.spring >= 0.0f) || !(spring.damper >= 0.0f) ||
        !std::isfinite(spring.targetValue))
        return false;
    // Revolute joints also need ordered finite limits, restitution and hardness in 0..1, a finite
    // motor target and a non-negative motor force.
    if (type == kJointRevolute)
        return std::isfinite(limit.low.value) && std::isfinite(limit.high.value) &&
               limit.low.value <= limit.high.value && unit(limit.low.restitution) && unit(limit.high.restitution) &&
               unit(limit.low.hardness) && unit(limit.high.hardness) && std::isfinite(motor.velTarget) &&
               motor.maxForce >= 0.0f;
    // Distance joints need 0 <= min <= max with max finite.
    return minDistance >= 0.0f && maxDistance >= minDistance && std::isfinite(maxDistance);
}

bool ShapeDesc::IsValid() const
{
    // The invalid material index, a group outside the table or a non-finite local pose fails every
    // type.
    if (materialIndex == kInvalidMaterialIndex || group >= kGroupCount || !localPose.IsFinite())
        return false;
    switch (type)
    {
    case kShapeBox:
        return IsFinite(dimensions) && dimensions.x >= 0.0f && dimensions.y >= 0.0f && dimensions.z >= 0.0f;
    case kShapeSphere:
        return std::isfinite(radius) && radius > 0.0f;
    case kShapeCapsule:
        return std::isfinite(radius) && radius > 0.0f && std::isfinite(height) && height >= 0.0f;
    case kShapeConvex:
        return convexMesh != nullptr;
    case kShapeTriangleMesh:
        return triangleMesh != nullptr;
    }
    // An unknown type is never valid.
    return false;
}

SDK* CreateSDK(Allocator* allocator, OutputStream* output)
{
    // The caller owns the SDK and frees it through Release.
    return new BulletSDK(allocator, output);
}
} // namespace Physics
