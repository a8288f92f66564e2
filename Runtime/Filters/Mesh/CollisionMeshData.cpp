#include "Runtime/Filters/Mesh/CollisionMeshData.h"

#include <vector>

#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"

namespace
{
// The mesh's vertices through the matrix and its triangles, cooked into the stream.
bool Cook(const Mesh& mesh, const Matrix4x4f* matrix, bool convex, MemoryStream& stream)
{
    Physics::SDK* sdk = PhysicsManager::GetSDK();
    if (sdk == nullptr || mesh.GetVertexCount() == 0)
        return false;
    std::vector<Vector3f> vertices(mesh.GetVertexCount());
    mesh.GetVertices(vertices.data());
    if (matrix != nullptr)
        for (Vector3f& v : vertices)
            v = matrix->MultiplyPoint3(v);
    std::vector<UInt32> triangles;
    mesh.GetTriangles(triangles);
    Physics::TriangleMeshDesc desc;
    desc.numVertices = UInt32(vertices.size());
    desc.points = vertices.data();
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.numTriangles = UInt32(triangles.size() / 3);
    desc.triangles = triangles.empty() ? nullptr : triangles.data();
    return convex ? Physics::CookConvexMesh(desc, stream, sdk->GetOutputStream())
                  : Physics::CookTriangleMesh(desc, stream, sdk->GetOutputStream());
}
} // namespace

CollisionMeshData::~CollisionMeshData()
{
    // Meshes of an SDK that is gone went with it.
    if (m_SDK == nullptr || m_SDK != PhysicsManager::GetSDK())
        return;
    if (m_TriangleMesh != nullptr)
        m_SDK->ReleaseTriangleMesh(*m_TriangleMesh);
    if (m_ConvexMesh != nullptr)
        m_SDK->ReleaseConvexMesh(*m_ConvexMesh);
}

void CollisionMeshData::ForgetOtherSDK()
{
    if (m_SDK == PhysicsManager::GetSDK())
        return;
    m_SDK = PhysicsManager::GetSDK();
    m_TriangleMesh = nullptr;
    m_ConvexMesh = nullptr;
}

Physics::TriangleMesh* CollisionMeshData::GetSharedTriangleMesh(const Mesh& mesh)
{
    ForgetOtherSDK();
    if (m_TriangleMesh == nullptr)
    {
        m_TriangleMesh = CookTriangleMesh(mesh, Matrix4x4f::identity);
        m_Dirty = false;
    }
    return m_TriangleMesh;
}

Physics::ConvexMesh* CollisionMeshData::GetSharedConvexMesh(const Mesh& mesh)
{
    ForgetOtherSDK();
    if (m_ConvexMesh == nullptr)
    {
        m_ConvexMesh = CookConvexMesh(mesh, Matrix4x4f::identity);
        m_Dirty = false;
    }
    return m_ConvexMesh;
}

Physics::TriangleMesh* CollisionMeshData::CookTriangleMesh(const Mesh& mesh, const Matrix4x4f& matrix)
{
    MemoryStream stream;
    if (!Cook(mesh, &matrix, false, stream))
        return nullptr;
    return PhysicsManager::GetSDK()->CreateTriangleMesh(stream);
}

Physics::ConvexMesh* CollisionMeshData::CookConvexMesh(const Mesh& mesh, const Matrix4x4f& matrix)
{
    MemoryStream stream;
    if (!Cook(mesh, &matrix, true, stream))
        return nullptr;
    return PhysicsManager::GetSDK()->CreateConvexMesh(stream);
}
