// Writes seed inputs for the mesh reader fuzzer: the bytes of a few meshes as they are stored.

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// Takes the output folder as the only argument and returns 1 without it; writes one stored mesh
// per file and deletes each mesh once its bytes are out.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    std::vector<Mesh*> meshes;
    // Five positions. The quad mesh uses the first four, while the other meshes use all five,
    // since the second index list reaches vertex 4.
    const Vector3f positions[5] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0),
                                   Vector3f(0, 0, 1)};
    // Two triangles over vertices 0 to 3 that share the edge from 1 to 2.
    const UInt32 quad[6] = {0, 1, 2, 2, 1, 3};
    const UInt32 strip[6] = {0, 1, 2, 2, 3, 4};

    Mesh* plain = new Mesh(kMemBaseObject, kCreateObjectDefault);
    plain->SetName("quad");
    plain->SetVertices(positions, 4);
    plain->SetTriangles(quad, 6, 0, false);
    meshes.push_back(plain);

    Mesh* full = new Mesh(kMemBaseObject, kCreateObjectDefault);
    full->SetName("channels");
    full->SetVertices(positions, 5);
    // Normals, colours and tangents are value-initialised to zero; only the UVs differ per vertex.
    const Vector3f normals[5] = {};
    const Vector2f uvs[5] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(0.5F, 0.5F)};
    const ColorRGBAf colors[5] = {};
    const Vector4f tangents[5] = {};
    full->SetNormals(normals, 5);
    full->SetUv(0, uvs, 5);
    full->SetUv(1, uvs, 5);
    full->SetColors(colors, 5);
    full->SetTangents(tangents, 5);
    // Two submeshes, so the quad list goes to submesh 0 and the second list to submesh 1.
    full->SetSubMeshCount(2);
    full->SetTriangles(quad, 6, 0, false);
    full->SetTriangles(strip, 6, 1, true);
    // Every influence is default-constructed; only vertex 1 gets a weight, 1 on bone 1, which
    // stays below the two bind poses set next.
    BoneInfluence skin[5];
    skin[1].weight[0] = 1;
    skin[1].boneIndex[0] = 1;
    full->SetBoneWeights(skin, 5);
    Matrix4x4f poses[2];
    full->SetBindposes(poses, 2);
    meshes.push_back(full);

    // The same geometry stored in its quantised block.
    Mesh* packed = new Mesh(kMemBaseObject, kCreateObjectDefault);
    packed->SetName("packed");
    packed->SetVertices(positions, 5);
    packed->SetNormals(normals, 5);
    packed->SetUv(0, uvs, 5);
    packed->SetUv(1, uvs, 5);
    packed->SetColors(colors, 5);
    packed->SetTangents(tangents, 5);
    packed->SetTriangles(quad, 6, 0, false);
    // The same array is reused. The packed mesh keeps vertex 1's weight and also spreads vertex 2
    // evenly over four slots, 0.25 each, summing to 1.
    skin[2].weight[0] = skin[2].weight[1] = skin[2].weight[2] = skin[2].weight[3] = 0.25F;
    packed->SetBoneWeights(skin, 5);
    packed->SetBindposes(poses, 2);
    packed->SetMeshCompression(1);
    meshes.push_back(packed);

    // Has no name and no data, so the reader also gets a mesh with nothing stored.
    Mesh* empty = new Mesh(kMemBaseObject, kCreateObjectDefault);
    meshes.push_back(empty);

    for (size_t i = 0; i < meshes.size(); ++i)
    {
        SerializeBuffer bytes;
        WriteObjectToBuffer(*meshes[i], bytes);
        // The index names the file: mesh0 quad, mesh1 channels, mesh2 packed, mesh3 empty.
        const std::string path = std::string(argv[1]) + "/mesh" + std::to_string(i);
        // A file that cannot be opened is skipped silently; the mesh is still deleted below.
        if (FILE* file = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        delete meshes[i];
    }
    return 0;
}
