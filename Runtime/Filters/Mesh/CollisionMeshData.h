#pragma once

#include "Platform/Physics/Physics.h"
#include "Runtime/Math/Matrix4x4.h"

class Mesh;

// The physics forms cooked from a mesh: the shared, unscaled triangle and convex meshes (each cooked on first
// request and released with the mesh) and whether the mesh changed after one of them was made. Scaled copies are
// cooked on demand and belong to the caller. Main thread only.
class CollisionMeshData
{
public:
    CollisionMeshData() = default;
    ~CollisionMeshData();
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;

    // The vertices or triangles changed.
    void SetDirty() { m_Dirty = true; }
    bool IsDirty() const { return m_Dirty; }
    // A shared form was made and the mesh changed since.
    bool IsOutOfDate() const { return m_Dirty && (m_TriangleMesh != nullptr || m_ConvexMesh != nullptr); }

    // Null without an SDK or when the cooking fails (it reports why).
    Physics::TriangleMesh* GetSharedTriangleMesh(const Mesh& mesh);
    Physics::ConvexMesh* GetSharedConvexMesh(const Mesh& mesh);
    // New meshes cooked from the vertices times the matrix; the caller releases them through the SDK.
    static Physics::TriangleMesh* CookTriangleMesh(const Mesh& mesh, const Matrix4x4f& matrix);
    static Physics::ConvexMesh* CookConvexMesh(const Mesh& mesh, const Matrix4x4f& matrix);

private:
    // Meshes of an SDK that is gone went with it.
    void ForgetOtherSDK();

    Physics::SDK* m_SDK = nullptr;
    Physics::TriangleMesh* m_TriangleMesh = nullptr;
    Physics::ConvexMesh* m_ConvexMesh = nullptr;
    bool m_Dirty = false;
};
