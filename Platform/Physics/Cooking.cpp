// Cooking meshes into our format and reading them back.

#include <cmath>
#include <cstring>

#include <LinearMath/btConvexHullComputer.h>

#include "Platform/Physics/FiniteVec.h"
#include "Platform/Physics/Physics.h"

namespace Physics
{
namespace
{
void Report(OutputStream* output, const char* message, int line)
{
    if (output != nullptr)
        output->ReportError(kErrorInvalidParameter, message, __FILE__, line);
}

// Points and triangles of a description, checked; false with the reason in message.
bool GatherDesc(const TriangleMeshDesc& desc, bool needTriangles, CookedMesh& mesh, const char*& message)
{
    // The 16-bit flag sets the triangle record's minimum stride: three 2-byte indices need 6 bytes
    // and three 4-byte indices need 12.
    const bool shortIndices = (desc.flags & kMesh16BitIndices) != 0;
    const bool flip = (desc.flags & kMeshFlipNormals) != 0;
    if (desc.numVertices == 0 || desc.points == nullptr || desc.pointStrideBytes < 12)
        return message = "cooking: a mesh needs points with a stride of at least 12 bytes", false;
    // The counts are checked against the limits before anything is sized from them.
    if (desc.numVertices > kMaxCookedVertices || desc.numTriangles > kMaxCookedTriangles)
        return message = "cooking: too many vertices or triangles", false;
    if (needTriangles &&
        (desc.numTriangles == 0 || desc.triangles == nullptr || desc.triangleStrideBytes < (shortIndices ? 6u : 12u)))
        return message = "cooking: a triangle mesh needs triangles with a fitting stride", false;
    mesh.vertices.resize(desc.numVertices);
    const auto* points = static_cast<const uint8_t*>(desc.points);
    for (uint32_t i = 0; i < desc.numVertices; ++i)
    {
        float xyz[3];
        // Each point is copied byte by byte from its stride offset, so the caller's buffer need
        // not be aligned for floats; only the first 12 bytes of a record are read.
        std::memcpy(xyz, points + size_t(i) * desc.pointStrideBytes, sizeof(xyz));
        mesh.vertices[i] = Vec3{xyz[0], xyz[1], xyz[2]};
        if (!IsFinite(mesh.vertices[i]))
            return message = "cooking: a point is not finite", false;
    }
    // Convex cooking needs only the points and builds its own triangles from the hull.
    if (!needTriangles)
        return true;
    // The product is taken in size_t so that a large triangle count does not wrap in 32 bits.
    mesh.triangles.resize(size_t(desc.numTriangles) * 3);
    const auto* triangles = static_cast<const uint8_t*>(desc.triangles);
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
    {
        const uint8_t* record = triangles + size_t(t) * desc.triangleStrideBytes;
        for (int corner = 0; corner < 3; ++corner)
        {
            uint32_t index;
            if (shortIndices)
            {
                uint16_t shortIndex;
                std::memcpy(&shortIndex, record + corner * 2, 2);
                index = shortIndex;
            }
            else
                std::memcpy(&index, record + corner * 4, 4);
            if (index >= desc.numVertices)
                return message = "cooking: a triangle index is not below the vertex count", false;
            // Flipping swaps corners 1 and 2 and keeps corner 0, which reverses the winding: a
            // record (a, b, c) is stored as (a, c, b).
            const int slot = flip && corner != 0 ? 3 - corner : corner;
            mesh.triangles[size_t(t) * 3 + slot] = index;
        }
    }
    return true;
}

void Write(const CookedMesh& mesh, Stream& stream)
{
    // The header is five dwords (magic, version, kind, vertex count, triangle count), the same
    // five that ReadCookedMesh reads first.
    stream.StoreDword(kCookedMeshMagic).StoreDword(kCookedMeshVersion).StoreDword(mesh.kind);
    stream.StoreDword(uint32_t(mesh.vertices.size())).StoreDword(uint32_t(mesh.triangles.size() / 3));
    // An empty array writes no buffer, so the counts in the header alone describe it.
    if (!mesh.vertices.empty())
        stream.StoreBuffer(mesh.vertices.data(), uint32_t(mesh.vertices.size() * sizeof(Vec3)));
    if (!mesh.triangles.empty())
        stream.StoreBuffer(mesh.triangles.data(), uint32_t(mesh.triangles.size() * sizeof(uint32_t)));
}

// Reads count elements in blocks, so that a count larger than the stream never allocates its full size.
template <class T> bool ReadArray(Stream& stream, uint32_t count, std::vector<T>& out)
{
    // With blocks of 4096, a count of 10000 reads 4096, 4096 and then 1808 elements, and the
    // vector grows only as far as the data actually read.
    const uint32_t kBlock = 4096;
    out.clear();
    for (uint32_t done = 0; done < count;)
    {
        const uint32_t n = count - done < kBlock ? count - done : kBlock;
        // Resizing before each read keeps the elements read so far and adds room for the next
        // block only.
        out.resize(size_t(done) + n);
        if (!stream.ReadBuffer(out.data() + done, uint32_t(n * sizeof(T))))
            return false;
        done += n;
    }
    return true;
}
} // namespace

bool CookTriangleMesh(const TriangleMeshDesc& desc, Stream& stream, OutputStream* output)
{
    CookedMesh mesh;
    mesh.kind = kCookedTriangleMesh;
    const char* message = nullptr;
    if (!GatherDesc(desc, true, mesh, message))
    {
        Report(output, message, __LINE__);
        return false;
    }
    Write(mesh, stream);
    return true;
}

bool CookConvexMesh(const TriangleMeshDesc& desc, Stream& stream, OutputStream* output)
{
    CookedMesh points;
    const char* message = nullptr;
    if (!GatherDesc(desc, false, points, message))
    {
        Report(output, message, __LINE__);
        return false;
    }
    btConvexHullComputer hull;
    // The stride of one Vec3 walks the x of each point, and the two zeros ask for no shrinking of
    // the hull.
    hull.compute(&points.vertices[0].x, int(sizeof(Vec3)), int(points.vertices.size()), 0.0f, 0.0f);
    // Coplanar, collinear or repeated points give a hull with fewer than four vertices or faces,
    // so they are refused.
    if (hull.vertices.size() < 4 || hull.faces.size() < 4)
    {
        Report(output, "cooking: the points of a convex mesh span no volume", __LINE__);
        return false;
    }
    // This is the same vertex limit that ReadCookedMesh applies to convex meshes, so a mesh cooked
    // here reads back.
    if (uint32_t(hull.vertices.size()) > kMaxConvexVertices)
    {
        Report(output, "cooking: a convex hull has more than 256 vertices", __LINE__);
        return false;
    }
    CookedMesh mesh;
    mesh.kind = kCookedConvexMesh;
    for (int i = 0; i < hull.vertices.size(); ++i)
        mesh.vertices.push_back(Vec3{hull.vertices[i].x(), hull.vertices[i].y(), hull.vertices[i].z()});
    // Each face as a fan of triangles.
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        // Each face is a loop of edges; its first source vertex is the fan's hub. A quad a, b, c,
        // d gives (a, b, c) and (a, c, d), and a face with n corners gives n - 2 triangles.
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const int a = first->getSourceVertex();
        const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
        int b = edge->getSourceVertex();
        for (edge = edge->getNextEdgeOfFace(); edge != first; edge = edge->getNextEdgeOfFace())
        {
            const int c = edge->getSourceVertex();
            mesh.triangles.insert(mesh.triangles.end(), {uint32_t(a), uint32_t(b), uint32_t(c)});
            b = c;
        }
    }
    Write(mesh, stream);
    return true;
}

bool ReadCookedMesh(Stream& stream, uint32_t kind, CookedMesh& mesh, OutputStream* output)
{
    // The mesh is reset first, so any failure leaves it empty.
    mesh = CookedMesh();
    uint32_t header[5];
    if (!stream.ReadBuffer(header, sizeof(header)))
        return Report(output, "cooked mesh: the data ends inside the header", __LINE__), false;
    if (header[0] != kCookedMeshMagic || header[1] != kCookedMeshVersion)
        return Report(output, "cooked mesh: not cooked mesh data of this version", __LINE__), false;
    if (header[2] != kind)
        return Report(output, "cooked mesh: a mesh of another kind", __LINE__), false;
    const uint32_t vertexCount = header[3];
    const uint32_t triangleCount = header[4];
    const uint32_t vertexLimit = kind == kCookedConvexMesh ? kMaxConvexVertices : kMaxCookedVertices;
    // A convex mesh needs at least four vertices and may have no triangles, while a triangle mesh
    // needs at least three vertices and one triangle.
    if (vertexCount < (kind == kCookedConvexMesh ? 4u : 3u) || vertexCount > vertexLimit ||
        triangleCount > kMaxCookedTriangles || (kind == kCookedTriangleMesh && triangleCount == 0))
        return Report(output, "cooked mesh: a vertex or triangle count out of range", __LINE__), false;
    // ReadArray's blocks keep a count that is in range but larger than the stream from allocating
    // its full size before the data runs out.
    if (!ReadArray(stream, vertexCount, mesh.vertices) || !ReadArray(stream, triangleCount * 3, mesh.triangles))
        return Report(output, "cooked mesh: the data ends before its counts", __LINE__), false;
    for (const Vec3& v : mesh.vertices)
        if (!IsFinite(v))
            return Report(output, "cooked mesh: a vertex is not finite", __LINE__), false;
    // Every index is checked against the vertex count, so users of the mesh can index its vertices
    // without checks of their own.
    for (uint32_t index : mesh.triangles)
        if (index >= vertexCount)
            return Report(output, "cooked mesh: a triangle index is not below the vertex count", __LINE__), false;
    // The kind is set only once every check has passed.
    mesh.kind = kind;
    return true;
}
} // namespace Physics
