#pragma once

#include "Platform/Physics/Physics.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"

struct InterpolationRecord;
class Collider;
class Transform;

// Makes its game object a simulated body: one dynamic actor, made without shapes, that carries the colliders of
// this game object and of children without a rigidbody of their own. The actor lives in the main scene while the
// game object is active and in the dormant scene while it is not, keeping its state. Without an actor (before the
// first load, or when the scene refused one) the operations do nothing and the getters answer the stored
// fields. Main thread only.
class Rigidbody : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(Rigidbody, Vezud::Component, 54, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    Rigidbody(MemoryLabel label, ObjectCreationMode mode);
    // Releases the actor; the colliders lose their shapes.
    ~Rigidbody() override;

    static void InitializeClass();

    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(int mode) override;

    // The actor in the main scene (active) or the dormant one, carrying the body's state across.
    void Create(bool active);
    // Releases the actor and its shapes; the colliders may build again elsewhere.
    void Release(bool rebuildColliders);
    // The actor, made in the main scene when missing; null when none can be made.
    Physics::Actor* EnsureActor();
    Physics::Actor* GetActor() const { return m_Actor; }
    bool IsInMainScene() const { return m_Actor != nullptr && m_InMainScene; }
    void UpdateActorPose();
    void UpdateInterpolationRecord();
    void UpdateDepthBucket();
    // Mass, centre and inertia from the shapes again (unless the centre was set).
    void UpdateMassDistribution();
    // "OnTransformChanged": bits 1 position, 2 rotation, 8 scale, 16 moved by an animation of physics.
    void TransformChanged(int bits);

    Vector3f GetPosition() const;
    void SetPosition(const Vector3f& position);
    Quaternionf GetRotation() const;
    void SetRotation(const Quaternionf& rotation);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    float GetMass() const;
    void SetMass(float mass);
    float GetDrag() const;
    void SetDrag(float drag);
    float GetAngularDrag() const;
    void SetAngularDrag(float drag);
    bool GetIsKinematic() const;
    void SetIsKinematic(bool kinematic);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool use);
    // Freeze bits: 2, 4, 8 position; 16, 32, 64 rotation.
    int GetConstraints() const;
    void SetConstraints(int constraints);
    void SetFreezeRotation(bool freeze);
    Vector3f GetCenterOfMass() const;
    // From then on the centre and inertia no longer follow the colliders.
    void SetCenterOfMass(const Vector3f& centre);
    Vector3f GetWorldCenterOfMass() const;
    Vector3f GetPointVelocity(const Vector3f& worldPoint) const;
    // Force modes: 0 force, 1 impulse, 2 velocity change, 5 acceleration. Nothing on a kinematic body.
    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode);
    void AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode);
    void WakeUp();
    bool IsSleeping() const;
    // 0 discrete, 1 continuous, 2 continuous against moving bodies too; a change rebuilds the shapes.
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    // The nearest point of the shapes' boxes (or the centre of mass without shapes), and its squared distance.
    Vector3f ClosestPointOnBody(const Vector3f& point, float& squaredDistance) const;
    // 0 none, 1 interpolate, 2 extrapolate.
    int GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(int mode);
    InterpolationRecord* GetInterpolationRecord() const { return m_InterpolationRecord; }
    bool GetPoseFromTransform() const { return m_PoseFromTransform; }
    ListNode<Rigidbody>& GetDepthNode() { return m_DepthNode; }

private:
    static void OnTransformChangedMessage(Object* receiver, int, MessagePayload& payload);
    Transform* GetTransformPtr() const;
    void SkipInterpolation();
    void SetBodyFlag(UInt32 flag, bool value);

    ListNode<Rigidbody> m_DepthNode;
    Physics::Actor* m_Actor;
    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    bool m_InMainScene;
    bool m_ImplicitMassProperties;
    bool m_UseGravity;
    bool m_IsKinematic;
    int m_Constraints;
    int m_CollisionDetection;
    int m_AppliedCollisionDetection;
    UInt8 m_Interpolate;
    bool m_PoseFromTransform;
    InterpolationRecord* m_InterpolationRecord;
};
