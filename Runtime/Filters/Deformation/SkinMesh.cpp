#include "Runtime/Filters/Deformation/SkinMesh.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/VFPSkinning.h"

namespace
{
int BoneRow(int bonesPerVertex)
{
    switch (bonesPerVertex)
    {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    default:
        return -1;
    }
}

// Touches [start, start + bytes) in 32-byte steps.
void Prefetch(const void* start, int bytes)
{
    const char* p = static_cast<const char*>(start);
    for (int offset = 0; offset < bytes; offset += 32)
        __builtin_prefetch(p + offset);
}
} // namespace

bool SkinMeshFast(const SkinningRequest& info)
{
    if (info.copyDataSize != 8 && info.copyDataSize != 16)
        return false;
    if (info.skinTangents && !info.skinNormals)
        return false;
    const int bones = BoneRow(info.bonesPerVertex);
    if (bones < 0)
        return false;
    const int words = info.copyDataSize / 4;
    const SkinLayout layout = !info.skinNormals ? kSkinP : (info.skinTangents ? kSkinPNT : kSkinPN);
    // The kernels take this layout for granted; any other goes to the general routine.
    const int blockOffset = info.skinNormals ? 24 : 12;
    const int size = SkinVertexSize(layout, words);
    if (info.copyDataOffset != blockOffset || (info.skinNormals && info.normalOffset != 12) ||
        (info.skinTangents && info.tangentOffset != blockOffset + info.copyDataSize) || info.inStride != size ||
        info.outStride != size)
        return false;

    Prefetch(info.boneMatrices, std::min(info.boneCount * 64, 4096));
    const UInt8* source = static_cast<const UInt8*>(info.inVertices);
    if (info.vertexCount > 1)
        Prefetch(source + info.inStride, std::min(info.inStride * (info.vertexCount - 1), 512));
    VFP_SkinTable[bones][layout][words == 4 ? 1 : 0](
        info.boneMatrices, source, source + info.inStride * info.vertexCount, info.influences, info.outVertices);
    return true;
}

void CalculateVertexNormals(StrideIterator<Vector3f> positions, const UInt32* triangles, UInt32 vertexCount,
                            UInt32 triangleCount, StrideIterator<Vector3f> normals)
{
    for (UInt32 i = 0; i < vertexCount; ++i)
        normals[i] = Vector3f(0, 0, 0);
    for (UInt32 t = 0; t < triangleCount; ++t)
    {
        const UInt32 a = triangles[3 * t], b = triangles[3 * t + 1], c = triangles[3 * t + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        const Vector3f face = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (UInt32 i = 0; i < vertexCount; ++i)
    {
        const float squared = SqrMagnitude(normals[i]);
        if (squared > 0.0F)
            normals[i] = normals[i] * (1.0F / std::sqrt(squared));
    }
}
