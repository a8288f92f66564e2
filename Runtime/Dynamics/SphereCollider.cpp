/*
 * Keeps a sphere collider's local radius and centre and mirrors them onto a physics-layer sphere
 * shape. The shape's radius is the stored radius times the largest absolute axis of the
 * transform's lossy scale. SetRadius and SetCenter store the value first and touch the shape only
 * when one exists, so values set earlier are picked up when BuildShape sizes a new shape.
 * Transform changes go through HandleTransformChange, which moves the shape and re-derives its
 * radius when bit 8 of the mask is set. BuildCCDSkeleton builds a separate six-point octahedron
 * from the unscaled radius times a given factor.
 */
#include "Runtime/Dynamics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"

IMPLEMENT_OBJECT_CLASS(SphereCollider)

SphereCollider::SphereCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_Radius(0.5F)
    , m_Center(0.0F, 0.0F, 0.0F)
{
}

template <class TransferFunction> void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // These fields follow the base Collider's data, so the order of the two calls is part of the
    // stored layout.
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius", kScriptField);
    transfer.Transfer(m_Center, "m_Center");
}
IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)

void SphereCollider::ResetToDefaults()
{
    m_Radius = 0.5F;
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
}

void SphereCollider::ResetToSurroundings()
{
    AABB bounds;
    // The radius is the largest half-extent of the surrounding bounds, centred on the bounds'
    // centre. For example, extents (1, 3, 2) give radius 3. Without bounds it falls back to the
    // constructor defaults.
    if (GetSurroundingLocalBounds(bounds))
    {
        SetRadius(std::max({bounds.m_Extent.x, bounds.m_Extent.y, bounds.m_Extent.z}));
        SetCenter(bounds.m_Center);
        return;
    }
    SetRadius(0.5F);
    SetCenter(Vector3f(0.0F, 0.0F, 0.0F));
}

void SphereCollider::OnAfterLoad(int mode)
{
    // Only a live shape needs the loaded values pushed in through the setters. Without a shape,
    // BuildShape reads the fields later.
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Collider::OnAfterLoad(mode);
}

float SphereCollider::GetScaledRadius()
{
    Transform* transform = GetTransformPtr();
    // A collider with no transform is treated as unscaled.
    const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0F, 1.0F, 1.0F);
    // Scale counts by magnitude. For example, scale (-2, 1, 0.5) with radius 0.5 gives 2 × 0.5 =
    // 1. The floor keeps the result positive even for a zero radius or zero scale.
    const float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return std::max(std::fabs(largest * m_Radius), 0.00001F);
}

void SphereCollider::SetRadius(float radius)
{
    m_Radius = radius;
    // Before the shape exists only the field changes.
    if (m_Shape == nullptr)
        return;
    ApplyScaledSize();
    // Runs after the resize, so the mass update follows the new radius.
    UpdateRigidbodyMass();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // The centre change is passed on as a transform change carrying kOffsetChanged plus bits 1 and
    // 2, so the shape is repositioned by the same path as a moved object.
    HandleTransformChange(kOffsetChanged | 3);
}

void SphereCollider::BuildShape(Rigidbody* ignoredRigidbody)
{
    // A rebuild releases the old shape before attaching a new one sized from the current scaled
    // radius.
    if (m_Shape != nullptr)
        ReleaseShape();
    Physics::ShapeDesc desc;
    desc.type = Physics::kShapeSphere;
    desc.radius = GetScaledRadius();
    AttachShape(desc, true, ignoredRigidbody);
}

void SphereCollider::ApplyScaledSize()
{
    m_Shape->SetRadius(GetScaledRadius());
}

bool SphereCollider::ComputeBodyPose(Transform& own, Transform& body, Matrix4x4f& out)
{
    return ComputeBodyPoseWithOffset(own, body, m_Center, out);
}

void SphereCollider::PlaceStaticShape()
{
    PlaceStaticShapeWithOffset(m_Center);
}

void SphereCollider::HandleTransformChange(int mask)
{
    MoveShapeAfterTransformChange(mask);
    // The radius is re-derived from the current scale only when bit 8 is set and a shape exists.
    if (m_Shape != nullptr && (mask & 8) != 0)
        ApplyScaledSize();
}

AABB SphereCollider::GetBounds()
{
    Transform* transform = GetTransformPtr();
    // Without a shape or a transform, the base collider's bounds are returned.
    if (m_Shape == nullptr || transform == nullptr)
        return Collider::GetBounds();
    const float r = GetScaledRadius();
    // This is a cube around the world-space centre whose half-size is the scaled radius. For
    // example, radius 0.5 at uniform scale 2 gives half-extents (1, 1, 1).
    return AABB(transform->TransformPoint(m_Center), Vector3f(r, r, r));
}

Physics::CCDSkeleton* SphereCollider::BuildCCDSkeleton(float scale)
{
    Physics::SDK* sdk = PhysicsManager::GetSDK();
    if (sdk == nullptr)
        return nullptr;
    // Uses the raw radius times the given factor rather than GetScaledRadius, and the centre is
    // added unscaled.
    const float r = m_Radius * scale;
    // Index 0 is the -Y pole, indices 1 to 4 go round the equator (-X, -Z, +X, +Z), and index 5 is
    // the +Y pole.
    const Vector3f corners[6] = {{0, -r, 0}, {-r, 0, 0}, {0, 0, -r}, {r, 0, 0}, {0, 0, r}, {0, r, 0}};
    float points[6 * 3];
    for (int i = 0; i < 6; ++i)
    {
        points[i * 3] = corners[i].x + m_Center.x;
        points[i * 3 + 1] = corners[i].y + m_Center.y;
        points[i * 3 + 2] = corners[i].z + m_Center.z;
    }
    // Four triangles fan from point 0 round the equator and four from point 5 in the opposite
    // order, closing an octahedron.
    static const UInt32 kTriangles[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4};
    Physics::SimpleTriangleMesh mesh;
    mesh.numVertices = 6;
    mesh.numTriangles = 8;
    mesh.points = points;
    mesh.triangles = kTriangles;
    // points lives on this function's stack, so the mesh description is valid only during this
    // call.
    return sdk->CreateCCDSkeleton(mesh);
}
