/*
 * Implements ConstantForce: it serializes four vectors and, while its node is linked into the
 * fixed behaviour manager, applies them to its game object's rigidbody in each fixed step.
 */
#include "Runtime/Dynamics/ConstantForce.h"

#include "Runtime/Dynamics/Rigidbody.h"

IMPLEMENT_OBJECT_CLASS(ConstantForce)

namespace
{
// Before the scripts that keep the default order.
const int kConstantForceOrder = -1;
} // namespace

ConstantForce::ConstantForce(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_Force(0.0F, 0.0F, 0.0F)
    , m_RelativeForce(0.0F, 0.0F, 0.0F)
    , m_Torque(0.0F, 0.0F, 0.0F)
    , m_RelativeTorque(0.0F, 0.0F, 0.0F)
    , m_FixedUpdateNode(this)
{
}

// The four vectors follow the base data in this order; the list node is not serialized.
template <class TransferFunction> void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
}
IMPLEMENT_OBJECT_SERIALIZE(ConstantForce)

void ConstantForce::ResetToDefaults()
{
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0.0F, 0.0F, 0.0F);
}

// The rigidbody is looked up in every step, so one added or removed later is picked up; all four
// calls pass mode 0.
void ConstantForce::FixedUpdate()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Rigidbody* body = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody>() : nullptr;
    if (body == nullptr)
        return;
    body->AddForce(m_Force, 0);
    body->AddRelativeForce(m_RelativeForce, 0);
    body->AddTorque(m_Torque, 0);
    body->AddRelativeTorque(m_RelativeTorque, 0);
}

void ConstantForce::AddToManager()
{
    FixedBehaviourManagerInstance().AddBehaviour(m_FixedUpdateNode, kConstantForceOrder);
}

void ConstantForce::RemoveFromManager()
{
    // Unlinking the node stops the FixedUpdate calls until AddToManager links it again.
    m_FixedUpdateNode.RemoveFromList();
}
