/*
 * Keeps a Rigidbody component's settings in fields and mirrors them into a physics actor that sits
 * in the dynamics scene when the game object is active and in a dormant scene when it is not.
 * Create builds the actor or moves it between scenes, and Release tears it down, detaching
 * collider shapes first and optionally rebuilding them; OnAfterLoad and Deactivate drive these two
 * around loading and deactivation. While an actor exists, getters read from it; without one they
 * return the stored field or a zero or identity default. Setting setters store the field and
 * forward it only when an actor exists. Transform changes arrive through a registered message and
 * become teleports or kinematic moves of the actor, while an interpolation record and a
 * depth-bucket node are kept on the physics manager for bodies in the main scene.
 */
#include "Runtime/Dynamics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsRecords.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// CheckConsistency raises m_Mass to this floor, so a zero or negative stored mass becomes 1e-7.
const float kMinimumMass = 1e-7F;
// Keeps the six constraint bits 2, 4, 8, 16, 32 and 64. Create and SetConstraints pass only these
// into the actor's body flags, so bit 1 and anything above 64 are dropped.
const int kConstraintsMask = 0x7E;

Physics::Vec3 ToVec3(const Vector3f& v)
{
    return Physics::Vec3{v.x, v.y, v.z};
}

Vector3f ToVector3(const Physics::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Physics::Quat ToQuat(const Quaternionf& q)
{
    return Physics::Quat{q.x, q.y, q.z, q.w};
}

Quaternionf ToQuaternion(const Physics::Quat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// The colliders of the actor's shapes, in shape order.
std::vector<Collider*> CollidersOf(const Physics::Actor& actor)
{
    std::vector<Collider*> colliders;
    // Shapes whose userData is null are skipped, so the result can be shorter than the shape
    // count.
    for (UInt32 i = 0; i < actor.GetNbShapes(); ++i)
        if (auto* collider = static_cast<Collider*>(actor.GetShapes()[i]->userData))
            colliders.push_back(collider);
    return colliders;
}

// Walks the hierarchy depth-first, sending kForceRecreateCollider to this transform's game object
// and then to each descendant; null children and transforms without a game object are skipped.
void SendForceRecreate(Transform& transform)
{
    if (Vezud::GameObject* gameObject = transform.GetGameObjectPtr())
        gameObject->SendMessage(kForceRecreateCollider);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            SendForceRecreate(*child);
}
} // namespace

IMPLEMENT_OBJECT_CLASS(Rigidbody)

Rigidbody::Rigidbody(MemoryLabel label, ObjectCreationMode mode)
    : Vezud::Component(label, mode)
    , m_DepthNode(this)
    , m_Actor(nullptr)
    , m_Mass(1.0F)
    , m_Drag(0.0F)
    , m_AngularDrag(0.05F)
    , m_InMainScene(false)
    , m_ImplicitMassProperties(true)
    , m_UseGravity(true)
    , m_IsKinematic(false)
    , m_Constraints(0)
    , m_CollisionDetection(0)
    , m_AppliedCollisionDetection(0)
    , m_Interpolate(0)
    , m_PoseFromTransform(false)
    , m_InterpolationRecord(nullptr)
{
}

Rigidbody::~Rigidbody()
{
    // Passes false so the colliders are left without shapes instead of being rebuilt for a body
    // that is going away.
    Release(false);
    m_DepthNode.RemoveFromList();
}

template <class TransferFunction> void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of the fields below fixes the stream layout; Align follows the small flag fields
    // before the constraints are written.
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", kScriptField);
    transfer.Transfer(m_Drag, "m_Drag", kScriptField);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", kScriptField);
    transfer.Transfer(m_UseGravity, "m_UseGravity", kScriptField);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints", kHideInEditorMask | kGenerateBitwiseDifferences);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)

void Rigidbody::InitializeClass()
{
    // Transform-change messages carry an int of change bits, which TransformChanged decodes.
    RegisterMessageHandler(GetClassIDStatic(), kTransformChanged, &Rigidbody::OnTransformChangedMessage,
                           kIntMessageParameter);
}

void Rigidbody::OnTransformChangedMessage(Object* receiver, int, MessagePayload& payload)
{
    static_cast<Rigidbody*>(receiver)->TransformChanged(payload.intValue);
}

Transform* Rigidbody::GetTransformPtr() const
{
    // The cast is needed only because GetGameObjectPtr is called from a const method.
    Vezud::GameObject* gameObject = const_cast<Rigidbody*>(this)->GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

void Rigidbody::Create(bool active)
{
    // Nothing to do when the actor already sits in the requested scene; the same call with the
    // other flag moves it.
    if (m_Actor != nullptr && m_InMainScene == active)
        return;
    Physics::Scene* scene = active ? PhysicsManager::GetDynamicsScene() : PhysicsManager::GetDormantScene();
    if (scene == nullptr)
        return;
    Physics::BodyDesc body;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Uses 6 solver iterations when there is no physics manager.
    body.solverIterationCount = UInt32(manager != nullptr ? manager->GetSolverIterationCount() : 6);
    if (m_Actor != nullptr)
    {
        // Velocities, damping, flags and mass survive the move.
        m_Actor->SaveBodyToDesc(body);
        // Moving an existing actor first copies its body state into the descriptor. Release(true)
        // then rebuilds the colliders while m_Actor is null, before the replacement actor below
        // exists.
        Release(true);
    }
    else
    {
        body.mass = m_Mass;
        body.linearDamping = m_Drag;
        body.angularDamping = m_AngularDrag;
        // A fresh actor takes its state from the fields. For example, constraints 0x12 with
        // gravity off and not kinematic give flags 0x12 | kBodyDisableGravity.
        body.flags = UInt32(m_Constraints & kConstraintsMask) |
                     (m_UseGravity ? 0u : UInt32(Physics::kBodyDisableGravity)) |
                     (m_IsKinematic ? UInt32(Physics::kBodyKinematic) : 0u);
    }
    Physics::ActorDesc desc;
    desc.body = &body;
    // userData points back at this component so the actor can be mapped to its Rigidbody.
    desc.userData = this;
    m_Actor = scene->CreateActor(desc);
    m_InMainScene = active;
    // Only an actor created in the main scene gets its contact group from the game object's
    // supported messages.
    if (m_Actor != nullptr && active && GetGameObjectPtr() != nullptr)
        SupportedMessagesDidChange(GetGameObjectPtr()->GetSupportedMessages());
    // Release above deleted any record, so this registers a new one if interpolation still
    // applies.
    UpdateInterpolationRecord();
}

void Rigidbody::Release(bool rebuildColliders)
{
    if (m_Actor != nullptr)
    {
        // The collider list is read from the actor's shapes, so it must be taken before the actor
        // is released.
        const std::vector<Collider*> colliders = CollidersOf(*m_Actor);
        for (Collider* collider : colliders)
            collider->ReleaseShape();
        m_Actor->GetScene().ReleaseActor(*m_Actor);
        m_Actor = nullptr;
        if (rebuildColliders)
            for (Collider* collider : colliders)
                collider->CreateIgnoringRigidbody(this);
        delete m_InterpolationRecord;
        m_InterpolationRecord = nullptr;
        // The applied mode is synced with the stored one, so a later SetCollisionDetectionMode
        // call with the same value is ignored.
        m_AppliedCollisionDetection = m_CollisionDetection;
    }
    m_DepthNode.RemoveFromList();
}

// Forces the actor into the main scene. Returns null unless the body ends up there, for example
// when no dynamics scene exists.
Physics::Actor* Rigidbody::EnsureActor()
{
    Create(true);
    return IsInMainScene() ? m_Actor : nullptr;
}

void Rigidbody::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    const bool active = IsGameObjectActive();
    Create(active);
    // When bit 1 of mode is clear, each setter re-applies its field so the actor matches the
    // loaded values. SetCollisionDetectionMode only acts if the stored mode differs from the
    // applied one.
    if ((mode & 1) == 0)
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetConstraints(m_Constraints);
    }
    UpdateInterpolationRecord();
    // Only an active body copies the transform's pose into its actor.
    if (active)
        UpdateActorPose();
    // A dynamic body never keeps the transform-driven mark, even after UpdateActorPose.
    if (!m_IsKinematic)
        m_PoseFromTransform = false;
    // Colliders below attach to the new actor.
    if ((mode & kDidLoadFromActivation) != 0)
        if (Transform* transform = GetTransformPtr())
            SendForceRecreate(*transform);
    // Files the body under its transform's current depth, or leaves it unlinked outside the main
    // scene.
    UpdateDepthBucket();
}

void Rigidbody::Deactivate(int mode)
{
    // Mode 3 leaves the actor where it is; any other mode moves it to the dormant scene. The depth
    // node is unlinked in both cases.
    if (mode != 3)
        Create(false);
    m_DepthNode.RemoveFromList();
}

void Rigidbody::CheckConsistency()
{
    m_Mass = std::max(m_Mass, kMinimumMass);
}

void Rigidbody::ResetToDefaults()
{
    // With an actor, the setters push the defaults into it as well. SetCollisionDetectionMode(0)
    // does nothing if 0 is already applied.
    if (m_Actor != nullptr)
    {
        SetMass(1.0F);
        SetAngularDrag(0.05F);
        SetDrag(0.0F);
        SetConstraints(0);
        SetIsKinematic(false);
        SetUseGravity(true);
        SetCollisionDetectionMode(0);
        m_Interpolate = 0;
        return;
    }
    m_Mass = 1.0F;
    m_Constraints = 0;
    m_IsKinematic = false;
    m_AngularDrag = 0.05F;
    m_Drag = 0.0F;
    m_UseGravity = true;
    m_CollisionDetection = 0;
    // Without an actor, the applied collision mode is reset directly too, since
    // SetCollisionDetectionMode compares against it.
    m_AppliedCollisionDetection = 0;
    m_Interpolate = 0;
}

void Rigidbody::SupportedMessagesDidChange(int mask)
{
    if (m_Actor == nullptr)
        return;
    // 2: stay messages wanted; 1: enter and exit; 0: none.
    m_Actor->SetGroup((mask & 1) != 0 ? 2 : ((mask & 2) != 0 ? 1 : 0));
}

void Rigidbody::UpdateInterpolationRecord()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Keeps one record on the manager's interpolation list while interpolation is on and the body
    // is in the main scene; in any other state the record is deleted and the pointer cleared.
    if (m_Interpolate != 0 && IsInMainScene() && manager != nullptr)
    {
        if (m_InterpolationRecord == nullptr)
        {
            // A new record starts with skip set to 1, so the first interpolation pass leaves the
            // body alone.
            m_InterpolationRecord = new InterpolationRecord(this);
            manager->GetInterpolationList().PushBack(m_InterpolationRecord->node);
        }
        return;
    }
    delete m_InterpolationRecord;
    m_InterpolationRecord = nullptr;
}

void Rigidbody::SetInterpolation(int mode)
{
    m_Interpolate = UInt8(mode);
    UpdateInterpolationRecord();
}

void Rigidbody::UpdateDepthBucket()
{
    // Unlinks first so the node never sits in two buckets after the depth changes.
    m_DepthNode.RemoveFromList();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    Transform* transform = GetTransformPtr();
    if (IsInMainScene() && manager != nullptr && transform != nullptr)
        manager->AddToDepthBucket(transform->GetDepth(), m_DepthNode);
}

void Rigidbody::UpdateActorPose()
{
    Transform* transform = GetTransformPtr();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    const Physics::Pose pose = PoseFromPositionRotation(transform->GetPosition(), transform->GetRotation());
    m_Actor->SetGlobalPose(pose);
    // A kinematic body also gets a move target equal to the teleported pose, and is marked as
    // transform-driven.
    if (m_IsKinematic)
    {
        m_Actor->MoveGlobalPose(pose);
        m_PoseFromTransform = true;
    }
}

void Rigidbody::SkipInterpolation()
{
    if (m_InterpolationRecord != nullptr)
        m_InterpolationRecord->skip = 1;
}

void Rigidbody::TransformChanged(int bits)
{
    Transform* transform = GetTransformPtr();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // The manager writing simulated poses: an awake body already is where it is shown.
    if (manager != nullptr && !manager->GetColliderTransformMessagesEnabled() && !m_IsKinematic &&
        !m_Actor->IsSleeping())
        return;
    enum
    {
        kNone,
        kPose,
        kRotationOnly,
        kPositionOnly
    } what = kNone;
    // The bits are decoded as 1 for position, 2 for rotation and 8 for a full pose. For example,
    // bits 3, or any value with 8 set, give kPose; bits 2 give rotation only; bits 16 alone give
    // kNone and return.
    if (((bits & 1) != 0 && (bits & 2) != 0) || (bits & 8) != 0)
        what = kPose;
    else if ((bits & 2) != 0)
        what = kRotationOnly;
    else if ((bits & 1) != 0)
        what = kPositionOnly;
    if (what == kNone)
        return;
    const Physics::Pose pose = PoseFromPositionRotation(transform->GetPosition(), transform->GetRotation());
    const bool animated = (bits & 16) != 0;
    // A kinematic body changed by animation (bit 16) is not teleported and only gets the move
    // target below; every other case teleports the actor.
    if (!m_IsKinematic || !animated)
    {
        if (what == kPose)
            m_Actor->SetGlobalPose(pose);
        else if (what == kRotationOnly)
            m_Actor->SetGlobalOrientationQuat(ToQuat(transform->GetRotation()));
        else
            m_Actor->SetGlobalPosition(ToVec3(transform->GetPosition()));
    }
    // A dynamic body has just been teleported, so interpolation is skipped rather than blending
    // from the old pose.
    if (!m_IsKinematic)
    {
        SkipInterpolation();
        return;
    }
    // A kinematic body always gets a move target matching what changed, and the pose is marked as
    // coming from the transform.
    if (what == kPose)
        m_Actor->MoveGlobalPose(pose);
    else if (what == kRotationOnly)
        m_Actor->MoveGlobalOrientationQuat(ToQuat(transform->GetRotation()));
    else
        m_Actor->MoveGlobalPosition(ToVec3(transform->GetPosition()));
    m_PoseFromTransform = true;
}

Vector3f Rigidbody::GetPosition() const
{
    // Reads the actor's pose rather than the transform, which can lag or be interpolated.
    if (m_Actor != nullptr)
        return ToVector3(m_Actor->GetGlobalPose().position);
    Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    // A kinematic body is both placed and given the same move target, and it loses the
    // transform-driven mark. A dynamic body is teleported with interpolation skipped.
    if (m_IsKinematic)
    {
        m_Actor->SetGlobalPosition(ToVec3(position));
        m_Actor->MoveGlobalPosition(ToVec3(position));
        m_PoseFromTransform = false;
        return;
    }
    SkipInterpolation();
    m_Actor->SetGlobalPosition(ToVec3(position));
}

Quaternionf Rigidbody::GetRotation() const
{
    if (m_Actor != nullptr)
        return ToQuaternion(m_Actor->GetGlobalPose().GetQuat());
    Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        m_Actor->SetGlobalOrientationQuat(ToQuat(rotation));
        m_Actor->MoveGlobalOrientationQuat(ToQuat(rotation));
        m_PoseFromTransform = false;
        return;
    }
    SkipInterpolation();
    m_Actor->SetGlobalOrientationQuat(ToQuat(rotation));
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    // Unlike SetPosition, a kinematic body only gets a move target. A dynamic body is teleported
    // without skipping interpolation.
    if (m_IsKinematic)
    {
        m_Actor->MoveGlobalPosition(ToVec3(position));
        m_PoseFromTransform = false;
        return;
    }
    m_Actor->SetGlobalPosition(ToVec3(position));
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    // Through the 3x3 matrix, as the pose takes it.
    const Physics::Pose pose = PoseFromPositionRotation(GetPosition(), rotation);
    if (m_IsKinematic)
    {
        m_Actor->MoveGlobalOrientationQuat(pose.GetQuat());
        m_PoseFromTransform = false;
        return;
    }
    m_Actor->SetGlobalOrientationQuat(pose.GetQuat());
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? ToVector3(m_Actor->GetLinearVelocity()) : Vector3f(0.0F, 0.0F, 0.0F);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->SetLinearVelocity(ToVec3(velocity));
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? ToVector3(m_Actor->GetAngularVelocity()) : Vector3f(0.0F, 0.0F, 0.0F);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->SetAngularVelocity(ToVec3(velocity));
}

float Rigidbody::GetMass() const
{
    // Without an actor, the last stored mass is returned.
    return m_Actor != nullptr ? m_Actor->GetMass() : m_Mass;
}

void Rigidbody::SetMass(float mass)
{
    m_Mass = mass;
    if (m_Actor == nullptr)
        return;
    // With implicit mass properties, the mass is redistributed over the shapes. After
    // SetCenterOfMass has switched those off, only the scalar mass changes.
    if (m_ImplicitMassProperties)
        UpdateMassDistribution();
    else
        m_Actor->SetMass(mass);
}

float Rigidbody::GetDrag() const
{
    return m_Actor != nullptr ? m_Actor->GetLinearDamping() : m_Drag;
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->SetLinearDamping(drag);
}

float Rigidbody::GetAngularDrag() const
{
    return m_Actor != nullptr ? m_Actor->GetAngularDamping() : m_AngularDrag;
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->SetAngularDamping(drag);
}

bool Rigidbody::GetIsKinematic() const
{
    return m_Actor != nullptr ? m_Actor->ReadBodyFlag(Physics::kBodyKinematic) : m_IsKinematic;
}

void Rigidbody::SetBodyFlag(UInt32 flag, bool value)
{
    // Without an actor this does nothing; callers store the field themselves.
    if (m_Actor == nullptr)
        return;
    if (value)
        m_Actor->RaiseBodyFlag(flag);
    else
        m_Actor->ClearBodyFlag(flag);
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    SetBodyFlag(Physics::kBodyKinematic, kinematic);
    m_IsKinematic = kinematic;
    UpdateInterpolationRecord();
    // Any earlier transform-driven pose stops counting once the kinematic state is set.
    m_PoseFromTransform = false;
}

void Rigidbody::SetUseGravity(bool use)
{
    SetBodyFlag(Physics::kBodyDisableGravity, !use);
    // Turning gravity on wakes the body so a sleeping one is simulated again; turning it off does
    // not wake it.
    if (use && m_Actor != nullptr)
        m_Actor->WakeUp(Physics::kDefaultWakeUpCounter);
    m_UseGravity = use;
}

int Rigidbody::GetConstraints() const
{
    if (m_Actor == nullptr)
        return m_Constraints;
    int constraints = 0;
    // Tests the bits 2, 4, 8, 16, 32 and 64 one at a time, the same bits as kConstraintsMask.
    for (int bit = 2; bit <= 64; bit <<= 1)
        if (m_Actor->ReadBodyFlag(UInt32(bit)))
            constraints |= bit;
    return constraints;
}

void Rigidbody::SetConstraints(int constraints)
{
    if (m_Actor != nullptr)
    {
        // All constraint bits are cleared before the new ones are raised, so bits missing from the
        // argument end up off. For example, 0x90 stores and raises only 0x10.
        m_Actor->ClearBodyFlag(kConstraintsMask);
        m_Actor->RaiseBodyFlag(UInt32(constraints & kConstraintsMask));
    }
    m_Constraints = constraints & kConstraintsMask;
}

void Rigidbody::SetFreezeRotation(bool freeze)
{
    // Sets or clears bits 16, 32 and 64 together and keeps the rest. For example, constraints 0x0E
    // with freeze true become 0x7E.
    SetConstraints(freeze ? (GetConstraints() | 0x70) : (GetConstraints() & ~0x70));
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? ToVector3(m_Actor->GetCMassLocalPosition()) : Vector3f(0.0F, 0.0F, 0.0F);
}

void Rigidbody::SetCenterOfMass(const Vector3f& centre)
{
    if (m_Actor != nullptr)
        m_Actor->SetCMassOffsetLocalPosition(ToVec3(centre));
    // Switches off implicit mass properties, so later SetMass and UpdateMassDistribution calls
    // stop deriving mass from the shapes.
    m_ImplicitMassProperties = false;
}

Vector3f Rigidbody::GetWorldCenterOfMass() const
{
    // Without an actor, the body's position stands in for its centre of mass.
    return m_Actor != nullptr ? ToVector3(m_Actor->GetCMassGlobalPosition()) : GetPosition();
}

Vector3f Rigidbody::GetPointVelocity(const Vector3f& worldPoint) const
{
    return m_Actor != nullptr ? ToVector3(m_Actor->GetPointVelocity(ToVec3(worldPoint))) : Vector3f(0.0F, 0.0F, 0.0F);
}

void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr || !m_ImplicitMassProperties)
        return;
    bool solid = false;
    // The body counts as solid if at least one shape is not a trigger. A solid body's mass
    // properties are derived from its shapes, given m_Mass.
    for (UInt32 i = 0; i < m_Actor->GetNbShapes(); ++i)
        solid = solid || !m_Actor->GetShapes()[i]->GetFlag(Physics::kTriggerEnable);
    if (solid)
    {
        m_Actor->UpdateMassFromShapes(0.0F, m_Mass);
        return;
    }
    // A body with only triggers or no shapes gets m_Mass at its origin with unit inertia.
    m_Actor->SetMass(m_Mass);
    m_Actor->SetCMassOffsetLocalPosition(Physics::Vec3{});
    m_Actor->SetMassSpaceInertiaTensor(Physics::Vec3{1.0F, 1.0F, 1.0F});
}

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    // Each force method does nothing for a kinematic body or without an actor.
    if (m_Actor != nullptr && !m_IsKinematic)
        m_Actor->AddForce(ToVec3(force), mode, true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    if (m_Actor != nullptr && !m_IsKinematic)
        m_Actor->AddLocalForce(ToVec3(force), mode, true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (m_Actor != nullptr && !m_IsKinematic)
        m_Actor->AddTorque(ToVec3(torque), mode, true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    if (m_Actor != nullptr && !m_IsKinematic)
        m_Actor->AddLocalTorque(ToVec3(torque), mode, true);
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
    if (m_Actor != nullptr && !m_IsKinematic)
        m_Actor->AddForceAtPos(ToVec3(force), ToVec3(position), mode, true);
}

Vector3f Rigidbody::ClosestPointOnBody(const Vector3f& point, float& squaredDistance) const
{
    // Without shapes, the world centre of mass is the closest point.
    if (m_Actor == nullptr || m_Actor->GetNbShapes() == 0)
    {
        const Vector3f centre = GetWorldCenterOfMass();
        squaredDistance = SqrMagnitude(point - centre);
        return centre;
    }
    // Each shape is approximated by its world bounds: the point is clamped into each box and the
    // nearest result wins. For example, point (5,0,0) and a box from (-1,-1,-1) to (1,1,1) give
    // (1,0,0) at squared distance 16; a point inside any box returns itself at distance 0.
    squaredDistance = std::numeric_limits<float>::infinity();
    Vector3f closest = point;
    for (UInt32 i = 0; i < m_Actor->GetNbShapes(); ++i)
    {
        const Physics::Bounds bounds = m_Actor->GetShapes()[i]->GetWorldBounds();
        const Vector3f clamped(std::clamp(point.x, bounds.min.x, bounds.max.x),
                               std::clamp(point.y, bounds.min.y, bounds.max.y),
                               std::clamp(point.z, bounds.min.z, bounds.max.z));
        const float distance = SqrMagnitude(point - clamped);
        if (distance < squaredDistance)
        {
            squaredDistance = distance;
            closest = clamped;
        }
    }
    return closest;
}

void Rigidbody::AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode)
{
    // The explosion centre lowered by upwardsModifier is where the force direction starts, which
    // tilts the push upward.
    const Vector3f lowered(position.x, position.y - upwardsModifier, position.z);
    float squaredDistance = 0.0F;
    Vector3f closest = ClosestPointOnBody(position, squaredDistance);
    // Falloff uses the distance from the true centre. With a nonzero modifier, the point of
    // application is taken nearest the lowered centre instead.
    if (upwardsModifier != 0.0F)
    {
        float unused = 0.0F;
        closest = ClosestPointOnBody(lowered, unused);
    }
    // Falloff is linear. For example, a body 3 from the centre with radius 10 gets 0.7 of the
    // force, and one at 10 or more gets none; a radius of at most 1e-5 gives full force at any
    // distance.
    const float falloff = radius <= 1e-5F ? 1.0F : 1.0F - std::clamp(std::sqrt(squaredDistance) / radius, 0.0F, 1.0F);
    Vector3f direction = closest - lowered;
    const float length = Magnitude(direction);
    // When the closest point coincides with the lowered centre, the push goes straight up.
    direction = length > 1e-5F ? direction / length : Vector3f(0.0F, 1.0F, 0.0F);
    AddForceAtPosition(direction * (force * falloff), closest, mode);
}

void Rigidbody::WakeUp()
{
    if (m_Actor != nullptr)
        m_Actor->WakeUp(Physics::kDefaultWakeUpCounter);
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor != nullptr && m_Actor->IsSleeping();
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    // Compares against the mode last applied, not the stored field.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    if (m_Actor == nullptr)
        return;
    // A changed mode rebuilds the shape of each collider on the actor; without an actor only the
    // fields change.
    for (Collider* collider : CollidersOf(*m_Actor))
        collider->RebuildShape();
}
