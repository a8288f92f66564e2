#pragma once

#include "Runtime/Dynamics/Joint.h"

namespace Vezud
{
// Keeps the distance between its body's anchor and the connected body's (or the world's) inside a range, pulling
// back with a spring outside it. The anchors meet when the layer joint is made.
class SpringJoint : public Joint
{
    DECLARE_OBJECT_CLASS(SpringJoint, Joint, 145, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    SpringJoint(MemoryLabel label, ObjectCreationMode mode);

    // Range 0 to 0.5, spring 2, damper 0.2, after the joint's own defaults.
    void ResetToDefaults() override;
    void SetAxis(const Vector3f& axis) override;
    void SetAnchor(const Vector3f& anchor) override;
    void Create() override;

    // Store the value; a live layer joint takes it at once.
    void SetSpring(float spring);
    void SetDamper(float damper);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    float GetSpring() const { return m_Spring; }
    float GetDamper() const { return m_Damper; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }

private:
    // The sorted pair of the two distances.
    void WriteDistances(Physics::JointDesc& desc) const;
    template <class Write> void UpdateLive(Write write);

    float m_MinDistance;
    float m_MaxDistance;
    float m_Spring;
    float m_Damper;
};
} // namespace Vezud
