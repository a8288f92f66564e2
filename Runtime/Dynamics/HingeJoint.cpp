/*
 * Builds the layer's revolute joint from the hinge's serialized limits, motor and spring. Create
 * converts each angle from degrees to radians, puts the limits in order and sets the enable flags
 * from the three switches. It then hands the description to the Joint base, which updates the live
 * joint or makes a new one. The axis and anchor setters store the value and refresh only the
 * matching frames of a live joint.
 */
#include "Runtime/Dynamics/HingeJoint.h"

#include <utility>

namespace Vezud
{
IMPLEMENT_OBJECT_CLASS(HingeJoint)

namespace
{
// Single precision in this order: 360 degrees is 6.2831855.
float ToRadians(float degrees)
{
    return degrees / 360.0F * 2.0F * 3.1415927F;
}
} // namespace

HingeJoint::HingeJoint(MemoryLabel label, ObjectCreationMode mode)
    : Joint(label, mode)
    , m_UseLimits(false)
    , m_UseMotor(false)
    , m_UseSpring(false)
{
}

template <class TransferFunction> void HingeJoint::Transfer(TransferFunction& transfer)
{
    // The hinge data goes between the base's leading and closing parts; Align follows each bool
    // before the next struct.
    TransferLeading(transfer, true);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    TransferClosing(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(HingeJoint)

void HingeJoint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    // Mask 1 refreshes the axis and normal frames; mask 2 refreshes the anchors.
    UpdateAxes(1);
}

void HingeJoint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    UpdateAxes(2);
}

void HingeJoint::Create()
{
    Physics::JointDesc desc = StartDesc(Physics::kJointRevolute);
    desc.motor.velTarget = ToRadians(m_Motor.targetVelocity);
    desc.motor.maxForce = m_Motor.force;
    desc.motor.freeSpin = m_Motor.freeSpin != 0;
    Physics::JointLimitDesc low{ToRadians(m_Limits.min), m_Limits.minBounce, m_Limits.minHardness};
    Physics::JointLimitDesc high{ToRadians(m_Limits.max), m_Limits.maxBounce, m_Limits.maxHardness};
    // Limits of min 30 and max -10 become low -10 and high 30 (in radians), and each keeps its own
    // bounce and hardness.
    if (low.value > high.value)
        std::swap(low, high);
    desc.limit.low = low;
    desc.limit.high = high;
    desc.spring.spring = m_Spring.spring;
    desc.spring.damper = m_Spring.damper;
    desc.spring.targetValue = ToRadians(m_Spring.targetPosition);
    // Assigned, not combined with what the live joint had.
    desc.flags = (m_UseLimits ? UInt32(Physics::kRevoluteLimitEnabled) : 0u) |
                 (m_UseMotor ? UInt32(Physics::kRevoluteMotorEnabled) : 0u) |
                 (m_UseSpring ? UInt32(Physics::kRevoluteSpringEnabled) : 0u);
    // Nothing is committed when the game object has no rigidbody or its body produced no actor.
    if (FinalizeCreate(desc))
        Commit(desc);
}
} // namespace Vezud
