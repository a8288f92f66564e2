/*
 * Drives joint components through a scene whose physics manager pulls at -10 on y. Each test
 * builds rigidbodies with box colliders through the fixture and adds a HingeJoint or a
 * SpringJoint. It then reads back what the layer joint holds with SaveToDesc, so the checks see
 * the values the component handed over rather than its own fields. A probe component writes
 * collision and break messages into the fixture's vector through a static pointer that exists
 * between SetUp and TearDown. The last test runs one physics step to watch a joint break.
 */
#include "Runtime/Dynamics/Joint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

namespace
{
// Writes down the collision and joint-break messages of its game object.
class JointMessageProbe : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(JointMessageProbe, Vezud::Component, 218, false)
public:
    JointMessageProbe(MemoryLabel label, ObjectCreationMode mode)
        : Vezud::Component(label, mode)
    {
    }
    static void InitializeClass()
    {
        RegisterMessageHandler(GetClassIDStatic(), kOnCollisionEnter, &OnCollision, kCollisionMessageParameter);
        RegisterMessageHandler(GetClassIDStatic(), kOnJointBreak, &OnBreak, kFloatMessageParameter);
    }
    int GetSupportedMessages() override { return 1 | 2; }
    // Points at the running fixture's vector only between SetUp and TearDown; a handler that runs
    // outside that window has no vector to write to.
    static std::vector<std::string>* log;

private:
    static void OnCollision(Object* receiver, int, MessagePayload&)
    {
        log->push_back(static_cast<Component*>(receiver)->GetGameObjectPtr()->GetName() + ":collision");
    }
    static void OnBreak(Object* receiver, int, MessagePayload& payload)
    {
        auto* probe = static_cast<Component*>(receiver);
        // Looked up when the message is delivered, so the entry shows whether the joint component
        // still exists at the moment its break is reported.
        const bool jointThere = probe->GetGameObjectPtr()->QueryComponent<Vezud::Joint>() != nullptr;
        // The payload is only reported as positive or not: a positive value gives "break+",
        // anything else gives "break0".
        log->push_back(probe->GetGameObjectPtr()->GetName() + ":break" + (payload.floatValue > 0.0F ? "+" : "0") +
                       (jointThere ? " with joint" : ""));
    }
};
IMPLEMENT_OBJECT_CLASS(JointMessageProbe)
std::vector<std::string>* JointMessageProbe::log = nullptr;

// 90 degrees in radians, about 1.5708, which the tests compare exactly against the layer's values.
constexpr float kHalfPi = 90.0F / 360.0F * 2.0F * 3.1415927F;

class JointTest : public SceneTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterClassLifecycleCallbacks(JointMessageProbe::GetClassIDStatic(), &JointMessageProbe::RegisterClass,
                                        &JointMessageProbe::InitializeClass, nullptr);
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        // Registered as the physics manager, so the components the tests create find it.
        manager = ProduceObject<PhysicsManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kPhysicsManager, manager);
        manager->SetGravity(Vector3f(0, -10, 0));
        JointMessageProbe::log = &messages;
    }
    void TearDown() override
    {
        // Cleared before the scene teardown destroys the probes.
        JointMessageProbe::log = nullptr;
        SceneTest::TearDown();
    }
    template <class T> T* Add(Vezud::GameObject* gameObject)
    {
        return static_cast<T*>(AddComponent(*gameObject, T::GetClassIDStatic()));
    }
    Vezud::GameObject* Body(const char* name, const Vector3f& position, bool active = true)
    {
        // Made inactive, so the rigidbody and collider are both present before activation creates
        // anything; with active false the caller can wire up more, such as a connected body, and
        // activate later.
        Vezud::GameObject* gameObject = MakeGameObject(name, false);
        TransformOf(gameObject).SetPosition(position);
        Add<Rigidbody>(gameObject);
        Add<BoxCollider>(gameObject);
        if (active)
            gameObject->Activate();
        return gameObject;
    }
    static Physics::JointDesc DescOf(const Vezud::Joint& joint)
    {
        Physics::JointDesc desc;
        // A missing layer joint is reported as a failure, but a default description is still
        // returned so the test runs on.
        EXPECT_NE(joint.GetLayerJoint(), nullptr);
        if (joint.GetLayerJoint() != nullptr)
            joint.GetLayerJoint()->SaveToDesc(desc);
        return desc;
    }

    PhysicsManager* manager = nullptr;
    std::vector<std::string> messages;
};

TEST_F(JointTest, AHingeHandsTheLayerRadiansSortedLimitsAndAssignedFlags)
{
    Vezud::GameObject* door = Body("Door", Vector3f(0, 1, 0));
    auto* hinge = Add<Vezud::HingeJoint>(door);
    JointLimits limits;
    limits.min = 90.0F;
    limits.minBounce = 0.25F;
    limits.max = -90.0F;
    limits.maxBounce = 0.5F;
    // Min 90 and max -90 are given reversed; the layer receives them sorted, each end keeping its
    // own bounce.
    hinge->SetLimits(limits);
    // 360 degrees per second becomes 2π ≈ 6.2831855 radians per second; the third field sets
    // freeSpin.
    hinge->SetMotor(JointMotor{360.0F, 5.0F, 1});
    // A target of 45 degrees becomes π/4.
    hinge->SetSpring(JointSpring{3.0F, 0.5F, 45.0F});
    hinge->SetUseLimits(true);
    hinge->SetUseMotor(true);
    hinge->SetUseSpring(true);
    // A break torque of zero reaches the layer as 0, while the break force, left untouched,
    // arrives as the float maximum.
    hinge->SetBreakTorque(0.0F);
    hinge->Create();
    Physics::JointDesc desc = DescOf(*hinge);
    // Each end keeps its own bounce when the pair turns round; hardness stays 0.
    EXPECT_EQ(desc.limit.low.value, -kHalfPi);
    EXPECT_EQ(desc.limit.low.restitution, 0.5F);
    EXPECT_EQ(desc.limit.high.value, kHalfPi);
    EXPECT_EQ(desc.limit.high.restitution, 0.25F);
    EXPECT_EQ(desc.limit.low.hardness, 0.0F);
    EXPECT_EQ(desc.limit.high.hardness, 0.0F);
    EXPECT_EQ(desc.motor.velTarget, 6.2831855F);
    EXPECT_EQ(desc.motor.maxForce, 5.0F);
    EXPECT_TRUE(desc.motor.freeSpin);
    EXPECT_EQ(desc.spring.targetValue, kHalfPi / 2.0F);
    // With limits, motor and spring all on, the flags read 7; with all three off, they read 0
    // below.
    EXPECT_EQ(desc.flags, 7u);
    EXPECT_EQ(desc.maxForce, std::numeric_limits<float>::max());
    EXPECT_EQ(desc.maxTorque, 0.0F);
    EXPECT_EQ(desc.userData, hinge);
    // There is no connected body, so the second actor is null and the joint holds to the world.
    EXPECT_EQ(desc.actor[1], nullptr);

    // The live joint is updated, its flags replaced.
    Physics::Joint* live = hinge->GetLayerJoint();
    hinge->SetUseLimits(false);
    hinge->SetUseMotor(false);
    hinge->SetUseSpring(false);
    hinge->Create();
    // The same layer joint object is kept rather than replaced.
    EXPECT_EQ(hinge->GetLayerJoint(), live);
    EXPECT_EQ(DescOf(*hinge).flags, 0u);

    // The serialized fields come back, hardness not among them.
    limits.minHardness = 1.0F;
    hinge->SetLimits(limits);
    SerializeBuffer bytes;
    WriteObjectToBuffer(*hinge, bytes);
    auto* copy = ProduceObject<Vezud::HingeJoint>();
    ASSERT_TRUE(ReadObjectFromBuffer(*copy, bytes.data(), bytes.size()));
    // The zero break torque comes back as it was written.
    EXPECT_EQ(copy->GetBreakTorque(), 0.0F);
    DestroyObjectImmediate(copy);
}

TEST_F(JointTest, ASpringJointDefaultsToItsRangeAndSortsIt)
{
    Vezud::GameObject* weight = Body("Weight", Vector3f(0, 2, 0));
    auto* spring = Add<Vezud::SpringJoint>(weight);
    // Adding the joint to an active body creates the layer joint at once, without a Create call.
    Physics::JointDesc desc = DescOf(*spring);
    EXPECT_EQ(desc.type, Physics::kJointDistance);
    EXPECT_EQ(desc.minDistance, 0.0F);
    EXPECT_EQ(desc.maxDistance, 0.5F);
    EXPECT_EQ(desc.spring.spring, 2.0F);
    EXPECT_EQ(desc.spring.damper, 0.2F);
    EXPECT_EQ(desc.flags, 7u);
    // The anchors meet where the joint is made.
    EXPECT_EQ(desc.localAnchor[1].y, 2.0F);

    // Min 3 is above max 1; the setters act on the live joint at once, and the pair arrives sorted
    // as 1 to 3.
    spring->SetMinDistance(3.0F);
    spring->SetMaxDistance(1.0F);
    spring->SetSpring(4.0F);
    spring->SetDamper(0.5F);
    desc = DescOf(*spring);
    EXPECT_EQ(desc.minDistance, 1.0F);
    EXPECT_EQ(desc.maxDistance, 3.0F);
    EXPECT_EQ(desc.spring.spring, 4.0F);
    EXPECT_EQ(desc.spring.damper, 0.5F);

    // Without a live joint only the field changes; the next creation takes it.
    weight->Deactivate();
    // Deactivation releases the layer joint.
    EXPECT_EQ(spring->GetLayerJoint(), nullptr);
    spring->SetMaxDistance(5.0F);
    EXPECT_EQ(spring->GetMaxDistance(), 5.0F);
    // Activation builds the joint from the fields, carrying the 5 that was set while inactive.
    weight->Activate();
    EXPECT_EQ(DescOf(*spring).maxDistance, 5.0F);
}

TEST_F(JointTest, ShortAxesActAsXAndTheFramesComeFromTheTransforms)
{
    struct Case
    {
        Vector3f axis;
        Vector3f expected;
    };
    // sqrt(1e-5) ≈ 0.00316: the zero axis and 0.003 fall below it and become x, 0.01 is above it
    // and stays y, and (0,0,-2) is normalized to length 1.
    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(1, 0, 0)},
        {Vector3f(0, 0.003F, 0), Vector3f(1, 0, 0)},
        {Vector3f(0, 0.01F, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, -2), Vector3f(0, 0, -1)},
    };
    Vezud::GameObject* body = Body("Body", Vector3f(1, 2, 3));
    auto* hinge = Add<Vezud::HingeJoint>(body);
    for (const Case& c : cases)
    {
        hinge->SetAxis(c.axis);
        Vector3f anchor, axis, normal;
        hinge->CalculateGlobalHingeSpace(anchor, axis, normal);
        EXPECT_NEAR(axis.x, c.expected.x, 1e-6F);
        EXPECT_NEAR(axis.y, c.expected.y, 1e-6F);
        EXPECT_NEAR(axis.z, c.expected.z, 1e-6F);
        // Whatever the axis, the normal comes out perpendicular to it.
        EXPECT_NEAR(Dot(axis, normal), 0.0F, 1e-6F);
        // The anchor field is zero, so the world anchor is the body's own position.
        EXPECT_EQ(anchor, Vector3f(1, 2, 3));
    }
    // The axis reaches the live joint in both frames.
    EXPECT_EQ(DescOf(*hinge).localAxis[0].z, -1.0F);
    EXPECT_EQ(DescOf(*hinge).localAxis[1].z, -1.0F);
}

TEST_F(JointTest, AnInactiveConnectedBodyGivesAWorldJointUntilTheNextCreate)
{
    Vezud::GameObject* other = Body("Other", Vector3f(0, 5, 0), false);
    Vezud::GameObject* own = Body("Own", Vector3f(0, 3, 0), false);
    auto* hinge = Add<Vezud::HingeJoint>(own);
    hinge->SetAnchor(Vector3f(0, 1, 0));
    hinge->SetConnectedBody(PPtr<Rigidbody>(other->QueryComponent<Rigidbody>()));
    // Only the own body is activated; the connected rigidbody is still inactive, so the joint is
    // made against the world.
    own->Activate();
    // Own at y 3 plus anchor 1 puts the world anchor at 4, one below the connected body at 5, so
    // its local anchor reads -1.
    Physics::JointDesc desc = DescOf(*hinge);
    EXPECT_EQ(desc.actor[1], nullptr);
    // Its frames are still the body's: the anchor one below it.
    EXPECT_EQ(desc.localAnchor[1].y, -1.0F);

    other->Activate();
    // Create is what picks up the now-active body as the second actor.
    hinge->Create();
    desc = DescOf(*hinge);
    EXPECT_EQ(desc.actor[1], other->QueryComponent<Rigidbody>()->GetActor());
    // The scene still holds one joint, not two.
    EXPECT_EQ(manager->GetDynamicsScene()->GetNbJoints(), 1u);

    // The own body is no connection.
    Vezud::GameObject* lone = Body("Lone", Vector3f(0, 9, 0), false);
    auto* self = Add<Vezud::HingeJoint>(lone);
    self->SetConnectedBody(PPtr<Rigidbody>(lone->QueryComponent<Rigidbody>()));
    // CheckConsistency drops a connection to the joint's own rigidbody.
    self->CheckConsistency();
    EXPECT_EQ(self->GetConnectedBody(), nullptr);
}

TEST_F(JointTest, AJointWithoutARigidbodyMakesNoLayerJoint)
{
    LogCapture log;
    // As loaded data may have it: no requirement check adds the body.
    Vezud::GameObject* plain = MakeGameObject("Plain");
    // Produced and attached directly rather than through AddComponent.
    auto* hinge = ProduceObject<Vezud::HingeJoint>();
    hinge->ResetToDefaults();
    plain->AddComponentInternal(hinge);
    hinge->Create();
    // The second attempt must not log again.
    hinge->Create();
    EXPECT_EQ(hinge->GetLayerJoint(), nullptr);
    EXPECT_EQ(manager->GetDynamicsScene()->GetNbJoints(), 0u);
    // Once for both attempts.
    size_t reports = 0;
    for (const LogCapture::Entry& entry : log.Entries())
        reports += entry.text.find("A joint needs a Rigidbody") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1u);
    EXPECT_TRUE(log.Contains("A joint needs a Rigidbody on its own game object"));
}

TEST_F(JointTest, ABrokenJointIsToldAfterTheCollisionsAndGoneByTheStepsEnd)
{
    // The floor's top face sits at y 0.
    BoxCollider* floor = Add<BoxCollider>(MakeGameObject("Floor"));
    floor->SetSize(Vector3f(20, 1, 20));
    TransformOf(floor->GetGameObjectPtr()).SetPosition(Vector3f(0, -0.5F, 0));
    Vezud::GameObject* resting = Body("Resting", Vector3f(5, 0.5F, 0));
    Add<JointMessageProbe>(resting);
    // A unit mass held by an upright hinge pulls with 10 N.
    Vezud::GameObject* hanging = Body("Hanging", Vector3f(0, 3, 0));
    Add<JointMessageProbe>(hanging);
    auto* hinge = Add<Vezud::HingeJoint>(hanging);
    hinge->SetAxis(Vector3f(0, 1, 0));
    hinge->SetAnchor(Vector3f(-1, 0, 0));
    // A break force of 5 is below the 10 N pull, so the first step breaks the joint.
    hinge->SetBreakForce(5.0F);
    hinge->Create();
    // The ID is kept because the component is destroyed during the step.
    const SInt32 hingeID = hinge->GetInstanceID();
    manager->FixedStep();
    // Collision messages come before the break; the break payload is positive, and the joint
    // component still exists when the break is told.
    EXPECT_EQ(messages, (std::vector<std::string>{"Resting:collision", "Hanging:break+ with joint"}));
    EXPECT_EQ(InstanceIDToObject(hingeID), nullptr);
    EXPECT_EQ(manager->GetDynamicsScene()->GetNbJoints(), 0u);
    messages.clear();
    // A second step brings no new collision enter and no second break.
    manager->FixedStep();
    EXPECT_TRUE(messages.empty());
}
} // namespace
