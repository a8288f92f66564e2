#include "Runtime/Dynamics/MeshCollider.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Testing/SceneTestSetup.h"

namespace
{
class MeshColliderTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ManagerContext::Instance().SetManager(ManagerContext::kPhysicsManager, ProduceObject<PhysicsManager>());
    }
    // The unit square in the XY plane, two triangles.
    static Mesh* Square()
    {
        Mesh* mesh = ProduceObject<Mesh>();
        const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
        const UInt32 triangles[] = {0, 1, 2, 0, 2, 3};
        mesh->SetVertices(positions, 4);
        mesh->SetTriangles(triangles, 6, 0, false);
        return mesh;
    }
    // A mesh collider on a game object with a mesh filter holding the mesh.
    static MeshCollider* Make(Mesh* mesh, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        Vezud::GameObject* gameObject = MakeGameObject("Mesh");
        TransformOf(gameObject).SetLocalScale(scale);
        auto* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::GetClassIDStatic()));
        filter->SetSharedMesh(mesh);
        return static_cast<MeshCollider*>(AddComponent(*gameObject, MeshCollider::GetClassIDStatic()));
    }
    static float DistanceDown(MeshCollider* collider, float x, float y)
    {
        RaycastHit hit;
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
    EXPECT_EQ(shared->GetReferenceCount(), 2u);
    DestroyObjectImmediate(first);
    EXPECT_EQ(shared->GetReferenceCount(), 1u);
    EXPECT_NEAR(DistanceDown(second, 0.75F, 0.25F), 5.0F, 1e-4F);

    // Any scale, even a uniform one, cooks a private copy with the scale in it; a new scale cooks again.
    MeshCollider* scaled = Make(mesh, Vector3f(2, 2, 2));
    EXPECT_FALSE(scaled->UsesSharedPhysicsMesh());
    Physics::TriangleMesh* own = scaled->GetShape()->GetTriangleMesh();
    EXPECT_NE(own, shared);
    EXPECT_NEAR(DistanceDown(scaled, 1.5F, 1.5F), 5.0F, 1e-4F);
    EXPECT_LT(DistanceDown(second, 1.5F, 1.5F), 0.0F);
    TransformOf(scaled->GetGameObjectPtr()).SetLocalScale(Vector3f(3, 3, 3));
    ASSERT_NE(scaled->GetShape(), nullptr);
    EXPECT_NEAR(DistanceDown(scaled, 2.5F, 2.5F), 5.0F, 1e-4F);
    EXPECT_EQ(PhysicsManager::GetDynamicsScene()->GetNbActors(), 2u);
}

TEST_F(MeshColliderTest, FaceAndBarycentricOfAHit)
{
    MeshCollider* collider = Make(Square());
    RaycastHit hit;
    ASSERT_TRUE(collider->Raycast(Ray(Vector3f(0.25F, 0.75F, 3), Vector3f(0, 0, -1)), 10.0F, hit));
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
    DestroyObjectImmediate(mesh);
    EXPECT_EQ(shared->GetShape(), nullptr);
    EXPECT_EQ(scaled->GetShape(), nullptr);
    EXPECT_EQ(PhysicsManager::GetDynamicsScene()->GetNbActors(), 0u);
    shared->RebuildShape();
    EXPECT_EQ(shared->GetShape(), nullptr);
}

TEST_F(MeshColliderTest, AMeshChangedAfterCookingGetsAPrivateCopy)
{
    Mesh* mesh = Square();
    MeshCollider* first = Make(mesh);
    EXPECT_TRUE(first->UsesSharedPhysicsMesh());
    const Vector3f moved[] = {Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 1, 1), Vector3f(0, 1, 1)};
    mesh->SetVertices(moved, 4);
    // The existing shape stays as it was built.
    EXPECT_NEAR(DistanceDown(first, 0.5F, 0.25F), 5.0F, 1e-4F);
    MeshCollider* later = Make(mesh);
    EXPECT_FALSE(later->UsesSharedPhysicsMesh());
    EXPECT_NEAR(DistanceDown(later, 0.5F, 0.25F), 6.0F, 1e-4F);

    // An empty mesh builds nothing, silently.
    MeshCollider* empty = Make(ProduceObject<Mesh>());
    EXPECT_EQ(empty->GetShape(), nullptr);
}
} // namespace
