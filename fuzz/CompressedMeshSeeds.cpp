// Writes seed inputs for the compressed geometry fuzzer: a kind byte (0 a mesh's quantised block, 1 a rotation
// curve) and the bytes as they are stored.

#include <cstdio>
#include <string>

#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

namespace
{
// Serializes the value with the binary write transfer, then writes the file as the kind byte
// followed by the stored bytes, which is the layout the compressed-geometry fuzzer splits after
// its first byte.
template <class T> void WriteSeed(const std::string& path, UInt8 kind, T& value)
{
    SerializeBuffer bytes;
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer;
    transfer.SetWriter(sink);
    transfer.Transfer(value, "Base");
    // Writing is completed before the buffer is copied to the file.
    transfer.CompleteWriting();
    // If the file cannot be opened, that seed is skipped without any error.
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(&kind, 1, 1, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string folder = argv[1];
    // Five vertices, each with a position, normal, two UV sets, a colour and a tangent, so every
    // channel is filled in the compressed block.
    const Vector3f positions[5] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0),
                                   Vector3f(0, 0, 1)};
    const Vector3f normals[5] = {Vector3f(0, 0, 1), Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(1, 0, 0),
                                 Vector3f(0, 0, 1)};
    const Vector2f uvs[5] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(0.5F, 0.5F)};
    const ColorRGBAf colors[5] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                  ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 0, 0)};
    const Vector4f tangents[5] = {Vector4f(1, 0, 0, 1), Vector4f(1, 0, 0, -1), Vector4f(0, 1, 0, 1),
                                  Vector4f(0, 0, 1, 1), Vector4f(1, 0, 0, 1)};
    const UInt32 quad[6] = {0, 1, 2, 2, 1, 3};
    const UInt32 strip[6] = {0, 1, 2, 2, 3, 4};
    // The bone data: vertex 0 keeps the defaults, vertex 1 gives weight 1 to bone 1, vertex 2
    // splits 0.5/0.5 between bones 0 and 1, vertex 3 has four weights of 0.25 with bone 1 in slot
    // 2, and vertex 4 gives weight 1 to bone 0. The indices reach 1, matching the two bind poses.
    BoneInfluence skin[5];
    skin[1].weight[0] = 1;
    skin[1].boneIndex[0] = 1;
    skin[2].weight[0] = 0.5F;
    skin[2].weight[1] = 0.5F;
    skin[2].boneIndex[1] = 1;
    skin[3].weight[0] = skin[3].weight[1] = skin[3].weight[2] = skin[3].weight[3] = 0.25F;
    skin[3].boneIndex[2] = 1;
    skin[4].weight[0] = 1;
    // Two default-constructed matrices serve as the bind poses.
    const Matrix4x4f poses[2];

    // Levels 1 to 3 are written as block1 to block3. Only level 3 leaves out the bone weights and
    // bind poses.
    for (int level = 1; level <= 3; ++level)
    {
        Mesh mesh(kMemBaseObject, kCreateObjectDefault);
        mesh.SetVertices(positions, 5);
        mesh.SetNormals(normals, 5);
        mesh.SetUv(0, uvs, 5);
        mesh.SetUv(1, uvs, 5);
        mesh.SetColors(colors, 5);
        mesh.SetTangents(tangents, 5);
        mesh.SetSubMeshCount(2);
        // The quad list goes to submesh 0 and the strip indices to submesh 1, the latter with the
        // flag set to true.
        mesh.SetTriangles(quad, 6, 0, false);
        mesh.SetTriangles(strip, 6, 1, true);
        if (level != 3)
        {
            mesh.SetBoneWeights(skin, 5);
            mesh.SetBindposes(poses, 2);
        }
        CompressedMesh block;
        block.Compress(mesh, level);
        WriteSeed(folder + "/block" + std::to_string(level), 0, block);
    }

    // Three keys at 0, 0.5 and 1 seconds. Each quaternion has length 1: 4 * 0.25 = 1, and 2 *
    // 0.7071² ≈ 1.
    typedef KeyframeTpl<Quaternionf> Key;
    QuaternionCurve record;
    record.path = "Root/Arm";
    record.curve.AddKey(Key(0.0F, Quaternionf(0, 0, 0, 1)));
    record.curve.AddKey(Key(0.5F, Quaternionf(0.5F, 0.5F, 0.5F, 0.5F)));
    record.curve.AddKey(Key(1.0F, Quaternionf(0, 0.7071F, 0, 0.7071F)));
    CompressedAnimationCurve compressed;
    compressed.Encode(record);
    // The curve seed uses kind byte 1, the odd kind.
    WriteSeed(folder + "/curve", 1, compressed);
    return 0;
}
