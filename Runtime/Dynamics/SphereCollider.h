#pragma once

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Vector3.h"

// A sphere around a local centre; its radius grows with the largest axis of the world scale.
class SphereCollider : public Collider
{
    DECLARE_OBJECT_CLASS(SphereCollider, Collider, 135, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    SphereCollider(MemoryLabel label, ObjectCreationMode mode);

    void ResetToDefaults() override;
    void ResetToSurroundings() override;
    void OnAfterLoad(int mode) override;
    void HandleTransformChange(int mask) override;
    AABB GetBounds() override;

    void SetRadius(float radius);
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    const Vector3f& GetCenter() const { return m_Center; }
    // |largest |scale| x radius|, at least 0.00001.
    float GetScaledRadius();

protected:
    void BuildShape(Rigidbody* ignoredRigidbody) override;
    void ApplyScaledSize() override;
    bool ComputeBodyPose(Transform& own, Transform& body, Matrix4x4f& out) override;
    void PlaceStaticShape() override;
    Physics::CCDSkeleton* BuildCCDSkeleton(float scale) override;

private:
    float m_Radius;
    Vector3f m_Center;
};
