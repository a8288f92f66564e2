/*
 * Base of the joints: it keeps the anchor, axis, connected body and break limits, and owns one
 * joint in the physics manager's dynamics scene. A subclass's Create starts from StartDesc, which
 * copies a simulating joint's current description, and fills in its own fields. It then calls
 * FinalizeCreate, which sets break limits, actors and frames, and Commit, which loads the live
 * joint or creates one. The joint is released on deactivation, when the actors change and on
 * destruction.
 */
#include "Runtime/Dynamics/Joint.h"

#include <limits>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Vezud
{
IMPLEMENT_OBJECT_CLASS(Joint)

namespace
{
Physics::Vec3 ToSDK(const Vector3f& v)
{
    return Physics::Vec3{v.x, v.y, v.z};
}

// Infinity reaches the layer as the largest float.
float FiniteLimit(float value)
{
    // Only positive infinity is mapped; every other value passes through unchanged.
    return value == std::numeric_limits<float>::infinity() ? std::numeric_limits<float>::max() : value;
}

// A point as a transform sees it, without scale: actors carry none.
Vector3f MakeLocal(const Transform& transform, const Vector3f& point)
{
    // A point 2 units along the object's X at scale 2 stays (2, 0, 0), not (1, 0, 0).
    return transform.InverseTransformDirection(point - transform.GetPosition());
}

Transform* TransformOf(Component* component)
{
    GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}
} // namespace

Joint::Joint(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_Joint(nullptr)
    , m_Anchor(0.0F, 0.0F, 0.0F)
    , m_Axis(1.0F, 0.0F, 0.0F)
    , m_DidSetupAxes(false)
    , m_BreakForce(std::numeric_limits<float>::infinity())
    , m_BreakTorque(std::numeric_limits<float>::infinity())
    , m_ReportedNoBody(false)
{
}

Joint::~Joint()
{
    ReleaseJoint();
}

void Joint::OnAfterLoad(int mode)
{
    Component::OnAfterLoad(mode);
    if (IsGameObjectActive())
        Create();
    else
        ReleaseJoint();
}

void Joint::CheckConsistency()
{
    Component::CheckConsistency();
    GameObject* gameObject = GetGameObjectPtr();
    Rigidbody* own = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody>() : nullptr;
    // A connection to the joint's own body is cleared; with no connected body the frames are
    // world-space.
    if (own != nullptr && GetConnectedBody() == own)
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::ResetToDefaults()
{
    // The top of the game object's mesh, else its origin.
    m_Anchor = Vector3f(0.0F, 0.0F, 0.0F);
    GameObject* gameObject = GetGameObjectPtr();
    MeshFilter* filter = gameObject != nullptr ? gameObject->QueryComponent<MeshFilter>() : nullptr;
    Mesh* mesh = filter != nullptr ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
    if (mesh != nullptr)
    {
        const AABB& bounds = mesh->GetLocalAABB();
        // A mesh whose local bounds run from y -1 to 3 (centre 1, extent 2) puts the anchor at (0,
        // 3, 0).
        m_Anchor = Vector3f(0.0F, bounds.m_Center.y + bounds.m_Extent.y, 0.0F);
    }
    m_Axis = Vector3f(1.0F, 0.0F, 0.0F);
}

void Joint::Deactivate(int mode)
{
    ReleaseJoint();
    Component::Deactivate(mode);
}

Rigidbody* Joint::GetConnectedBody() const
{
    return m_ConnectedBody;
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    if (body != m_ConnectedBody)
        m_ConnectedBody = body;
    // Create runs even when the body is unchanged, so this call also refreshes an active joint.
    if (IsGameObjectActive())
        Create();
}

void Joint::ReleaseJoint()
{
    if (m_Joint == nullptr)
        return;
    if (Physics::Scene* scene = PhysicsManager::GetDynamicsScene())
        scene->ReleaseJoint(*m_Joint);
    m_Joint = nullptr;
}

Transform* Joint::GetTransformPtr() const
{
    GameObject* gameObject = const_cast<GameObject*>(GetGameObjectPtr());
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

void Joint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    // A near-zero axis falls back to X. The normal starts perpendicular to both the anchor offset
    // and the axis, then OrthoNormalize makes both unit length and perpendicular to each other.
    axis = SqrMagnitude(m_Axis) < 1e-5F ? Vector3f(1.0F, 0.0F, 0.0F) : m_Axis;
    normal = Cross(-m_Anchor, axis);
    OrthoNormalize(&axis, &normal);
    anchor = m_Anchor;
    // Without a transform the three values stay in the joint's local space.
    if (Transform* transform = GetTransformPtr())
    {
        anchor = transform->TransformPoint(m_Anchor);
        axis = transform->TransformDirection(axis);
        normal = transform->TransformDirection(normal);
    }
}

void Joint::SetupAxes(Physics::JointDesc& desc, int mask) const
{
    Transform* own = GetTransformPtr();
    if (own == nullptr)
        return;
    Vector3f anchor, axis, normal;
    CalculateGlobalHingeSpace(anchor, axis, normal);
    // The connected body's frames come from its transform whether or not its game object is active.
    Transform* connected = TransformOf(GetConnectedBody());
    if ((mask & 2) != 0)
    {
        desc.localAnchor[0] = ToSDK(MakeLocal(*own, anchor));
        // Index 0 is the joint's own body and 1 the connected body; with no connected body the
        // world-space values are used directly.
        desc.localAnchor[1] = ToSDK(connected != nullptr ? MakeLocal(*connected, anchor) : anchor);
    }
    if ((mask & 1) != 0)
    {
        desc.localNormal[0] = ToSDK(own->InverseTransformDirection(normal));
        desc.localAxis[0] = ToSDK(own->InverseTransformDirection(axis));
        desc.localAxis[1] = ToSDK(connected != nullptr ? connected->InverseTransformDirection(axis) : axis);
        desc.localNormal[1] = ToSDK(connected != nullptr ? connected->InverseTransformDirection(normal) : normal);
    }
}

Physics::JointDesc Joint::StartDesc(Physics::JointType type) const
{
    Physics::JointDesc desc;
    desc.type = type;
    // A joint in any other state, or no joint, gives a description with only the type set.
    if (m_Joint != nullptr && m_Joint->GetState() == Physics::kJointSimulating)
        m_Joint->SaveToDesc(desc);
    return desc;
}

bool Joint::FinalizeCreate(Physics::JointDesc& desc)
{
    desc.maxForce = FiniteLimit(m_BreakForce);
    desc.maxTorque = FiniteLimit(m_BreakTorque);
    desc.userData = this;

    GameObject* gameObject = GetGameObjectPtr();
    Rigidbody* own = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody>() : nullptr;
    if (own == nullptr)
    {
        // The error is logged once per joint; nothing shown here resets the flag.
        if (!m_ReportedNoBody)
            VEZUD_LOG_AT("A joint needs a Rigidbody on its own game object; no joint is made", LogMode::kError,
                         GetInstanceID());
        m_ReportedNoBody = true;
        ReleaseJoint();
        return false;
    }
    // Both calls run before the actor is read, so the description gets an actor at the body's
    // current pose.
    own->Create(true);
    own->UpdateActorPose();
    bool ownChanged = false;
    if (desc.actor[0] != own->GetActor())
    {
        desc.actor[0] = own->GetActor();
        ownChanged = true;
    }
    Physics::Actor* wanted = nullptr;
    Rigidbody* connected = GetConnectedBody();
    // A connected body on an inactive game object counts as no connection, so actor[1] becomes
    // null.
    if (connected != nullptr && connected->IsGameObjectActive())
    {
        connected->Create(true);
        connected->UpdateActorPose();
        wanted = connected->GetActor();
    }
    // A layer joint never changes its actors: other actors make a new one.
    if (desc.actor[1] != wanted)
    {
        desc.actor[1] = wanted;
        ReleaseJoint();
    }
    else if (ownChanged)
        ReleaseJoint();
    // Frames are computed the first time, or when a new joint is to be made. Otherwise the copied
    // description keeps the live joint's frames, and axis or anchor changes go through UpdateAxes.
    if (!m_DidSetupAxes || m_Joint == nullptr)
    {
        SetupAxes(desc, 3);
        m_DidSetupAxes = true;
    }
    return desc.actor[0] != nullptr;
}

void Joint::Commit(const Physics::JointDesc& desc)
{
    if (m_Joint != nullptr)
    {
        // The live joint keeps its actors, since FinalizeCreate released it whenever they
        // differed.
        m_Joint->LoadFromDesc(desc);
        return;
    }
    if (Physics::Scene* scene = PhysicsManager::GetDynamicsScene())
        m_Joint = scene->CreateJoint(desc);
}

void Joint::UpdateAxes(int mask)
{
    // Before a joint exists there is nothing to update; the next Create sets up all frames.
    if (!IsGameObjectActive() || m_Joint == nullptr)
        return;
    Physics::JointDesc desc;
    m_Joint->SaveToDesc(desc);
    SetupAxes(desc, mask);
    m_Joint->LoadFromDesc(desc);
}
} // namespace Vezud
