/*
 * Turns a mesh asset into a collider shape and keeps that shape in step with the mesh, the scale
 * and the flags. BuildShape uses either the mesh's shared collision mesh, or a privately cooked
 * one when the transform is scaled or the shared data is out of date, and records the choice in
 * m_UsesSharedPhysicsMesh; only private meshes are released through the SDK. Once a physics mesh
 * is obtained, the collider joins the mesh's user list through m_MeshNode, so the mesh-deleted
 * message releases the shape. m_BuiltFromMesh lets SetSharedMesh skip the mesh it already built
 * from, and the setters rebuild only a live shape.
 */
#include "Runtime/Dynamics/MeshCollider.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"

IMPLEMENT_OBJECT_CLASS(MeshCollider)

MeshCollider::MeshCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_SmoothSphereCollisions(false)
    , m_Convex(false)
    , m_UsesSharedPhysicsMesh(false)
    , m_BuiltFromMesh(0)
    , m_MeshNode(this)
{
}

MeshCollider::~MeshCollider()
{
    // Qualified, so this class's release runs and frees a private physics mesh.
    MeshCollider::ReleaseShape();
}

template <class TransferFunction> void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
    transfer.Transfer(m_Convex, "m_Convex");
    // Pads the stream after the two bools, before the mesh reference.
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}
IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)

void MeshCollider::InitializeClass()
{
    RegisterMessageHandler(GetClassIDStatic(), kDidDeleteMesh, &MeshCollider::OnMeshDeleted, kNoMessageParameter);
}

void MeshCollider::OnMeshDeleted(Object* receiver, int, MessagePayload&)
{
    // Delivered through the mesh's user list; drops a shape whose mesh is gone.
    static_cast<MeshCollider*>(receiver)->ReleaseShape();
}

void MeshCollider::ResetToDefaults()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    MeshFilter* filter = gameObject != nullptr ? gameObject->QueryComponent<MeshFilter>() : nullptr;
    // Takes the filter's mesh only when none is set; a rebuild follows only for a different ID on
    // an active game object.
    if (filter != nullptr && m_Mesh.IsNull())
    {
        const SInt32 mesh = filter->GetSharedMesh().GetInstanceID();
        if (mesh != m_Mesh.GetInstanceID())
        {
            m_Mesh.SetInstanceID(mesh);
            if (IsGameObjectActive())
                BuildShape(nullptr);
        }
    }
    m_SmoothSphereCollisions = false;
    m_Convex = false;
}

void MeshCollider::BuildShape(Rigidbody* ignoredRigidbody)
{
    // The old shape goes first, so its private mesh is freed before a new one is cooked.
    if (m_Shape != nullptr)
        ReleaseShape();
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr)
    {
        // With no mesh, 0 is recorded and no shape is left.
        m_BuiltFromMesh = 0;
        return;
    }
    m_BuiltFromMesh = mesh->GetInstanceID();
    // An empty mesh still records its ID, so SetSharedMesh with the same ID does not retry it.
    if (mesh->GetVertexCount() == 0 || mesh->GetTotalTriangleCount() == 0)
        return;
    Transform* transform = GetTransformPtr();
    Matrix4x4f scale;
    const int scaleKind = transform != nullptr ? transform->GetScaleMatrix(scale) : 0;
    CollisionMeshData& data = mesh->GetCollisionMeshData();
    Physics::ConvexMesh* convex = nullptr;
    Physics::TriangleMesh* triangles = nullptr;
    // Bits 2 and 4: a uniform or a non-uniform scale.
    if ((scaleKind & 6) != 0 || data.IsOutOfDate())
    {
        // Scaled geometry or stale data cannot use the shared mesh, so a private mesh is cooked
        // with the scale matrix.
        m_UsesSharedPhysicsMesh = false;
        if (m_Convex)
            convex = CollisionMeshData::CookConvexMesh(*mesh, scale, scaleKind);
        else
            triangles = CollisionMeshData::CookTriangleMesh(*mesh, scale, scaleKind);
    }
    else
    {
        m_UsesSharedPhysicsMesh = true;
        if (m_Convex)
            convex = data.GetSharedConvexMesh(*mesh);
        else
            triangles = data.GetSharedTriangleMesh(*mesh);
    }
    if (convex == nullptr && triangles == nullptr)
        return;
    // Removed first, so the node sits in only one mesh's user list.
    m_MeshNode.RemoveFromList();
    mesh->GetObjectUsers().PushBack(m_MeshNode);
    AttachPhysicsMesh(convex, triangles, ignoredRigidbody);
    // A private mesh no shape took is released here.
    if (m_Shape == nullptr && !m_UsesSharedPhysicsMesh)
    {
        Physics::SDK* sdk = PhysicsManager::GetSDK();
        if (convex != nullptr)
            sdk->ReleaseConvexMesh(*convex);
        if (triangles != nullptr)
            sdk->ReleaseTriangleMesh(*triangles);
    }
}

void MeshCollider::AttachPhysicsMesh(Physics::ConvexMesh* convex, Physics::TriangleMesh* triangles,
                                     Rigidbody* ignoredRigidbody)
{
    if (convex == nullptr && triangles == nullptr)
        return;
    Physics::ShapeDesc desc;
    desc.type = convex != nullptr ? Physics::kShapeConvex : Physics::kShapeTriangleMesh;
    desc.convexMesh = convex;
    desc.triangleMesh = triangles;
    desc.meshFlags = m_SmoothSphereCollisions ? Physics::kMeshSmoothSphereCollisions : 0;
    AttachShape(desc, true, ignoredRigidbody);
}

void MeshCollider::ReleaseShapeKeepingMesh(Physics::ConvexMesh*& convex, Physics::TriangleMesh*& triangles)
{
    // Both meshes are read before the base release drops the shape.
    convex = m_Shape->GetConvexMesh();
    triangles = m_Shape->GetTriangleMesh();
    Collider::ReleaseShape();
}

void MeshCollider::ReleaseShape()
{
    // Unlinked even without a shape, since BuildShape links the node before the shape is attached.
    m_MeshNode.RemoveFromList();
    if (m_Shape == nullptr)
        return;
    Physics::ConvexMesh* convex = nullptr;
    Physics::TriangleMesh* triangles = nullptr;
    ReleaseShapeKeepingMesh(convex, triangles);
    Physics::SDK* sdk = PhysicsManager::GetSDK();
    // Shared meshes belong to the mesh's collision data and stay; without an SDK, nothing is
    // released.
    if (m_UsesSharedPhysicsMesh || sdk == nullptr)
        return;
    if (convex != nullptr)
        sdk->ReleaseConvexMesh(*convex);
    if (triangles != nullptr)
        sdk->ReleaseTriangleMesh(*triangles);
}

void MeshCollider::RebuildShape()
{
    if (m_Shape == nullptr)
        return;
    Physics::ConvexMesh* convex = nullptr;
    Physics::TriangleMesh* triangles = nullptr;
    ReleaseShapeKeepingMesh(convex, triangles);
    // Reattaches the same physics meshes without cooking them again.
    AttachPhysicsMesh(convex, triangles, nullptr);
}

void MeshCollider::ApplyScaledSize()
{
    // A full BuildShape, since a scale change can switch between the shared and a private mesh.
    BuildShape(nullptr);
}

void MeshCollider::HandleTransformChange(int mask)
{
    // The offset bit is masked out before the shape is moved; with bit 8 set, a live shape is also
    // rebuilt.
    MoveShapeAfterTransformChange(mask & ~kOffsetChanged);
    if (m_Shape != nullptr && (mask & 8) != 0)
        ApplyScaledSize();
}

void MeshCollider::SetConvex(bool convex)
{
    m_Convex = convex;
    // Only a live shape is rebuilt; otherwise the field waits for the next build.
    if (m_Shape != nullptr)
        BuildShape(nullptr);
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth)
{
    m_SmoothSphereCollisions = smooth;
    if (m_Shape != nullptr)
        BuildShape(nullptr);
}

void MeshCollider::SetSharedMesh(SInt32 meshInstanceID)
{
    // Stored whatever was built: a collider without a shape still remembers a new mesh, or none.
    m_Mesh.SetInstanceID(meshInstanceID);
    // Skips the mesh last built from, including an empty mesh that gave no shape.
    if (meshInstanceID == m_BuiltFromMesh)
        return;
    if (IsGameObjectActive() && GetEnabled())
        BuildShape(nullptr);
}

void MeshCollider::OnAfterLoad(int mode)
{
    // Brings a live shape in line with the loaded fields, checking convexity, then smoothing, then
    // the mesh; after a rebuild m_BuiltFromMesh already matches, so SetSharedMesh does nothing.
    if (m_Shape != nullptr && m_Convex != m_Shape->Is(Physics::kShapeConvex))
        SetConvex(m_Convex);
    if (m_Shape != nullptr)
    {
        if (((m_Shape->GetMeshFlags() & Physics::kMeshSmoothSphereCollisions) != 0) != m_SmoothSphereCollisions)
            SetSmoothSphereCollisions(m_SmoothSphereCollisions);
        SetSharedMesh(m_Mesh.GetInstanceID());
    }
    Collider::OnAfterLoad(mode);
}
