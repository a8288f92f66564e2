// Stored compressed-geometry bytes: the first byte picks a mesh's quantised block (even) or a compressed rotation
// curve (odd); the rest goes through the block's read, then Decompress into a mesh and everything that walks what it
// rebuilt, or through the curve's read and its decompression.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void Quiet(LogType, const char*, void*) {}

template <class T> void ReadFromBytes(T& value, const uint8_t* data, size_t size)
{
    MemoryCacheReader source(data, size);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(source, 0, size);
    transfer.Transfer(value, "Base");
    transfer.GetCachedReader().EndReading();
}

void WalkMesh(Mesh& mesh)
{
    mesh.RecalculateBounds();
    std::vector<UInt32> triangles;
    mesh.GetTriangles(triangles);
    for (int s = 0; s < mesh.GetSubMeshCount(); ++s)
        mesh.GetTriangleStrip(triangles, UInt32(s));
    std::vector<Vector3f> positions(mesh.GetVertexCount());
    mesh.GetVertices(positions.data());
    std::vector<ColorRGBAf> colors(mesh.GetVertexCount());
    if (mesh.GetVertexData().HasChannel(kShaderChannelColor))
        mesh.GetColors(colors.data());
    mesh.GetBoneInfluences(1);
    mesh.GetBoneInfluences(2);
    mesh.GetMaxBoneIndex();
    mesh.GetBoneBounds();
    mesh.RecalculateNormals();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (SetConsoleHook(&Quiet, nullptr), true);
    (void)quiet;
    if (size == 0)
        return 0;
    const uint8_t kind = data[0];
    ++data;
    --size;
    if ((kind & 1) == 0)
    {
        CompressedMesh block;
        ReadFromBytes(block, data, size);
        Mesh mesh(kMemBaseObject, kCreateObjectDefault);
        std::string error;
        if (block.Decompress(mesh, error))
            WalkMesh(mesh);
    }
    else
    {
        CompressedAnimationCurve compressed;
        ReadFromBytes(compressed, data, size);
        compressed.Validate();
        QuaternionCurve curve;
        if (compressed.Decode(curve) && curve.curve.GetKeyCount() > 0)
        {
            curve.curve.EvaluateClamp(curve.curve.GetKey(0).time);
            curve.curve.EvaluateClamp(curve.curve.GetKey(curve.curve.GetKeyCount() - 1).time + 0.5F);
        }
    }
    return 0;
}
