/*
 * Tests drive capsule controllers over static boxes in a fresh scene per test. SetUp builds the
 * SDK, the scene, the controller manager and a 40 m floor whose top is at y 0, and TearDown
 * releases the manager before the SDK. Box, Ramp and Walker place shapes and controllers. Walk
 * repeats Move with a 0.1 m fall added each frame and returns the flags of the last frame. Hits
 * collects shape and controller touches in the order they arrive, so a test can check what a move
 * met. RecordingOutput gathers messages, which the refusal test counts.
 */
#include "Platform/Physics/Controller.h"
#include "Platform/Physics/RecordingOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace Physics;

// Both callbacks record the hit and return 0. A test clears shapes before the move it wants to
// inspect.
class Hits final : public ControllerHitReport
{
public:
    int OnShapeHit(const ControllerShapeHit& hit) override
    {
        shapes.push_back(hit);
        return 0;
    }
    int OnControllerHit(Controller&, Controller& other) override
    {
        controllers.push_back(&other);
        return 0;
    }
    std::vector<ControllerShapeHit> shapes;
    std::vector<Controller*> controllers;
};

// Radius 0.3 with a skin of 0.08, 2 m tall: standing on the floor (top at y 0) its centre is 1.08 up.
constexpr float kStanding = 1.08f;

class PhysicsControllers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = CreateSDK(nullptr, &output);
        scene = sdk->CreateScene(SceneDesc());
        manager = CreateControllerManager(&output);
        // The centre is 0.5 below zero and the half height is 0.5, so the top face is at y 0, the
        // level kStanding is measured from. The floor keeps group 0, so a mask with bit 0 cleared
        // hides it.
        floor = Box(Vec3{0, -0.5f, 0}, Vec3{20, 0.5f, 20});
    }
    void TearDown() override
    {
        manager->Release();
        sdk->Release();
    }

    Shape* Box(const Vec3& centre, const Vec3& halfExtents, float angleAboutZ = 0.0f, uint16_t group = 0,
               uint32_t flags = 0)
    {
        ShapeDesc shape;
        shape.type = kShapeBox;
        shape.dimensions = halfExtents;
        shape.group = group;
        shape.shapeFlags = flags;
        ActorDesc desc;
        desc.shapes = &shape;
        desc.shapeCount = 1;
        // Rotation about z as a unit quaternion (x, y, z, w) built from the sine and cosine of the
        // half angle; an angle of 0 gives the identity.
        desc.globalPose =
            Pose::FromQuat(Quat{0, 0, std::sin(angleAboutZ * 0.5f), std::cos(angleAboutZ * 0.5f)}, centre);
        return scene->CreateActor(desc)->GetShapes()[0];
    }
    // A ramp 4 m wide rising towards +x at the angle, its foot at x.
    void Ramp(float x, float z, float degrees)
    {
        // top is the centre of the slab's upper face, 3 m up the slope from the foot, so the 6 m
        // slab runs up from the foot. The centre is moved 0.1 m inward along the slope's normal
        // (-sin, cos), which puts the upper face on that line. At 30 degrees top is about (x +
        // 2.6, 1.5, z).
        const float angle = degrees * 3.14159265f / 180.0f;
        const float c = std::cos(angle), s = std::sin(angle);
        const Vec3 top{x + 3.0f * c, 3.0f * s, z};
        Box(Vec3{top.x + 0.1f * s, top.y - 0.1f * c, z}, Vec3{3, 0.1f, 2}, angle);
    }
    Controller* Walker(float x, float z = 0.0f, Hits* hits = nullptr)
    {
        CapsuleControllerDesc desc;
        desc.position = Vec3d{x, kStanding, z};
        desc.radius = 0.3f;
        desc.height = 1.4f;
        desc.skinWidth = 0.08f;
        // A step of up to 0.3 m is climbed; the step test checks 0.25 and 0.35, one on each side
        // of this value.
        desc.stepOffset = 0.3f;
        // The limit is given as a cosine, about 0.707, so slopes under 45 degrees are walkable. A
        // value of 1.5 is refused, as the description test shows.
        desc.slopeLimit = std::cos(45.0f * 3.14159265f / 180.0f);
        desc.callback = hits;
        return manager->CreateController(*scene, desc);
    }
    // Frames of walking by the step with gravity; the flags of the last.
    uint32_t Walk(Controller& walker, const Vec3& step, int frames, uint32_t groups = 0xFFFFFFFF)
    {
        uint32_t flags = 0;
        for (int frame = 0; frame < frames; ++frame)
            walker.Move(Vec3{step.x, step.y - 0.1f, step.z}, groups, 0.0f, flags);
        return flags;
    }

    RecordingOutput output;
    SDK* sdk = nullptr;
    Scene* scene = nullptr;
    ControllerManager* manager = nullptr;
    Shape* floor = nullptr;
};

TEST_F(PhysicsControllers, StandsOnTheFloorGroundedUntilAMoveTouchesNothingBelow)
{
    Controller* walker = Walker(0.0f);
    ASSERT_NE(walker, nullptr);
    uint32_t flags = 0;
    // The floor stops a downward move from standing, so only the down flag is set and the height
    // does not change.
    walker->Move(Vec3{0, -0.5f, 0}, 0xFFFFFFFF, 0.0f, flags);
    EXPECT_EQ(flags, uint32_t(kCollisionDown));
    EXPECT_NEAR(walker->GetPosition().y, kStanding, 0.01);
    walker->Move(Vec3{0, 0.2f, 0}, 0xFFFFFFFF, 0.0f, flags);
    EXPECT_EQ(flags, 0u);
    EXPECT_NEAR(walker->GetPosition().y, kStanding + 0.2, 0.01);
    // A floor outside the active groups is not there.
    walker->Move(Vec3{0, -0.5f, 0}, 0xFFFFFFFE, 0.0f, flags);
    EXPECT_EQ(flags, 0u);
    // With the floor filtered out, the full 0.5 m drop from 1.28 ends at 0.78, which is kStanding
    // - 0.3.
    EXPECT_NEAR(walker->GetPosition().y, kStanding - 0.3, 1e-4);
}

TEST_F(PhysicsControllers, ClimbsAStepBelowItsOffsetOnly)
{
    const struct
    {
        float height;
        bool climbs;
    } kCases[] = {{0.25f, true}, {0.35f, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.height);
        // The box spans x 1 to 11 at z 10, with its top at the case's height. The 0.35 box
        // encloses the 0.25 box left over from the first case.
        Box(Vec3{6, c.height * 0.5f, 10}, Vec3{5, c.height * 0.5f, 1});
        Controller* walker = Walker(0.0f, 10.0f);
        // 60 frames of 0.05 m make 3 m, so the walker ends at x 3.0 when nothing stops it.
        const uint32_t flags = Walk(*walker, Vec3{0.05f, 0, 0}, 60);
        const Vec3d& at = walker->GetPosition();
        if (c.climbs)
        {
            EXPECT_NEAR(at.x, 3.0, 0.01);
            EXPECT_NEAR(at.y, kStanding + c.height, 0.01);
            EXPECT_EQ(flags, uint32_t(kCollisionDown));
        }
        else
        {
            // It is held at the box face x 1, less the radius plus skin of 0.38, so at 0.62,
            // touching both the side and the floor.
            EXPECT_NEAR(at.x, 1.0 - 0.38, 0.01);
            EXPECT_NEAR(at.y, kStanding, 0.01);
            EXPECT_EQ(flags, uint32_t(kCollisionSides | kCollisionDown));
        }
        manager->ReleaseController(*walker);
    }
    EXPECT_EQ(manager->GetNbControllers(), 0u);
}

TEST_F(PhysicsControllers, SlidesAlongAWallAndReportsIt)
{
    Hits hits;
    // The wall fills x 1 to 2 and z -5 to 5. The diagonal walk stops in x at 0.62 but keeps its
    // full 2 m in z.
    Shape* wall = Box(Vec3{1.5f, 1, 0}, Vec3{0.5f, 1, 5});
    Controller* walker = Walker(0.0f, 0.0f, &hits);
    const uint32_t flags = Walk(*walker, Vec3{0.05f, 0, 0.05f}, 40);
    EXPECT_EQ(flags, uint32_t(kCollisionSides | kCollisionDown));
    EXPECT_NEAR(walker->GetPosition().x, 1.0 - 0.38, 0.01);
    EXPECT_NEAR(walker->GetPosition().z, 2.0, 0.01);

    // The last move's hits: the wall, then the floor, with the move's direction and length.
    hits.shapes.clear();
    uint32_t last = 0;
    // The requested move has length 0.5 and direction (0.6, -0.8); each shape hit reports these
    // values.
    walker->Move(Vec3{0.3f, -0.4f, 0}, 0xFFFFFFFF, 0.0f, last);
    ASSERT_EQ(hits.shapes.size(), 2u);
    EXPECT_EQ(hits.shapes[0].shape, wall);
    EXPECT_EQ(hits.shapes[0].controller, walker);
    EXPECT_NEAR(hits.shapes[0].worldNormal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(hits.shapes[0].worldPos.x, 1.0, 0.01);
    EXPECT_NEAR(hits.shapes[0].dir.x, 0.6f, 1e-5f);
    EXPECT_NEAR(hits.shapes[0].dir.y, -0.8f, 1e-5f);
    EXPECT_NEAR(hits.shapes[0].length, 0.5f, 1e-5f);
    EXPECT_EQ(hits.shapes[1].shape, floor);
    EXPECT_NEAR(hits.shapes[1].worldNormal.y, 1.0f, 1e-3f);
    EXPECT_TRUE(hits.controllers.empty());
}

TEST_F(PhysicsControllers, WalksUpASlopeWithinItsLimitAndStopsAtASteeperOne)
{
    const struct
    {
        float degrees;
        bool climbs;
    } kCases[] = {{30.0f, true}, {60.0f, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.degrees);
        // The two ramps lie at z 0 and z 10 and are each 4 m wide, so the second walker never
        // touches the first ramp.
        const float z = c.climbs ? 0.0f : 10.0f;
        Ramp(1.0f, z, c.degrees);
        Controller* walker = Walker(0.0f, z);
        Walk(*walker, Vec3{0.05f, 0, 0}, 60);
        const Vec3d& at = walker->GetPosition();
        if (c.climbs)
        {
            EXPECT_GT(at.x, 2.5);
            EXPECT_GT(at.y, kStanding + 0.8);
        }
        else
        {
            // 60 degrees is beyond the 45-degree limit, so the walker stays near the foot at x 1
            // and rises less than the step offset.
            EXPECT_LT(at.x, 1.2);
            EXPECT_LT(at.y, kStanding + 0.3);
        }
    }
}

TEST_F(PhysicsControllers, PassesTriggersAndOtherGroupsMeetsOtherControllers)
{
    Hits hits;
    // A trigger at x 1 and a group-5 box at x 2 lie in the path. The mask below clears bit 5, and
    // neither box appears among the shape hits.
    Box(Vec3{1, 1, 0}, Vec3{0.1f, 1, 2}, 0.0f, 0, kTriggerEnable);
    Box(Vec3{2, 1, 0}, Vec3{0.1f, 1, 2}, 0.0f, 5);
    Controller* other = Walker(4.0f);
    Controller* walker = Walker(0.0f, 0.0f, &hits);
    Walk(*walker, Vec3{0.1f, 0, 0}, 40, ~(1u << 5));
    // The walker stops where the capsules meet: the other's centre at 4, less its radius 0.3, less
    // this walker's radius plus skin of 0.38, which gives 3.32.
    EXPECT_NEAR(walker->GetPosition().x, 4.0 - 0.38 - 0.3, 0.01);
    ASSERT_FALSE(hits.controllers.empty());
    EXPECT_EQ(hits.controllers.back(), other);
    for (const ControllerShapeHit& hit : hits.shapes)
        EXPECT_EQ(hit.shape, floor);

    // Without collision it walks through.
    walker->SetCollision(false);
    Walk(*walker, Vec3{0.1f, 0, 0}, 10);
    // Ten frames of 0.1 m from 3.32 reach 4.32, passing through the other controller.
    EXPECT_NEAR(walker->GetPosition().x, 3.32 + 1.0, 0.02);
}

TEST_F(PhysicsControllers, ItsActorFollowsForRaysAndResizes)
{
    Controller* walker = Walker(0.0f);
    uint32_t flags = 0;
    walker->Move(Vec3{1, 0, 0}, 0xFFFFFFFF, 0.0f, flags);
    // The filtered position keeps the old place until UpdateControllers runs.
    EXPECT_NEAR(walker->GetFilteredPosition().x, 0.0, 1e-6);
    manager->UpdateControllers();
    EXPECT_NEAR(walker->GetFilteredPosition().x, 1.0, 1e-4);
    scene->Simulate(0.02f);
    scene->FetchResults();
    RaycastHit hit;
    const Ray down{Vec3{1, 5, 0}, Vec3{0, -1, 0}};
    ASSERT_EQ(scene->RaycastClosestShape(down, kAllShapes, hit, 0xFFFFFFFF, 10.0f), walker->GetActor()->GetShapes()[0]);
    // The ray meets the top of the capsule: the centre at 1.08, plus half the cylinder 0.7, plus
    // the radius 0.3. The skin is not part of the actor's shape.
    EXPECT_NEAR(hit.worldImpact.y, kStanding + 0.7f + 0.3f, 1e-3f);

    walker->SetHeight(3.4f);
    walker->SetRadius(0.5f);
    EXPECT_FLOAT_EQ(walker->GetActor()->GetShapes()[0]->GetHeight(), 3.4f);
    EXPECT_FLOAT_EQ(walker->GetActor()->GetShapes()[0]->GetRadius(), 0.5f);

    // Placing it moves its actor at once.
    ASSERT_TRUE(walker->SetPosition(Vec3d{-3, 4, 0}));
    EXPECT_FLOAT_EQ(walker->GetActor()->GetGlobalPose().position.x, -3.0f);
    // A NaN position is refused, and the last valid position stays.
    EXPECT_FALSE(walker->SetPosition(Vec3d{NAN, 0, 0}));
    EXPECT_EQ(walker->GetPosition().x, -3.0);
}

TEST_F(PhysicsControllers, RefusesInvalidDescriptions)
{
    CapsuleControllerDesc valid;
    // Each case spoils one field of a default description, which the last line shows is accepted.
    // A slope cosine of 1.5 cannot occur.
    CapsuleControllerDesc cases[5] = {valid, valid, valid, valid, valid};
    cases[0].radius = 0.0f;
    cases[1].height = -1.0f;
    cases[2].slopeLimit = 1.5f;
    cases[3].position.y = INFINITY;
    cases[4].skinWidth = NAN;
    for (const CapsuleControllerDesc& desc : cases)
        EXPECT_EQ(manager->CreateController(*scene, desc), nullptr);
    // There is one message per refused description, and no actor is left behind: the floor is
    // still the scene's only actor.
    EXPECT_EQ(output.messages.size(), 5u);
    EXPECT_EQ(scene->GetNbActors(), 1u);
    EXPECT_NE(manager->CreateController(*scene, valid), nullptr);
}
} // namespace
