/*
 * Tests check revolute and distance joints between unit box bodies and the world in a fresh scene.
 * Step advances the scene in fixed 0.02 s frames, each a Simulate followed by FetchResults. Hinge
 * builds a revolute description whose two anchors meet at the world origin, and each test adjusts
 * it before CreateJoint. Breaks is the scene's notify object: it logs every break with its
 * impulse, and its returned release flag decides whether the scene releases the broken joint,
 * which the break test checks through joint counts. RecordingOutput messages count how many
 * descriptions were refused.
 */
#include "Platform/Physics/Physics.h"
#include "Platform/Physics/RecordingOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace Physics;

constexpr float kStep = 0.02f;

// Returns release, so setting it false leaves a broken joint in the scene in the broken state.
class Breaks final : public UserNotify
{
public:
    bool OnJointBreak(float impulse, Joint& joint) override
    {
        impulses.push_back(impulse);
        joints.push_back(&joint);
        return release;
    }
    bool release = true;
    std::vector<float> impulses;
    std::vector<Joint*> joints;
};

class PhysicsJoints : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = CreateSDK(nullptr, &output);
        scene = sdk->CreateScene(SceneDesc());
        scene->SetTiming(1.0f, 8, kTimeStepVariable);
        scene->SetUserNotify(&breaks);
    }
    void TearDown() override { sdk->Release(); }

    // A unit box body of mass 1 at the point.
    Actor* Body(float x, float y, float z, const BodyDesc& body = BodyDesc())
    {
        ShapeDesc shape;
        shape.type = kShapeBox;
        shape.dimensions = Vec3{0.5f, 0.5f, 0.5f};
        ActorDesc desc;
        desc.shapes = &shape;
        desc.shapeCount = 1;
        desc.globalPose.position = Vec3{x, y, z};
        // Giving a body makes the actor dynamic; the caller's BodyDesc can set its starting
        // velocity. Without a body, like the ground in the last test, the actor is static.
        desc.body = &body;
        return scene->CreateActor(desc);
    }
    // A hinge of the body about a world axis (z unless given) through the origin; the body's frame is at
    // (x, 0, 0).
    JointDesc Hinge(Actor* body, float x, const Vec3& axis = Vec3{0, 0, 1})
    {
        JointDesc desc;
        desc.type = kJointRevolute;
        desc.actor[0] = body;
        // Anchor 0 at -x in the body's frame meets anchor 1 at the origin, so a body placed at (x,
        // 0, 0) starts with the joint satisfied. The break test moves anchor 1 to match a body
        // placed elsewhere.
        desc.localAnchor[0] = Vec3{-x, 0, 0};
        desc.localAnchor[1] = Vec3{0, 0, 0};
        desc.localAxis[0] = desc.localAxis[1] = axis;
        // The normal x is perpendicular to both axes used here, z and y.
        desc.localNormal[0] = desc.localNormal[1] = Vec3{1, 0, 0};
        return desc;
    }
    void Step(int steps)
    {
        // Poses are read only after FetchResults has completed each frame.
        for (int i = 0; i < steps; ++i)
        {
            scene->Simulate(kStep);
            scene->FetchResults();
        }
    }
    static float Distance(const Actor& actor, const Vec3& point)
    {
        // Straight-line distance from the body's centre, used to check the body stays 1 m from a
        // hinge anchor.
        const Vec3 p = actor.GetGlobalPose().position;
        return std::sqrt((p.x - point.x) * (p.x - point.x) + (p.y - point.y) * (p.y - point.y) +
                         (p.z - point.z) * (p.z - point.z));
    }

    RecordingOutput output;
    Breaks breaks;
    SDK* sdk = nullptr;
    Scene* scene = nullptr;
};

TEST_F(PhysicsJoints, AHingeTurnsAboutItsAxisAndStopsAtEachLimit)
{
    struct Case
    {
        float spin;
        float expected;
    };
    // Asymmetric limits: each end is met on its own side.
    for (const Case& c : {Case{4.0f, 1.0f}, Case{-4.0f, -0.5f}})
    {
        Actor* body = Body(1, 0, 0);
        JointDesc desc = Hinge(body, 1);
        desc.flags = kRevoluteLimitEnabled;
        desc.limit.low.value = -0.5f;
        desc.limit.high.value = 1.0f;
        desc.limit.low.hardness = desc.limit.high.hardness = 1.0f;
        Joint* joint = scene->CreateJoint(desc);
        ASSERT_NE(joint, nullptr);
        EXPECT_EQ(joint->GetState(), kJointSimulating);
        // Angular speed about z, with the matching tangential velocity for a point 1 m out on x
        // (omega times r), so the body starts turning about the anchor instead of pulling away
        // from it.
        body->SetAngularVelocity(Vec3{0, 0, c.spin});
        body->SetLinearVelocity(Vec3{0, c.spin, 0});
        Step(3);
        // Turning the way of the spin, about the anchor.
        EXPECT_GT(joint->GetAngle() * c.spin, 0.0f) << c.spin;
        EXPECT_NEAR(Distance(*body, Vec3{0, 0, 0}), 1.0f, 0.01f);
        Step(100);
        // After 100 more steps the body rests at the limit on the side of its spin: 1.0 for
        // positive spin, -0.5 for negative.
        EXPECT_NEAR(joint->GetAngle(), c.expected, 0.05f) << c.spin;
        scene->ReleaseJoint(*joint);
        scene->ReleaseActor(*body);
    }
    // Without limits it goes round.
    Actor* body = Body(1, 0, 0);
    Joint* free = scene->CreateJoint(Hinge(body, 1));
    body->SetAngularVelocity(Vec3{0, 0, 2});
    body->SetLinearVelocity(Vec3{0, 2, 0});
    Step(50);
    // With no limit, the 2 rad/s spin is unchanged after 50 steps and the radius stays 1.
    EXPECT_NEAR(free->GetVelocity(), 2.0f, 0.05f);
    EXPECT_NEAR(Distance(*body, Vec3{0, 0, 0}), 1.0f, 0.01f);
}

TEST_F(PhysicsJoints, AMotorDrivesTheHingeAtItsTargetVelocity)
{
    // 360 degrees a second as the engine converts it.
    const float target = 360.0f / 360.0f * 2.0f * 3.1415927f;
    // The float result of 360/360 times 2 pi, compared exactly so that any change in the
    // conversion shows up.
    EXPECT_EQ(target, 6.2831855f);
    for (const float velocity : {target, -target})
    {
        Actor* body = Body(0, 0, 0);
        JointDesc desc = Hinge(body, 0);
        desc.flags = kRevoluteMotorEnabled;
        desc.motor.velTarget = velocity;
        desc.motor.maxForce = 1000.0f;
        Joint* joint = scene->CreateJoint(desc);
        Step(20);
        // For both signs, the hinge and the body reach the target within 20 steps.
        EXPECT_NEAR(joint->GetVelocity(), velocity, 1e-3f);
        EXPECT_NEAR(body->GetAngularVelocity().z, velocity, 1e-3f);
        scene->ReleaseJoint(*joint);
        scene->ReleaseActor(*body);
    }
    // A free-spinning motor does not brake a faster body.
    Actor* body = Body(0, 0, 0);
    JointDesc desc = Hinge(body, 0);
    desc.flags = kRevoluteMotorEnabled;
    // Target 1 rad/s and force 1000 as in the loop, with the third field set, which the test
    // expects to let a faster body keep spinning.
    desc.motor = MotorDesc{1.0f, 1000.0f, true};
    scene->CreateJoint(desc);
    body->SetAngularVelocity(Vec3{0, 0, 5});
    Step(10);
    // Spun at 5 rad/s, the body stays above 4.5 after 10 steps instead of being pulled down to 1.
    EXPECT_GT(body->GetAngularVelocity().z, 4.5f);
}

TEST_F(PhysicsJoints, ASpringJointPullsBackBeyondItsRange)
{
    // Spring: pulled back from 3 m towards the 1 m end of the range. Hard: never beyond it.
    for (const bool spring : {true, false})
    {
        BodyDesc bodyDesc;
        bodyDesc.linearVelocity = Vec3{4, 0, 0};
        // The body starts 3 m from the anchor at the origin, 2 m beyond the 1 m maximum, moving
        // outward at 4 m/s.
        Actor* body = Body(3, 0, 0, bodyDesc);
        JointDesc desc;
        desc.type = kJointDistance;
        desc.actor[0] = body;
        desc.localAnchor[1] = Vec3{0, 0, 0};
        desc.minDistance = 0.0f;
        desc.maxDistance = 1.0f;
        // Both ends of the 0 to 1 m range are enabled; the spring flag is the only difference
        // between the cases.
        desc.flags = kDistanceMaxEnabled | kDistanceMinEnabled | (spring ? uint32_t(kDistanceSpringEnabled) : 0u);
        desc.spring = SpringDesc{50.0f, 10.0f, 0.0f};
        Joint* joint = scene->CreateJoint(desc);
        ASSERT_NE(joint, nullptr);
        Step(1);
        if (spring)
        {
            // After one step the soft spring has not yet stopped the outward motion.
            EXPECT_GT(Distance(*body, Vec3{0, 0, 0}), 3.0f);
            Step(200);
            EXPECT_NEAR(Distance(*body, Vec3{0, 0, 0}), 1.0f, 0.05f);
        }
        else
        {
            // Brought back into the range and kept there.
            Step(30);
            EXPECT_LT(Distance(*body, Vec3{0, 0, 0}), 1.02f);
        }
        scene->ReleaseJoint(*joint);
        scene->ReleaseActor(*body);
    }
    // Inside the range nothing pulls.
    BodyDesc bodyDesc;
    bodyDesc.linearVelocity = Vec3{0.5f, 0, 0};
    Actor* body = Body(0.2f, 0, 0, bodyDesc);
    JointDesc desc;
    desc.type = kJointDistance;
    desc.actor[0] = body;
    // The anchor is at the body's start. At 0.5 m/s, 10 steps of 0.02 s carry the body only 0.1 m,
    // well inside the 1 m range.
    desc.localAnchor[1] = Vec3{0.2f, 0, 0};
    desc.maxDistance = 1.0f;
    desc.flags = kDistanceMaxEnabled | kDistanceSpringEnabled;
    desc.spring = SpringDesc{50.0f, 10.0f, 0.0f};
    scene->CreateJoint(desc);
    Step(10);
    // The unchanged velocity shows that no spring force acts inside the range; the minimum is not
    // enabled here.
    EXPECT_NEAR(body->GetLinearVelocity().x, 0.5f, 1e-4f);
}

TEST_F(PhysicsJoints, AJointBreaksOnceAboveItsForceOrTorque)
{
    scene->SetGravity(Vec3{0, -10, 0});
    // Holding a unit mass against gravity on an upright hinge takes 10 N.
    const Vec3 up{0, 1, 0};
    Actor* held = Body(1, 0, 0);
    // The axis is y and gravity acts along -y, so gravity pulls along the hinge axis. The joint's
    // force must hold the 10 N on the unit mass.
    JointDesc desc = Hinge(held, 1, up);
    desc.maxForce = 5.0f;
    Joint* weak = scene->CreateJoint(desc);
    // This body sits 5 m along z, with anchor 1 moved to (0, 0, 5) to match it, so the two bodies
    // never touch.
    Actor* strong = Body(1, 0, 5);
    JointDesc strongDesc = Hinge(strong, 1, up);
    strongDesc.localAnchor[1] = Vec3{0, 0, 5};
    strongDesc.maxForce = 50.0f;
    scene->CreateJoint(strongDesc);
    EXPECT_EQ(scene->GetNbJoints(), 2u);
    Step(5);
    ASSERT_EQ(breaks.joints.size(), 1u);
    EXPECT_EQ(breaks.joints[0], weak);
    // The reported impulse is force times step time, so it exceeds the 5 N limit times 0.02 s,
    // which is 0.1.
    EXPECT_GT(breaks.impulses[0], 5.0f * kStep);
    // Breaks returned true, so the scene released the weak joint.
    EXPECT_EQ(scene->GetNbJoints(), 1u);
    // The freed body falls; the strong one still hangs.
    EXPECT_LT(held->GetGlobalPose().position.y, -0.03f);
    EXPECT_NEAR(Distance(*strong, Vec3{0, 0, 5}), 1.0f, 0.02f);

    // The torque is measured at the anchor and breaks alone: a body hinged at its centre, twisted about a
    // locked axis, no force to speak of. Kept when the report says so, broken, reported once.
    scene->SetGravity(Vec3{0, 0, 0});
    breaks.release = false;
    // The body is hinged at its centre, 10 m above the other bodies. With gravity at zero, nothing
    // loads it during the first 2 steps.
    Actor* twisted = Body(0, 10, 0);
    JointDesc twist = Hinge(twisted, 0);
    twist.localAnchor[1] = Vec3{0, 10, 0};
    twist.maxTorque = 1.0f;
    Joint* torqued = scene->CreateJoint(twist);
    Step(2);
    EXPECT_EQ(breaks.joints.size(), 1u);
    // 5 N m about x, across the z hinge axis, exceeds maxTorque 1 while the anchor carries almost
    // no force.
    twisted->AddTorque(Vec3{5, 0, 0}, kForceModeForce);
    Step(3);
    ASSERT_EQ(breaks.joints.size(), 2u);
    EXPECT_EQ(breaks.joints[1], torqued);
    EXPECT_EQ(torqued->GetState(), kJointBroken);
    // Returning false kept the broken joint in the count, so the test releases it itself.
    EXPECT_EQ(scene->GetNbJoints(), 2u);
    scene->ReleaseJoint(*torqued);
}

TEST_F(PhysicsJoints, BadDescriptionsAreRefusedAndReleasedActorsUnbindTheirJoints)
{
    Actor* body = Body(1, 0, 0);
    ShapeDesc shape;
    shape.type = kShapeBox;
    shape.dimensions = Vec3{1, 1, 1};
    ActorDesc staticDesc;
    staticDesc.shapes = &shape;
    staticDesc.shapeCount = 1;
    // Without a body pointer the ground is static; one of the refused cases uses it as actor 0.
    Actor* ground = scene->CreateActor(staticDesc);
    struct Case
    {
        const char* name;
        void (*spoil)(JointDesc&, Actor* body, Actor* ground);
    };
    // Each case spoils one field of a valid hinge. In the last case the comma operator performs
    // both assignments, turning the description into a distance joint with a raised minimum.
    const Case cases[] = {
        {"no actor 0", [](JointDesc& d, Actor*, Actor*) { d.actor[0] = nullptr; }},
        {"a static actor 0", [](JointDesc& d, Actor*, Actor* g) { d.actor[0] = g; }},
        {"the same actor twice", [](JointDesc& d, Actor* b, Actor*) { d.actor[1] = b; }},
        {"a zero axis",
         [](JointDesc& d, Actor*, Actor*) {
             d.localAxis[0] = Vec3{0, 0, 0};
         }},
        {"a negative break force", [](JointDesc& d, Actor*, Actor*) { d.maxForce = -1.0f; }},
        {"a negative spring", [](JointDesc& d, Actor*, Actor*) { d.spring.spring = -1.0f; }},
        {"limits the wrong way", [](JointDesc& d, Actor*, Actor*) { d.limit.low.value = 1.0f; }},
        {"a NaN anchor", [](JointDesc& d, Actor*, Actor*) { d.localAnchor[1].x = std::nanf(""); }},
        {"min above max", [](JointDesc& d, Actor*, Actor*) { d.type = kJointDistance, d.minDistance = 2.0f; }},
    };
    for (const Case& c : cases)
    {
        JointDesc desc = Hinge(body, 1);
        c.spoil(desc, body, ground);
        // Messages are cleared for each case, so each refusal must log exactly one message.
        output.messages.clear();
        EXPECT_EQ(scene->CreateJoint(desc), nullptr) << c.name;
        EXPECT_EQ(output.messages.size(), 1u) << c.name;
    }
    // No refused case left a joint behind.
    EXPECT_EQ(scene->GetNbJoints(), 0u);

    // A joint to a static actor; releasing that actor leaves the joint unbound until released.
    JointDesc desc = Hinge(body, 1);
    desc.actor[1] = ground;
    Joint* joint = scene->CreateJoint(desc);
    ASSERT_NE(joint, nullptr);
    JointDesc saved;
    joint->SaveToDesc(saved);
    // SaveToDesc fills the joint's current description, including actor 1.
    EXPECT_EQ(saved.actor[1], ground);
    JointDesc wrong = saved;
    wrong.type = kJointDistance;
    // A description of another joint type is not loaded into this revolute joint; LoadFromDesc
    // returns false.
    EXPECT_FALSE(joint->LoadFromDesc(wrong));
    scene->ReleaseActor(*ground);
    // Releasing the static actor leaves the joint in the scene but unbound, and the scene still
    // steps with it.
    EXPECT_EQ(joint->GetState(), kJointUnbound);
    Step(2);
    // Bound again to the world by a new description.
    saved.actor[1] = nullptr;
    // Loading the saved description with actor 1 null binds the joint to the world, and it
    // simulates again.
    EXPECT_TRUE(joint->LoadFromDesc(saved));
    EXPECT_EQ(joint->GetState(), kJointSimulating);
    scene->ReleaseJoint(*joint);
    EXPECT_EQ(scene->GetNbJoints(), 0u);
}
} // namespace
