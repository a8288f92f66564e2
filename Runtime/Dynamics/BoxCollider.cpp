/*
 * Implements a box collider that serializes a full size and a local centre and keeps a physics box
 * shape in step with them. The shape's half-extents are the size scaled by the transform's lossy
 * scale. SetSize and SetCenter write the field first and touch the physics shape only when one
 * exists, so they can run before BuildShape. OnAfterLoad pushes loaded values through those
 * setters. BuildShape replaces any shape already present, and BuildCCDSkeleton returns a
 * twelve-triangle box mesh in the collider's local frame.
 */
#include "Runtime/Dynamics/BoxCollider.h"

#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"

IMPLEMENT_OBJECT_CLASS(BoxCollider)

BoxCollider::BoxCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_Center(0.0F, 0.0F, 0.0F)
    , m_Size(1.0F, 1.0F, 1.0F)
{
}

template <class TransferFunction> void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size", kScriptField);
    transfer.Transfer(m_Center, "m_Center");
}
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)

void BoxCollider::ResetToDefaults()
{
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    m_Size = Vector3f(1.0F, 1.0F, 1.0F);
}

void BoxCollider::ResetToSurroundings()
{
    AABB bounds;
    if (GetSurroundingLocalBounds(bounds))
    {
        // The extent is half the box, so doubling it gives the full size; e.g. an extent of (0.5,
        // 1, 0.25) gives a size of (1, 2, 0.5).
        SetSize(bounds.m_Extent * 2.0F);
        SetCenter(bounds.m_Center);
        return;
    }
    SetSize(Vector3f(1.0F, 1.0F, 1.0F));
    SetCenter(Vector3f(0.0F, 0.0F, 0.0F));
}

void BoxCollider::OnAfterLoad(int mode)
{
    // Only a shape that is already built needs the loaded values pushed into it; without one,
    // BuildShape reads m_Size itself through GetScaledHalfSize.
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Collider::OnAfterLoad(mode);
}

Vector3f BoxCollider::GetScaledHalfSize()
{
    Transform* transform = GetTransformPtr();
    // Without a transform the size is used unscaled. fabs keeps each half-extent positive under a
    // mirrored scale; e.g. scale (-2, 1, 1) with size (1, 1, 1) gives (1, 0.5, 0.5).
    const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0F, 1.0F, 1.0F);
    return Vector3f(std::fabs(scale.x * m_Size.x * 0.5F), std::fabs(scale.y * m_Size.y * 0.5F),
                    std::fabs(scale.z * m_Size.z * 0.5F));
}

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = size;
    if (m_Shape == nullptr)
        return;
    // The shape's dimensions are resized first, and then the attached rigidbody's mass is
    // refreshed.
    ApplyScaledSize();
    UpdateRigidbodyMass();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // The centre goes through the transform-change path, so the shape moves to the new offset the
    // same way it follows a moved transform.
    HandleTransformChange(kOffsetChanged | 3);
}

void BoxCollider::BuildShape(Rigidbody* ignoredRigidbody)
{
    if (m_Shape != nullptr)
        ReleaseShape();
    // The half-extents are read after the old shape is released, so the new shape reflects the
    // current size and scale.
    const Vector3f half = GetScaledHalfSize();
    Physics::ShapeDesc desc;
    desc.type = Physics::kShapeBox;
    desc.dimensions = Physics::Vec3{half.x, half.y, half.z};
    AttachShape(desc, true, ignoredRigidbody);
}

void BoxCollider::ApplyScaledSize()
{
    const Vector3f half = GetScaledHalfSize();
    m_Shape->SetDimensions(Physics::Vec3{half.x, half.y, half.z});
}

bool BoxCollider::ComputeBodyPose(Transform& own, Transform& body, Matrix4x4f& out)
{
    return ComputeBodyPoseWithOffset(own, body, m_Center, out);
}

void BoxCollider::PlaceStaticShape()
{
    PlaceStaticShapeWithOffset(m_Center);
}

void BoxCollider::HandleTransformChange(int mask)
{
    MoveShapeAfterTransformChange(mask);
    if (m_Shape != nullptr && (mask & 8) != 0)
        ApplyScaledSize();
}

Physics::CCDSkeleton* BoxCollider::BuildCCDSkeleton(float scale)
{
    Physics::SDK* sdk = PhysicsManager::GetSDK();
    if (sdk == nullptr)
        return nullptr;
    // The corners use the stored size times the given scale, not the transform's scale, and are
    // offset by the centre.
    const float a = m_Size.x * 0.5F * scale, b = m_Size.y * 0.5F * scale, c = m_Size.z * 0.5F * scale;
    const Vector3f corners[8] = {{a, -b, -c},  {a, -b, c},  {a, b, -c},  {a, b, c},
                                 {-a, -b, -c}, {-a, -b, c}, {-a, b, -c}, {-a, b, c}};
    float points[8 * 3];
    for (int i = 0; i < 8; ++i)
    {
        points[i * 3] = corners[i].x + m_Center.x;
        points[i * 3 + 1] = corners[i].y + m_Center.y;
        points[i * 3 + 2] = corners[i].z + m_Center.z;
    }
    // Two triangles per face index the eight corners above, which gives the twelve triangles
    // declared below.
    static const UInt32 kTriangles[] = {0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3,
                                        4, 6, 7, 4, 7, 5, 1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6};
    Physics::SimpleTriangleMesh mesh;
    mesh.numVertices = 8;
    mesh.numTriangles = 12;
    mesh.points = points;
    mesh.triangles = kTriangles;
    return sdk->CreateCCDSkeleton(mesh);
}
