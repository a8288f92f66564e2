#pragma once

#include "Platform/Physics/Physics.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

class Transform;

namespace Vezud
{
// The abstract base of the joints: ties the rigidbody of its game object to a connected rigidbody, or to the world
// without one, through one joint of the physics world. Holds the anchor and axis in the game object's local space
// and the break force and torque; computes the joint's frames once, when the layer joint is made, and finishes each
// description the concrete joints fill. A game object without a rigidbody gets no layer joint (logged once). The
// layer joint exists while the game object is active. Main thread only.
class Joint : public Component
{
    DECLARE_OBJECT_CLASS(Joint, Component, 57, true)
public:
    Joint(MemoryLabel label, ObjectCreationMode mode);
    ~Joint() override;

    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void Deactivate(int mode) override;

    // Store the value; a live joint takes it at once (the concrete joints).
    virtual void SetAxis(const Vector3f& axis) { m_Axis = axis; }
    virtual void SetAnchor(const Vector3f& anchor) { m_Anchor = anchor; }
    // Builds the layer joint from the fields, or updates the live one (the concrete joints).
    virtual void Create() {}

    const Vector3f& GetAxis() const { return m_Axis; }
    const Vector3f& GetAnchor() const { return m_Anchor; }
    // Null when none or missing.
    Rigidbody* GetConnectedBody() const;
    // Stores the body and, while the game object is active, creates the joint again (also for the same body).
    void SetConnectedBody(PPtr<Rigidbody> body);
    float GetBreakForce() const { return m_BreakForce; }
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakForce(float force) { m_BreakForce = force; }
    void SetBreakTorque(float torque) { m_BreakTorque = torque; }

    Physics::Joint* GetLayerJoint() const { return m_Joint; }
    // The joint broke: the layer releases it.
    void ForgetBrokenJoint() { m_Joint = nullptr; }
    void ReleaseJoint();

    // World anchor, axis and normal from the fields and the transform; an axis shorter than sqrt(1e-5) is x.
    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;

protected:
    // The fields around each concrete joint's own, in the stream's order.
    template <class TransferFunction> void TransferLeading(TransferFunction& transfer, bool withAxis);
    template <class TransferFunction> void TransferClosing(TransferFunction& transfer);
    // Break limits, user data, the actors and the first frames; false without a rigidbody (no joint then).
    bool FinalizeCreate(Physics::JointDesc& desc);
    // Mask 1 the axes and normals, 2 the anchors.
    void SetupAxes(Physics::JointDesc& desc, int mask) const;
    // The live joint's description, or a new one of the type.
    Physics::JointDesc StartDesc(Physics::JointType type) const;
    // Loads the description into the live joint or makes a new one.
    void Commit(const Physics::JointDesc& desc);
    // SetAxis and SetAnchor of a live joint on an active game object.
    void UpdateAxes(int mask);

    Physics::Joint* m_Joint;
    Vector3f m_Anchor;
    Vector3f m_Axis;
    bool m_DidSetupAxes;
    float m_BreakForce;
    float m_BreakTorque;
    PPtr<Rigidbody> m_ConnectedBody;

private:
    Transform* GetTransformPtr() const;
    bool m_ReportedNoBody;
};

template <class TransferFunction> void Joint::TransferLeading(TransferFunction& transfer, bool withAxis)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kScriptField);
    transfer.Transfer(m_Anchor, "m_Anchor", kScriptField);
    if (withAxis)
        transfer.Transfer(m_Axis, "m_Axis", kScriptField);
}

template <class TransferFunction> void Joint::TransferClosing(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
}
} // namespace Vezud
