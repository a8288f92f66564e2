/*
 * Implements a capsule collider with a radius, a full height that includes the caps, a direction
 * axis and a local centre. GetScaledRadiusAndHeight turns the stored values into the physics
 * sizes. GetShapeWorldMatrix combines the transformed centre with the transform's rotation and
 * GetDirectionRotation. Shape building, body pose and bounds all go through these two helpers. The
 * setters write the field first and touch the shape only when it exists, which lets OnAfterLoad
 * re-apply loaded values through them.
 */
#include "Runtime/Dynamics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_OBJECT_CLASS(CapsuleCollider)

CapsuleCollider::CapsuleCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_Radius(0.5F)
    , m_Height(1.0F)
    , m_Direction(1)
    , m_Center(0.0F, 0.0F, 0.0F)
{
}

template <class TransferFunction> void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius", kScriptField);
    transfer.Transfer(m_Height, "m_Height", kScriptField);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}
IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)

void CapsuleCollider::ResetToDefaults()
{
    m_Radius = 0.5F;
    m_Height = 1.0F;
    m_Direction = 1;
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
}

void CapsuleCollider::ResetToSurroundings()
{
    AABB bounds;
    if (GetSurroundingLocalBounds(bounds))
    {
        // This always fits along Y whatever m_Direction is: the radius is the larger horizontal
        // half-extent and the height is the full vertical extent; e.g. extents (0.4, 1, 0.6) give
        // radius 0.6 and height 2.
        SetRadius(std::max(bounds.m_Extent.x, bounds.m_Extent.z));
        SetHeight(bounds.m_Extent.y * 2.0F);
        SetCenter(bounds.m_Center);
        return;
    }
    SetRadius(0.5F);
    SetHeight(1.0F);
    SetCenter(Vector3f(0.0F, 0.0F, 0.0F));
}

void CapsuleCollider::OnAfterLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        SetDirection(m_Direction);
    }
    Collider::OnAfterLoad(mode);
}

void CapsuleCollider::GetScaledRadiusAndHeight(float& radius, float& height)
{
    Transform* transform = GetTransformPtr();
    const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0F, 1.0F, 1.0F);
    // The two cap hemispheres are subtracted from the full height, and each result is clamped to
    // 0.00001 so the shape never gets a zero or negative size. E.g. scale (1, 2, 3), radius 0.5,
    // height 4: radius = 3 × 0.5 = 1.5, and height = 8 − 3 = 5.
    radius = std::max(std::fabs(scale.x), std::fabs(scale.z)) * m_Radius;
    height = std::max(std::max(std::fabs(m_Height * scale.y), 0.00001F) - 2.0F * radius, 0.00001F);
    // The radius is clamped only after the height has used it.
    radius = std::max(radius, 0.00001F);
}

Quaternionf CapsuleCollider::GetDirectionRotation() const
{
    // The rotation lays the shape's Y axis along the chosen axis: 90° about Z for X and 90° about
    // X for Z. Any other value, including 1, rotates 180° about X, which keeps the axis on Y.
    if (m_Direction == 0)
        return AxisAngleToQuaternion(Vector3f(0.0F, 0.0F, 1.0F), Deg2Rad(90.0F));
    if (m_Direction == 2)
        return AxisAngleToQuaternion(Vector3f(1.0F, 0.0F, 0.0F), Deg2Rad(90.0F));
    return AxisAngleToQuaternion(Vector3f(1.0F, 0.0F, 0.0F), Deg2Rad(180.0F));
}

Matrix4x4f CapsuleCollider::GetShapeWorldMatrix()
{
    Matrix4x4f matrix;
    Transform* transform = GetTransformPtr();
    // Without a transform the matrix is returned as it was default-constructed.
    if (transform != nullptr)
        matrix.SetTR(transform->TransformPoint(m_Center), transform->GetRotation() * GetDirectionRotation());
    return matrix;
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    float r, h;
    // Both values are computed, but only the scaled radius is applied here.
    GetScaledRadiusAndHeight(r, h);
    m_Shape->SetRadius(r);
    UpdateRigidbodyMass();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    if (m_Shape == nullptr)
        return;
    float r, h;
    GetScaledRadiusAndHeight(r, h);
    m_Shape->SetHeight(h);
    UpdateRigidbodyMass();
}

void CapsuleCollider::SetDirection(int direction)
{
    m_Direction = direction;
    // Changing the direction alters only the pose, so it goes through the transform-change path
    // with the offset flag rather than resizing the shape.
    HandleTransformChange(kOffsetChanged);
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    HandleTransformChange(kOffsetChanged | 3);
}

void CapsuleCollider::BuildShape(Rigidbody* ignoredRigidbody)
{
    if (m_Shape != nullptr)
        ReleaseShape();
    Physics::ShapeDesc desc;
    desc.type = Physics::kShapeCapsule;
    GetScaledRadiusAndHeight(desc.radius, desc.height);
    AttachShape(desc, true, ignoredRigidbody);
}

void CapsuleCollider::ApplyScaledSize()
{
    float r, h;
    GetScaledRadiusAndHeight(r, h);
    m_Shape->SetRadius(r);
    m_Shape->SetHeight(h);
}

bool CapsuleCollider::ComputeBodyPose(Transform&, Transform& body, Matrix4x4f& out)
{
    // The body's rigid world-to-local matrix times the shape's world pose gives the shape's pose
    // relative to the rigidbody. A non-finite result is reported and the method returns false.
    const Matrix4x4f toBody = body.GetRigidWorldToLocalMatrix();
    MultiplyMatrices3x4(toBody, GetShapeWorldMatrix(), out);
    if (IsFinitePose(out))
        return true;
    ErrorString("Invalid parameter because it was infinity or nan.");
    return false;
}

void CapsuleCollider::PlaceStaticShape()
{
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    // The static actor moves, its shape stays at the actor's origin.
    const Vector3f position = transform->TransformPoint(m_Center);
    const Quaternionf rotation = transform->GetRotation() * GetDirectionRotation();
    Physics::Actor& actor = m_Shape->GetActor();
    actor.SetGlobalPosition(Physics::Vec3{position.x, position.y, position.z});
    actor.SetGlobalOrientationQuat(Physics::Quat{rotation.x, rotation.y, rotation.z, rotation.w});
}

void CapsuleCollider::HandleTransformChange(int mask)
{
    MoveShapeAfterTransformChange(mask);
    if (m_Shape != nullptr && (mask & 8) != 0)
        ApplyScaledSize();
}

AABB CapsuleCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    float r, h;
    GetScaledRadiusAndHeight(r, h);
    const Matrix4x4f world = GetShapeWorldMatrix();
    // The ends of the inner cylinder, at ±h/2 on the shape's Y, are taken to world space. Their
    // box, widened by the radius on every axis, bounds the capsule. E.g. ends (0, 0, 0) and (0, 2,
    // 0) with r = 0.5 give centre (0, 1, 0) and extent (0.5, 1.5, 0.5).
    const Vector3f top = world.MultiplyPoint3(Vector3f(0.0F, h * 0.5F, 0.0F));
    const Vector3f bottom = world.MultiplyPoint3(Vector3f(0.0F, -h * 0.5F, 0.0F));
    const Vector3f low(std::min(top.x, bottom.x), std::min(top.y, bottom.y), std::min(top.z, bottom.z));
    const Vector3f high(std::max(top.x, bottom.x), std::max(top.y, bottom.y), std::max(top.z, bottom.z));
    return AABB((low + high) * 0.5F, (high - low) * 0.5F + Vector3f(r, r, r));
}

Physics::CCDSkeleton* CapsuleCollider::BuildCCDSkeleton(float scale)
{
    Physics::SDK* sdk = PhysicsManager::GetSDK();
    if (sdk == nullptr)
        return nullptr;
    // The stored radius and half the stored height are multiplied by the given scale; the
    // transform's scale is ignored. The ten points are a bottom tip, a ring of four at -h, a ring
    // of four at +h and a top tip.
    const float r = m_Radius * scale, h = m_Height * 0.5F * scale;
    const float points[10 * 3] = {0,  -r - h, 0, -r, -h, 0,  0, -h, -r, r, -h, 0, 0, -h,    r,
                                  -r, h,      0, 0,  h,  -r, r, h,  0,  0, h,  r, 0, r + h, 0};
    // Sixteen triangles: a fan of four from the bottom tip, eight around the sides between the
    // rings, and a fan of four to the top tip.
    static const UInt32 kTriangles[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3,
                                        3, 7, 8, 3, 8, 4, 4, 8, 5, 4, 5, 1, 9, 6, 5, 9, 7, 6, 9, 8, 7, 9, 5, 8};
    Physics::SimpleTriangleMesh mesh;
    mesh.numVertices = 10;
    mesh.numTriangles = 16;
    mesh.points = points;
    mesh.triangles = kTriangles;
    return sdk->CreateCCDSkeleton(mesh);
}
