/*
 * Drives rigidbodies, colliders and the physics manager through whole fixed steps and checks what
 * bodies, transforms and probe components end up with. Each test builds its scene in the fixture:
 * a PhysicsManager is installed in the manager context with gravity of 10 straight down, and a
 * probe component writes every physics message it receives into the shared `messages` list. Some
 * tests step the simulation for real. Others push hand-made trigger and contact records into the
 * manager and run one step to check how they are delivered. The expected numbers assume a fixed
 * step of 0.02 s: a velocity of 1 moves a body 0.02 per step.
 */
#include "Runtime/Dynamics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsRecords.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Input/TimeManager.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

namespace
{
// Writes down the physics messages its game object receives, as "object:message:other".
class PhysicsMessageProbe : public Vezud::Component
{
    // Declared like any component, so AddComponent can make it from its class ID once the fixture
    // has registered it.
    DECLARE_OBJECT_CLASS(PhysicsMessageProbe, Vezud::Component, 219, false)
public:
    PhysicsMessageProbe(MemoryLabel label, ObjectCreationMode mode)
        : Vezud::Component(label, mode)
    {
    }
    // Trigger messages carry the other collider and collision messages carry a ContactRecord, so
    // each kind gets its own decoder; both end in Note.
    static void InitializeClass()
    {
        for (const MessageIdentifier* message : {&kOnTriggerEnter, &kOnTriggerExit, &kOnTriggerStay})
            RegisterMessageHandler(GetClassIDStatic(), *message, &OnTrigger, kColliderMessageParameter);
        for (const MessageIdentifier* message : {&kOnCollisionEnter, &kOnCollisionExit, &kOnCollisionStay})
            RegisterMessageHandler(GetClassIDStatic(), *message, &OnCollision, kCollisionMessageParameter);
    }
    // As a script with enter, exit and stay handlers would.
    int GetSupportedMessages() override { return 1 | 2; }
    // Null outside a test, and Note then writes nothing; SetUp points it at the fixture's list and
    // TearDown clears it.
    static std::vector<std::string>* log;
    // Destroyed at once by the next message (the refusal is what is looked for).
    static Object* destroyTarget;

private:
    // Names the game object that owns a component, for example "Wall" for the box on the wall;
    // gives "?" for null, for non-components and for components not on a game object.
    static std::string Name(Object* object)
    {
        auto* component = dynamic_cast<Vezud::Component*>(object);
        return component != nullptr && component->GetGameObjectPtr() != nullptr
                   ? component->GetGameObjectPtr()->GetName()
                   : std::string("?");
    }
    // The destroy attempt comes before the line is written, so it always happens inside a physics
    // callback; it repeats on every message while a target is set.
    static void Note(Object* receiver, int messageID, const std::string& other)
    {
        if (destroyTarget != nullptr)
            DestroyObjectImmediate(destroyTarget, false);
        if (log != nullptr)
            log->push_back(Name(receiver) + ":" + MessageHandlerInstance().GetMessageIdentifier(messageID).messageName +
                           ":" + other);
    }
    // The payload is the other collider, so the line names that collider's game object.
    static void OnTrigger(Object* receiver, int messageID, MessagePayload& payload)
    {
        Note(receiver, messageID, Name(static_cast<Object*>(payload.pointer)));
    }
    static void OnCollision(Object* receiver, int messageID, MessagePayload& payload)
    {
        // One record serves both sides; receivingSide picks which of the two entries this receiver
        // is.
        const auto* record = static_cast<const ContactRecord*>(payload.pointer);
        // The side that receives is told about the other one.
        const int other = record->receivingSide == 0 ? 1 : 0;
        // The other side's rigidbody wins over its collider, so a collider on a child of a body is
        // reported under the body's game object.
        Object* named = record->rigidbodies[other] != nullptr ? static_cast<Object*>(record->rigidbodies[other])
                                                              : record->colliders[other];
        std::string points;
        // The suffix names this side's collider at the first contact point, for example
        // "Wall@Handle" when the point lies on the ball's child box.
        if (!record->points.empty() && record->points[0].colliders[record->receivingSide] != nullptr)
            points = "@" + Name(record->points[0].colliders[record->receivingSide]);
        Note(receiver, messageID, Name(named) + points);
    }
};
IMPLEMENT_OBJECT_CLASS(PhysicsMessageProbe)
std::vector<std::string>* PhysicsMessageProbe::log = nullptr;
// Cleared again in TearDown, so a test that stops early cannot leave a pending destroy for the
// next one.
Object* PhysicsMessageProbe::destroyTarget = nullptr;

using Lines = std::vector<std::string>;

// Each test gets a fresh scene and manager. Steps advance only physics, with no frame time and no
// behaviour updates.
class RigidbodyTest : public SceneTest
{
protected:
    // Without this registration AddComponent could not produce the probe.
    void RegisterTestClasses() override
    {
        RegisterClassLifecycleCallbacks(PhysicsMessageProbe::GetClassIDStatic(), &PhysicsMessageProbe::RegisterClass,
                                        &PhysicsMessageProbe::InitializeClass, nullptr);
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        // The manager is made and installed before any body exists, so bodies built later find it.
        manager = ProduceObject<PhysicsManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kPhysicsManager, manager);
        manager->SetGravity(Vector3f(0, -10, 0));
        // From here on, every probe in the scene writes into this test's list.
        PhysicsMessageProbe::log = &messages;
    }
    void TearDown() override
    {
        PhysicsMessageProbe::log = nullptr;
        // Both statics are reset, so a test that ended early leaves nothing behind.
        PhysicsMessageProbe::destroyTarget = nullptr;
        SceneTest::TearDown();
    }
    template <class T> T* Add(Vezud::GameObject* gameObject)
    {
        // The cast relies on AddComponent returning a component of class T.
        return static_cast<T*>(AddComponent(*gameObject, T::GetClassIDStatic()));
    }
    Vezud::GameObject* Make(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        Vezud::GameObject* gameObject = MakeGameObject(name);
        // The parent is set before the position, so the position is applied with the hierarchy
        // already in place.
        if (parent != nullptr)
            TransformOf(gameObject).SetParent(parent);
        TransformOf(gameObject).SetPosition(position);
        return gameObject;
    }
    // A body with a unit box.
    Rigidbody* Body(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        Vezud::GameObject* gameObject = Make(name, position, parent);
        // The rigidbody goes on before the box. The box can then find it through the rigidbody
        // hooks instead of sitting on a static actor of its own.
        Rigidbody* body = Add<Rigidbody>(gameObject);
        Add<BoxCollider>(gameObject);
        return body;
    }
    BoxCollider* Floor()
    {
        // Centred at y -0.5 with a height of 1, so the top face is at y 0 and a unit box rests
        // there at y 0.5.
        Vezud::GameObject* floor = Make("Floor", Vector3f(0, -0.5F, 0));
        BoxCollider* box = Add<BoxCollider>(floor);
        box->SetSize(Vector3f(20, 1, 20));
        return box;
    }
    void Steps(int count)
    {
        // Only FixedStep runs; nothing here advances time or applies constant forces.
        for (int i = 0; i < count; ++i)
            manager->FixedStep();
    }

    PhysicsManager* manager = nullptr;
    Lines messages;
};

TEST_F(RigidbodyTest, ConstraintsKeepTheFreezeBitsWithOrWithoutAnActor)
{
    struct Case
    {
        int before;
        int (*change)(Rigidbody&);
        int expected;
    };
    // Only the freeze bits 2 through 64 survive. 0xFF becomes 0x7E. Freezing rotation on 2 adds
    // 16|32|64 and gives 0x72. Unfreezing clears those three bits and leaves 2.
    const Case cases[] = {
        {0, [](Rigidbody& b) { return b.SetConstraints(0xFF), b.GetConstraints(); }, 0x7E},
        {2, [](Rigidbody& b) { return b.SetFreezeRotation(true), b.GetConstraints(); }, 0x72},
        {0x72, [](Rigidbody& b) { return b.SetFreezeRotation(false), b.GetConstraints(); }, 2},
    };
    for (bool withActor : {true, false})
        for (const Case& c : cases)
        {
            // A rigidbody made on no game object never gets an actor, so each case runs once
            // through the actor path and once through the stored fields.
            Rigidbody* body = withActor ? Body("Body", Vector3f(0, 0, 0)) : ProduceObject<Rigidbody>();
            ASSERT_EQ(body->GetActor() != nullptr, withActor);
            body->SetConstraints(c.before);
            EXPECT_EQ(c.change(*body), c.expected) << withActor << " " << c.before;
            if (withActor)
            {
                // Rotation Z, bit 64, stands for the three rotation flags that reach the actor.
                EXPECT_EQ(body->GetActor()->ReadBodyFlag(Physics::kBodyFrozenRotationZ), (c.expected & 64) != 0);
            }
        }
    // Without an actor the rest does nothing and the getters answer the fields.
    Rigidbody* loose = ProduceObject<Rigidbody>();
    // Mass is kept in a field and read back. Velocity has no field, so it reads 0, and a body
    // without an actor never counts as sleeping.
    loose->SetMass(3.0F);
    loose->SetVelocity(Vector3f(1, 2, 3));
    loose->AddForce(Vector3f(1, 0, 0), 1);
    loose->WakeUp();
    EXPECT_EQ(loose->GetMass(), 3.0F);
    EXPECT_EQ(loose->GetVelocity().x, 0.0F);
    EXPECT_FALSE(loose->IsSleeping());
}

TEST_F(RigidbodyTest, KinematicBodiesIgnoreForcesButTakeVelocities)
{
    Rigidbody* body = Body("Kinematic", Vector3f(0, 5, 0));
    body->SetIsKinematic(true);
    body->AddForce(Vector3f(0, 100, 0), 1);
    body->AddTorque(Vector3f(0, 100, 0), 1);
    // A radius of 0 means full force at any distance, yet the body still does not move.
    body->AddExplosionForce(100, Vector3f(0, 4, 0), 0, 0, 1);
    Steps(5);
    // Exact equality: over 5 steps neither the impulses nor gravity moved the kinematic body.
    EXPECT_EQ(body->GetPosition().y, 5.0F);
    EXPECT_EQ(body->GetAngularVelocity().y, 0.0F);
    body->SetVelocity(Vector3f(0, 0, 2));
    EXPECT_EQ(body->GetVelocity().z, 2.0F);
    EXPECT_TRUE(body->GetIsKinematic());
}

TEST_F(RigidbodyTest, UseGravityWakesOnlyWhenTurnedOn)
{
    Floor();
    Rigidbody* body = Body("Resting", Vector3f(0, 0.5F, 0));
    // 60 steps, or 1.2 s, give the body on the floor time to fall asleep.
    Steps(60);
    ASSERT_TRUE(body->IsSleeping());
    // Turning gravity off leaves a sleeper asleep; only turning it on wakes the body.
    body->SetUseGravity(false);
    EXPECT_TRUE(body->IsSleeping());
    body->SetUseGravity(true);
    EXPECT_FALSE(body->IsSleeping());
}

TEST_F(RigidbodyTest, MassFollowsTheCollidersUntilTheCentreIsSet)
{
    // A trigger-only body: unit inertia, centre at its origin.
    Vezud::GameObject* ghost = Make("Ghost", Vector3f(0, 0, 0));
    Rigidbody* ghostBody = Add<Rigidbody>(ghost);
    BoxCollider* trigger = Add<BoxCollider>(ghost);
    // The box sits off centre at x 3, but as a trigger it adds no mass. Inertia stays 1 on each
    // axis and the centre of mass stays at the origin.
    trigger->SetCenter(Vector3f(3, 0, 0));
    trigger->SetIsTrigger(true);
    const Physics::Vec3 inertia = ghostBody->GetActor()->GetMassSpaceInertiaTensor();
    EXPECT_EQ(inertia.x, 1.0F);
    EXPECT_EQ(inertia.z, 1.0F);
    EXPECT_EQ(ghostBody->GetCenterOfMass().x, 0.0F);

    Rigidbody* body = Body("Body", Vector3f(0, 0, 0));
    BoxCollider* box = body->GetGameObjectPtr()->QueryComponent<BoxCollider>();
    box->SetCenter(Vector3f(0, 2, 0));
    // Centre and inertia follow the box while they are implicit: moving the box centre to y 2
    // moves the centre of mass with it.
    EXPECT_NEAR(body->GetCenterOfMass().y, 2.0F, 1e-5F);
    // Once set by hand, the centre stays at -1 through later changes to the box's size and centre.
    body->SetCenterOfMass(Vector3f(0, -1, 0));
    box->SetSize(Vector3f(3, 3, 3));
    box->SetCenter(Vector3f(0, 4, 0));
    EXPECT_NEAR(body->GetCenterOfMass().y, -1.0F, 1e-5F);
}

TEST_F(RigidbodyTest, DeactivationKeepsTheBodyState)
{
    Rigidbody* body = Body("Thrown", Vector3f(0, 10, 0));
    body->SetUseGravity(false);
    body->SetVelocity(Vector3f(1, 2, 3));
    // Kept before deactivation, to check the body returns to this same scene.
    Physics::Scene* main = PhysicsManager::GetDynamicsScene();
    body->GetGameObjectPtr()->Deactivate();
    EXPECT_FALSE(body->IsInMainScene());
    EXPECT_EQ(&body->GetActor()->GetScene(), PhysicsManager::GetDormantScene());
    body->GetGameObjectPtr()->Activate();
    ASSERT_TRUE(body->IsInMainScene());
    EXPECT_EQ(&body->GetActor()->GetScene(), main);
    EXPECT_EQ(body->GetVelocity().z, 3.0F);
    // Its collider came back onto the new actor.
    EXPECT_EQ(body->GetActor()->GetNbShapes(), 1u);
    Steps(1);
    // Gravity is off, so one step at velocity 1 moves x by 1 × 0.02 = 0.02.
    EXPECT_NEAR(body->GetPosition().x, 0.02F, 1e-5F);
}

TEST_F(RigidbodyTest, ExplosionsFallOffWithTheDistance)
{
    struct Case
    {
        Vector3f at;
        float radius;
        Vector3f velocity; // after an impulse of 10 on mass 1
    };
    // The box's half size is 0.5, so from z -5.5 the nearest face is 5 away. With radius 10 that
    // is half strength, and an impulse of 10 on mass 1 gives a velocity of 5. A blast at the
    // centre pushes straight up.
    const Case cases[] = {
        {{0, 0, 0}, 10.0F, {0, 10, 0}},    // at the centre: straight up at full force
        {{0, 0, -5.5F}, 0.0F, {0, 0, 10}}, // radius 0: full force at any distance
        {{0, 0, -5.5F}, 10.0F, {0, 0, 5}}, // 5 from the box: half
        {{0, 0, -20}, 10.0F, {0, 0, 0}},   // beyond the radius
    };
    for (const Case& c : cases)
    {
        Rigidbody* body = Body("Crate", Vector3f(0, 0, 0));
        body->SetUseGravity(false);
        // Impulse mode with no upward modifier, so only the direction from the blast counts.
        body->AddExplosionForce(10, c.at, c.radius, 0, 1);
        const Vector3f v = body->GetVelocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-4F);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-4F);
        EXPECT_NEAR(v.z, c.velocity.z, 1e-4F) << c.at.z << " " << c.radius;
        // Each case's crate is destroyed, so the next crate at the same spot starts alone.
        DestroyGameObjectHierarchy(*body->GetGameObjectPtr());
    }
}

TEST_F(RigidbodyTest, KinematicBodiesFollowTheirTransforms)
{
    Rigidbody* body = Body("Paddle", Vector3f(0, 0, 0));
    body->SetIsKinematic(true);
    Transform& transform = *body->GetGameObjectPtr()->QueryComponent<Transform>();
    // Moved by an animation of physics: a move target only, reached at the step.
    transform.SetPositionSilently(Vector3f(1, 0, 0));
    body->TransformChanged(1 | 16);
    EXPECT_EQ(body->GetPosition().x, 0.0F);
    Steps(1);
    EXPECT_NEAR(body->GetPosition().x, 1.0F, 1e-6F);
    // Moved otherwise: placed at once. Either way the step leaves the transform alone.
    transform.SetPosition(Vector3f(2, 0, 0));
    EXPECT_NEAR(body->GetPosition().x, 2.0F, 1e-6F);
    EXPECT_TRUE(body->GetPoseFromTransform());
    Steps(3);
    // The transform keeps 2 after three steps: the step writes nothing back to a body whose pose
    // comes from its transform.
    EXPECT_EQ(transform.GetPosition().x, 2.0F);
}

TEST_F(RigidbodyTest, ThePoseWriteBackGoesParentBeforeChildAndSkipsSleepers)
{
    Floor();
    Rigidbody* sleeper = Body("Sleeper", Vector3f(5, 0.5F, 0));
    Steps(60);
    ASSERT_TRUE(sleeper->IsSleeping());
    Transform& sleeperTransform = *sleeper->GetGameObjectPtr()->QueryComponent<Transform>();
    // The transform is moved behind the sleeper's back. Sleepers are skipped by the write-back, so
    // the step leaves y at 3.
    sleeperTransform.SetPositionSilently(Vector3f(5, 3, 0));
    Steps(1);
    EXPECT_EQ(sleeperTransform.GetPosition().y, 3.0F);

    Rigidbody* parent = Body("Parent", Vector3f(0, 10, 0));
    parent->SetUseGravity(false);
    parent->SetVelocity(Vector3f(1, 0, 0));
    // Parented, so a write to the parent's transform also moves the child's transform until the
    // child's own pose is written.
    Rigidbody* child = Body("Child", Vector3f(0, 10, 3), parent->GetGameObjectPtr()->QueryComponent<Transform>());
    child->SetUseGravity(false);
    child->SetVelocity(Vector3f(0, 0, 1));
    Steps(10);
    // Written after its parent: the child ends at its own simulated pose.
    const Vector3f shown = child->GetGameObjectPtr()->QueryComponent<Transform>()->GetPosition();
    EXPECT_NEAR(shown.x, child->GetPosition().x, 1e-5F);
    EXPECT_NEAR(shown.z, child->GetPosition().z, 1e-5F);
    // 10 steps of 0.02 s at velocity 1 in z take the child from 3 to 3.2.
    EXPECT_NEAR(shown.z, 3.2F, 1e-4F);
}

TEST_F(RigidbodyTest, ADepthOf63IsLoggedAndBucketedLast)
{
    LogCapture log;
    ListNode<Rigidbody> node;
    // Depth 62 is taken without a message; depth 63 logs the warning.
    manager->AddToDepthBucket(62, node);
    EXPECT_FALSE(log.Contains("Too deep hierarchy"));
    manager->AddToDepthBucket(63, node);
    EXPECT_TRUE(
        log.Contains("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"));
    // The node lives on the stack, so it is unlinked before the manager's bucket can outlive it.
    node.RemoveFromList();
}

// Triggers first, then each collision record's events in the order enter, exit, stay, side A before side B.
TEST_F(RigidbodyTest, MessagesGoOutInOrderToTheRightObjects)
{
    Rigidbody* ball = Body("Ball", Vector3f(0, 10, 0));
    Add<PhysicsMessageProbe>(ball->GetGameObjectPtr());
    // The body's second collider, on a child.
    Vezud::GameObject* handle =
        Make("Handle", Vector3f(0, 12, 0), ball->GetGameObjectPtr()->QueryComponent<Transform>());
    BoxCollider* handleBox = Add<BoxCollider>(handle);
    Add<PhysicsMessageProbe>(handle);
    // The wall has no rigidbody, so in the contact record it is named by its collider.
    BoxCollider* wall = Add<BoxCollider>(Make("Wall", Vector3f(30, 0, 0)));
    Add<PhysicsMessageProbe>(wall->GetGameObjectPtr());
    Vezud::GameObject* zone = Make("Zone", Vector3f(-30, 0, 0));
    BoxCollider* zoneBox = Add<BoxCollider>(zone);
    zoneBox->SetIsTrigger(true);
    Add<PhysicsMessageProbe>(zone);

    // The trigger on the child hears it on its own game object; the wall entering hears it on itself.
    TriggerRecord trigger;
    // Status 1 comes out as enter and status 4 as stay. The trigger's own game object hears first,
    // then the other collider's.
    trigger.status = 1;
    trigger.triggerColliderID = handleBox->GetInstanceID();
    trigger.otherColliderID = wall->GetInstanceID();
    manager->GetTriggerRecords().push_back(trigger);
    // The zone sees the ball's box: the ball hears it on its rigidbody's game object.
    trigger.status = 4;
    trigger.triggerColliderID = zoneBox->GetInstanceID();
    // The other collider is the ball's child box. The ball hears on the rigidbody's game object,
    // while the zone names the collider's own object, Handle.
    trigger.otherColliderID = handleBox->GetInstanceID();
    manager->GetTriggerRecords().push_back(trigger);
    // One pair starting and ending in the step, the points naming the second collider.
    ContactRecord contact;
    // Events 2|4 give an enter and then an exit for this pair, each side A before side B.
    contact.events = 2 | 4;
    // Only side 0 has a rigidbody.
    contact.rigidbodyIDs[0] = ball->GetInstanceID();
    contact.colliderIDs[0] = ball->GetGameObjectPtr()->QueryComponent<BoxCollider>()->GetInstanceID();
    contact.colliderIDs[1] = wall->GetInstanceID();
    ContactPointRecord point;
    // The point's side-0 collider is the child box, so the ball reads "Wall@Handle". The wall, on
    // side 1, reads its own name after "@".
    point.colliderIDs[0] = handleBox->GetInstanceID();
    point.colliderIDs[1] = wall->GetInstanceID();
    contact.points.push_back(point);
    manager->GetContactRecords().push_back(contact);
    // A record naming a destroyed collider is dropped.
    BoxCollider* gone = Add<BoxCollider>(Make("Gone", Vector3f(60, 0, 0)));
    contact.colliderIDs[1] = gone->GetInstanceID();
    contact.events = 8;
    manager->GetContactRecords().push_back(contact);
    // The collider is destroyed before the step, so the record naming it produces no message.
    DestroyGameObjectHierarchy(*gone->GetGameObjectPtr());

    manager->FixedStep();
    const Lines expected = {
        "Handle:OnTriggerEnter:Wall",       "Wall:OnTriggerEnter:Handle",        "Zone:OnTriggerStay:Handle",
        "Ball:OnTriggerStay:Zone",          "Ball:OnCollisionEnter:Wall@Handle", "Wall:OnCollisionEnter:Ball@Wall",
        "Ball:OnCollisionExit:Wall@Handle", "Wall:OnCollisionExit:Ball@Wall",
    };
    EXPECT_EQ(messages, expected);
    // Delivery uses up both record lists.
    EXPECT_TRUE(manager->GetTriggerRecords().empty());
    EXPECT_TRUE(manager->GetContactRecords().empty());
}

TEST_F(RigidbodyTest, ARealFallReportsEnterStayAndTheTrigger)
{
    BoxCollider* floor = Floor();
    Add<PhysicsMessageProbe>(floor->GetGameObjectPtr());
    // The zone spans y 2.5 to 3.5, so the falling ball from y 5 passes through it on the way to
    // the floor.
    BoxCollider* zone = Add<BoxCollider>(Make("Zone", Vector3f(0, 3, 0)));
    zone->SetIsTrigger(true);
    Add<PhysicsMessageProbe>(zone->GetGameObjectPtr());
    Rigidbody* ball = Body("Ball", Vector3f(0, 5, 0));
    Add<PhysicsMessageProbe>(ball->GetGameObjectPtr());
    Steps(100);
    // The ball should end resting on the floor's top, with its centre at y 0.5.
    EXPECT_NEAR(ball->GetPosition().y, 0.5F, 0.05F) << ball->IsSleeping() << " " << ball->GetVelocity().y;
    // Finds the first occurrence, so the order checks compare when each message was first seen.
    auto first = [&](const std::string& line) { return std::find(messages.begin(), messages.end(), line); };
    ASSERT_NE(first("Zone:OnTriggerEnter:Ball"), messages.end());
    EXPECT_LT(first("Ball:OnTriggerEnter:Zone"), first("Ball:OnTriggerExit:Zone"));
    ASSERT_NE(first("Ball:OnCollisionEnter:Floor@Ball"), messages.end())
        << ::testing::PrintToString(std::set<std::string>(messages.begin(), messages.end()));
    EXPECT_LT(first("Ball:OnTriggerExit:Zone"), first("Ball:OnCollisionEnter:Floor@Ball"));
    // The static floor hears stay messages too, with its own collider at the contact point.
    EXPECT_NE(first("Floor:OnCollisionStay:Ball@Floor"), messages.end());
}

TEST_F(RigidbodyTest, ZeroLengthStepsQueueForTheNextFixedStep)
{
    BoxCollider* zone = Add<BoxCollider>(Make("Zone", Vector3f(0, 0, 0)));
    zone->SetIsTrigger(true);
    Add<PhysicsMessageProbe>(zone->GetGameObjectPtr());
    // The ball at y 0.2 overlaps the zone, and gravity is off, so it stays there.
    Rigidbody* ball = Body("Ball", Vector3f(0, 0.2F, 0));
    ball->SetUseGravity(false);
    // Paused steps collect trigger records but deliver nothing.
    manager->StepPaused();
    manager->StepPaused();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(manager->GetTriggerRecords().size(), 2u);
    manager->FixedStep();
    // The first paused step's enter, the second's stay, then the fixed step's own stay, all
    // delivered in one go.
    EXPECT_EQ(messages, (Lines{"Zone:OnTriggerEnter:Ball", "Zone:OnTriggerStay:Ball", "Zone:OnTriggerStay:Ball"}));
}

TEST_F(RigidbodyTest, ImmediateDestroyInsideAMessageIsRefused)
{
    BoxCollider* zone = Add<BoxCollider>(Make("Zone", Vector3f(0, 0, 0)));
    Add<PhysicsMessageProbe>(zone->GetGameObjectPtr());
    Vezud::GameObject* victim = Make("Victim", Vector3f(9, 9, 9));
    // The victim has no collider; the probe only tries to destroy it inside the callback.
    PhysicsMessageProbe::destroyTarget = victim;
    TriggerRecord record;
    record.status = 1;
    record.triggerColliderID = zone->GetInstanceID();
    // The zone is both trigger and other collider, so only the zone's probe receives messages.
    record.otherColliderID = zone->GetInstanceID();
    manager->GetTriggerRecords().push_back(record);
    LogCapture log;
    manager->FixedStep();
    EXPECT_TRUE(log.Contains("Destroying object immediately is not permitted during physics trigger and contact "
                             "callbacks. You must use Destroy instead."));
    EXPECT_NE(InstanceIDToObject(victim->GetInstanceID()), nullptr);
    PhysicsMessageProbe::destroyTarget = nullptr;
    // The ban on immediate destroys is lifted again once delivery ends.
    EXPECT_FALSE(Object::IsImmediateDestroyDisallowed());
}

// The frame clock steps by a quarter of the fixed step: a loop of frames, fixed steps and interpolation.
class InterpolationTest : public RigidbodyTest
{
protected:
    // A frame step of 0.005 against the 0.02 fixed step gives about one fixed step every four
    // frames.
    void SetUp() override
    {
        RigidbodyTest::SetUp();
        time = ProduceObject<TimeManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, time);
        time->SetFrameStep(0.005);
    }
    // One frame; true when a fixed step ran.
    bool Frame()
    {
        time->UpdateFrameTime();
        bool stepped = false;
        while (time->AdvanceFixedStep())
        {
            // Poses are stored once, before the frame's first fixed step, so interpolation blends
            // from the pose before this frame's steps.
            if (!stepped)
                manager->StoreBodyPoses();
            stepped = true;
            manager->FixedStep();
        }
        // Runs every frame, even when no step ran, so the shown pose keeps blending.
        manager->InterpolateBodies();
        return stepped;
    }
    TimeManager* time = nullptr;
};

TEST_F(InterpolationTest, InterpolatedBodiesBlendTheLastTwoPoses)
{
    Rigidbody* body = Body("Ball", Vector3f(0, 0, 0));
    body->SetUseGravity(false);
    body->SetVelocity(Vector3f(10, 0, 0));
    body->SetInterpolation(1);
    Transform& transform = *body->GetGameObjectPtr()->QueryComponent<Transform>();
    // Skipped from creation: nothing moves the transform before the first fixed step.
    transform.SetPositionSilently(Vector3f(0, 0, 0));
    while (!Frame())
        EXPECT_EQ(transform.GetPosition().x, 0.0F);
    for (int frame = 0; frame < 12; ++frame)
    {
        Frame();
        const float elapsed = float(time->GetCurTime() - time->GetFixedTime());
        // t is the fraction of a fixed step elapsed since the last one, clamped to 0..1.
        const float t = std::min(std::max(elapsed / time->GetFixedDeltaTime(), 0.0F), 1.0F);
        // Between the pose before the step and the simulated one.
        EXPECT_NEAR(transform.GetPosition().x, body->GetPosition().x - 0.2F * (1.0F - t), 1e-4F) << frame;
    }
    // A position set by a script shows as it is until the next fixed step.
    body->SetPosition(Vector3f(50, 0, 0));
    transform.SetPositionSilently(Vector3f(50, 0, 0));
    while (!Frame())
        EXPECT_EQ(transform.GetPosition().x, 50.0F);
}

TEST_F(InterpolationTest, ExtrapolationTurnsAheadByTheAngularVelocity)
{
    // Frames of a quarter second: each shows the body about 0.25 s past its last fixed step.
    time->SetFrameStep(0.25);
    // The first speed is a full turn per second. The second lies below the threshold the
    // expectation assumes, so no extrapolation is expected.
    const float speeds[] = {2.0F * 3.14159265F, 1e-6F};
    for (float speed : speeds)
    {
        Rigidbody* body = Body("Spinner", Vector3f(0, 0, 0));
        body->SetUseGravity(false);
        body->SetAngularDrag(0.0F);
        body->SetInterpolation(2);
        // Two frames first, so the body has gone through fixed steps and stored poses before it
        // starts to spin.
        Frame();
        Frame();
        body->SetAngularVelocity(Vector3f(0, speed, 0));
        // Stepped directly, with no pose stored, then one frame time and one interpolation call.
        manager->FixedStep();
        const Quaternionf simulated = body->GetRotation();
        time->UpdateFrameTime();
        manager->InterpolateBodies();
        const float elapsed = float(time->GetCurTime() - time->GetFixedTime());
        ASSERT_NEAR(elapsed, 0.25F, 0.03F);
        const Quaternionf shown = body->GetGameObjectPtr()->QueryComponent<Transform>()->GetRotation();
        const Quaternionf delta = shown * Inverse(simulated);
        const float angle = 2.0F * std::acos(std::min(1.0F, std::fabs(delta.w)));
        // A quarter turn at 2 pi rad/s over 0.25 s; nothing below the speed threshold.
        EXPECT_NEAR(angle, speed > 1e-5F ? speed * elapsed : 0.0F, 1e-3F) << speed;
        DestroyGameObjectHierarchy(*body->GetGameObjectPtr());
    }
}

TEST_F(RigidbodyTest, SceneRayCastsByLayerNearestFirst)
{
    // The unit box centred at z 5 has its front face at 4.5.
    BoxCollider* near = Add<BoxCollider>(Make("Near", Vector3f(0, 0, 5)));
    BoxCollider* far = Add<BoxCollider>(Make("Far", Vector3f(0, 0, 1e6F)));
    far->GetGameObjectPtr()->SetLayer(4);
    const Ray ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    RaycastHit hit;
    // Mask -1 takes every layer, so the nearest box is hit first.
    ASSERT_TRUE(manager->CastRay(ray, std::numeric_limits<float>::infinity(), hit, -1));
    EXPECT_EQ(hit.collider, near);
    EXPECT_NEAR(hit.distance, 4.5F, 1e-4F);
    // Infinity reaches the far box a million away.
    ASSERT_TRUE(manager->CastRay(ray, std::numeric_limits<float>::infinity(), hit, 1 << 4));
    EXPECT_EQ(hit.collider, far);
    // Mask 0 selects no layer, so nothing is hit.
    EXPECT_FALSE(manager->CastRay(ray, 1000.0F, hit, 0));
    EXPECT_FALSE(manager->RaycastAny(ray, 1000.0F, 0));
    EXPECT_TRUE(manager->RaycastAny(ray, 1000.0F, -1));
    // The list comes back sorted nearest first.
    const std::vector<RaycastHit>& all = manager->RaycastAll(ray, std::numeric_limits<float>::infinity(), -1);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, near);
    EXPECT_EQ(all[1].collider, far);
    EXPECT_TRUE(manager->RaycastAll(Ray(ray.origin, Vector3f(0, 0, -1)), 10.0F, -1).empty());
}

TEST_F(RigidbodyTest, TextureCoordinatesAtMeshHits)
{
    Mesh* mesh = ProduceObject<Mesh>();
    const Vector3f vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Vector2f uvs[] = {{0.1F, 0.2F}, {0.9F, 0.2F}, {0.1F, 0.8F}};
    const UInt32 triangle[] = {0, 1, 2};
    mesh->SetVertices(vertices, 3);
    mesh->SetUv(0, uvs, 3);
    mesh->SetTriangles(triangle, 3, 0, false);
    Vezud::GameObject* gameObject = Make("Sheet", Vector3f(0, 0, 0));
    MeshCollider* collider = Add<MeshCollider>(gameObject);
    collider->SetSharedMesh(mesh->GetInstanceID());
    struct Case
    {
        Vector2f barycentric;
        int set;
        Vector2f expected;
    };
    // Barycentric (0,0) gives vertex 0's UV, (1,0) vertex 1's and (0,1) vertex 2's. The third case
    // asks for set 1.
    const Case cases[] = {{{0, 0}, 0, {0.1F, 0.2F}}, {{1, 0}, 0, {0.9F, 0.2F}}, {{0, 1}, 1, {0.1F, 0.8F}}};
    for (const Case& c : cases)
    {
        const Vector2f uv = RaycastHitTextureCoordinate(collider, c.barycentric, 0, c.set);
        EXPECT_NEAR(uv.x, c.expected.x, 1e-6F);
        EXPECT_NEAR(uv.y, c.expected.y, 1e-6F);
    }
    BoxCollider* box = Add<BoxCollider>(Make("Box", Vector3f(5, 0, 0)));
    // A box has no mesh UVs, and triangle 7 does not exist in a one-triangle mesh; both give 0.
    EXPECT_EQ(RaycastHitTextureCoordinate(box, Vector2f(0.5F, 0.5F), 0, 0).x, 0.0F);
    EXPECT_EQ(RaycastHitTextureCoordinate(collider, Vector2f(0, 0), 7, 0).x, 0.0F);
}

TEST_F(RigidbodyTest, ConstantForcesPushOnlyRealBodies)
{
    Rigidbody* body = Body("Crate", Vector3f(0, 0, 0));
    body->SetUseGravity(false);
    ConstantForce* push = Add<ConstantForce>(body->GetGameObjectPtr());
    push->SetRelativeForce(Vector3f(0, 0, 1));
    // A quarter turn about y: (0, sin 45°, 0, cos 45°) points the body's forward axis along x.
    body->GetGameObjectPtr()->QueryComponent<Transform>()->SetRotation(Quaternionf(0, 0.70710678F, 0, 0.70710678F));
    for (int i = 0; i < 10; ++i)
    {
        // The behaviour update applies the constant force before each step.
        FixedBehaviourManagerInstance().Update();
        manager->FixedStep();
    }
    // Along its own forward axis, which the quarter turn points along x.
    EXPECT_NEAR(body->GetVelocity().x, 0.2F, 1e-4F);
    EXPECT_NEAR(body->GetVelocity().z, 0.0F, 1e-4F);

    Rigidbody* kinematic = Body("Still", Vector3f(5, 0, 0));
    kinematic->SetIsKinematic(true);
    Add<ConstantForce>(kinematic->GetGameObjectPtr())->SetForce(Vector3f(100, 0, 0));
    // A constant force with no rigidbody has nothing to push.
    Vezud::GameObject* bare = Make("Bare", Vector3f(-5, 0, 0));
    Add<ConstantForce>(bare)->SetForce(Vector3f(100, 0, 0));
    Rigidbody* resting = Body("Off", Vector3f(0, 0, 5));
    resting->SetUseGravity(false);
    ConstantForce* off = Add<ConstantForce>(resting->GetGameObjectPtr());
    off->SetForce(Vector3f(0, 1000, 0));
    // Disabled, so its large upward force never reaches the body.
    off->SetEnabled(false);
    FixedBehaviourManagerInstance().Update();
    manager->FixedStep();
    EXPECT_EQ(kinematic->GetPosition().x, 5.0F);
    EXPECT_EQ(resting->GetVelocity().y, 0.0F);
}
} // namespace
