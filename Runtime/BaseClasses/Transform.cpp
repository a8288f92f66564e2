/*
 * Implements the transform hierarchy. Each transform keeps a local rotation, position and scale, a
 * father reference and a child list, and derives world quantities by walking up the father chain.
 * The local-to-world matrix and its scale kind are cached lazily by
 * ComputeLocalToWorldAndScaleKind and cleared for a subtree by InvalidateCachedMatrices or by
 * change notifications. Setters change local state, then call SendTransformChanged, which notifies
 * every descendant and drops its cache. SetParent keeps the father's child list and m_Father in
 * step, and Find resolves slash paths relative to a transform or from the active game object
 * lists.
 */
#include "Runtime/BaseClasses/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Utilities/LogAssert.h"

using Vezud::GameObject;

namespace
{
// Deep chains are rebuilt in slices of this many transforms.
constexpr int kMaxChainSlice = 31;
// Bound on Find calls nested at once across the process; beyond it Find answers null.
constexpr int kMaxFindNesting = 2000;
// Shared by every Find call and kept balanced by FindNestingScope.
int s_FindNesting = 0;

Matrix3x3f Multiply(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f result = a;
    result *= b;
    return result;
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result = a;
    result *= b;
    return result;
}

Matrix3x3f RotationMatrix(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    return m;
}

Matrix3x3f RotationAndScale(const Quaternionf& q, const Vector3f& s)
{
    Matrix3x3f scale;
    scale.SetScale(s);
    // Rotation times scale, so a local vector is scaled along its own axes before it is rotated.
    return Multiply(RotationMatrix(q), scale);
}

// Reciprocal that flattens a vanishing scale instead of giving infinities.
float SafeReciprocal(float value)
{
    // For example, 2 gives 0.5 and 1e-6 gives 0.
    return std::fabs(value) > 1e-5F ? 1.0F / value : 0.0F;
}

Vector3f ReciprocalScale(const Vector3f& s)
{
    return Vector3f(SafeReciprocal(s.x), SafeReciprocal(s.y), SafeReciprocal(s.z));
}

float FiniteOrZero(float value)
{
    // Used by CheckConsistency to turn NaN and infinities into 0.
    return std::isfinite(value) ? value : 0.0F;
}

Matrix3x3f Absolute(const Matrix3x3f& m)
{
    Matrix3x3f result;
    // The absolute matrix maps a box extent to the extent of its rotated box; see TransformAABB.
    for (int i = 0; i < 9; ++i)
        result[i] = std::fabs(m[i]);
    return result;
}
} // namespace

Transform::Transform(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_CachedTransformType(kNoScaleTransform)
    , m_HasCachedMatrix(0)
    , m_LocalScaleKind(kNoScaleTransform)
    , m_LocalRotation(0, 0, 0, 1)
    , m_LocalPosition(0, 0, 0)
    , m_LocalScale(1, 1, 1)
{
}

Transform::~Transform() = default;

// ---- scale kinds -----------------------------------------------------------------------------

int Transform::ComputeScaleKind(const Vector3f& s)
{
    // Components within 1e-4 count as equal. For example, (1,1,1) has no scale and (2,2,2) is
    // uniform. (-1,-1,-1) and (1,2,0) are both non-uniform and odd-negative, because a negative
    // uniform scale and a zero component take those paths.
    const bool uniform = std::fabs(s.x - s.y) < 1e-4F && std::fabs(s.y - s.z) < 1e-4F;
    if (uniform)
    {
        if (std::fabs(s.x - 1.0F) < 1e-4F)
            return kNoScaleTransform;
        if (s.x > 0.0F)
            return kUniformScaleTransform;
        return kNonUniformScaleTransform | kOddNegativeScaleTransform;
    }
    if (s.x <= 0.0F || s.y <= 0.0F || s.z <= 0.0F)
        return kNonUniformScaleTransform | kOddNegativeScaleTransform;
    return kNonUniformScaleTransform;
}

int Transform::NormalizeScaleKind(int bits, const Transform& transform)
{
    // A non-uniform bit inherited from any level overrides a uniform one.
    if (bits & kNonUniformScaleTransform)
        bits &= ~kUniformScaleTransform;
    if (bits & kOddNegativeScaleTransform)
    {
        // This walks the whole father chain. The bit survives only when the world lossy scale has
        // an odd number of negative axes, e.g. two nested x mirrors give a positive x and clear
        // it.
        const Vector3f lossy = transform.GetLossyScale();
        const int negatives = (lossy.x < 0.0F) + (lossy.y < 0.0F) + (lossy.z < 0.0F);
        if (negatives % 2 == 0)
            bits &= ~kOddNegativeScaleTransform;
    }
    return bits;
}

// ---- object hooks ----------------------------------------------------------------------------

void Transform::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // Caches of the whole subtree are cleared before anything can read them.
    InvalidateCachedMatrices();
    // With bit 0 of mode set, only the caches are cleared, with no recompute and no message.
    if (mode & 1)
        return;
    RecalculateLocalScaleKind();
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::ResetToDefaults()
{
    m_LocalRotation = Quaternionf(0, 0, 0, 1);
    m_LocalPosition = Vector3f(0, 0, 0);
    m_LocalScale = Vector3f(1, 1, 1);
    RecalculateLocalScaleKind();
    // All four change bits are sent, parenting included.
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kParentingChanged);
}

int Transform::GetSupportedMessages()
{
    GameObject* gameObject = GetGameObjectPtr();
    // NotifyTransformChanged uses this when the game object has not computed its supported
    // messages yet.
    return gameObject != nullptr && gameObject->WillHandleMessage(kTransformChanged) ? kSupportsTransformChanged : 0;
}

void Transform::CheckConsistency()
{
    Super::CheckConsistency();
    // Every float of rotation, position and scale is made finite first, so the rotation is
    // normalized from finite values.
    float* values[10] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                         &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x,
                         &m_LocalScale.y,    &m_LocalScale.z};
    for (float* value : values)
        *value = FiniteOrZero(*value);
    m_LocalRotation = QuaternionNormalizeSafe(m_LocalRotation);

    // Repairs the father's side: if the father does not list this transform, it is appended.
    if (Transform* father = m_Father.Get())
        if (father->FindChild(this) == father->m_Children.end())
        {
            ObjectRefSlot<Transform> slot;
            slot.Set(this);
            father->m_Children.push_back(slot);
        }

    // The index only moves on when a child is kept, since erase shifts the rest down.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i].Get();
        if (child == nullptr)
        {
            VEZUD_LOG_AT("CheckConsistency: Transform child can't be loaded", LogMode::kError, GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        // A child whose own father is another transform is dropped from this list; its father link
        // is left as it is.
        if (child->m_Father.Get() != this)
        {
            m_Children.erase(m_Children.begin() + i);
            ErrorStringObject("CheckConsistency: Transform child has another parent", child);
            continue;
        }
        ++i;
    }
}

template <class TransferFunction> void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", 2048);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", 2048);
    transfer.Transfer(m_LocalScale, "m_LocalScale", 2048);
    // This runs on every transfer, including reads, so the scale kind follows the scale just read.
    RecalculateLocalScaleKind();
    // With kSkipHierarchyReferences set, the children and father are neither written nor read.
    if ((transfer.GetFlags() & kSkipHierarchyReferences) != 0)
        return;

    // The links are copied into PPtr values for the transfer. They are copied back only on read or
    // remap, the two cases that can change their instance IDs.
    std::vector<PPtr<Transform>> children(m_Children.size());
    for (size_t i = 0; i < m_Children.size(); ++i)
        children[i].SetInstanceID(m_Children[i].GetInstanceID());
    transfer.Transfer(children, "m_Children", 65601);
    PPtr<Transform> father(m_Father.GetInstanceID());
    transfer.Transfer(father, "m_Father", 65537);
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
    {
        // The list read in replaces the old one in full, count included.
        m_Children.resize(children.size());
        for (size_t i = 0; i < children.size(); ++i)
            m_Children[i].SetInstanceID(children[i].GetInstanceID());
        m_Father.SetInstanceID(father.GetInstanceID());
    }
}
IMPLEMENT_OBJECT_SERIALIZE(Transform)
IMPLEMENT_OBJECT_CLASS(Transform)

// ---- local pose ------------------------------------------------------------------------------

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    m_LocalRotation = QuaternionNormalizeSafe(rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalRotationUnnormalized(const Quaternionf& rotation)
{
    // The rotation is stored as given; later math assumes unit length.
    m_LocalRotation = rotation;
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    RecalculateLocalScaleKind();
    // A scale change also sends the position and rotation bits.
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    m_LocalRotation = QuaternionNormalizeSafe(rotation);
    m_LocalPosition = position;
    m_LocalScale = scale;
    RecalculateLocalScaleKind();
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    // Each axis is turned from degrees into radians. SetLocalRotation then normalizes the result
    // and notifies.
    SetLocalRotation(EulerToQuaternion(Vector3f(Deg2Rad(degrees.x), Deg2Rad(degrees.y), Deg2Rad(degrees.z))));
}

Vector3f Transform::GetLocalEulerAngles() const
{
    const Vector3f euler = QuaternionToEuler(QuaternionNormalizeSafe(m_LocalRotation));
    return Vector3f(Rad2Deg(euler.x), Rad2Deg(euler.y), Rad2Deg(euler.z));
}

void Transform::RotateLocal(const Vector3f& unitAxis, float radians)
{
    // The axis rotation multiplies on the left, so unitAxis is taken in the father's frame and
    // applied after the current rotation. unitAxis must already be unit length.
    m_LocalRotation = Normalize(AxisAngleToQuaternion(unitAxis, radians) * m_LocalRotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::RotateAroundLocal(const Vector3f& axis, float radians)
{
    // Axes with squared length of 1e-5 or less are ignored; others are normalized before
    // RotateLocal.
    if (SqrMagnitude(axis) > 1e-5F)
        RotateLocal(Normalize(axis), radians);
}

void Transform::RotateAround(const Vector3f& worldAxis, float radians)
{
    // The world axis is brought into this transform's frame with the inverse world rotation.
    // Multiplying on the right then turns about that same world axis.
    const Vector3f local = InverseTransformDirection(worldAxis);
    if (SqrMagnitude(local) <= 1e-5F)
        return;
    m_LocalRotation = Normalize(m_LocalRotation * AxisAngleToQuaternion(Normalize(local), radians));
    SendTransformChanged(kRotationChanged);
}

// ---- world quantities ------------------------------------------------------------------------

Vector3f Transform::GetPosition() const
{
    Vector3f p = m_LocalPosition;
    // Each ancestor scales, rotates and then translates the point. For example, a father at
    // (10,0,0) with scale 2 takes local (1,0,0) to (12,0,0).
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
        p = a->m_LocalPosition + RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p));
    return p;
}

Quaternionf Transform::GetRotation() const
{
    Quaternionf r = m_LocalRotation;
    // Father rotations compose on the left; scale does not enter the result.
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
        r = a->m_LocalRotation * r;
    return r;
}

void Transform::GetWorldPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        position = a->m_LocalPosition + RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, position));
        rotation = a->m_LocalRotation * rotation;
    }
}

int Transform::GetWorldPositionRotationAndScaleKind(Vector3f& position, Quaternionf& rotation) const
{
    int bits = m_LocalScaleKind;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
        bits |= a->m_LocalScaleKind;
    GetWorldPositionAndRotation(position, rotation);
    return NormalizeScaleKind(bits, *this);
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f p = point;
    // Starts with this transform's own TRS, so TransformPoint of the origin equals GetPosition.
    for (const Transform* t = this; t != nullptr; t = t->GetParent())
        p = t->m_LocalPosition + RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, p));
    return p;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    // The father's inverse is applied first, by recursion up the chain; then this level's
    // translation, rotation and scale are undone in that order.
    Vector3f q = ParentInverseTransformPoint(point);
    q = RotateVectorByQuat(Conjugate(m_LocalRotation), q - m_LocalPosition);
    if (m_LocalScaleKind != kNoScaleTransform)
        q = Scale(q, ReciprocalScale(m_LocalScale));
    return q;
}

Vector3f Transform::ParentInverseTransformPoint(const Vector3f& point) const
{
    const Transform* father = GetParent();
    return father != nullptr ? father->InverseTransformPoint(point) : point;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    // Only the world rotation is applied, so scale has no effect on directions.
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    const Matrix3x3f local = RotationAndScale(m_LocalRotation, m_LocalScale);
    const Transform* father = GetParent();
    // Recursion up the chain: father's world rotation-and-scale times this local one.
    return father != nullptr ? Multiply(father->GetWorldRotationAndScale(), local) : local;
}

Matrix3x3f Transform::GetWorldScaleMatrix3x3() const
{
    // Removing the world rotation leaves the scale part. Skew from rotated non-uniform fathers
    // shows up off the diagonal.
    return Multiply(RotationMatrix(Conjugate(GetRotation())), GetWorldRotationAndScale());
}

Vector3f Transform::GetLossyScale() const
{
    const Matrix3x3f m = GetWorldScaleMatrix3x3();
    // Only the diagonal is kept, so off-diagonal skew is dropped.
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

int Transform::GetLocalTRSMatrix(Matrix4x4f& out) const
{
    // The scale multiply is skipped for no-scale kinds. The return value is the local kind alone.
    if (m_LocalScaleKind == kNoScaleTransform)
        out.SetTR(m_LocalPosition, m_LocalRotation);
    else
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    return m_LocalScaleKind;
}

const Matrix4x4f& Transform::GetLocalToWorldMatrix()
{
    if (!m_HasCachedMatrix)
    {
        Matrix4x4f unused;
        // Only the side effect of filling the cache is needed here.
        ComputeLocalToWorldAndScaleKind(unused);
    }
    return m_CachedLocalToWorld;
}

int Transform::ComputeLocalToWorldAndScaleKind(Matrix4x4f& out)
{
    if (m_HasCachedMatrix)
    {
        out = m_CachedLocalToWorld;
        return m_CachedTransformType;
    }
    // Collects this transform and up to 30 uncached ancestors, stopping at the first cached one,
    // which becomes the anchor.
    Transform* chain[kMaxChainSlice];
    int count = 0;
    chain[count++] = this;
    Transform* next = GetParent();
    while (next != nullptr && !next->m_HasCachedMatrix && count < kMaxChainSlice)
    {
        chain[count++] = next;
        next = next->GetParent();
    }
    Transform* anchor = next;
    int bits = 0;
    // When the slice is full and more of the chain continues above, the anchor may still be
    // uncached. ComputeLocalToWorldIteratively fills its cache by a plain loop, so the products
    // below can read it. For example, a 40-deep uncached chain does this for the 31st ancestor.
    if (count == kMaxChainSlice && anchor != nullptr)
    {
        Matrix4x4f anchorMatrix;
        bits = anchor->ComputeLocalToWorldIteratively(anchorMatrix);
    }
    Transform* above = anchor;
    // The walk runs from the top of the slice down. Each product reads the matrix just cached on
    // the transform above, so the order matters.
    for (int i = count - 1; i >= 0; --i)
    {
        Transform& t = *chain[i];
        Matrix4x4f local;
        const int localKind = t.GetLocalTRSMatrix(local);
        if (above != nullptr)
        {
            // A 3x4 product: only the affine part is combined.
            MultiplyMatrices3x4(above->m_CachedLocalToWorld, local, t.m_CachedLocalToWorld);
            // bits keeps gathering down the slice, so each transform's kind includes every level
            // above it.
            bits |= above->m_CachedTransformType | localKind;
        }
        else
        {
            t.m_CachedLocalToWorld = local;
            bits |= localKind;
        }
        // Normalized per transform, so each one walks its own chain for the lossy scale.
        t.m_CachedTransformType = static_cast<UInt8>(NormalizeScaleKind(bits, t));
        t.m_HasCachedMatrix = 1;
        above = &t;
    }
    out = m_CachedLocalToWorld;
    return m_CachedTransformType;
}

int Transform::ComputeLocalToWorldIteratively(Matrix4x4f& out)
{
    if (m_HasCachedMatrix)
    {
        out = m_CachedLocalToWorld;
        return m_CachedTransformType;
    }
    int bits = GetLocalTRSMatrix(out);
    // Multiplies upward until the first cached ancestor. Only this transform's cache is filled,
    // not those of the ancestors passed.
    for (Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        if (a->m_HasCachedMatrix)
        {
            out = Multiply(a->m_CachedLocalToWorld, out);
            bits |= a->m_CachedTransformType;
            break;
        }
        Matrix4x4f local;
        bits |= a->GetLocalTRSMatrix(local);
        out = Multiply(local, out);
    }
    m_CachedLocalToWorld = out;
    m_CachedTransformType = static_cast<UInt8>(NormalizeScaleKind(bits, *this));
    m_HasCachedMatrix = 1;
    // The value returned is the bits before normalization; the cached type is normalized.
    return bits;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f m;
    // Builds the inverse translation and rotation, then the inverse scale on the left, then the
    // father's world-to-local on the right, by recursion up the chain.
    m.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_LocalScaleKind != kNoScaleTransform)
    {
        Matrix4x4f scale;
        scale.SetScale(ReciprocalScale(m_LocalScale));
        m = Multiply(scale, m);
    }
    if (const Transform* father = GetParent())
        m = Multiply(m, father->GetWorldToLocalMatrix());
    return m;
}

Matrix4x4f Transform::GetRigidLocalToWorldMatrix() const
{
    Vector3f position;
    Quaternionf rotation;
    // Scale is left out: only world position and rotation are used.
    GetWorldPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}

Matrix4x4f Transform::GetRigidWorldToLocalMatrix() const
{
    Vector3f position;
    Quaternionf rotation;
    GetWorldPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTRInverse(position, rotation);
    return m;
}

int Transform::GetScaleMatrix(Matrix4x4f& out)
{
    Matrix4x4f world;
    const int kind = ComputeLocalToWorldAndScaleKind(world);
    // With no scale bits the scale part is the identity; otherwise it is the rigid inverse times
    // the full world matrix.
    if (kind & (kUniformScaleTransform | kNonUniformScaleTransform))
    {
        out = Multiply(GetRigidWorldToLocalMatrix(), world);
        // The translation column is zeroed so only rotation-free scale and skew remain.
        out[12] = out[13] = out[14] = 0.0F;
    }
    else
        out.SetIdentity();
    return kind;
}

int Transform::GetSplitLocalToWorldMatrix(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix, float& uniformScale) const
{
    // uniformScale is the product of the x scales up the chain. For example, a father at 2 and a
    // child at 3 give 6.
    uniformScale = m_LocalScale.x;
    int bits = GetLocalTRSMatrix(matrix);
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        Matrix4x4f local;
        bits |= a->GetLocalTRSMatrix(local);
        matrix = Multiply(local, matrix);
        uniformScale *= a->m_LocalScale.x;
    }
    // Without non-uniform scale, matrix keeps the full product and the bits are returned
    // unnormalized.
    if (!(bits & kNonUniformScaleTransform))
    {
        scaleMatrix.SetIdentity();
        return bits;
    }
    const int result = NormalizeScaleKind(bits & ~kUniformScaleTransform, *this);
    scaleMatrix = Multiply(GetRigidWorldToLocalMatrix(), matrix);
    scaleMatrix[12] = scaleMatrix[13] = scaleMatrix[14] = 0.0F;
    // With non-uniform scale, matrix becomes rigid, the scale moves into scaleMatrix, and
    // uniformScale is reset to 1.
    matrix = GetRigidLocalToWorldMatrix();
    uniformScale = 1.0F;
    return result;
}

// ---- world setters ---------------------------------------------------------------------------

void Transform::SetPosition(const Vector3f& position)
{
    // The world point is converted into the father's local space; scale and rotation are left as
    // they are.
    m_LocalPosition = ParentInverseTransformPoint(position);
    SendTransformChanged(kPositionChanged);
}

void Transform::SetPositionSilently(const Vector3f& position)
{
    // No notification is sent and no cache is cleared. GetLocalToWorldMatrix keeps its cached
    // value until something clears it.
    m_LocalPosition = ParentInverseTransformPoint(position);
}

void Transform::SetPositionWithLocalOffset(const Vector3f& target, const Vector3f& localOffset)
{
    // Moves the transform so that the point at localOffset lands on target, measured with the
    // current pose.
    SetPosition(target + (TransformPoint(localOffset) - GetPosition()));
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    const Transform* father = GetParent();
    // The father's world rotation is removed on the left; scale is not taken into account.
    m_LocalRotation =
        QuaternionNormalizeSafe(father != nullptr ? Conjugate(father->GetRotation()) * rotation : rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetRotationUnnormalized(const Quaternionf& rotation)
{
    const Transform* father = GetParent();
    m_LocalRotation = father != nullptr ? Conjugate(father->GetRotation()) * rotation : rotation;
    SendTransformChanged(kRotationChanged);
}

void Transform::SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation)
{
    const Transform* father = GetParent();
    m_LocalPosition = ParentInverseTransformPoint(position);
    m_LocalRotation =
        QuaternionNormalizeSafe(father != nullptr ? Conjugate(father->GetRotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationSilently(position, rotation);
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale)
{
    // Local scale is set to 1 first, so the product below holds only the father's rotation and
    // scale and the local rotation. The local scale is then solved as the diagonal of its inverse
    // times the target. For example, identity rotations and a target of diag(2,3,4) give (2,3,4);
    // off-diagonal terms are dropped.
    m_LocalScale = Vector3f(1, 1, 1);
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();
    const Matrix3x3f s = Multiply(inverse, worldRotationAndScale);
    m_LocalScale = Vector3f(s.Get(0, 0), s.Get(1, 1), s.Get(2, 2));
    RecalculateLocalScaleKind();
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

// ---- hierarchy -------------------------------------------------------------------------------

bool Transform::SetParent(Transform* parent, int options)
{
    const GameObject* own = GetGameObjectPtr();
    if (own != nullptr && own->IsDestroying())
        return false;
    if (parent != nullptr)
    {
        const GameObject* other = parent->GetGameObjectPtr();
        if (other != nullptr && other->IsDestroying())
            return false;
        // IsChildOf counts the transform itself, so this refuses both this transform and its
        // descendants as parent.
        if (parent->IsChildOf(this))
            return false;
    }

    // The world pose is taken before the links change, so kWorldPositionStays can restore it
    // afterwards.
    Vector3f worldPosition;
    Quaternionf worldRotation;
    GetWorldPositionAndRotation(worldPosition, worldRotation);
    const Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();

    if (Transform* father = GetParent())
    {
        TransformList::iterator found = father->FindChild(this);
        if (found != father->m_Children.end())
            father->m_Children.erase(found);
    }
    if (parent != nullptr)
    {
        ObjectRefSlot<Transform> slot;
        slot.Set(this);
        parent->m_Children.push_back(slot);
    }
    // Both sides are updated before any restoring, so the setters below see the new father.
    m_Father.Set(parent);

    int mask = kPositionChanged | kRotationChanged | kScaleChanged | kParentingChanged;
    if (options & kWorldPositionStays)
    {
        // Rotation is set before scale because SetWorldRotationAndScale reads the local rotation.
        // Each setter sends its own message, so the final mask carries only the parenting bit.
        SetRotation(worldRotation);
        SetPosition(worldPosition);
        SetWorldRotationAndScale(worldRotationAndScale);
        mask = kParentingChanged;
    }
    SendTransformChanged(mask);
    InvalidateCachedMatrices();
    return true;
}

Transform* Transform::GetRoot()
{
    Transform* t = this;
    while (Transform* father = t->GetParent())
        t = father;
    return t;
}

bool Transform::IsChildOf(const Transform* other) const
{
    for (const Transform* t = this; t != nullptr; t = t->GetParent())
        if (t == other)
            return true;
    return false;
}

int Transform::GetDepth() const
{
    int depth = 0;
    // A root has depth 0.
    for (const Transform* t = GetParent(); t != nullptr; t = t->GetParent())
        ++depth;
    return depth;
}

Transform::TransformList::iterator Transform::FindChild(const Transform* child)
{
    // A linear scan comparing resolved pointers; the first match is returned.
    for (TransformList::iterator i = m_Children.begin(); i != m_Children.end(); ++i)
        if (i->Get() == child)
            return i;
    return m_Children.end();
}

void Transform::RemoveFromParent()
{
    Transform* father = GetParent();
    if (father == nullptr)
        return;
    TransformList& siblings = father->m_Children;
    // The last child is checked first, which avoids the scan. Only the father's list changes;
    // m_Father is left as it is.
    if (!siblings.empty() && siblings.back().Get() == this)
    {
        siblings.pop_back();
        return;
    }
    TransformList::iterator found = father->FindChild(this);
    if (found != siblings.end())
        siblings.erase(found);
}

void Transform::SendMessageToHierarchy(const MessageIdentifier& message, MessagePayload& data)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessage(message, data);
    // Recursion is as deep as the hierarchy, and the child count is read again after each message.
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = m_Children[i].Get())
            child->SendMessageToHierarchy(message, data);
}

namespace
{
// The subtree walks run on a stack of their own: hierarchies may be deeper than the thread's stack allows
// recursion. Each frame is a transform and the next of its children to visit; the child count is read again at
// every step, as a recursive walk would, because message handlers may change the hierarchy.
class SubtreeWalk
{
public:
    struct Frame
    {
        Transform* transform;
        size_t next;
    };
    SubtreeWalk() = default;
    SubtreeWalk(const SubtreeWalk&) = delete;
    SubtreeWalk& operator=(const SubtreeWalk&) = delete;

    void Push(Transform* transform)
    {
        // On the 33rd push the inline frames are copied to the heap. From then on the heap holds
        // every frame, even after pops bring the depth back under 32.
        if (m_Size == kInline && m_Heap.empty())
            m_Heap.assign(m_Inline, m_Inline + kInline);
        if (m_Heap.empty())
            m_Inline[m_Size] = Frame{transform, 0};
        else if (m_Size < m_Heap.size())
            m_Heap[m_Size] = Frame{transform, 0};
        else
            m_Heap.push_back(Frame{transform, 0});
        ++m_Size;
    }
    bool IsEmpty() const { return m_Size == 0; }
    // The reference stays valid only until the next Push, which may move the heap; the walk
    // fetches it again each round.
    Frame& Top() { return m_Heap.empty() ? m_Inline[m_Size - 1] : m_Heap[m_Size - 1]; }
    void Pop() { --m_Size; }

private:
    static constexpr size_t kInline = 32;
    Frame m_Inline[kInline];
    std::vector<Frame> m_Heap;
    size_t m_Size = 0;
};

// Visits every descendant of root depth first, a transform before its children; childrenOf gives a transform's
// child list (the walk runs outside the class).
template <class ChildrenOf, class Visit> void ForEachDescendant(Transform& root, ChildrenOf childrenOf, Visit visit)
{
    // A root without children needs no walk at all.
    if (childrenOf(root).empty())
        return;
    SubtreeWalk walk;
    walk.Push(&root);
    while (!walk.IsEmpty())
    {
        SubtreeWalk::Frame& frame = walk.Top();
        auto& children = childrenOf(*frame.transform);
        // The size is read every round, so children added during a visit are reached and removed
        // ones end the frame early.
        if (frame.next >= children.size())
        {
            walk.Pop();
            continue;
        }
        Transform* child = children[frame.next++].Get();
        // Slots that resolve to null are skipped but still advance the index.
        if (child == nullptr)
            continue;
        visit(*child);
        // Leaves are visited but never pushed.
        if (!childrenOf(*child).empty())
            walk.Push(child);
    }
}
} // namespace

// Called for every transform of a changed subtree: most game objects take no interest in the message.
inline void Transform::NotifyTransformChanged(int mask)
{
    // Cleared before the early return, so transforms without a game object still lose their cache.
    m_HasCachedMatrix = 0;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    int supported = gameObject->GetSupportedMessagesInternal();
    // Supported messages are worked out on demand when the game object has not cached them.
    if (supported == kSupportedMessagesNotComputed)
        supported = gameObject->GetSupportedMessages();
    if (supported & kSupportsTransformChanged)
    {
        MessagePayload data = MessagePayload::Int(mask);
        gameObject->SendMessage(kTransformChanged, data);
    }
}

void Transform::SendTransformChanged(int mask)
{
    NotifyTransformChanged(mask);
    if (m_Children.empty())
        return;
    // Depth first, a transform before its children; every descendant hears the mask with the position bit.
    const int descendantMask = mask | kPositionChanged;
    // The walk reads m_Children directly, which is why it is passed as a lambda.
    ForEachDescendant(
        *this, [](Transform & transform) -> auto& { return transform.m_Children; },
        [descendantMask](Transform& child) { child.NotifyTransformChanged(descendantMask); });
}

void Transform::InvalidateCachedMatrices()
{
    m_HasCachedMatrix = 0;
    if (m_Children.empty())
        return;
    // Only the cache flags are cleared; no message is sent.
    ForEachDescendant(
        *this, [](Transform & transform) -> auto& { return transform.m_Children; },
        [](Transform& child) { child.m_HasCachedMatrix = 0; });
}

Transform* Transform::FindChildByName(const char* name, size_t length)
{
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i].Get();
        if (child == nullptr)
            continue;
        const std::string childName = child->GetName();
        // Length and bytes must both match, since the segment is not null-terminated inside the
        // path. The first match in child order wins.
        if (childName.size() == length && std::memcmp(childName.data(), name, length) == 0)
            return child;
    }
    return nullptr;
}

namespace
{
// Keeps the process-wide nesting count of Find balanced on every return.
struct FindNestingScope
{
    FindNestingScope() { ++s_FindNesting; }
    ~FindNestingScope() { --s_FindNesting; }
};
} // namespace

Transform* Transform::Find(const char* path)
{
    // The scope counts this call before the check, and every nested Find adds one, so paths nested
    // more than 2000 deep answer null.
    FindNestingScope scope;
    if (s_FindNesting > kMaxFindNesting || path == nullptr)
        return nullptr;
    if (path[0] == '/')
        return FindByPathFromRoots(path);
    // ".." gives the father and "../rest" continues from it; ".." followed by any other character
    // is treated as a child name.
    if (path[0] == '.' && path[1] == '.')
    {
        if (path[2] == '/')
        {
            Transform* father = GetParent();
            return father != nullptr ? father->Find(path + 3) : nullptr;
        }
        if (path[2] == '\0')
            return GetParent();
    }
    const char* slash = std::strchr(path, '/');
    // For "a/b/c" this looks up "a", then calls Find("b/c") on it. A doubled slash makes the rest
    // start with '/', which is then searched from the roots.
    const size_t length = slash != nullptr ? size_t(slash - path) : std::strlen(path);
    Transform* child = FindChildByName(path, length);
    if (child == nullptr)
        return nullptr;
    return slash != nullptr ? child->Find(slash + 1) : child;
}

Transform* Transform::FindByPathFromRoots(const char* path)
{
    if (path == nullptr)
        return nullptr;
    // A leading slash accepts only root transforms; otherwise any transform whose game object name
    // starts the path may match.
    bool absolute = false;
    if (path[0] == '/')
    {
        absolute = true;
        ++path;
    }
    if (path[0] == '\0')
        return nullptr;
    const size_t pathLength = std::strlen(path);
    ActiveGameObjectListHeads& lists = ActiveGameObjectLists();
    // Tagged objects are tried before untagged ones, each in list order.
    ListHead<GameObject>* heads[2] = {&lists.tagged, &lists.untagged};
    for (ListHead<GameObject>* head : heads)
        for (ListNode<GameObject>& node : *head)
        {
            GameObject& gameObject = *node.GetData();
            const std::string name = gameObject.GetName();
            // The name only has to be a prefix of the path. For example, an object named Player
            // with path "Player2" goes on to look for a child named "2".
            if (name.size() > pathLength || std::memcmp(name.data(), path, name.size()) != 0)
                continue;
            Transform* transform =
                static_cast<Transform*>(gameObject.QueryComponentExact(Transform::GetClassIDStatic()));
            if (transform == nullptr || (absolute && transform->GetParent() != nullptr))
                continue;
            const char* rest = path + name.size();
            if (*rest == '/')
                ++rest;
            Transform* result = nullptr;
            // A path that names the object itself counts only when that object is active.
            if (*rest == '\0')
                result = gameObject.IsActive() ? transform : nullptr;
            else
                result = transform->Find(rest);
            // A candidate that fails to resolve moves on to the next one.
            if (result == nullptr)
                continue;
            GameObject* owner = result->GetGameObjectPtr();
            // An inactive owner ends the search with null; later candidates are not tried.
            return owner != nullptr && owner->IsActive() ? result : nullptr;
        }
    return nullptr;
}

// ---- boxes -----------------------------------------------------------------------------------

AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix)
{
    const Matrix3x3f absolute = Absolute(Matrix3x3f(matrix));
    // The centre is transformed as a point and the extent by the absolute linear part. For
    // example, a 45-degree turn about z takes extent (1,1,0) to about (1.414,1.414,0).
    return AABB(matrix.MultiplyPoint3(box.m_Center), absolute.MultiplyVector3(box.m_Extent));
}

AABB TransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    const Matrix3x3f rotationMatrix = RotationMatrix(rotation);
    // Rotation then translation, with no scale.
    return AABB(rotationMatrix.MultiplyVector3(box.m_Center) + position,
                Absolute(rotationMatrix).MultiplyVector3(box.m_Extent));
}

AABB InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    const Matrix3x3f rotationMatrix = RotationMatrix(Conjugate(rotation));
    // The inverse pose: subtract the position, then rotate by the conjugate.
    return AABB(rotationMatrix.MultiplyVector3(box.m_Center - position),
                Absolute(rotationMatrix).MultiplyVector3(box.m_Extent));
}

void EncapsulateAABB(AABB& box, const Vector3f& point)
{
    Vector3f lo = box.GetMin();
    Vector3f hi = box.GetMax();
    // A point already inside the box leaves it unchanged.
    lo = Vector3f(std::min(lo.x, point.x), std::min(lo.y, point.y), std::min(lo.z, point.z));
    hi = Vector3f(std::max(hi.x, point.x), std::max(hi.y, point.y), std::max(hi.z, point.z));
    box.m_Center = (lo + hi) * 0.5F;
    box.m_Extent = (hi - lo) * 0.5F;
}

void CalculateClosestPoint(const Vector3f& point, const AABB& box, Vector3f& closest, float& sqrDistance)
{
    const Vector3f lo = box.GetMin();
    const Vector3f hi = box.GetMax();
    // Each axis is clamped on its own, so a point inside the box is its own closest point at
    // distance 0. std::clamp needs min at or below max, so the extent must not be negative.
    closest =
        Vector3f(std::clamp(point.x, lo.x, hi.x), std::clamp(point.y, lo.y, hi.y), std::clamp(point.z, lo.z, hi.z));
    sqrDistance = SqrMagnitude(point - closest);
}

float CalculateSqrDistance(const Vector3f& point, const AABB& box)
{
    Vector3f closest;
    float sqrDistance;
    // Only the distance is kept; the closest point is dropped.
    CalculateClosestPoint(point, box, closest, sqrDistance);
    return sqrDistance;
}
