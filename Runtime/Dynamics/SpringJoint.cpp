/*
 * Implements a distance joint with a spring, holding a minimum and maximum distance, a spring
 * strength and a damper. Create writes all four into a fresh layer-joint description. Each setter
 * stores its value and, when a layer joint already exists, pushes it through a save-modify-load
 * round trip on that joint's description. The two distances are written only through
 * WriteDistances, which sorts them, so setting them in either order never gives the layer an
 * inverted range.
 */
#include "Runtime/Dynamics/SpringJoint.h"

#include <algorithm>

namespace Vezud
{
IMPLEMENT_OBJECT_CLASS(SpringJoint)

SpringJoint::SpringJoint(MemoryLabel label, ObjectCreationMode mode)
    : Joint(label, mode)
    , m_MinDistance(0.0F)
    , m_MaxDistance(0.5F)
    , m_Spring(2.0F)
    , m_Damper(0.2F)
{
}

template <class TransferFunction> void SpringJoint::Transfer(TransferFunction& transfer)
{
    // The base joint's leading fields come first and TransferClosing writes its trailing ones, so
    // these four sit between them in this order.
    TransferLeading(transfer, false);
    transfer.Transfer(m_Spring, "m_Spring", kScriptField);
    transfer.Transfer(m_Damper, "m_Damper", kScriptField);
    transfer.Transfer(m_MinDistance, "m_MinDistance", kScriptField);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", kScriptField);
    TransferClosing(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(SpringJoint)

void SpringJoint::ResetToDefaults()
{
    Joint::ResetToDefaults();
    m_MinDistance = 0.0F;
    m_MaxDistance = 0.5F;
    m_Spring = 2.0F;
    m_Damper = 0.2F;
}

void SpringJoint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    // Axis and anchor changes pass different codes, 1 and 2, to the shared axis update.
    UpdateAxes(1);
}

void SpringJoint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    UpdateAxes(2);
}

void SpringJoint::WriteDistances(Physics::JointDesc& desc) const
{
    // For example, min 2 and max 1 are written as 1 to 2.
    desc.minDistance = std::min(m_MinDistance, m_MaxDistance);
    desc.maxDistance = std::max(m_MinDistance, m_MaxDistance);
}

// The live joint, whatever the game object's state, takes one value.
template <class Write> void SpringJoint::UpdateLive(Write write)
{
    // Without a layer joint only the stored field changes, and Create picks it up later.
    if (m_Joint == nullptr)
        return;
    Physics::JointDesc desc;
    // The whole live description is read back so that the write alters only its own field and the
    // joint's other settings are kept.
    m_Joint->SaveToDesc(desc);
    write(desc);
    m_Joint->LoadFromDesc(desc);
}

void SpringJoint::SetSpring(float spring)
{
    m_Spring = spring;
    UpdateLive([&](Physics::JointDesc& desc) { desc.spring.spring = spring; });
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    UpdateLive([&](Physics::JointDesc& desc) { desc.spring.damper = damper; });
}

void SpringJoint::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    UpdateLive([&](Physics::JointDesc& desc) { WriteDistances(desc); });
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    UpdateLive([&](Physics::JointDesc& desc) { WriteDistances(desc); });
}

void SpringJoint::Create()
{
    Physics::JointDesc desc = StartDesc(Physics::kJointDistance);
    desc.spring.spring = m_Spring;
    desc.spring.damper = m_Damper;
    WriteDistances(desc);
    // The limits and the spring are all enabled together, on top of the flags StartDesc set.
    desc.flags |= Physics::kDistanceMaxEnabled | Physics::kDistanceMinEnabled | Physics::kDistanceSpringEnabled;
    // Commit runs only when FinalizeCreate succeeds.
    if (FinalizeCreate(desc))
        Commit(desc);
}
} // namespace Vezud
