/*
 * Tests mesh colliders through a scene that holds a fresh physics manager. The tests cover how an
 * unscaled collider shares the mesh's cooked triangle mesh and how a scaled one, or one built
 * after the mesh changed, cooks a private copy. They also cover how setting the mesh, disabling or
 * making the collider convex decides what gets built, and that destroying the mesh takes the
 * shapes with it. The cooking helpers of the collision mesh data, welding, strips, mirroring and
 * pre-cooked streams, are checked directly. Most checks cast a ray straight down the z axis at the
 * unit square and read the hit distance.
 */
#include "Runtime/Dynamics/MeshCollider.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Math/TransformType.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

namespace
{
class MeshColliderTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Each test gets its own physics manager, so no default material, layer matrix or gravity
        // carries over between tests.
        ManagerContext::Instance().SetManager(ManagerContext::kPhysicsManager, ProduceObject<PhysicsManager>());
    }
    // The unit square in the XY plane, two triangles.
    static Mesh* Square()
    {
        Mesh* mesh = ProduceObject<Mesh>();
        const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
        // Triangle 0 (0, 1, 2) covers the half where x >= y and triangle 1 (0, 2, 3) the half
        // where y >= x; the face test relies on that split.
        const UInt32 triangles[] = {0, 1, 2, 0, 2, 3};
        mesh->SetVertices(positions, 4);
        mesh->SetTriangles(triangles, 6, 0, false);
        return mesh;
    }
    // A mesh collider on a game object with a mesh filter holding the mesh.
    static MeshCollider* Make(Mesh* mesh, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        Vezud::GameObject* gameObject = MakeGameObject("Mesh");
        // The scale is set before any component exists, so the collider's first build already sees
        // it.
        TransformOf(gameObject).SetLocalScale(scale);
        // The filter goes on first so the collider's ResetToDefaults finds a mesh to take when it
        // is added.
        auto* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::GetClassIDStatic()));
        filter->SetSharedMesh(mesh);
        return static_cast<MeshCollider*>(AddComponent(*gameObject, MeshCollider::GetClassIDStatic()));
    }
    static float DistanceDown(MeshCollider* collider, float x, float y)
    {
        RaycastHit hit;
        // The ray starts at z = -5 and points along +z, so a hit on a surface at z = 0 reads 5 and
        // one at z = 1 reads 6; a miss within 100 returns -1.
        if (!collider->Raycast(Ray(Vector3f(x, y, -5), Vector3f(0, 0, 1)), 100.0F, hit))
            return -1.0F;
        return hit.distance;
    }
};

TEST_F(MeshColliderTest, UnscaledCollidersShareTheMeshsCookedForm)
{
    Mesh* mesh = Square();
    MeshCollider* first = Make(mesh);
    MeshCollider* second = Make(mesh);
    ASSERT_NE(first->GetShape(), nullptr);
    ASSERT_NE(second->GetShape(), nullptr);
    EXPECT_TRUE(first->UsesSharedPhysicsMesh());
    Physics::TriangleMesh* shared = first->GetShape()->GetTriangleMesh();
    EXPECT_EQ(second->GetShape()->GetTriangleMesh(), shared);
    EXPECT_EQ(shared, mesh->GetCollisionMeshData().GetSharedTriangleMesh(*mesh));
    // Both colliders hold the one shared mesh, so its count is 2; destroying the first drops it to
    // 1 while the second still answers rays.
    EXPECT_EQ(shared->GetReferenceCount(), 2u);
    DestroyObjectImmediate(first);
    EXPECT_EQ(shared->GetReferenceCount(), 1u);
    EXPECT_NEAR(DistanceDown(second, 0.75F, 0.25F), 5.0F, 1e-4F);

    // Any scale, even a uniform one, cooks a private copy with the scale in it; a new scale cooks again.
    MeshCollider* scaled = Make(mesh, Vector3f(2, 2, 2));
    EXPECT_FALSE(scaled->UsesSharedPhysicsMesh());
    Physics::TriangleMesh* own = scaled->GetShape()->GetTriangleMesh();
    EXPECT_NE(own, shared);
    // The private copy scaled by 2 spans 0..2, so (1.5, 1.5) hits it at 5 while the unscaled
    // collider misses that point.
    EXPECT_NEAR(DistanceDown(scaled, 1.5F, 1.5F), 5.0F, 1e-4F);
    EXPECT_LT(DistanceDown(second, 1.5F, 1.5F), 0.0F);
    // Changing the scale to 3 rebuilds the shape: (2.5, 2.5) now lies inside the 3 by 3 square.
    TransformOf(scaled->GetGameObjectPtr()).SetLocalScale(Vector3f(3, 3, 3));
    ASSERT_NE(scaled->GetShape(), nullptr);
    EXPECT_NEAR(DistanceDown(scaled, 2.5F, 2.5F), 5.0F, 1e-4F);
    // The two remaining colliders, second and scaled, are the only actors; the rescale replaced a
    // shape without adding an actor.
    EXPECT_EQ(PhysicsManager::GetDynamicsScene()->GetNbActors(), 2u);
}

TEST_F(MeshColliderTest, FaceAndBarycentricOfAHit)
{
    MeshCollider* collider = Make(Square());
    RaycastHit hit;
    ASSERT_TRUE(collider->Raycast(Ray(Vector3f(0.25F, 0.75F, 3), Vector3f(0, 0, -1)), 10.0F, hit));
    // The ray from z = 3 hits (0.25, 0.75), inside triangle 1 (vertices (0,0), (1,1), (0,1)). With
    // weights 0.25 on (0,0), u = 0.25 on (1,1) and v = 0.5 on (0,1), the point is (0.25, 0.75).
    EXPECT_EQ(hit.faceID, 1u);
    EXPECT_NEAR(hit.barycentricCoordinate.x, 0.25F, 1e-4F);
    EXPECT_NEAR(hit.barycentricCoordinate.y, 0.5F, 1e-4F);
    EXPECT_EQ(hit.collider, collider);
}

TEST_F(MeshColliderTest, SettingTheMeshComparesWithTheBuiltFromMesh)
{
    Mesh* mesh = Square();
    Mesh* other = Square();
    MeshCollider* collider = Make(mesh);
    Physics::Shape* shape = collider->GetShape();
    EXPECT_EQ(collider->GetBuiltFromMesh(), mesh->GetInstanceID());
    // Setting the mesh the shape was built from leaves the shape pointer unchanged: no rebuild
    // happened.
    collider->SetSharedMesh(mesh->GetInstanceID());
    EXPECT_EQ(collider->GetShape(), shape);

    // Another mesh on a disabled collider is stored, nothing is built.
    collider->SetEnabled(false);
    collider->SetSharedMesh(other->GetInstanceID());
    EXPECT_EQ(collider->GetSharedMesh().GetInstanceID(), other->GetInstanceID());
    EXPECT_EQ(collider->GetShape(), nullptr);
    // Setting the built-from mesh back stores it too: the last mesh set is the one built.
    collider->SetSharedMesh(mesh->GetInstanceID());
    EXPECT_EQ(collider->GetSharedMesh().GetInstanceID(), mesh->GetInstanceID());
    collider->SetSharedMesh(other->GetInstanceID());
    collider->SetEnabled(true);
    // Enabling builds from whichever mesh was set last, here other, which the built-from ID
    // confirms.
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_EQ(collider->GetBuiltFromMesh(), other->GetInstanceID());

    // Convex without a shape only stores; with one it rebuilds as a hull.
    collider->SetEnabled(false);
    collider->SetConvex(true);
    EXPECT_EQ(collider->GetShape(), nullptr);
    collider->SetEnabled(true);
    // A flat square spans no volume: no hull, no shape.
    EXPECT_EQ(collider->GetShape(), nullptr);
}

TEST_F(MeshColliderTest, DestroyingTheMeshReleasesTheShapes)
{
    Mesh* mesh = Square();
    MeshCollider* shared = Make(mesh);
    MeshCollider* scaled = Make(mesh, Vector3f(2, 1, 1));
    ASSERT_NE(shared->GetShape(), nullptr);
    ASSERT_NE(scaled->GetShape(), nullptr);
    // Both the shared-form collider and the scaled private copy lose their shapes when their mesh
    // is destroyed, and their actors leave the scene.
    DestroyObjectImmediate(mesh);
    EXPECT_EQ(shared->GetShape(), nullptr);
    EXPECT_EQ(scaled->GetShape(), nullptr);
    EXPECT_EQ(PhysicsManager::GetDynamicsScene()->GetNbActors(), 0u);
    // With the mesh gone, a rebuild finds nothing to build from.
    shared->RebuildShape();
    EXPECT_EQ(shared->GetShape(), nullptr);
}

TEST_F(MeshColliderTest, AMeshChangedAfterCookingGetsAPrivateCopy)
{
    Mesh* mesh = Square();
    MeshCollider* first = Make(mesh);
    EXPECT_TRUE(first->UsesSharedPhysicsMesh());
    const Vector3f moved[] = {Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 1, 1), Vector3f(0, 1, 1)};
    // The vertices move to z = 1 after the first collider has cooked, so the shared form no longer
    // matches the mesh.
    mesh->SetVertices(moved, 4);
    // The existing shape stays as it was built.
    EXPECT_NEAR(DistanceDown(first, 0.5F, 0.25F), 5.0F, 1e-4F);
    MeshCollider* later = Make(mesh);
    EXPECT_FALSE(later->UsesSharedPhysicsMesh());
    // The later collider cooks the moved mesh privately, so its hit is 6 away instead of 5.
    EXPECT_NEAR(DistanceDown(later, 0.5F, 0.25F), 6.0F, 1e-4F);

    // An empty mesh builds nothing, silently.
    MeshCollider* empty = Make(ProduceObject<Mesh>());
    EXPECT_EQ(empty->GetShape(), nullptr);
}
} // namespace

namespace
{
Physics::CookedMesh Cooked(const Mesh& mesh, const Matrix4x4f& matrix, int scaleKind)
{
    MemoryStream stream;
    Physics::CookedMesh cooked;
    // Cooks into a memory stream and reads it back as a triangle mesh; a failure is recorded by
    // the EXPECTs and the partly filled result is still returned.
    EXPECT_TRUE(CollisionMeshData::CookMesh(mesh, false, matrix, scaleKind, stream));
    EXPECT_TRUE(Physics::ReadCookedMesh(stream, Physics::kCookedTriangleMesh, cooked, nullptr));
    return cooked;
}
} // namespace

// Equal positions are welded and their indices rewritten; strips expand by their own windows; a lone triangle
// cooks as two; scale (1, -1, 1) scales the points and reverses each triangle.
TEST_F(MeshColliderTest, CookedTrianglesAreWeldedDoubledAndFlipped)
{
    Mesh* split = ProduceObject<Mesh>();
    const Vector3f six[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0),
                            Vector3f(0, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
    const UInt32 list[] = {0, 1, 2, 3, 4, 5};
    split->SetVertices(six, 6);
    split->SetTriangles(list, 6, 0, false);
    std::vector<Vector3f> positions;
    std::vector<UInt16> triangles;
    std::vector<UInt32> remap;
    // Vertices 3 and 4 repeat 0 and 2, so six positions weld to four and the second triangle 3, 4,
    // 5 becomes 0, 2, 3.
    ASSERT_TRUE(CollisionMeshData::ExtractTriangles(*split, positions, triangles, remap));
    EXPECT_EQ(positions.size(), 4u);
    EXPECT_EQ(triangles, (std::vector<UInt16>{0, 1, 2, 0, 2, 3}));

    Mesh* strip = ProduceObject<Mesh>();
    const Vector3f five[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0),
                             Vector3f(0, 2, 0)};
    const UInt32 stripIndices[] = {0, 1, 2, 2, 3, 4};
    strip->SetVertices(five, 5);
    strip->SetTriangles(stripIndices, 6, 0, true);
    ASSERT_TRUE(CollisionMeshData::ExtractTriangles(*strip, positions, triangles, remap));
    EXPECT_EQ(triangles, (std::vector<UInt16>{0, 1, 2, 3, 2, 4}));

    Mesh* lone = ProduceObject<Mesh>();
    const UInt32 one[] = {0, 1, 2};
    lone->SetVertices(five, 3);
    lone->SetTriangles(one, 3, 0, false);
    EXPECT_EQ(Cooked(*lone, Matrix4x4f::identity, kNoScaleTransform).triangles,
              (std::vector<uint32_t>{0, 1, 2, 0, 1, 2}));

    Matrix4x4f mirror;
    mirror.SetScale(Vector3f(1, -1, 1));
    const Physics::CookedMesh flipped = Cooked(*split, mirror, kNonUniformScaleTransform | kOddNegativeScaleTransform);
    // The welded square's triangles (0, 1, 2) and (0, 2, 3) come back reversed as (0, 2, 1) and
    // (0, 3, 2), and vertex 2, (1, 1, 0), lands at y = -1.
    EXPECT_EQ(flipped.triangles, (std::vector<uint32_t>{0, 2, 1, 0, 3, 2}));
    EXPECT_FLOAT_EQ(flipped.vertices[2].y, -1.0F);

    // Through a collider: the mirrored copy still answers a ray from its front side.
    MeshCollider* mirrored = Make(Square(), Vector3f(1, -1, 1));
    EXPECT_FALSE(mirrored->UsesSharedPhysicsMesh());
    // Mirrored in y, the square spans y from 0 to -1, so (0.75, -0.25) lies on it and hits at 5.
    EXPECT_NEAR(DistanceDown(mirrored, 0.75F, -0.25F), 5.0F, 1e-4F);
}

// Flagged meshes cook on the loading thread into streams that the after-load step turns into the shared meshes; a
// form that fails to cook keeps no stream.
TEST_F(MeshColliderTest, PreCookedStreamsBecomeTheSharedMeshes)
{
    Mesh* mesh = Square();
    mesh->SetMeshUsageFlags(CollisionMeshData::kPreCookTriangles | CollisionMeshData::kPreCookConvex);
    CollisionMeshData& data = mesh->GetCollisionMeshData();
    LogCapture log;
    // Both forms are flagged: the triangle stream cooks, while the flat square's hull fails with
    // the logged message and leaves no convex stream.
    data.PreCook(*mesh);
    EXPECT_TRUE(log.Contains("cooking: the points of a convex mesh span no volume"));
    EXPECT_TRUE(data.HasPreCookedStreams()) << "the triangle stream; the flat square has no hull";
    // The after-load step consumes the streams, turning them into the shared meshes the next
    // collider picks up.
    data.AwakeFromLoad(1);
    EXPECT_FALSE(data.HasPreCookedStreams());
    MeshCollider* collider = Make(mesh);
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_TRUE(collider->UsesSharedPhysicsMesh());
    EXPECT_NEAR(DistanceDown(collider, 0.75F, 0.25F), 5.0F, 1e-4F);

    Mesh* convexOnly = Square();
    convexOnly->SetMeshUsageFlags(CollisionMeshData::kPreCookConvex);
    convexOnly->GetCollisionMeshData().PreCook(*convexOnly);
    EXPECT_TRUE(log.Contains("cooking: the points of a convex mesh span no volume"));
    // With only the convex form flagged and that form failing, no stream remains at all.
    EXPECT_FALSE(convexOnly->GetCollisionMeshData().HasPreCookedStreams());
}
