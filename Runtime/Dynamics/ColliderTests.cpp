/*
 * Exercises Collider through its box, sphere and capsule subclasses against a physics manager made
 * fresh for each test. The tests cover how scale maps onto shape sizes, world bounds and
 * single-shape raycasts, and when shapes are made and released. They also cover trigger and
 * material handling, sharing a rigidbody's actor, continuous-detection skeletons, fitting to a
 * mesh filter's mesh, and the refusal of non-finite poses. Game objects come from the fixture's
 * helpers, and the assertions expect a shape to exist as soon as a collider is added to an active
 * object. They then read that SDK shape back through GetShape.
 */
#include "Runtime/Dynamics/Collider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Math/Quaternion.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

namespace
{
// Fixture that registers a newly produced PhysicsManager with the manager context before each
// test, so colliders added afterwards have a manager to put their shapes under.
class ColliderTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        manager = ProduceObject<PhysicsManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kPhysicsManager, manager);
    }

    // The static_cast relies on AddComponent returning an object of the class whose ID it was
    // given.
    template <class T> T* Add(Vezud::GameObject* gameObject)
    {
        return static_cast<T*>(AddComponent(*gameObject, T::GetClassIDStatic()));
    }
    // Position and scale are set before the component is added, so the first shape is built with
    // them rather than changed afterwards by a transform message.
    template <class T> T* Make(const char* name, const Vector3f& position, const Vector3f& scale)
    {
        Vezud::GameObject* gameObject = MakeGameObject(name);
        TransformOf(gameObject).SetLocalPosition(position);
        TransformOf(gameObject).SetLocalScale(scale);
        return Add<T>(gameObject);
    }
    // The mode is passed straight to the rigidbody; the continuous-detection test uses 2, the mode
    // under which its shapes get skeletons.
    Rigidbody* AddBody(Vezud::GameObject* gameObject, int collisionDetection = 0)
    {
        Rigidbody* body = Add<Rigidbody>(gameObject);
        body->SetCollisionDetectionMode(collisionDetection);
        return body;
    }

    PhysicsManager* manager = nullptr;
};

// Component-wise comparison with a 1e-5 tolerance; the Vector3f overload converts and forwards
// here.
void ExpectVector(const Physics::Vec3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5F);
    EXPECT_NEAR(v.y, y, 1e-5F);
    EXPECT_NEAR(v.z, z, 1e-5F);
}

void ExpectVector(const Vector3f& v, float x, float y, float z)
{
    ExpectVector(Physics::Vec3{v.x, v.y, v.z}, x, y, z);
}

// Box dimensions are half the size times the absolute scale: a unit box scaled (2, -3, 0.5) gives
// half extents 1, 1.5 and 0.25. A sphere's radius of 0.5 scaled by (1, 4, 2) is expected as 2, and
// a zero scale is expected as the tiny positive radius 0.00001 rather than 0.
TEST_F(ColliderTest, PrimitivesTakeTheScaleByTheirRules)
{
    BoxCollider* box = Make<BoxCollider>("Box", Vector3f(0, 0, 0), Vector3f(2, -3, 0.5F));
    ASSERT_NE(box->GetShape(), nullptr);
    ExpectVector(box->GetShape()->GetDimensions(), 1.0F, 1.5F, 0.25F);

    struct SphereCase
    {
        Vector3f scale;
        float radius;
    };
    for (const SphereCase& c : {SphereCase{{1, 4, 2}, 2.0F}, SphereCase{{0, 0, 0}, 0.00001F}})
    {
        SphereCollider* sphere = Make<SphereCollider>("Sphere", Vector3f(0, 0, 0), c.scale);
        ASSERT_NE(sphere->GetShape(), nullptr);
        EXPECT_FLOAT_EQ(sphere->GetShape()->GetRadius(), c.radius);
    }

    struct CapsuleCase
    {
        Vector3f scale;
        int direction;
        float radius, height;
    };
    // Height is the cylinder between the caps. A default capsule (height 1, radius 0.5) at scale 1
    // has nothing left and gets 0.00001. Scaled 3 along Y, it leaves 3 - 2 * 0.5 = 2.
    const CapsuleCase capsules[] = {
        {{1, 1, 1}, 1, 0.5F, 0.00001F},
        {{1, 3, 1}, 1, 0.5F, 2.0F},
        // The radius from X, the height from Y, whatever the direction.
        {{3, 1, 1}, 0, 1.5F, 0.00001F},
    };
    for (const CapsuleCase& c : capsules)
    {
        CapsuleCollider* capsule = Make<CapsuleCollider>("Capsule", Vector3f(0, 0, 0), c.scale);
        capsule->SetDirection(c.direction);
        ASSERT_NE(capsule->GetShape(), nullptr);
        EXPECT_FLOAT_EQ(capsule->GetShape()->GetRadius(), c.radius);
        EXPECT_FLOAT_EQ(capsule->GetShape()->GetHeight(), c.height);
    }
}

// The box sits at z 5 with centre (0, 1, 0), so its bounds centre is (0, 1, 5). A ray from (0, 1,
// 0) along +Z meets the near face at 5 - 0.5 = 4.5, so a maxDistance of 4 misses.
TEST_F(ColliderTest, BoundsAndRaycasts)
{
    BoxCollider* box = Make<BoxCollider>("Box", Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    box->SetCenter(Vector3f(0, 1, 0));
    AABB bounds = box->GetBounds();
    ExpectVector(bounds.m_Center, 0, 1, 5);
    ExpectVector(bounds.m_Extent, 0.5F, 0.5F, 0.5F);
    RaycastHit hit;
    ASSERT_TRUE(box->Raycast(Ray(Vector3f(0, 1, 0), Vector3f(0, 0, 1)), std::numeric_limits<float>::infinity(), hit));
    EXPECT_NEAR(hit.distance, 4.5F, 2e-3F);
    EXPECT_EQ(hit.collider, box);
    EXPECT_FALSE(box->Raycast(Ray(Vector3f(0, 1, 0), Vector3f(0, 0, 1)), 4.0F, hit));

    CapsuleCollider* capsule = Make<CapsuleCollider>("Capsule", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    capsule->SetHeight(3.0F);
    // r 0.5, cylinder 2.
    bounds = capsule->GetBounds();
    ExpectVector(bounds.m_Center, 0, 0, 0);
    ExpectVector(bounds.m_Extent, 0.5F, 1.5F, 0.5F);
    const Physics::Bounds shapeBounds = capsule->GetShape()->GetWorldBounds();
    EXPECT_NEAR(shapeBounds.max.y, 1.5F, 1e-5F);
    // Direction 2 turns the long axis onto Z, and both the collider's bounds and the SDK's world
    // bounds follow.
    capsule->SetDirection(2);
    ExpectVector(capsule->GetBounds().m_Extent, 0.5F, 0.5F, 1.5F);
    EXPECT_NEAR(capsule->GetShape()->GetWorldBounds().max.z, 1.5F, 1e-5F);

    // Scale 2 doubles the default radius 0.5 to an extent of 1 on every axis.
    SphereCollider* sphere = Make<SphereCollider>("Sphere", Vector3f(3, 0, 0), Vector3f(2, 2, 2));
    ExpectVector(sphere->GetBounds().m_Extent, 1, 1, 1);

    // Without a shape: zero size at the position, no hits.
    box->SetEnabled(false);
    EXPECT_EQ(box->GetShape(), nullptr);
    ExpectVector(box->GetBounds().m_Center, 0, 0, 5);
    ExpectVector(box->GetBounds().m_Extent, 0, 0, 0);
    EXPECT_FALSE(box->Raycast(Ray(Vector3f(0, 1, 0), Vector3f(0, 0, 1)), 100.0F, hit));
}

// Enabling an already enabled collider keeps the same shape. Disabling removes the static actor
// from the scene and enabling adds one back. Deactivation releases the shape, a layer change
// reaches the shape's group, and position, scale and rotation reach the shape and its bounds.
TEST_F(ColliderTest, ShapeFollowsEnableActivationLayerAndTransform)
{
    BoxCollider* box = Make<BoxCollider>("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    Vezud::GameObject* gameObject = box->GetGameObjectPtr();
    Physics::Scene* scene = PhysicsManager::GetDynamicsScene();
    EXPECT_EQ(scene->GetNbActors(), 1u);
    Physics::Shape* shape = box->GetShape();
    box->SetEnabled(true);
    EXPECT_EQ(box->GetShape(), shape);
    box->SetEnabled(false);
    EXPECT_EQ(scene->GetNbActors(), 0u);
    box->SetEnabled(true);
    EXPECT_EQ(scene->GetNbActors(), 1u);

    gameObject->Deactivate();
    EXPECT_EQ(box->GetShape(), nullptr);
    gameObject->Activate();
    ASSERT_NE(box->GetShape(), nullptr);

    gameObject->SetLayer(9);
    EXPECT_EQ(box->GetShape()->GetGroup(), 9);

    Transform& transform = TransformOf(gameObject);
    transform.SetPosition(Vector3f(4, 0, 0));
    ExpectVector(box->GetBounds().m_Center, 4, 0, 0);
    transform.SetLocalScale(Vector3f(2, 2, 2));
    // Local scale 2 on the unit box gives half extents of 1.
    ExpectVector(box->GetShape()->GetDimensions(), 1, 1, 1);
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 3.1415927F / 4.0F));
    // Half extents of 1 turned 45 degrees about Z give an X extent of cos 45 + sin 45 = sqrt(2).
    EXPECT_NEAR(box->GetBounds().m_Extent.x, std::sqrt(2.0F), 1e-4F);

    // Destroying the collider releases its shape, and the scene is left with no actor.
    DestroyObjectImmediate(box);
    EXPECT_EQ(scene->GetNbActors(), 0u);
}

// With the manager as produced, a trigger is still hit by its own raycast. The manager is then
// written out, one byte is cleared, and the buffer is read back. After that, a trigger shape
// carries the flag that hides it from rays, whether the flag comes from setting the trigger or
// from a rebuild.
TEST_F(ColliderTest, TriggersHideFromRaysWhenTheManagerSaysSo)
{
    BoxCollider* box = Make<BoxCollider>("Trigger", Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    box->SetIsTrigger(true);
    EXPECT_TRUE(box->GetShape()->GetFlag(Physics::kTriggerOnEnter));
    RaycastHit hit;
    EXPECT_TRUE(box->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0F, hit));

    // Read with raycasts not hitting triggers: the byte after the solver count.
    SerializeBuffer bytes;
    WriteObjectToBuffer(*manager, bytes);
    bytes[44] = 0;
    ASSERT_TRUE(ReadObjectFromBuffer(*manager, bytes.data(), bytes.size()));
    // The trigger flag is set again after the manager is read, and only then does the ray miss.
    box->SetIsTrigger(true);
    EXPECT_FALSE(box->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0F, hit));
    box->SetIsTrigger(false);
    EXPECT_TRUE(box->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0F, hit));
    box->SetIsTrigger(true);
    // A shape rebuilt while the manager's setting holds gets the raycast-disabling flag too.
    box->SetEnabled(false);
    box->SetEnabled(true);
    EXPECT_TRUE(box->GetShape()->GetFlag(Physics::kDisableRaycasting));
}

// Without a material the shape uses index 0. A loaded material has its own SDK index, which
// SetMaterial puts on the shape.
TEST_F(ColliderTest, MaterialsGiveTheShapeItsIndex)
{
    BoxCollider* box = Make<BoxCollider>("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_EQ(box->GetShape()->GetMaterial(), 0);
    PhysicMaterial* ice = ProduceObject<PhysicMaterial>();
    ice->ResetToDefaults();
    ice->SetName("Ice");
    // The index is read only after OnAfterLoad, the call that also logs a refused description
    // below.
    ice->OnAfterLoad(0);
    box->SetMaterial(ice);
    EXPECT_EQ(box->GetShape()->GetMaterial(), ice->GetMaterialIndex());

    // The collider's own instance, made once.
    PhysicMaterial* instance = box->GetMaterial();
    EXPECT_EQ(instance->GetName(), "Ice (Instance)");
    // A second call returns the same instance instead of making another, and the shape has
    // switched to the instance's index.
    EXPECT_EQ(box->GetMaterial(), instance);
    EXPECT_EQ(box->GetShape()->GetMaterial(), instance->GetMaterialIndex());
    BoxCollider* plain = Make<BoxCollider>("Plain", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // A collider without a shared material gets an instance named after the default, with dynamic
    // friction 0.4.
    PhysicMaterial* fallback = plain->GetMaterial();
    EXPECT_EQ(fallback->GetName(), "Default (Instance)");
    EXPECT_FLOAT_EQ(fallback->GetDynamicFriction(), 0.4F);

    // A material the SDK refused leaves the collider without a shape.
    LogCapture log;
    PhysicMaterial* refused = ProduceObject<PhysicMaterial>();
    refused->ResetToDefaults();
    // Negative static friction makes the description invalid, so the material's index is -1.
    refused->SetStaticFriction(-1.0F);
    refused->OnAfterLoad(0);
    EXPECT_EQ(refused->GetMaterialIndex(), -1);
    EXPECT_TRUE(log.Contains("the material description is not valid"));
    plain->SetMaterial(refused);
    // Disabling and enabling rebuilds with the refused material; no shape results, and the
    // collider logs its own error.
    plain->SetEnabled(false);
    plain->SetEnabled(true);
    EXPECT_EQ(plain->GetShape(), nullptr);
    EXPECT_TRUE(log.Contains("This collider has some illegal parameters. Choose 'Reset' in the component popup menu "
                             "to fix it."));
}

// Shapes on a rigidbody's game object and its children go onto the body's actor. The body's own
// collider is placed in body space with the scale applied, so centre (0, 1, 0) at scale 2 sits at
// (0, 2, 0). The child at local (0, 0, 1) under the scale-2 parent is 2 units away in world space.
TEST_F(ColliderTest, CollidersOnARigidbodyShareItsActor)
{
    Vezud::GameObject* root = MakeGameObject("Body");
    TransformOf(root).SetLocalPosition(Vector3f(10, 0, 0));
    TransformOf(root).SetLocalScale(Vector3f(2, 2, 2));
    AddBody(root);
    BoxCollider* own = Add<BoxCollider>(root);
    own->SetCenter(Vector3f(0, 1, 0));
    ASSERT_NE(own->GetShape(), nullptr);
    Rigidbody* body = own->GetAttachedRigidbody();
    ASSERT_NE(body, nullptr);
    // On the body's own game object: identity rotation, the centre through the scale.
    const Physics::Pose pose = own->GetShape()->GetLocalPose();
    ExpectVector(pose.position, 0, 2, 0);
    EXPECT_FLOAT_EQ(pose.rotation[0], 1.0F);

    Vezud::GameObject* child = MakeGameObject("Child");
    TransformOf(child).SetParent(&TransformOf(root));
    TransformOf(child).SetLocalPosition(Vector3f(0, 0, 1));
    SphereCollider* sphere = Add<SphereCollider>(child);
    EXPECT_EQ(sphere->GetAttachedRigidbody(), body);
    EXPECT_EQ(&sphere->GetShape()->GetActor(), &own->GetShape()->GetActor());
    // Without scale: the child's local offset in body space.
    ExpectVector(sphere->GetShape()->GetLocalPose().position, 0, 0, 2);
    // Resizing the child weighs the body again: the centre of mass moves towards the bigger shape.
    const float before = body->GetCenterOfMass().z;
    sphere->SetRadius(2.0F);
    EXPECT_GT(body->GetCenterOfMass().z, before);

    // Re-parenting away from the body moves the shape onto a static actor of its own.
    TransformOf(child).SetParent(nullptr);
    EXPECT_EQ(sphere->GetAttachedRigidbody(), nullptr);
    ASSERT_NE(sphere->GetShape(), nullptr);
    // Two actors remain: the body's and the sphere's new static one.
    EXPECT_EQ(PhysicsManager::GetDynamicsScene()->GetNbActors(), 2u);

    // A body on an inactive game object is passed over.
    Vezud::GameObject* sleeper = MakeGameObject("Sleeper");
    AddBody(sleeper);
    Vezud::GameObject* under = MakeGameObject("Under");
    TransformOf(under).SetParent(&TransformOf(sleeper));
    // Deactivating the parent and activating the child leaves an active collider below an inactive
    // body, which the collider's search passes over.
    sleeper->Deactivate();
    under->Activate();
    ASSERT_TRUE(under->IsActive());
    BoxCollider* passed = Add<BoxCollider>(under);
    ASSERT_NE(passed->GetShape(), nullptr);
    EXPECT_EQ(passed->GetAttachedRigidbody(), nullptr);
}

// Continuous detection (mode 2) sets the dynamic-dynamic CCD flag on each primitive's shape and
// gives it a skeleton whose vertex and triangle counts depend on the shape kind.
TEST_F(ColliderTest, ContinuousDetectionGivesEachShapeItsSkeleton)
{
    struct Case
    {
        int classID;
        UInt32 vertices, triangles;
    };
    const Case cases[] = {{BoxCollider::GetClassIDStatic(), 8, 12},
                          {SphereCollider::GetClassIDStatic(), 6, 8},
                          {CapsuleCollider::GetClassIDStatic(), 10, 16}};
    for (const Case& c : cases)
    {
        Vezud::GameObject* gameObject = MakeGameObject("Fast");
        AddBody(gameObject, 2);
        auto* collider = static_cast<Collider*>(AddComponent(*gameObject, c.classID));
        ASSERT_NE(collider->GetShape(), nullptr);
        EXPECT_TRUE(collider->GetShape()->GetFlag(Physics::kDynamicDynamicCCD));
        Physics::CCDSkeleton* skeleton = collider->GetShape()->GetCCDSkeleton();
        ASSERT_NE(skeleton, nullptr);
        EXPECT_EQ(skeleton->GetVertexCount(), c.vertices);
        EXPECT_EQ(skeleton->GetTriangleCount(), c.triangles);
    }
    // The box: half the size times the scale of 0.5, around the centre.
    Vezud::GameObject* gameObject = MakeGameObject("Box");
    AddBody(gameObject, 2);
    BoxCollider* box = Add<BoxCollider>(gameObject);
    box->SetSize(Vector3f(4, 2, 2));
    box->SetCenter(Vector3f(1, 0, 0));
    // Disabling and enabling rebuilds the shape, so the skeleton is made from the new size and
    // centre.
    box->SetEnabled(false);
    box->SetEnabled(true);
    const Physics::Vec3* corners = box->GetShape()->GetCCDSkeleton()->GetVertices();
    // Size (4, 2, 2) gives half extents (2, 1, 1), halved again to (1, 0.5, 0.5) around centre (1,
    // 0, 0), so x runs from 0 to 2. Corner 0 is (2, -0.5, -0.5) and corner 7 is (0, 0.5, 0.5).
    ExpectVector(corners[0], 2.0F, -0.5F, -0.5F);
    ExpectVector(corners[7], 0.0F, 0.5F, 0.5F);
    EXPECT_EQ(box->GetShape()->GetCCDSkeleton()->GetTriangles()[3], 0u);
    // The capsule's skeleton leaves out the centre.
    Vezud::GameObject* capsuleObject = MakeGameObject("Capsule");
    AddBody(capsuleObject, 2);
    CapsuleCollider* capsule = Add<CapsuleCollider>(capsuleObject);
    capsule->SetCenter(Vector3f(5, 5, 5));
    capsule->SetEnabled(false);
    capsule->SetEnabled(true);
    // Despite the centre (5, 5, 5), vertex 9 stays at (0, 0.5, 0).
    ExpectVector(capsule->GetShape()->GetCCDSkeleton()->GetVertices()[9], 0.0F, 0.5F, 0.0F);
}

// A collider added to a game object with a mesh filter sizes itself from the mesh's local bounds,
// here (0, 0, 0) to (2, 4, 1). The box takes size (2, 4, 1) and centre (1, 2, 0.5). The sphere
// takes radius 2. The capsule takes radius 1, height 4 and the same centre.
TEST_F(ColliderTest, AddedCollidersFitTheMeshOfTheirGameObject)
{
    Mesh* mesh = ProduceObject<Mesh>();
    const Vector3f corners[] = {Vector3f(0, 0, 0), Vector3f(2, 4, 1), Vector3f(2, 0, 0)};
    mesh->SetVertices(corners, 3);
    // The colliders read the mesh's local bounds, so these are computed after the vertices are
    // set.
    mesh->RecalculateBounds();
    auto withMesh = [&]
    {
        Vezud::GameObject* gameObject = MakeGameObject("Fitted");
        static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::GetClassIDStatic()))->SetSharedMesh(mesh);
        return gameObject;
    };
    BoxCollider* box = Add<BoxCollider>(withMesh());
    ExpectVector(box->GetSize(), 2, 4, 1);
    ExpectVector(box->GetCenter(), 1, 2, 0.5F);
    ExpectVector(box->GetBounds().m_Center, 1, 2, 0.5F);
    SphereCollider* sphere = Add<SphereCollider>(withMesh());
    EXPECT_FLOAT_EQ(sphere->GetRadius(), 2.0F);
    CapsuleCollider* capsule = Add<CapsuleCollider>(withMesh());
    EXPECT_FLOAT_EQ(capsule->GetRadius(), 1.0F);
    EXPECT_FLOAT_EQ(capsule->GetHeight(), 4.0F);
    ExpectVector(capsule->GetCenter(), 1, 2, 0.5F);
    // Without a mesh: the defaults.
    BoxCollider* plain = Make<BoxCollider>("Plain", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    ExpectVector(plain->GetSize(), 1, 1, 1);
}

// An infinite centre makes the body-space pose non-finite, and the setter already logs. After the
// rebuild, no shape is left and the message is checked again.
TEST_F(ColliderTest, NonFinitePoseIsRefused)
{
    Vezud::GameObject* root = MakeGameObject("Body");
    AddBody(root);
    BoxCollider* box = Add<BoxCollider>(root);
    LogCapture log;
    box->SetCenter(Vector3f(std::numeric_limits<float>::infinity(), 0, 0));
    EXPECT_TRUE(log.Contains("Invalid parameter because it was infinity or nan."));
    box->SetEnabled(false);
    box->SetEnabled(true);
    EXPECT_EQ(box->GetShape(), nullptr);
    EXPECT_TRUE(log.Contains("Invalid parameter because it was infinity or nan."));
}
} // namespace
