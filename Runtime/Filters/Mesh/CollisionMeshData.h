#pragma once

#include <vector>

#include "Platform/Physics/Physics.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Types.h"

class Mesh;
class MemoryStream;

// The physics forms cooked from a mesh: the shared, unscaled triangle and convex meshes (each cooked on first
// request and released with the mesh) and whether the mesh changed after one of them was made. Scaled copies are
// cooked on demand and belong to the caller. A mesh flagged for it is cooked on the loading thread into streams,
// which the main thread's after-load step turns into meshes. Main thread only, but for PreCook.
class CollisionMeshData
{
public:
    // Mesh usage flags that pre-cook a form on the loading thread.
    enum
    {
        kPreCookConvex = 2,
        kPreCookTriangles = 4
    };

    CollisionMeshData() = default;
    ~CollisionMeshData();
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;

    // The vertices or triangles changed: shared forms already made are stale.
    void SetDirty()
    {
        if (m_TriangleMesh != nullptr || m_ConvexMesh != nullptr)
            m_Dirty = true;
    }
    bool IsDirty() const { return m_Dirty; }
    // A shared form was made and the mesh changed since.
    bool IsOutOfDate() const { return m_Dirty && (m_TriangleMesh != nullptr || m_ConvexMesh != nullptr); }

    // Null without an SDK or when the cooking fails (it reports why).
    Physics::TriangleMesh* GetSharedTriangleMesh(const Mesh& mesh);
    Physics::ConvexMesh* GetSharedConvexMesh(const Mesh& mesh);
    // New meshes cooked from the vertices times the matrix (applied when the scale kind has a scale; an odd
    // negative scale reverses the triangles' winding); the caller releases them through the SDK.
    static Physics::TriangleMesh* CookTriangleMesh(const Mesh& mesh, const Matrix4x4f& matrix, int scaleKind);
    static Physics::ConvexMesh* CookConvexMesh(const Mesh& mesh, const Matrix4x4f& matrix, int scaleKind);

    // The positions with equal ones welded and the triangles (strips expanded) through the remap; false for a
    // mesh without vertices.
    static bool ExtractTriangles(const Mesh& mesh, std::vector<Vector3f>& positions, std::vector<UInt16>& triangles,
                                 std::vector<UInt32>& remap);
    // Cooks into the stream; a lone triangle is cooked twice. False, reported, when cooking fails.
    static bool CookMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int scaleKind,
                         Physics::Stream& stream);

    // Loading thread: the flagged forms cooked into streams (none kept when cooking fails).
    void PreCook(const Mesh& mesh);
    // Main thread after loading: the streams become the shared meshes.
    void AwakeFromLoad(int mode);
    bool HasPreCookedStreams() const { return m_TriangleStream != nullptr || m_ConvexStream != nullptr; }

private:
    // Meshes of an SDK that is gone went with it.
    void ForgetOtherSDK();
    void DeleteStreams();

    Physics::SDK* m_SDK = nullptr;
    Physics::TriangleMesh* m_TriangleMesh = nullptr;
    Physics::ConvexMesh* m_ConvexMesh = nullptr;
    MemoryStream* m_TriangleStream = nullptr;
    MemoryStream* m_ConvexStream = nullptr;
    bool m_Dirty = false;
};
