#pragma once

#include <functional>
#include <memory>

#include <btBulletDynamicsCommon.h>

#include "Platform/Physics/Physics.h"

// The joints of the collision world over Bullet: a revolute joint over a six-degree constraint with one free
// angular axis, a distance joint of our own with a hard range or a spring outside it. Breaking is measured from the
// solver's feedback at actor 0's anchor, force and torque each against its own limit. Private to the layer.
namespace Physics::bullet
{
// What a joint needs of one of its actors: the body (null for a static actor or the world), the actor's frame to
// the body's (mass) frame, and a static actor's object, whose pose the frame follows.
struct JointEnd
{
    Actor* actor = nullptr;
    btRigidBody* body = nullptr;
    const btTransform* massFrame = nullptr;
    const btCollisionObject* staticObject = nullptr;
};

// Resolves an actor of the scene; false for an actor of another scene.
using JointEndResolver = std::function<bool(Actor* actor, JointEnd& end)>;

class BulletJoint final : public Joint
{
public:
    // The description must be valid and its actors resolved.
    BulletJoint(btDiscreteDynamicsWorld& world, const JointDesc& desc, const JointEnd ends[2],
                JointEndResolver resolver);
    ~BulletJoint() override;

    JointType GetType() const override { return m_Desc.type; }
    int GetState() const override { return m_State; }
    void SaveToDesc(JointDesc& desc) const override { desc = m_Desc; }
    bool LoadFromDesc(const JointDesc& desc) override;
    float GetAngle() const override;
    float GetVelocity() const override;

    bool Uses(const Actor& actor) const { return m_Ends[0].actor == &actor || m_Ends[1].actor == &actor; }
    // The actor is going away: out of the world, unbound.
    void Unbind();
    // Before each step of length h: frames after mass changes, springs, a free-spinning motor.
    void PreStep(float h);
    // After each step: true when the joint broke (it leaves the world), with the breaking impulse.
    bool CheckBreak(float h, float& impulse);

private:
    void Build();
    void RemoveFromWorld();
    // A frame of end i (anchor, axis, normal) in world space.
    btTransform WorldFrame(int end) const;
    // A frame of end i in its body's frame (world space for the world).
    btTransform BodyFrame(int end) const;
    btVector3 BodyCentre(int end) const;
    void ApplyDistanceSpring(float h);

    btDiscreteDynamicsWorld& m_World;
    JointEndResolver m_Resolver;
    JointDesc m_Desc;
    JointEnd m_Ends[2];
    int m_State = kJointUnbound;
    // Stands for the world or a static actor: a body of our own, not Bullet's shared one, so that its memory comes
    // and goes with the SDK's.
    std::unique_ptr<btRigidBody> m_FixedBody;
    std::unique_ptr<btTypedConstraint> m_Constraint;
    btJointFeedback m_Feedback;
    float m_SpringForce = 0.0f;
};
} // namespace Physics::bullet
