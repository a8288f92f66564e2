/*
 * Exercises CharacterController in a scene holding a physics manager and a 40 × 40 m floor box
 * whose top is at y = 0. ControllerHitProbe is registered as the receiver of the controller-hit
 * message and appends each record to the fixture's hits vector through the static log pointer. Its
 * statics can also make it disable the controller or run one nested Move from inside the handler.
 * SetUp points the log at the vector and clears both switches before each test, and TearDown
 * detaches it again.
 */
#include "Runtime/Dynamics/CharacterController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsRecords.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Testing/SceneTestSetup.h"

namespace
{
// Writes down the controller hits of its game object; told to, moves the controller again from the first.
class ControllerHitProbe : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(ControllerHitProbe, Vezud::Component, 220, false)
public:
    ControllerHitProbe(MemoryLabel label, ObjectCreationMode mode)
        : Vezud::Component(label, mode)
    {
    }
    static void InitializeClass()
    {
        // Binds OnHit to the controller-hit message; without the lifecycle registration in the
        // fixture this never runs and no hits are logged.
        RegisterMessageHandler(GetClassIDStatic(), kControllerColliderHit, &OnHit, kControllerHitMessageParameter);
    }
    // Set by the fixture's SetUp and cleared in TearDown; OnHit writes through it, so it must be
    // set before any listening controller moves.
    static std::vector<ControllerHitRecord>* log;
    static Vector3f nestedMove;
    static bool disableOnHit;

private:
    static void OnHit(Object*, int, MessagePayload& payload)
    {
        // The record is copied out of the payload before the handler moves or disables the
        // controller, so the log and the code below use that copy.
        const ControllerHitRecord record = *static_cast<const ControllerHitRecord*>(payload.pointer);
        log->push_back(record);
        if (disableOnHit)
            record.controller->SetEnabled(false);
        // A zero nestedMove means no nested move.
        if (nestedMove != Vector3f(0, 0, 0))
        {
            const Vector3f move = nestedMove;
            // Cleared before the call, so hits from the nested move do not start another one: at
            // most one level of nesting per setting.
            nestedMove = Vector3f(0, 0, 0);
            record.controller->Move(move);
        }
    }
};
IMPLEMENT_OBJECT_CLASS(ControllerHitProbe)
std::vector<ControllerHitRecord>* ControllerHitProbe::log = nullptr;
Vector3f ControllerHitProbe::nestedMove(0, 0, 0);
bool ControllerHitProbe::disableOnHit = false;

class CharacterControllerTest : public SceneTest
{
protected:
    void RegisterTestClasses() override
    {
        // Without these callbacks InitializeClass never runs and the probe's handler is never
        // registered.
        RegisterClassLifecycleCallbacks(ControllerHitProbe::GetClassIDStatic(), &ControllerHitProbe::RegisterClass,
                                        &ControllerHitProbe::InitializeClass, nullptr);
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        manager = ProduceObject<PhysicsManager>();
        // The manager is installed before the floor is built, so the floor's shape is made with it
        // in place.
        ManagerContext::Instance().SetManager(ManagerContext::kPhysicsManager, manager);
        ControllerHitProbe::log = &hits;
        ControllerHitProbe::nestedMove = Vector3f(0, 0, 0);
        ControllerHitProbe::disableOnHit = false;
        // A 1 m thick box centred 0.5 m down, so its top face is the plane y = 0.
        floor = Solid("Floor", Vector3f(0, -0.5F, 0), Vector3f(40, 1, 40));
    }
    void TearDown() override
    {
        // Keeps a later hit from writing into the vector of a fixture that no longer exists.
        ControllerHitProbe::log = nullptr;
        SceneTest::TearDown();
    }
    template <class T> T* Add(Vezud::GameObject* gameObject)
    {
        return static_cast<T*>(AddComponent(*gameObject, T::GetClassIDStatic()));
    }
    BoxCollider* Solid(const char* name, const Vector3f& position, const Vector3f& size)
    {
        // Created inactive so its components are in place before Activate builds any shape.
        Vezud::GameObject* gameObject = MakeGameObject(name, false);
        TransformOf(gameObject).SetPosition(position);
        auto* box = Add<BoxCollider>(gameObject);
        box->SetSize(size);
        gameObject->Activate();
        return box;
    }
    // Standing on the floor: the transform at the capsule's foot, the centre 1 m up.
    CharacterController* Walker(const Vector3f& position, bool listens)
    {
        Vezud::GameObject* gameObject = MakeGameObject("Walker", false);
        TransformOf(gameObject).SetPosition(position);
        auto* controller = Add<CharacterController>(gameObject);
        // The defaults the tests depend on: radius 0.3, total height 2 (a 1.4 m cylinder plus two
        // 0.3 radii) and a 45 degree slope limit.
        controller->ResetToDefaults();
        if (listens)
            Add<ControllerHitProbe>(gameObject);
        gameObject->Activate();
        return controller;
    }

    PhysicsManager* manager = nullptr;
    BoxCollider* floor = nullptr;
    std::vector<ControllerHitRecord> hits;
};

TEST_F(CharacterControllerTest, HandsTheLayerTheSlopeCosineAndScaledSizes)
{
    // At rest, 1.08 is where the moves settle: half the 2 m capsule above the floor top plus 0.08.
    CharacterController* walker = Walker(Vector3f(0, 1.08F, 0), false);
    ASSERT_NE(walker->GetController(), nullptr);
    // The cosine of the default 45 degrees.
    EXPECT_NEAR(walker->GetController()->GetSlopeLimit(), 0.7071F, 1e-4F);
    EXPECT_FLOAT_EQ(walker->GetController()->GetRadius(), 0.3F);
    // 2 − 2 × 0.3 = 1.4: the layer gets the cylinder part, not the total height.
    EXPECT_FLOAT_EQ(walker->GetController()->GetHeight(), 1.4F);
    EXPECT_EQ(walker->GetShape(), walker->GetController()->GetActor()->GetShapes()[0]);
    // The controller's shape carries the component as user data, so physics queries map back to
    // it.
    EXPECT_EQ(walker->GetShape()->userData, walker);

    // The bounds: a cube of the radius round the transformed centre, whatever the height.
    const AABB bounds = walker->GetBounds();
    EXPECT_EQ(bounds.m_Extent, Vector3f(0.3F, 0.3F, 0.3F));
    EXPECT_EQ(bounds.m_Center, Vector3f(0, 1.08F, 0));

    TransformOf(walker->GetGameObjectPtr()).SetLocalScale(Vector3f(1, 2, 1));
    EXPECT_FLOAT_EQ(walker->GetController()->GetRadius(), 0.3F);
    // Scale y 2: 2 × 2 − 2 × 0.3 = 3.4; the radius ignores the y scale.
    EXPECT_FLOAT_EQ(walker->GetController()->GetHeight(), 3.4F);
}

TEST(CharacterControllerSlope, TheLayerTakesTheCosineAtLeastZero)
{
    const struct
    {
        float degrees;
        float cosine;
    } kCases[] = {{0.0F, 1.0F}, {45.0F, 0.70710677F}, {90.0F, 0.0F}, {100.0F, 0.0F}};
    for (const auto& c : kCases)
        EXPECT_NEAR(CharacterController::SlopeLimitCosine(c.degrees), c.cosine, 1e-6F) << c.degrees;
}

TEST_F(CharacterControllerTest, MovesTheTransformAndStoresFlagsAndVelocity)
{
    CharacterController* walker = Walker(Vector3f(0, 1.2F, 0), false);
    Transform& transform = TransformOf(walker->GetGameObjectPtr());
    // From y 1.2 the move lands on the floor near 1.08, so only the below flag (4) comes back.
    EXPECT_EQ(walker->Move(Vector3f(0.5F, -0.5F, 0)), 4);
    EXPECT_TRUE(walker->IsGrounded());
    EXPECT_NEAR(transform.GetPosition().x, 0.5F, 1e-4F);
    EXPECT_NEAR(transform.GetPosition().y, 1.08F, 0.01F);
    // No time manager: the inverse delta time is 1, the velocity the displacement.
    EXPECT_NEAR(walker->GetVelocity().x, 0.5F, 1e-4F);
    // The velocity is the displacement: 1.08 − 1.2 = −0.12.
    EXPECT_NEAR(walker->GetVelocity().y, 1.08F - 1.2F, 0.01F);

    // Up into nothing: no longer grounded.
    EXPECT_EQ(walker->Move(Vector3f(0, 0.5F, 0)), 0);
    EXPECT_FALSE(walker->IsGrounded());

    // Inactive: nothing moves and the last values stay.
    walker->GetGameObjectPtr()->Deactivate();
    EXPECT_EQ(walker->GetController(), nullptr);
    EXPECT_EQ(walker->Move(Vector3f(0, -1, 0)), 0);
    EXPECT_FALSE(walker->IsGrounded());
    EXPECT_NEAR(walker->GetVelocity().y, 0.5F, 1e-4F);
    walker->GetGameObjectPtr()->Activate();
    ASSERT_NE(walker->GetController(), nullptr);

    // Its own transform moves the controller; the per-frame update writes the controller back to the transform,
    // the centre's offset kept, without moving the controller again.
    transform.SetPosition(Vector3f(3, 2, 0));
    EXPECT_NEAR(walker->GetController()->GetPosition().x, 3.0, 1e-5);
    // From y 2 a 2 m drop is stopped by the floor near 1.08.
    walker->Move(Vector3f(0, -2, 0));
    CharacterController::UpdateAllControllers();
    EXPECT_NEAR(transform.GetPosition().y, 1.08F, 0.01F);
    EXPECT_NEAR(walker->GetController()->GetPosition().y, 1.08, 0.01);
}

TEST_F(CharacterControllerTest, DeliversHitsOnlyToAReceiverNestedMovesFirst)
{
    // The wall's near face is at x = 1.5, inside the reach of the outer move below.
    Solid("Wall", Vector3f(2, 1, 0), Vector3f(1, 2, 4));
    CharacterController* deaf = Walker(Vector3f(0, 1.08F, -3), false);
    // This walker has no probe, so its floor hit reaches no handler.
    deaf->Move(Vector3f(0, -0.1F, 0));
    EXPECT_TRUE(hits.empty());

    CharacterController* walker = Walker(Vector3f(0, 1.08F, 0), true);
    walker->Move(Vector3f(0, -0.1F, 0));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].controller, walker);
    EXPECT_EQ(hits[0].collider, floor);
    EXPECT_NEAR(hits[0].normal.y, 1.0F, 1e-4F);
    EXPECT_NEAR(hits[0].moveDirection.y, -1.0F, 1e-6F);
    // The move's length is recorded apart from its unit direction.
    EXPECT_NEAR(hits[0].moveLength, 0.1F, 1e-6F);

    // The outer move meets the wall, then the floor; the handler of the wall's hit moves again, whose hit (the
    // floor, straight down) comes before the outer floor hit.
    hits.clear();
    ControllerHitProbe::nestedMove = Vector3f(0, -0.3F, 0);
    // Outer length is √(1.5² + 0.1²) = √2.26, checked on its floor hit.
    walker->Move(Vector3f(1.5F, -0.1F, 0));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->GetGameObjectPtr()->GetName(), "Wall");
    EXPECT_EQ(hits[1].collider, floor);
    EXPECT_NEAR(hits[1].moveLength, 0.3F, 1e-6F);
    EXPECT_EQ(hits[2].collider, floor);
    EXPECT_NEAR(hits[2].moveLength, std::sqrt(2.26F), 1e-5F);

    // A handler that disables the controller ends the delivery; the flags are returned, not stored.
    hits.clear();
    ControllerHitProbe::disableOnHit = true;
    // Side (1) and below (4) are returned even though delivery stopped after the first hit.
    EXPECT_EQ(walker->Move(Vector3f(1, -0.1F, 0)), 1 | 4);
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_EQ(walker->GetController(), nullptr);
}

TEST_F(CharacterControllerTest, SizesItselfFromTheSurroundings)
{
    Vezud::GameObject* gameObject = MakeGameObject("Sized", false);
    auto* controller = Add<CharacterController>(gameObject);
    // With no mesh to measure, the reset gives radius 0.5 and height 2.
    controller->ResetToSurroundings();
    EXPECT_EQ(controller->GetRadius(), 0.5F);
    EXPECT_EQ(controller->GetHeight(), 2.0F);

    // A 1 x 2 x 1 mesh round the origin: half its width, its full height.
    Mesh* mesh = ProduceObject<Mesh>();
    const Vector3f corners[2] = {Vector3f(-0.5F, -1, -0.5F), Vector3f(0.5F, 1, 0.5F)};
    mesh->SetVertices(corners, 2);
    mesh->RecalculateBounds();
    Add<MeshFilter>(gameObject)->SetSharedMesh(mesh);
    // A differing radius set first shows that the reset overwrites it from the mesh bounds.
    controller->SetRadius(0.1F);
    controller->ResetToSurroundings();
    EXPECT_EQ(controller->GetRadius(), 0.5F);
    EXPECT_EQ(controller->GetHeight(), 2.0F);
}
} // namespace
