#pragma once

#include "Platform/Physics/Physics.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

class PhysicMaterial;
class Rigidbody;
class Transform;
struct RaycastHit;

// The abstract base of the collision shapes: one shape in the physics manager's main scene, on the actor of the
// rigidbody found on this game object or the nearest parent with one, else on a static actor of its own. A shape
// exists only while the game object is active and the collider enabled; it follows the trigger flag, material,
// layer and transform. Subclasses describe the shape. Main thread only.
class Collider : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(Collider, Vezud::Component, 56, true)
    DECLARE_OBJECT_SERIALIZE()
public:
    Collider(MemoryLabel label, ObjectCreationMode mode);
    // Releases the shape (the base release).
    ~Collider() override;

    static void InitializeClass();

    void OnAfterLoad(int mode) override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(int mode) override;

    // A new value releases the shape and builds it again when wanted.
    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    // The shape's world bounds; zero size at the transform's position without a shape.
    virtual AABB GetBounds();
    virtual void ReleaseShape();
    // Release and build, only when a shape exists.
    virtual void RebuildShape();

    void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetMaterial(PPtr<PhysicMaterial> material);
    PPtr<PhysicMaterial> GetSharedMaterial() const { return m_Material; }
    // A material owned by this collider: the instance of the shared one, made on first use.
    PhysicMaterial* GetMaterial();
    // The SDK index of the material; 0 (the scene default) without one, 0xFFFF for a material the SDK refused.
    UInt16 GetPhysicsMaterialIndex();

    // This shape alone; false without a shape.
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit);
    // The rigidbody the shape is on; null for a static collider or without a shape.
    Rigidbody* GetAttachedRigidbody() const;
    Physics::Shape* GetShape() const { return m_Shape; }

    // Builds when active and enabled and there is no shape yet.
    Physics::Shape* EnsureShape();
    // A rigidbody releasing its actor moves its colliders on, ignoring itself.
    void CreateIgnoringRigidbody(Rigidbody* ignoredRigidbody);

    // "OnTransformChanged": a parent change that moves the shape to another rigidbody rebuilds it.
    virtual void HandleTransformChange(int mask);

protected:
    // The offset of the collider's own centre or direction changed.
    static constexpr int kOffsetChanged = int(0x80000000);

    // Each subclass builds its shape description and attaches it; re-applies its scaled sizes to the shape.
    virtual void BuildShape(Rigidbody* ignoredRigidbody);
    virtual void ApplyScaledSize() {}
    // The shape's pose in the body's frame; false (logged) when not finite.
    virtual bool ComputeBodyPose(Transform& own, Transform& body, Matrix4x4f& out);
    virtual void PlaceStaticShape();
    virtual Physics::CCDSkeleton* BuildCCDSkeleton(float scale);

    // Trigger flags, user data, material and group into the description, then the shape on the rigidbody's
    // actor or a static actor of its own.
    void AttachShape(Physics::ShapeDesc& desc, bool setMaterial, Rigidbody* ignoredRigidbody);
    Rigidbody* LocateRigidbody(Rigidbody* ignoredRigidbody);
    bool ComputeBodyPoseWithOffset(Transform& own, Transform& body, const Vector3f& offset, Matrix4x4f& out);
    void PlaceStaticShapeWithOffset(const Vector3f& offset);
    void UpdateRigidbodyMass();
    // The game object's local bounds from its mesh filter's mesh; false and a zero box without one.
    bool GetSurroundingLocalBounds(AABB& out);
    // The base part of the transform handling, then the pose (and mass) of an existing shape.
    void MoveShapeAfterTransformChange(int mask);
    Transform* GetTransformPtr();

    Physics::Shape* m_Shape;

private:
    void ApplyLayerToShape();
    static void OnLayersChangedMessage(Object* receiver, int, MessagePayload&);
    static void OnForceRecreateMessage(Object* receiver, int, MessagePayload&);
    static void OnTransformChangedMessage(Object* receiver, int, MessagePayload& payload);

    PPtr<PhysicMaterial> m_Material;
    bool m_IsTrigger;
    bool m_Enabled;
};

// Pose conversions between the engine's matrices and the SDK's.
Physics::Pose PoseFromMatrix(const Matrix4x4f& matrix);
Physics::Pose PoseFromPositionRotation(const Vector3f& position, const Quaternionf& rotation);
// Every element of the 3x4 part and the last one finite.
bool IsFinitePose(const Matrix4x4f& matrix);
