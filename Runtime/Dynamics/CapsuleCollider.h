#pragma once

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// A capsule around a local centre along the X, Y or Z axis; the full height includes the caps. The height
// scales with the transform's Y scale and the radius with the larger of X and Z, whatever the direction.
class CapsuleCollider : public Collider
{
    DECLARE_OBJECT_CLASS(CapsuleCollider, Collider, 136, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    CapsuleCollider(MemoryLabel label, ObjectCreationMode mode);

    void ResetToDefaults() override;
    void ResetToSurroundings() override;
    void OnAfterLoad(int mode) override;
    void HandleTransformChange(int mask) override;
    AABB GetBounds() override;

    void SetRadius(float radius);
    void SetHeight(float height);
    // 0 X, 1 Y, 2 Z.
    void SetDirection(int direction);
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    int GetDirection() const { return m_Direction; }
    const Vector3f& GetCenter() const { return m_Center; }
    // The scaled radius and the height of the cylinder between the cap centres, each at least 0.00001.
    void GetScaledRadiusAndHeight(float& radius, float& height);
    // Lays the shape's Y axis along the direction.
    Quaternionf GetDirectionRotation() const;
    // The shape's world pose: the transformed centre, the world rotation times the direction rotation.
    Matrix4x4f GetShapeWorldMatrix();

protected:
    void BuildShape(Rigidbody* ignoredRigidbody) override;
    void ApplyScaledSize() override;
    bool ComputeBodyPose(Transform& own, Transform& body, Matrix4x4f& out) override;
    void PlaceStaticShape() override;
    Physics::CCDSkeleton* BuildCCDSkeleton(float scale) override;

private:
    float m_Radius;
    float m_Height;
    int m_Direction;
    Vector3f m_Center;
};
