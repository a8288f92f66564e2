// Writes cooked meshes into the folder given: a square and a strip as triangle meshes, a cube as a convex one.

#include <fstream>
#include <string>

#include "Platform/Physics/Physics.h"

namespace
{
// A seed file is the kind byte followed by the cooked bytes, the same split the cooked-mesh fuzzer
// makes.
void WriteSeed(const std::string& path, uint8_t kind, const Physics::BytesStream& stream)
{
    std::ofstream file(path, std::ios::binary);
    file.put(char(kind));
    file.write(reinterpret_cast<const char*>(stream.bytes.data()), std::streamsize(stream.bytes.size()));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string folder = argv[1];
    // A unit square in the z = 0 plane, made of triangles 0-1-2 and 0-2-3.
    const float square[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const uint32_t squareTriangles[] = {0, 1, 2, 0, 2, 3};
    Physics::TriangleMeshDesc desc;
    desc.numVertices = 4;
    desc.numTriangles = 2;
    desc.points = square;
    desc.triangles = squareTriangles;
    Physics::BytesStream stream;
    if (!Physics::CookTriangleMesh(desc, stream, nullptr))
        return 1;
    WriteSeed(folder + "/square", 0, stream);

    // A zigzag of 40 vertices. For example, i = 0 gives (-5, -0.5, 0), i = 1 gives (-5, 0.5, 0.1)
    // and i = 2 gives (-4.5, -0.5, 0.2). Triangle t uses vertices t, t+1 and t+2, so there are 38
    // triangles.
    float strip[40 * 3];
    uint32_t stripTriangles[38 * 3];
    for (int i = 0; i < 40; ++i)
    {
        strip[i * 3] = float(i / 2) * 0.5f - 5.0f;
        strip[i * 3 + 1] = float(i % 2) - 0.5f;
        strip[i * 3 + 2] = 0.1f * float(i % 3);
    }
    for (int t = 0; t < 38; ++t)
    {
        stripTriangles[t * 3] = uint32_t(t);
        stripTriangles[t * 3 + 1] = uint32_t(t + 1);
        stripTriangles[t * 3 + 2] = uint32_t(t + 2);
    }
    desc.numVertices = 40;
    desc.numTriangles = 38;
    desc.points = strip;
    desc.triangles = stripTriangles;
    // The stream is replaced with an empty one, so this seed holds only the strip's cooked bytes.
    stream = Physics::BytesStream();
    if (!Physics::CookTriangleMesh(desc, stream, nullptr))
        return 1;
    WriteSeed(folder + "/strip", 0, stream);

    const float cube[] = {-1, -1, -1, 1, -1, -1, -1, 1, -1, 1, 1, -1, -1, -1, 1, 1, -1, 1, -1, 1, 1, 1, 1, 1};
    // The description is reset so that no triangle fields from the strip remain. The convex cube
    // gets only its eight corner points.
    desc = Physics::TriangleMeshDesc();
    desc.numVertices = 8;
    desc.points = cube;
    stream = Physics::BytesStream();
    // If any cooking fails, main returns 1 and the remaining seeds are not written.
    if (!Physics::CookConvexMesh(desc, stream, nullptr))
        return 1;
    WriteSeed(folder + "/cube", 1, stream);
    return 0;
}
