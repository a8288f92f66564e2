#pragma once

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Vector3.h"

// A box around a local centre, sized by its size times the transform's world scale.
class BoxCollider : public Collider
{
    DECLARE_OBJECT_CLASS(BoxCollider, Collider, 65, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    BoxCollider(MemoryLabel label, ObjectCreationMode mode);

    void ResetToDefaults() override;
    // The renderer's or mesh's local bounds when there are any.
    void ResetToSurroundings() override;
    void OnAfterLoad(int mode) override;
    void HandleTransformChange(int mask) override;

    // Each re-applies to an existing shape, also when the value did not change.
    void SetSize(const Vector3f& size);
    void SetCenter(const Vector3f& center);
    const Vector3f& GetSize() const { return m_Size; }
    const Vector3f& GetCenter() const { return m_Center; }
    // |scale x size / 2| per axis, no lower bound.
    Vector3f GetScaledHalfSize();

protected:
    void BuildShape(Rigidbody* ignoredRigidbody) override;
    void ApplyScaledSize() override;
    bool ComputeBodyPose(Transform& own, Transform& body, Matrix4x4f& out) override;
    void PlaceStaticShape() override;
    Physics::CCDSkeleton* BuildCCDSkeleton(float scale) override;

private:
    Vector3f m_Center;
    Vector3f m_Size;
};
