/*
 * Builds and owns the physics SDK meshes made from a Mesh: a shared unscaled triangle mesh and
 * convex mesh, each created on first request, plus optional streams cooked ahead of time that
 * become those meshes after loading. All cooking goes through ExtractTriangles, which reads
 * positions, expands tri-strip submeshes into triangle lists and welds the vertices. CookMesh then
 * optionally transforms the points and writes the cooked form into a stream. The SDK recorded with
 * the meshes is compared with PhysicsManager's current one. Meshes of a different SDK are dropped
 * without being released, both by ForgetOtherSDK and by the destructor.
 */
#include "Runtime/Filters/Mesh/CollisionMeshData.h"

#include <algorithm>

#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/TriStripper.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Utilities/WeldVertices.h"

CollisionMeshData::~CollisionMeshData()
{
    // The streams belong to this object whatever the SDK, so they are freed before the early
    // return.
    DeleteStreams();
    // Meshes of an SDK that is gone went with it.
    if (m_SDK == nullptr || m_SDK != PhysicsManager::GetSDK())
        return;
    if (m_TriangleMesh != nullptr)
        m_SDK->ReleaseTriangleMesh(*m_TriangleMesh);
    if (m_ConvexMesh != nullptr)
        m_SDK->ReleaseConvexMesh(*m_ConvexMesh);
}

void CollisionMeshData::DeleteStreams()
{
    delete m_TriangleStream;
    delete m_ConvexStream;
    // Nulling the pointers lets this run again safely, for example from the destructor after
    // AwakeFromLoad has already freed the streams.
    m_TriangleStream = nullptr;
    m_ConvexStream = nullptr;
}

void CollisionMeshData::ForgetOtherSDK()
{
    if (m_SDK == PhysicsManager::GetSDK())
        return;
    // The old pointers are dropped, not released, and m_SDK may become null here. The next Get
    // call then cooks again against the current SDK.
    m_SDK = PhysicsManager::GetSDK();
    m_TriangleMesh = nullptr;
    m_ConvexMesh = nullptr;
}

bool CollisionMeshData::ExtractTriangles(const Mesh& mesh, std::vector<Vector3f>& positions,
                                         std::vector<UInt16>& triangles, std::vector<UInt32>& remap)
{
    // An empty mesh cooks nothing, and the Cook and Get paths then return null.
    if (mesh.GetVertexCount() == 0)
        return false;
    positions.resize(mesh.GetVertexCount());
    mesh.GetVertices(positions.data());
    triangles.clear();
    for (int s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& sub = mesh.GetSubMeshFast(s);
        const UInt16* indices = mesh.GetSubMeshIndices(s);
        if (sub.isTriStrip != 0)
        {
            // Sized by the strip itself, not by the triangle count it was stored with.
            const size_t start = triangles.size();
            // The list is grown first because StripToTriangles writes three indices per triangle
            // starting at the old end.
            triangles.resize(start + size_t(CountTrianglesInStrip(indices, sub.indexCount)) * 3);
            StripToTriangles(indices, sub.indexCount, triangles.data() + start);
        }
        else
            triangles.insert(triangles.end(), indices, indices + sub.indexCount);
    }
    // This runs once, over the combined index list of every submesh.
    WeldVertices(positions, triangles, remap);
    return true;
}

bool CollisionMeshData::CookMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int scaleKind,
                                 Physics::Stream& stream)
{
    Physics::SDK* sdk = PhysicsManager::GetSDK();
    std::vector<Vector3f> positions;
    std::vector<UInt16> triangles;
    std::vector<UInt32> remap;
    if (!ExtractTriangles(mesh, positions, triangles, remap))
        return false;
    // Shared and pre-cooked forms pass kNoScaleTransform, so their points stay in mesh space.
    if (scaleKind & (kUniformScaleTransform | kNonUniformScaleTransform))
        for (Vector3f& p : positions)
            p = matrix.MultiplyVector3(p);
    // A lone triangle cooks as two.
    if (triangles.size() == 3)
        triangles.insert(triangles.end(), {triangles[0], triangles[1], triangles[2]});
    Physics::TriangleMeshDesc desc;
    desc.numVertices = UInt32(positions.size());
    desc.points = positions.data();
    desc.pointStrideBytes = sizeof(Vector3f);
    // PreCook calls this without checking for an SDK, so cooking can run with no output stream.
    Physics::OutputStream* output = sdk != nullptr ? sdk->GetOutputStream() : nullptr;
    if (convex)
        return Physics::CookConvexMesh(desc, stream, output);
    desc.numTriangles = UInt32(triangles.size() / 3);
    desc.triangles = triangles.empty() ? nullptr : triangles.data();
    // Six bytes is three 16-bit indices, matching kMesh16BitIndices.
    desc.triangleStrideBytes = 6;
    desc.flags = Physics::kMesh16BitIndices;
    if (scaleKind & kOddNegativeScaleTransform)
        desc.flags |= Physics::kMeshFlipNormals;
    return Physics::CookTriangleMesh(desc, stream, output);
}

Physics::TriangleMesh* CollisionMeshData::GetSharedTriangleMesh(const Mesh& mesh)
{
    ForgetOtherSDK();
    // The pointer is null when nothing has been cooked yet, when ForgetOtherSDK dropped it, or
    // when the last cook failed, so a failed cook is retried on the next call. m_Dirty is cleared
    // even when that cook fails.
    if (m_TriangleMesh == nullptr)
    {
        m_TriangleMesh = CookTriangleMesh(mesh, Matrix4x4f::identity, kNoScaleTransform);
        m_Dirty = false;
    }
    return m_TriangleMesh;
}

Physics::ConvexMesh* CollisionMeshData::GetSharedConvexMesh(const Mesh& mesh)
{
    ForgetOtherSDK();
    if (m_ConvexMesh == nullptr)
    {
        m_ConvexMesh = CookConvexMesh(mesh, Matrix4x4f::identity, kNoScaleTransform);
        m_Dirty = false;
    }
    return m_ConvexMesh;
}

Physics::TriangleMesh* CollisionMeshData::CookTriangleMesh(const Mesh& mesh, const Matrix4x4f& matrix, int scaleKind)
{
    Physics::SDK* sdk = PhysicsManager::GetSDK();
    MemoryStream stream;
    // The SDK is checked first, so nothing is cooked when no SDK can create the mesh.
    if (sdk == nullptr || !CookMesh(mesh, false, matrix, scaleKind, stream))
        return nullptr;
    return sdk->CreateTriangleMesh(stream);
}

Physics::ConvexMesh* CollisionMeshData::CookConvexMesh(const Mesh& mesh, const Matrix4x4f& matrix, int scaleKind)
{
    Physics::SDK* sdk = PhysicsManager::GetSDK();
    MemoryStream stream;
    if (sdk == nullptr || !CookMesh(mesh, true, matrix, scaleKind, stream))
        return nullptr;
    return sdk->CreateConvexMesh(stream);
}

void CollisionMeshData::PreCook(const Mesh& mesh)
{
    // Streams from an earlier PreCook are dropped, so only the forms flagged now survive.
    DeleteStreams();
    const SInt32 flags = mesh.GetMeshUsageFlags();
    // A stream is kept only when its cooking succeeded, so no half-written stream becomes a mesh.
    if (flags & kPreCookTriangles)
    {
        m_TriangleStream = new MemoryStream();
        if (!CookMesh(mesh, false, Matrix4x4f::identity, kNoScaleTransform, *m_TriangleStream))
        {
            delete m_TriangleStream;
            m_TriangleStream = nullptr;
        }
    }
    if (flags & kPreCookConvex)
    {
        m_ConvexStream = new MemoryStream();
        if (!CookMesh(mesh, true, Matrix4x4f::identity, kNoScaleTransform, *m_ConvexStream))
        {
            delete m_ConvexStream;
            m_ConvexStream = nullptr;
        }
    }
}

void CollisionMeshData::AwakeFromLoad(int mode)
{
    // Not read from a file: whatever was cooked before no longer describes the mesh.
    if ((mode & 1) == 0 && (m_TriangleMesh != nullptr || m_ConvexMesh != nullptr))
        m_Dirty = true;
    // Without streams there is nothing to create, and any dirty mark set above stands.
    if (!HasPreCookedStreams())
        return;
    ForgetOtherSDK();
    // With no SDK, the streams are still freed below, and the shared meshes are cooked on request
    // later instead.
    if (m_SDK != nullptr)
    {
        // A mesh that already exists is kept, so a stream only fills in a form that is missing.
        if (m_TriangleStream != nullptr && m_TriangleMesh == nullptr)
            m_TriangleMesh = m_SDK->CreateTriangleMesh(*m_TriangleStream);
        if (m_ConvexStream != nullptr && m_ConvexMesh == nullptr)
            m_ConvexMesh = m_SDK->CreateConvexMesh(*m_ConvexStream);
        // Cooked from the data just read.
        m_Dirty = false;
    }
    DeleteStreams();
}
