#pragma once

#include "Runtime/Dynamics/Joint.h"

// A hinge's angle range in degrees, with the bounce and hardness of each end.
struct JointLimits
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(JointLimits)
    float min = 0.0F;
    float minBounce = 0.0F;
    float minHardness = 0.0F;
    float max = 0.0F;
    float maxBounce = 0.0F;
    float maxHardness = 0.0F;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min", kScriptField);
        transfer.Transfer(max, "max", kScriptField);
        transfer.Transfer(minBounce, "minBounce", kScriptField);
        transfer.Transfer(maxBounce, "maxBounce", kScriptField);
    }
};

// Pulls the hinge towards a target angle in degrees.
struct JointSpring
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(JointSpring)
    float spring = 0.0F;
    float damper = 0.0F;
    float targetPosition = 0.0F;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring", kScriptField);
        transfer.Transfer(damper, "damper", kScriptField);
        transfer.Transfer(targetPosition, "targetPosition", kScriptField);
    }
};

// Drives the hinge at a velocity in degrees per second with at most a force; a free-spinning motor never brakes.
struct JointMotor
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(JointMotor)
    float targetVelocity = 0.0F;
    float force = 0.0F;
    int freeSpin = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(targetVelocity, "targetVelocity", kScriptField);
        transfer.Transfer(force, "force");
        transfer.Transfer(freeSpin, "freeSpin", kByteSizeScriptField);
    }
};

namespace Vezud
{
// Lets its body turn about the joint's axis relative to the connected body or the world, with optional limits, a
// motor and a spring. Angles are degrees here and radians in the layer.
class HingeJoint : public Joint
{
    DECLARE_OBJECT_CLASS(HingeJoint, Joint, 59, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    HingeJoint(MemoryLabel label, ObjectCreationMode mode);

    void SetAxis(const Vector3f& axis) override;
    void SetAnchor(const Vector3f& anchor) override;
    void Create() override;

    // Values for the next Create (the serialized data sets them in play).
    void SetLimits(const JointLimits& limits) { m_Limits = limits; }
    void SetSpring(const JointSpring& spring) { m_Spring = spring; }
    void SetMotor(const JointMotor& motor) { m_Motor = motor; }
    void SetUseLimits(bool use) { m_UseLimits = use; }
    void SetUseMotor(bool use) { m_UseMotor = use; }
    void SetUseSpring(bool use) { m_UseSpring = use; }

private:
    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits;
    bool m_UseMotor;
    bool m_UseSpring;
};
} // namespace Vezud
