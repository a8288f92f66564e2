#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;

// A shape made from a mesh: a triangle mesh or, with convex set, its convex hull. Unscaled, it uses the mesh's
// shared cooked form; any scale, or a mesh changed after its shared form was made, cooks a private copy with the
// scale baked in, which the collider releases with its shape. It listens to the mesh while its shape uses it.
class MeshCollider : public Collider
{
    DECLARE_OBJECT_CLASS(MeshCollider, Collider, 64, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshCollider(MemoryLabel label, ObjectCreationMode mode);
    ~MeshCollider() override;

    static void InitializeClass();

    // Takes the mesh filter's mesh when none is set.
    void ResetToDefaults() override;
    void OnAfterLoad(int mode) override;
    void ReleaseShape() override;
    void RebuildShape() override;
    void HandleTransformChange(int mask) override;

    // Rebuilds an existing shape.
    void SetConvex(bool convex);
    void SetSmoothSphereCollisions(bool smooth);
    // Nothing when it is the mesh the shape was built from; otherwise stores it and builds when active and enabled.
    void SetSharedMesh(SInt32 meshInstanceID);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    bool GetConvex() const { return m_Convex; }
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    bool UsesSharedPhysicsMesh() const { return m_UsesSharedPhysicsMesh; }
    SInt32 GetBuiltFromMesh() const { return m_BuiltFromMesh; }

protected:
    void BuildShape(Rigidbody* ignoredRigidbody) override;
    // The scale is baked into the cooked mesh: a full rebuild.
    void ApplyScaledSize() override;

private:
    static void OnMeshDeleted(Object* receiver, int, MessagePayload&);
    void AttachPhysicsMesh(Physics::ConvexMesh* convex, Physics::TriangleMesh* triangles, Rigidbody* ignoredRigidbody);
    // Takes the shape's mesh and releases the shape, keeping the mesh.
    void ReleaseShapeKeepingMesh(Physics::ConvexMesh*& convex, Physics::TriangleMesh*& triangles);

    bool m_SmoothSphereCollisions;
    bool m_Convex;
    bool m_UsesSharedPhysicsMesh;
    PPtr<Mesh> m_Mesh;
    SInt32 m_BuiltFromMesh;
    ListNode<Object> m_MeshNode;
};
