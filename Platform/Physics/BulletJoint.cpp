/*
 * Builds and drives one Bullet constraint for a joint description whose actor 0 has a body and
 * whose actor 1 is a body, a static object or the world. A revolute joint becomes a six-degree
 * constraint with only rotation about its axis free, optionally limited, motored or sprung; any
 * other type becomes a one-row distance constraint, or a manual spring when the spring flag is
 * set. Each step, PreStep refreshes the frames and the spring before the solve and CheckBreak
 * reads the solver's feedback afterwards, so feedback and spring force are reset in PreStep.
 * Breaking or unbinding removes the constraint from the world.
 */
#include "Platform/Physics/BulletJoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

namespace Physics::bullet
{
namespace
{
btVector3 ToBullet(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

// Anchor, axis (x) and normal (y) as a frame; the normal made perpendicular, or any perpendicular when it is not.
btTransform FrameOf(const Vec3& anchor, const Vec3& axis, const Vec3& normal)
{
    // The axis becomes the frame's x and the normal its y; both are given in the actor's local
    // space.
    btVector3 x = ToBullet(axis).normalized();
    btVector3 y = ToBullet(normal);
    y -= x * x.dot(y);
    if (y.length2() < 1e-10f)
    {
        btVector3 z;
        // When the normal is parallel to the axis, btPlaneSpace1 supplies some y perpendicular to
        // x instead.
        btPlaneSpace1(x, y, z);
    }
    y.normalize();
    const btVector3 z = x.cross(y);
    // The three vectors are the basis columns, so local x maps to the axis.
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, ToBullet(anchor));
}

// Keeps the two pivots between a minimum and a maximum distance: one row along the line between them while the
// distance is outside the range, pulling or pushing only.
class DistanceConstraint final : public btTypedConstraint
{
public:
    // The point-to-point type only labels the constraint for Bullet; its rows come from getInfo1
    // and getInfo2 below.
    DistanceConstraint(btRigidBody& a, btRigidBody& b)
        : btTypedConstraint(POINT2POINT_CONSTRAINT_TYPE, a, b)
    {
    }

    btVector3 pivotInA{0, 0, 0}, pivotInB{0, 0, 0};
    bool minEnabled = false, maxEnabled = false;
    float minDistance = 0.0f, maxDistance = 0.0f;

    // The pivots in world space, the direction from A's to B's and their distance.
    void Measure(btVector3& pa, btVector3& pb, btVector3& n, float& d) const
    {
        pa = m_rbA.getCenterOfMassTransform() * pivotInA;
        pb = m_rbB.getCenterOfMassTransform() * pivotInB;
        n = pb - pa;
        d = n.length();
        // Coincident pivots have no direction, so an arbitrary unit vector stands in to keep the
        // Jacobian finite.
        n = d > 1e-6f ? n / d : btVector3(0, 1, 0);
    }

    void getInfo1(btConstraintInfo1* info) override
    {
        btVector3 pa, pb, n;
        float d;
        Measure(pa, pb, n, d);
        const bool outside = (maxEnabled && d > maxDistance) || (minEnabled && d < minDistance);
        info->m_numConstraintRows = outside ? 1 : 0;
        // While the distance is inside the range the constraint adds no rows at all.
        info->nub = 6 - info->m_numConstraintRows;
    }

    void getInfo2(btConstraintInfo2* info) override
    {
        btVector3 pa, pb, n;
        float d;
        Measure(pa, pb, n, d);
        const bool overMax = maxEnabled && d > maxDistance;
        // Below the minimum the row works against minDistance, so d - limit is then negative.
        const float limit = overMax ? maxDistance : minDistance;
        const btVector3 ra = pa - m_rbA.getCenterOfMassPosition();
        const btVector3 rb = pb - m_rbB.getCenterOfMassPosition();
        const btVector3 angularA = ra.cross(n);
        const btVector3 angularB = rb.cross(n);
        for (int i = 0; i < 3; ++i)
        {
            info->m_J1linearAxis[i] = n[i];
            info->m_J1angularAxis[i] = angularA[i];
            info->m_J2linearAxis[i] = -n[i];
            info->m_J2angularAxis[i] = -angularB[i];
        }
        // Example: maximum 2 and d = 2.5 gives an error of 0.5 scaled by fps and erp, driving the
        // pivots back together.
        info->m_constraintError[0] = info->fps * info->erp * (d - limit);
        // Beyond the maximum the row pulls the pivots together, below the minimum it pushes them apart.
        info->m_lowerLimit[0] = overMax ? 0.0f : -SIMD_INFINITY;
        info->m_upperLimit[0] = overMax ? SIMD_INFINITY : 0.0f;
    }

    // No tunable parameters; Bullet's defaults apply.
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0f; }
};
} // namespace

BulletJoint::BulletJoint(btDiscreteDynamicsWorld& world, const JointDesc& desc, const JointEnd ends[2],
                         JointEndResolver resolver)
    : m_World(world)
    , m_Resolver(std::move(resolver))
    , m_Desc(desc)
{
    userData = desc.userData;
    m_Ends[0] = ends[0];
    m_Ends[1] = ends[1];
    // Builds and adds the constraint straight away, so a constructed joint is already simulating.
    Build();
}

BulletJoint::~BulletJoint()
{
    RemoveFromWorld();
}

void BulletJoint::RemoveFromWorld()
{
    if (m_Constraint != nullptr)
    {
        m_World.removeConstraint(m_Constraint.get());
        m_Constraint.reset();
    }
}

bool BulletJoint::LoadFromDesc(const JointDesc& desc)
{
    JointEnd ends[2];
    // All checks come before any change, so a refused description leaves the current constraint as
    // it was; the type must match because PreStep casts the constraint by type.
    if (desc.type != m_Desc.type || !desc.IsValid() || !m_Resolver(desc.actor[0], ends[0]) ||
        !m_Resolver(desc.actor[1], ends[1]) || ends[0].body == nullptr)
        return false;
    RemoveFromWorld();
    m_Desc = desc;
    userData = desc.userData;
    m_Ends[0] = ends[0];
    m_Ends[1] = ends[1];
    Build();
    return true;
}

void BulletJoint::Unbind()
{
    RemoveFromWorld();
    m_Ends[0] = JointEnd();
    m_Ends[1] = JointEnd();
    // Clearing the actors as well as the ends leaves the joint with no body to rebuild from.
    m_Desc.actor[0] = m_Desc.actor[1] = nullptr;
    m_State = kJointUnbound;
}

btTransform BulletJoint::WorldFrame(int end) const
{
    const btTransform local = FrameOf(m_Desc.localAnchor[end], m_Desc.localAxis[end], m_Desc.localNormal[end]);
    const JointEnd& e = m_Ends[end];
    if (e.body != nullptr)
        return e.body->getCenterOfMassTransform() * e.massFrame->inverse() * local;
    if (e.staticObject != nullptr)
        return e.staticObject->getWorldTransform() * local;
    return local;
}

btTransform BulletJoint::BodyFrame(int end) const
{
    const btTransform local = FrameOf(m_Desc.localAnchor[end], m_Desc.localAxis[end], m_Desc.localNormal[end]);
    const JointEnd& e = m_Ends[end];
    if (e.body != nullptr)
        return e.massFrame->inverse() * local;
    // The fixed body stands at the origin: the frame in world space.
    return WorldFrame(end);
}

btVector3 BulletJoint::BodyCentre(int end) const
{
    return m_Ends[end].body != nullptr ? m_Ends[end].body->getCenterOfMassPosition() : btVector3(0, 0, 0);
}

void BulletJoint::Build()
{
    // Bullet's A is actor 1 (or the world), B is actor 0.
    if (m_FixedBody == nullptr)
        m_FixedBody = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, nullptr));
    btRigidBody& a = m_Ends[1].body != nullptr ? *m_Ends[1].body : *m_FixedBody;
    // Actor 0 must have a body; LoadFromDesc refuses a description without one.
    btRigidBody& b = *m_Ends[0].body;
    if (m_Desc.type == kJointRevolute)
    {
        auto constraint = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, BodyFrame(1), BodyFrame(0), RO_XYZ);
        // Zero lower and upper linear limits lock all translation.
        constraint->setLinearLowerLimit(btVector3(0, 0, 0));
        constraint->setLinearUpperLimit(btVector3(0, 0, 0));
        const JointLimitPairDesc& limit = m_Desc.limit;
        if ((m_Desc.flags & kRevoluteLimitEnabled) != 0)
        {
            // Bullet's angle is actor 1's relative to actor 0: the limits and the targets turn round.
            constraint->setLimit(3, -limit.high.value, -limit.low.value);
            constraint->setBounce(3, std::max(limit.low.restitution, limit.high.restitution));
            const float hardness = std::max(limit.low.hardness, limit.high.hardness);
            // Stop ERP grows with hardness from 0.2 to 1.0: hardness 0.5 gives 0.6.
            constraint->setParam(BT_CONSTRAINT_STOP_ERP, 0.2f + 0.8f * hardness, 3);
        }
        else
            // Free about the axis.
            constraint->setLimit(3, 1.0f, -1.0f);
        constraint->setLimit(4, 0.0f, 0.0f);
        // Axes 4 and 5 are the other two rotations, locked so only rotation about the frame's x
        // remains.
        constraint->setLimit(5, 0.0f, 0.0f);
        if ((m_Desc.flags & kRevoluteMotorEnabled) != 0)
        {
            constraint->enableMotor(3, true);
            constraint->setTargetVelocity(3, -m_Desc.motor.velTarget);
            constraint->setMaxMotorForce(3, m_Desc.motor.maxForce);
        }
        if ((m_Desc.flags & kRevoluteSpringEnabled) != 0)
        {
            constraint->enableSpring(3, true);
            constraint->setStiffness(3, m_Desc.spring.spring);
            constraint->setDamping(3, m_Desc.spring.damper);
            constraint->setEquilibriumPoint(3, -m_Desc.spring.targetValue);
        }
        m_Constraint = std::move(constraint);
    }
    else
    {
        auto constraint = std::make_unique<DistanceConstraint>(a, b);
        constraint->pivotInA = BodyFrame(1).getOrigin();
        constraint->pivotInB = BodyFrame(0).getOrigin();
        // With the spring the range is soft: PreStep pushes back.
        const bool hard = (m_Desc.flags & kDistanceSpringEnabled) == 0;
        constraint->maxEnabled = hard && (m_Desc.flags & kDistanceMaxEnabled) != 0;
        constraint->minEnabled = hard && (m_Desc.flags & kDistanceMinEnabled) != 0;
        constraint->maxDistance = m_Desc.maxDistance;
        constraint->minDistance = m_Desc.minDistance;
        m_Constraint = std::move(constraint);
    }
    m_Feedback = btJointFeedback();
    m_Constraint->setJointFeedback(&m_Feedback);
    m_Constraint->enableFeedback(true);
    // Jointed actors do not collide with each other.
    m_World.addConstraint(m_Constraint.get(), true);
    // Wakes actor 0 so the new constraint takes effect even if it was sleeping.
    b.activate(true);
    m_State = kJointSimulating;
}

void BulletJoint::PreStep(float h)
{
    if (m_State != kJointSimulating || m_Constraint == nullptr)
        return;
    // Clears the last step's feedback and spring force so CheckBreak sees only what this step
    // applies.
    m_Feedback = btJointFeedback();
    m_SpringForce = 0.0f;
    if (m_Desc.type == kJointRevolute)
    {
        auto& constraint = static_cast<btGeneric6DofSpring2Constraint&>(*m_Constraint);
        // The frames follow the mass frames, which move when shapes come and go.
        constraint.setFrames(BodyFrame(1), BodyFrame(0));
        if ((m_Desc.flags & kRevoluteMotorEnabled) != 0 && m_Desc.motor.freeSpin)
        {
            const float velocity = GetVelocity();
            const float target = m_Desc.motor.velTarget;
            const bool faster = target >= 0.0f ? velocity > target : velocity < target;
            // Free spin: once the joint turns faster than the target in the target's direction the
            // motor stops driving; target 5 and velocity 6 give zero force.
            constraint.setMaxMotorForce(3, faster ? 0.0f : m_Desc.motor.maxForce);
        }
        return;
    }
    auto& constraint = static_cast<DistanceConstraint&>(*m_Constraint);
    constraint.pivotInA = BodyFrame(1).getOrigin();
    constraint.pivotInB = BodyFrame(0).getOrigin();
    // The pivots are refreshed first so the spring measures against the current mass frames.
    if ((m_Desc.flags & kDistanceSpringEnabled) != 0)
        ApplyDistanceSpring(h);
}

void BulletJoint::ApplyDistanceSpring(float h)
{
    auto& constraint = static_cast<DistanceConstraint&>(*m_Constraint);
    btVector3 pa, pb, n;
    float d;
    constraint.Measure(pa, pb, n, d);
    float stretch = 0.0f;
    if ((m_Desc.flags & kDistanceMaxEnabled) != 0 && d > m_Desc.maxDistance)
        stretch = d - m_Desc.maxDistance;
    else if ((m_Desc.flags & kDistanceMinEnabled) != 0 && d < m_Desc.minDistance)
        stretch = d - m_Desc.minDistance;
    if (stretch == 0.0f)
        return;
    btRigidBody& a = constraint.getRigidBodyA();
    btRigidBody& b = constraint.getRigidBodyB();
    const btVector3 ra = pa - a.getCenterOfMassPosition();
    const btVector3 rb = pb - b.getCenterOfMassPosition();
    // Rate of separation along the pivot line, positive while the pivots move apart.
    const float rate = n.dot(b.getVelocityInLocalPoint(rb) - a.getVelocityInLocalPoint(ra));
    // Positive pulls the pivots together.
    const float force = m_Desc.spring.spring * stretch + m_Desc.spring.damper * rate;
    m_SpringForce = std::fabs(force);
    b.applyImpulse(-n * (force * h), rb);
    // Actor 1 only receives the opposite impulse when it can move; the world body has zero inverse
    // mass.
    if (a.getInvMass() > 0.0f)
        a.applyImpulse(n * (force * h), ra);
}

bool BulletJoint::CheckBreak(float h, float& impulse)
{
    if (m_State != kJointSimulating || m_Constraint == nullptr)
        return false;
    const btVector3 anchor = WorldFrame(0).getOrigin();
    btVector3 force = m_Feedback.m_appliedForceBodyB;
    if (m_SpringForce > 0.0f)
    {
        auto& constraint = static_cast<DistanceConstraint&>(*m_Constraint);
        btVector3 pa, pb, n;
        float d;
        constraint.Measure(pa, pb, n, d);
        // Folds the manually applied spring's magnitude into the solver's force along the pivot
        // line, since the spring does not pass through the solver's feedback.
        force -= n * m_SpringForce;
    }
    // The torque about actor 0's anchor, not about its centre of mass.
    const btVector3 torque = m_Feedback.m_appliedTorqueBodyB - (anchor - BodyCentre(0)).cross(force);
    const float forceMagnitude = force.length();
    const float torqueMagnitude = torque.length();
    const bool forceBreaks = forceMagnitude > m_Desc.maxForce;
    if (!forceBreaks && !(torqueMagnitude > m_Desc.maxTorque))
        return false;
    // The reported impulse is whichever magnitude broke the joint, force first, times the step
    // length.
    impulse = (forceBreaks ? forceMagnitude : torqueMagnitude) * h;
    // Once broken the constraint is gone and the state stops PreStep and CheckBreak from acting
    // again.
    RemoveFromWorld();
    m_State = kJointBroken;
    return true;
}

float BulletJoint::GetAngle() const
{
    if (m_Desc.type != kJointRevolute || m_Ends[0].body == nullptr)
        return 0.0f;
    const btTransform frameA = WorldFrame(1), frameB = WorldFrame(0);
    // Actor 0's normal in actor 1's frame, about the axis.
    const btVector3 normal = frameA.getBasis().transpose() * (frameB.getBasis() * btVector3(0, 1, 0));
    // The angle of that normal in actor 1's y-z plane: aligned frames give (0, 1, 0) and 0, a
    // quarter turn about x gives (0, 0, 1) and pi / 2.
    return std::atan2(normal.z(), normal.y());
}

float BulletJoint::GetVelocity() const
{
    if (m_Desc.type != kJointRevolute || m_Ends[0].body == nullptr)
        return 0.0f;
    const btVector3 axis = WorldFrame(1).getBasis() * btVector3(1, 0, 0);
    const btVector3 other = m_Ends[1].body != nullptr ? m_Ends[1].body->getAngularVelocity() : btVector3(0, 0, 0);
    // Relative angular velocity of actor 0 against actor 1 (zero for the world), projected on
    // actor 1's joint axis.
    return axis.dot(m_Ends[0].body->getAngularVelocity() - other);
}
} // namespace Physics::bullet
