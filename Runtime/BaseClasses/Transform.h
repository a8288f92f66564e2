/*
 * Declares the scene-hierarchy node that stores a position, rotation and scale relative to its
 * father and derives world values and matrices from the chain of fathers. Setters change the local
 * pose and notify listeners with a bitmask of TransformChangedMask values; a change drops the
 * cached local-to-world matrix of the changed transform and of its descendants, and later world
 * queries rebuild it. Each transform keeps a father reference and an ordered child list, and
 * SetParent keeps both sides in step. Path lookups walk those links by game object name. Free
 * functions at the end move, grow and measure axis-aligned boxes.
 */
#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Math/Vector3.h"

// Bits of the "OnTransformChanged" mask.
enum TransformChangedMask
{
    kPositionChanged = 1,
    kRotationChanged = 2,
    kScaleChanged = 8,
    // The bits combine: each transform below a parent change made without keeping the world pose
    // receives 43, which is all four bits.
    kParentingChanged = 32,
};

// Position, rotation and scale relative to the father, and the link into the hierarchy.
class Transform : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(Transform, Vezud::Component, 4, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Children are held as reference slots, so an entry can carry an instance ID that does not
    // resolve; CheckConsistency removes such entries.
    typedef std::vector<ObjectRefSlot<Transform>, STLAllocator<ObjectRefSlot<Transform>, kMemTransform>> TransformList;
    enum SetParentOption
    {
        // When set, SetParent recomputes the local values so that the world pose stays as it was.
        // With 0, the local values are kept and the world pose follows the new father.
        kWorldPositionStays = 1,
    };

    Transform(MemoryLabel label, ObjectCreationMode mode);
    ~Transform() override;

    void OnAfterLoad(int mode) override;
    // Logs and repairs its problems. It removes children that cannot be loaded or that have
    // another father, replaces non-finite position components with 0 and a zero rotation with
    // identity, and adds this transform back to its father's child list.
    void CheckConsistency() override;
    void ResetToDefaults() override;
    int GetSupportedMessages() override;

    // Local pose.
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalRotationUnnormalized(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    void SetLocalEulerAngles(const Vector3f& degrees);
    Vector3f GetLocalEulerAngles() const;
    void RotateLocal(const Vector3f& unitAxis, float radians);
    void RotateAroundLocal(const Vector3f& axis, float radians);
    void RotateAround(const Vector3f& worldAxis, float radians);

    // World quantities.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetWorldPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    int GetWorldPositionRotationAndScaleKind(Vector3f& position, Quaternionf& rotation) const;
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScaleMatrix3x3() const;
    Vector3f GetLossyScale() const;
    int GetLocalTRSMatrix(Matrix4x4f& out) const;
    // Non-const, unlike the other world getters, because it may fill the matrix cache.
    const Matrix4x4f& GetLocalToWorldMatrix();
    // Also returns the scale kind of the whole chain. A (-1,1,1) scale on both child and root
    // gives 4, while the same scale on the child alone gives 13.
    int ComputeLocalToWorldAndScaleKind(Matrix4x4f& out);
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetRigidLocalToWorldMatrix() const;
    Matrix4x4f GetRigidWorldToLocalMatrix() const;
    int GetScaleMatrix(Matrix4x4f& out);
    int GetSplitLocalToWorldMatrix(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix, float& uniformScale) const;

    // World setters.
    void SetPosition(const Vector3f& position);
    void SetPositionSilently(const Vector3f& position);
    void SetPositionWithLocalOffset(const Vector3f& target, const Vector3f& localOffset);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationUnnormalized(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation);
    void SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale);

    // Hierarchy.
    bool SetParent(Transform* parent, int options = kWorldPositionStays);
    Transform* GetParent() { return m_Father.Get(); }
    const Transform* GetParent() const { return const_cast<Transform*>(this)->m_Father.Get(); }
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    // Precondition: index must be in [0, GetChildrenCount()), because the vector is indexed
    // without a check.
    Transform* GetChild(int index) { return m_Children[index].Get(); }
    TransformList& GetChildrenInternal() { return m_Children; }
    // Writes only the father reference. Neither the old father's nor the new father's child list
    // changes.
    void SetParentInternal(Transform* father) { m_Father.Set(father); }
    Transform* GetRoot();
    bool IsChildOf(const Transform* other) const;
    int GetDepth() const;
    TransformList::iterator FindChild(const Transform* child);
    // Removes this transform from the father's child list but leaves the father reference set.
    // Callers clear it with SetParentInternal when needed.
    void RemoveFromParent();
    void SendMessageToHierarchy(const MessageIdentifier& message, MessagePayload& data);
    // Splits the path at '/' and, for each element, takes the first child with that name; ".."
    // steps to the father. A leading '/' searches from the roots. A trailing '/', an unmatched
    // name, or nesting deeper than 2000 gives null.
    Transform* Find(const char* path);
    // Tries tagged game objects before untagged ones and returns null for inactive targets. With a
    // leading '/', the first element must name a root exactly.
    static Transform* FindByPathFromRoots(const char* path);

    // Change notification and the matrix cache.
    void SendTransformChanged(int mask);
    void InvalidateCachedMatrices();
    bool IsMatrixCacheValid() const { return m_HasCachedMatrix; }
    int GetLocalScaleKind() const { return m_LocalScaleKind; }
    // After the local scale was written in place (animation sampling).
    void RecalculateLocalScaleKind() { m_LocalScaleKind = static_cast<UInt8>(ComputeScaleKind(m_LocalScale)); }
    // Returns 1 for (1,1,1) and for values within a small tolerance of it, 2 for a uniform
    // positive scale, 4 for a non-uniform positive one, and 12 when any component is zero or
    // negative.
    static int ComputeScaleKind(const Vector3f& scale);
    static int NormalizeScaleKind(int bits, const Transform& transform);

private:
    int ComputeLocalToWorldIteratively(Matrix4x4f& out);
    // Drops the cache and sends the message to this transform's game object alone.
    void NotifyTransformChanged(int mask);
    Vector3f ParentInverseTransformPoint(const Vector3f& point) const;
    Transform* FindChildByName(const char* name, size_t length);

    UInt8 m_CachedTransformType;
    UInt8 m_HasCachedMatrix;
    // The ComputeScaleKind result for m_LocalScale. It must be refreshed whenever m_LocalScale is
    // written directly.
    UInt8 m_LocalScaleKind;
    // The fields a walk up the father chain reads share one cache line (the class is allocated at 64 bytes).
    alignas(64) Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    // Null for a root.
    ObjectRefSlot<Transform> m_Father;
    TransformList m_Children;
    Matrix4x4f m_CachedLocalToWorld;
};

// Boxes through matrices and poses.
AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix);
AABB TransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
AABB InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// Grows the box just enough to contain the point; a zero box counts the origin as already inside.
void EncapsulateAABB(AABB& box, const Vector3f& point);
float CalculateSqrDistance(const Vector3f& point, const AABB& box);
// Writes the point of the box nearest to the given point, and the squared distance to it; a point
// inside the box has distance 0.
void CalculateClosestPoint(const Vector3f& point, const AABB& box, Vector3f& closest, float& sqrDistance);
