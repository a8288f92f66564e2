/*
 * Tests the SDK's body behaviour through its public interface: force modes, kinematic bodies,
 * frozen axes, mass from shapes, saved bodies, sleeping, the angular clamp, contact and trigger
 * reports, scene ray casts and repeatable runs. The fixture makes an SDK on the default heap with
 * no output stream, so refusals go unreported. Each test gets a scene with gravity -10 on Y,
 * variable timing and one Recorder serving as both trigger and contact report. Helpers build box
 * and sphere descriptions and static or dynamic actors. Step pairs every Simulate with
 * FetchResults, which is what hands the reports to the recorder; TearDown's Release frees whatever
 * the test left.
 */
#include "Platform/Physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace Physics;

// Each Simulate is one step of exactly this length under variable timing, so the expected values
// below are derived from it; force 4 on mass 2 gives 2 * 0.02 = 0.04 after one step.
constexpr float kStep = 0.02f;

// The sizes are half extents, so Box(0.5f, 0.5f, 0.5f) is a unit cube; material index 0 and group
// 0 come from ShapeDesc's defaults.
ShapeDesc Box(float x, float y, float z, const Pose& local = Pose())
{
    ShapeDesc desc;
    desc.type = kShapeBox;
    desc.dimensions = Vec3{x, y, z};
    desc.localPose = local;
    return desc;
}

ShapeDesc Sphere(float radius)
{
    ShapeDesc desc;
    desc.type = kShapeSphere;
    desc.radius = radius;
    return desc;
}

// Identity rotation; only the position is set.
Pose At(float x, float y, float z)
{
    Pose pose;
    pose.position = Vec3{x, y, z};
    return pose;
}

struct TriggerEvent
{
    Shape* trigger;
    Shape* other;
    uint32_t status;
};

// Copies the fields the tests check, because the ContactPair is only lent for the duration of the
// call; shapePairs is 0 on an end-touch event.
struct ContactEvent
{
    Actor* actors[2];
    uint32_t events;
    size_t shapePairs;
    Vec3 normalForce;
};

// Appends every report in call order; tests clear the vectors between phases so that later checks
// see only new events.
class Recorder final : public TriggerReport, public ContactReport
{
public:
    void OnTrigger(Shape& trigger, Shape& other, uint32_t status) override
    {
        triggers.push_back(TriggerEvent{&trigger, &other, status});
    }
    void OnContactNotify(ContactPair& pair, uint32_t events) override
    {
        contacts.push_back(
            ContactEvent{{pair.actors[0], pair.actors[1]}, events, pair.stream.size(), pair.sumNormalForce});
    }
    std::vector<TriggerEvent> triggers;
    std::vector<ContactEvent> contacts;
};

class PhysicsBodies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = CreateSDK(nullptr, nullptr);
        scene = MakeScene();
    }
    void TearDown() override { sdk->Release(); }

    Scene* MakeScene()
    {
        Scene* made = sdk->CreateScene(SceneDesc());
        made->SetGravity(Vec3{0, -10, 0});
        // A maximum step of 1 s with variable timing makes Step's Simulate(0.02) a single step of
        // 0.02 s.
        made->SetTiming(1.0f, 8, kTimeStepVariable);
        made->SetUserTriggerReport(&recorder);
        made->SetUserContactReport(&recorder);
        // 14 is start, end and touch (2 | 4 | 8) for each pair of groups 0 to 2, except both in
        // group 0; the contact test relies on that pair reporting nothing.
        for (uint16_t i = 0; i < 3; ++i)
            for (uint16_t j = 0; j < 3; ++j)
                made->SetActorGroupPairFlags(i, j, (i | j) != 0 ? 14 : 0);
        return made;
    }
    // A single shape and no body makes a static actor; a null scene means the fixture's scene.
    Actor* Static(const ShapeDesc& shape, const Pose& pose, Scene* in = nullptr)
    {
        ActorDesc desc;
        desc.shapes = &shape;
        desc.shapeCount = 1;
        desc.globalPose = pose;
        return (in != nullptr ? in : scene)->CreateActor(desc);
    }
    // The body description is passed by address, and a default BodyDesc gives mass 1 with gravity
    // on.
    Actor* Body(const ShapeDesc* shapes, uint32_t count, const Pose& pose, const BodyDesc& body = BodyDesc(),
                Scene* in = nullptr)
    {
        ActorDesc desc;
        desc.shapes = shapes;
        desc.shapeCount = count;
        desc.globalPose = pose;
        desc.body = &body;
        return (in != nullptr ? in : scene)->CreateActor(desc);
    }
    void Step(int steps, Scene* in = nullptr)
    {
        Scene* target = in != nullptr ? in : scene;
        for (int i = 0; i < steps; ++i)
        {
            target->Simulate(kStep);
            target->FetchResults();
        }
    }

    SDK* sdk = nullptr;
    Scene* scene = nullptr;
    Recorder recorder;
};

TEST_F(PhysicsBodies, ForceModesChangeTheVelocityAsTable)
{
    struct Case
    {
        int mode;
        float expectedVelocity; // along x after one step, mass 2, value 4
    };
    // Mass 2, value 4, one step of 0.02: force 4 / 2 * 0.02 = 0.04, impulse 4 / 2 = 2, velocity
    // change 4 and acceleration 4 * 0.02 = 0.08; gravity is off so only x changes.
    const Case cases[] = {
        {kForceModeForce, 4.0f / 2.0f * kStep},
        {kForceModeImpulse, 4.0f / 2.0f},
        {kForceModeVelocityChange, 4.0f},
        {kForceModeAcceleration, 4.0f * kStep},
    };
    for (const Case& c : cases)
    {
        BodyDesc body;
        body.mass = 2.0f;
        body.flags = kBodyDisableGravity;
        body.angularDamping = 0.0f;
        const ShapeDesc sphere = Sphere(0.5f);
        // Each mode gets its own height (10, 13, 16, 25), and the actor is released at the end of
        // the case, so no case meets another case's sphere.
        Actor* actor = Body(&sphere, 1, At(0, 10 + float(c.mode) * 3, 0), body);
        actor->SetMass(2.0f);
        actor->AddForce(Vec3{4, 0, 0}, c.mode);
        Step(1);
        EXPECT_NEAR(actor->GetLinearVelocity().x, c.expectedVelocity, 1e-4f) << c.mode;
        scene->ReleaseActor(*actor);
    }
}

TEST_F(PhysicsBodies, KinematicBodiesIgnoreForcesFollowTargetsAndPush)
{
    BodyDesc body;
    body.flags = kBodyKinematic;
    const ShapeDesc paddleShape = Box(0.5f, 0.5f, 0.5f);
    Actor* paddle = Body(&paddleShape, 1, At(0, 0.5f, 0), body);
    paddle->AddForce(Vec3{100, 0, 0}, kForceModeImpulse);
    paddle->AddTorque(Vec3{0, 100, 0}, kForceModeImpulse);
    Step(5);
    // Exact equality: the impulse and torque must leave a kinematic body at rest.
    EXPECT_EQ(paddle->GetGlobalPose().position.x, 0.0f);
    EXPECT_EQ(paddle->GetGlobalPose().position.y, 0.5f);
    paddle->SetLinearVelocity(Vec3{0, 0, 3});
    EXPECT_EQ(paddle->GetLinearVelocity().z, 3.0f);

    // A target is reached at the next step, not before; the body never sleeps.
    paddle->MoveGlobalPosition(Vec3{1, 0.5f, 0});
    EXPECT_EQ(paddle->GetGlobalPose().position.x, 0.0f);
    Step(1);
    EXPECT_NEAR(paddle->GetGlobalPose().position.x, 1.0f, 1e-6f);
    Step(100);
    EXPECT_FALSE(paddle->IsSleeping());

    // Moving into a resting ball pushes it.
    BodyDesc free;
    free.flags = kBodyDisableGravity;
    const ShapeDesc ballShape = Sphere(0.5f);
    // The paddle's face starts at x = 1.5 and the ball's left side is at 1.7; each step moves the
    // paddle 0.1, so from the third step on it overlaps the ball and pushes it.
    Actor* ball = Body(&ballShape, 1, At(2.2f, 0.5f, 0), free);
    for (int i = 1; i <= 10; ++i)
    {
        paddle->MoveGlobalPosition(Vec3{1.0f + 0.1f * float(i), 0.5f, 0});
        Step(1);
    }
    EXPECT_GT(ball->GetGlobalPose().position.x, 2.3f);
    EXPECT_GT(ball->GetLinearVelocity().x, 0.0f);
}

TEST_F(PhysicsBodies, FrozenAxesAndTheGravityFlag)
{
    const ShapeDesc sphere = Sphere(0.5f);
    BodyDesc frozen;
    frozen.flags = kBodyFrozenPositionY | kBodyFrozenRotationZ;
    Actor* held = Body(&sphere, 1, At(0, 5, 0), frozen);
    // The torque is a velocity change about the frozen Z axis, so it must leave no spin.
    held->AddTorque(Vec3{0, 0, 10}, kForceModeVelocityChange);
    BodyDesc weightless;
    weightless.flags = kBodyDisableGravity;
    Actor* floating = Body(&sphere, 1, At(5, 5, 0), weightless);
    Actor* falling = Body(&sphere, 1, At(10, 5, 0));
    Step(10);
    EXPECT_EQ(held->GetGlobalPose().position.y, 5.0f);
    EXPECT_EQ(held->GetAngularVelocity().z, 0.0f);
    EXPECT_EQ(floating->GetGlobalPose().position.y, 5.0f);
    // Ten steps are 0.2 s of fall at 10 m/s², roughly 0.5 * 10 * 0.04 = 0.2 m, so the sphere ends
    // below 4.9.
    EXPECT_LT(falling->GetGlobalPose().position.y, 4.9f);
    // Gravity back on.
    floating->ClearBodyFlag(kBodyDisableGravity);
    Step(10);
    EXPECT_LT(floating->GetGlobalPose().position.y, 4.9f);
    EXPECT_TRUE(held->ReadBodyFlag(kBodyFrozenPositionY));
    EXPECT_FALSE(held->ReadBodyFlag(kBodyFrozenPositionX));
}

TEST_F(PhysicsBodies, MassByVolumeLeavesTriggersOutAndKeepsTheActorFrame)
{
    // A big box at x = 0 and a small one at x = 3: volumes 8 and 1.
    ShapeDesc shapes[3] = {Box(1, 1, 1), Box(0.5f, 0.5f, 0.5f, At(3, 0, 0)), Box(2, 2, 2, At(-5, 0, 0))};
    shapes[2].shapeFlags = kTriggerEnable;
    Actor* actor = Body(shapes, 3, At(10, 20, 30));
    // Mass 9 shared by volume: the half extents 1 and 0.5 give volumes 8 and 1, and the trigger's
    // 64 is left out; the centre lies at (8 * 0 + 1 * 3) / 9 = 1/3 on x.
    actor->UpdateMassFromShapes(0.0f, 9.0f);
    EXPECT_FLOAT_EQ(actor->GetMass(), 9.0f);
    EXPECT_NEAR(actor->GetCMassLocalPosition().x, 3.0f / 9.0f, 1e-5f);
    EXPECT_NEAR(actor->GetCMassGlobalPosition().x, 10.0f + 3.0f / 9.0f, 1e-4f);
    EXPECT_NEAR(actor->GetGlobalPose().position.x, 10.0f, 1e-5f);
    EXPECT_NEAR(actor->GetShapes()[1]->GetLocalPose().position.x, 3.0f, 1e-5f);
    // An explicit centre moves the mass, not the actor or its shapes.
    actor->SetCMassOffsetLocalPosition(Vec3{0, 1, 0});
    // The mass frame moves to local y 1, giving world y 20 + 1 = 21, while shape 1 stays at 10 + 3
    // = 13 on x.
    EXPECT_NEAR(actor->GetCMassGlobalPosition().y, 21.0f, 1e-4f);
    EXPECT_NEAR(actor->GetGlobalPose().position.y, 20.0f, 1e-5f);
    EXPECT_NEAR(actor->GetShapes()[1]->GetGlobalPose().position.x, 13.0f, 1e-4f);

    // Only triggers: nothing to weigh, the mass properties stay.
    ShapeDesc trigger = Box(1, 1, 1);
    trigger.shapeFlags = kTriggerEnable;
    Actor* ghost = Body(&trigger, 1, At(0, 0, 0));
    ghost->UpdateMassFromShapes(0.0f, 3.0f);
    // 1 is BodyDesc's default inertia, unchanged because there is no solid shape to weigh.
    EXPECT_FLOAT_EQ(ghost->GetMassSpaceInertiaTensor().x, 1.0f);
    EXPECT_FLOAT_EQ(ghost->GetCMassLocalPosition().x, 0.0f);
}

TEST_F(PhysicsBodies, SavedBodiesMoveBetweenScenesWithTheirState)
{
    const ShapeDesc sphere = Sphere(0.5f);
    BodyDesc body;
    body.flags = kBodyFrozenRotationX;
    body.linearDamping = 0.25f;
    Actor* actor = Body(&sphere, 1, At(0, 5, 0), body);
    actor->SetLinearVelocity(Vec3{1, 2, 3});
    actor->SetAngularVelocity(Vec3{0, 4, 0});
    BodyDesc saved;
    ASSERT_TRUE(actor->SaveBodyToDesc(saved));
    Scene* other = sdk->CreateScene(SceneDesc());
    // The saved body is made with no shapes in a second scene, before the original is released, so
    // the copy depends only on the description.
    Actor* moved = Body(nullptr, 0, actor->GetGlobalPose(), saved, other);
    scene->ReleaseActor(*actor);
    EXPECT_EQ(moved->GetLinearVelocity().z, 3.0f);
    EXPECT_EQ(moved->GetAngularVelocity().y, 4.0f);
    EXPECT_TRUE(moved->ReadBodyFlag(kBodyFrozenRotationX));
    EXPECT_EQ(moved->GetLinearDamping(), 0.25f);
    EXPECT_FALSE(moved->IsSleeping());
    EXPECT_FALSE(Static(sphere, At(0, 0, 0))->SaveBodyToDesc(saved));
}

TEST_F(PhysicsBodies, RestingBodiesSleepAndWake)
{
    Static(Box(10, 0.5f, 10), At(0, -0.5f, 0));
    const ShapeDesc box = Box(0.5f, 0.5f, 0.5f);
    // The box starts 0.1 above the floor's top at y 0 and settles at its half extent 0.5; 100
    // steps are 2 s, well past the 0.4 s wake-up counter.
    Actor* actor = Body(&box, 1, At(0, 0.6f, 0));
    Step(100);
    EXPECT_TRUE(actor->IsSleeping());
    EXPECT_NEAR(actor->GetGlobalPose().position.y, 0.5f, 0.05f);
    actor->WakeUp();
    EXPECT_FALSE(actor->IsSleeping());
    actor->PutToSleep();
    EXPECT_TRUE(actor->IsSleeping());
    // A force with wake-up wakes it; a raised flag does not.
    actor->RaiseBodyFlag(kBodyDisableGravity);
    EXPECT_TRUE(actor->IsSleeping());
    // AddForce wakes by default because its wakeUp argument is true.
    actor->AddForce(Vec3{0, 1, 0}, kForceModeForce);
    EXPECT_FALSE(actor->IsSleeping());
}

TEST_F(PhysicsBodies, TheAngularSpeedIsClampedAfterEachStep)
{
    sdk->SetParameter(kMaxAngularVelocity, 7.0f);
    BodyDesc body;
    body.flags = kBodyDisableGravity;
    body.angularDamping = 0.0f;
    const ShapeDesc sphere = Sphere(0.5f);
    Actor* actor = Body(&sphere, 1, At(0, 0, 0), body);
    // Zero damping leaves the clamp to 7 as the only change from 50.
    actor->SetAngularVelocity(Vec3{0, 50, 0});
    Step(1);
    EXPECT_NEAR(actor->GetAngularVelocity().y, 7.0f, 1e-4f);
}

TEST_F(PhysicsBodies, ContactsStartTouchAndEndByTheActorGroups)
{
    Actor* floor = Static(Box(10, 0.5f, 10), At(0, -0.5f, 0));
    // The floor in group 1 and the box in group 0 form a reporting pair (flags 14); the box starts
    // 0.05 above the floor.
    floor->SetGroup(1);
    const ShapeDesc box = Box(0.5f, 0.5f, 0.5f);
    BodyDesc body;
    body.mass = 2.0f;
    Actor* actor = Body(&box, 1, At(0, 0.55f, 0), body);
    actor->SetMass(2.0f);
    Step(20);
    ASSERT_FALSE(recorder.contacts.empty());
    EXPECT_EQ(recorder.contacts[0].events, uint32_t(kNotifyOnStartTouch | kNotifyOnTouch));
    const ContactEvent& last = recorder.contacts.back();
    EXPECT_EQ(last.events, uint32_t(kNotifyOnTouch));
    EXPECT_EQ(last.shapePairs, 1u);
    // Resting: the floor holds the weight, whichever side the pair names first.
    const float weight = std::fabs(last.normalForce.y);
    // The resting weight is mass times gravity, 2 * 10 = 20; fabs allows for either actor being
    // named first.
    EXPECT_NEAR(weight, 20.0f, 2.0f);
    recorder.contacts.clear();
    actor->SetGlobalPosition(Vec3{0, 5, 0});
    Step(1);
    ASSERT_EQ(recorder.contacts.size(), 1u);
    EXPECT_EQ(recorder.contacts[0].events, uint32_t(kNotifyOnEndTouch));
    EXPECT_EQ(recorder.contacts[0].shapePairs, 0u);

    // Group 0 on both sides reports nothing.
    floor->SetGroup(0);
    recorder.contacts.clear();
    // Sixty steps (1.2 s) are enough for the box to fall from y 5 and land, so silence here shows
    // that the group pair (0, 0) reports nothing.
    Step(60);
    EXPECT_TRUE(recorder.contacts.empty());
}

TEST_F(PhysicsBodies, TriggersReportEnterStayAndLeave)
{
    ShapeDesc volume = Box(1, 1, 1);
    volume.shapeFlags = kTriggerEnable;
    Actor* trigger = Static(volume, At(0, 0, 0));
    // A static shape inside the static trigger is never reported.
    Static(Sphere(0.2f), At(0, 0.7f, 0));
    BodyDesc body;
    body.flags = kBodyDisableGravity;
    const ShapeDesc sphere = Sphere(0.25f);
    Actor* ball = Body(&sphere, 1, At(0, 0, -2), body);
    // At 5 m/s for 40 steps (0.8 s) the ball travels from z = -2 to z = 2. It enters the box
    // spanning -1 to 1, plus its radius 0.25, after about 0.15 s, and leaves it before the end of
    // the run.
    ball->SetLinearVelocity(Vec3{0, 0, 5});
    Step(40);
    ASSERT_GE(recorder.triggers.size(), 3u);
    EXPECT_EQ(recorder.triggers.front().status, uint32_t(kTriggerEnter));
    EXPECT_EQ(recorder.triggers.front().trigger, trigger->GetShapes()[0]);
    EXPECT_EQ(recorder.triggers.front().other, ball->GetShapes()[0]);
    EXPECT_EQ(recorder.triggers[1].status, uint32_t(kTriggerStay));
    EXPECT_EQ(recorder.triggers.back().status, uint32_t(kTriggerLeave));
    for (const TriggerEvent& event : recorder.triggers)
        EXPECT_EQ(event.other, ball->GetShapes()[0]);
    // The ball went through: triggers do not collide.
    EXPECT_GT(ball->GetGlobalPose().position.z, 1.0f);
}

TEST_F(PhysicsBodies, ATriggerChildOnABodyReportsWithoutPushing)
{
    Static(Box(10, 0.5f, 10), At(0, -0.5f, 0));
    // The body stands on its solid box; its trigger child reaches into a wall and does not push.
    ShapeDesc shapes[2] = {Box(0.5f, 0.5f, 0.5f), Box(1, 0.25f, 0.25f, At(1.5f, 0, 0))};
    shapes[1].shapeFlags = kTriggerEnable;
    Actor* wall = Static(Box(0.25f, 1, 1), At(2.0f, 0.5f, 0));
    Actor* actor = Body(shapes, 2, At(0, 0.5f, 0));
    // Only the solid box is weighed, giving it mass 1; the test then checks that the overlap moves
    // the actor by less than 1e-3.
    actor->UpdateMassFromShapes(0.0f, 1.0f);
    Step(10);
    EXPECT_NEAR(actor->GetGlobalPose().position.x, 0.0f, 1e-3f);
    ASSERT_FALSE(recorder.triggers.empty());
    EXPECT_EQ(recorder.triggers[0].trigger, actor->GetShapes()[1]);
    EXPECT_EQ(recorder.triggers[0].other, wall->GetShapes()[0]);
}

TEST_F(PhysicsBodies, SceneRayCastsByGroupsNearestFirst)
{
    Actor* near = Static(Box(0.5f, 0.5f, 0.5f), At(0, 0, 2));
    Actor* far = Static(Box(0.5f, 0.5f, 0.5f), At(0, 0, 6));
    const ShapeDesc sphere = Sphere(0.5f);
    Actor* body = Body(&sphere, 1, At(0, 0, 4));
    far->GetShapes()[0]->SetGroup(3);
    // The direction (0, 0, 2) is normalised to unit +z, so distances are in world units: the near
    // box's face lies at 1.5, the sphere's at 3.5 and the far box's at 5.5.
    const Ray ray{Vec3{0, 0, 0}, Vec3{0, 0, 2}};
    RaycastHit hit;
    EXPECT_EQ(scene->RaycastClosestShape(ray, kAllShapes, hit, 0xFFFFFFFF, 100.0f), near->GetShapes()[0]);
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
    EXPECT_EQ(scene->RaycastClosestShape(ray, kDynamicShapes, hit, 0xFFFFFFFF, 100.0f), body->GetShapes()[0]);
    // Only group 3's bit is set, and only the far box's shape is in group 3.
    EXPECT_EQ(scene->RaycastClosestShape(ray, kAllShapes, hit, 1u << 3, 100.0f), far->GetShapes()[0]);
    EXPECT_EQ(scene->RaycastClosestShape(ray, kAllShapes, hit, 0, 100.0f), nullptr);
    // Nothing lies within 1; within 2 the near face at 1.5 is hit.
    EXPECT_FALSE(scene->RaycastAnyShape(ray, kAllShapes, 0xFFFFFFFF, 1.0f));
    EXPECT_TRUE(scene->RaycastAnyShape(ray, kAllShapes, 0xFFFFFFFF, 2.0f));

    // Records every distance and always answers true, so the cast never stops early.
    struct Collect final : RaycastReport
    {
        bool OnHit(const RaycastHit& hit) override
        {
            distances.push_back(hit.distance);
            return true;
        }
        std::vector<float> distances;
    } all;
    // Created far first: the hits still come nearest first.
    Static(Box(0.5f, 0.5f, 0.5f), At(0, 0, 9));
    // Four hits: the near box, the sphere, the far box, and the box just added at z 9, whose face
    // is at 8.5.
    EXPECT_EQ(scene->RaycastAllShapes(ray, all, kAllShapes, 0xFFFFFFFF, 100.0f), 4u);
    ASSERT_EQ(all.distances.size(), 4u);
    EXPECT_TRUE(std::is_sorted(all.distances.begin(), all.distances.end()));
    near->GetShapes()[0]->SetFlag(kDisableRaycasting, true);
    // With the near box hidden from casts, the sphere at 3.5 is closer than the far box at 5.5.
    EXPECT_EQ(scene->RaycastClosestShape(ray, kAllShapes, hit, 0xFFFFFFFF, 100.0f), body->GetShapes()[0]);
}

// Bodies tumbling onto a floor and into each other: two scenes built alike step to the same bits.
TEST_F(PhysicsBodies, TheSameRunGivesTheSameBits)
{
    auto run = [&](Scene* in)
    {
        Static(Box(10, 0.5f, 10), At(0, -0.5f, 0), in);
        std::vector<Actor*> bodies;
        for (int i = 0; i < 12; ++i)
        {
            const ShapeDesc shape = i % 2 == 0 ? Box(0.3f, 0.2f, 0.4f) : Sphere(0.3f);
            const float s = 0.1f * float(i % 3);
            // Each quaternion is unit length because w makes up the rest; for s = 0.2, w = sqrt(1
            // - 0.04 - 0.04).
            const Pose pose = Pose::FromQuat(Quat{s, 0.0f, 0.2f, std::sqrt(1.0f - s * s - 0.04f)},
                                             Vec3{0.2f * float(i % 4), 1.0f + 0.7f * float(i), s});
            bodies.push_back(Body(&shape, 1, pose, BodyDesc(), in));
        }
        std::vector<float> trace;
        for (int step = 0; step < 150; ++step)
        {
            in->Simulate(kStep);
            in->FetchResults();
            for (Actor* body : bodies)
            {
                const Pose pose = body->GetGlobalPose();
                // Five floats per body per step: 150 * 12 * 5 = 9000 floats per run.
                trace.insert(trace.end(),
                             {pose.position.x, pose.position.y, pose.position.z, pose.rotation[0], pose.rotation[4]});
            }
        }
        return trace;
    };
    const std::vector<float> first = run(scene);
    // MakeScene builds a second scene with the same gravity, timing and reports, so both runs
    // start from equal settings.
    const std::vector<float> second = run(MakeScene());
    ASSERT_EQ(first.size(), second.size());
    // memcmp compares bits, which is stricter than float equality; even 0 against -0 would fail.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}
} // namespace
