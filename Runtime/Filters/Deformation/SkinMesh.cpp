/*
 * Skins interleaved vertices by bone matrices on two paths that share the same blend and transform
 * helpers. SkinMeshFast takes only the packed layouts its kernel table covers and otherwise
 * returns before writing; the templated portable loop handles any offsets and strides.
 * DeformSkinnedMesh tries them in that order, so a request is skinned once or not at all.
 * CalculateVertexNormals rebuilds normals from triangles on its own.
 */
#include "Runtime/Filters/Deformation/SkinMesh.h"

#include <algorithm>
#include <cmath>

#include <cstring>

#include "Runtime/GfxDevice/VFPSkinning.h"
#include "Runtime/GfxDevice/VFPTransformBatch.h"

namespace
{
// Gives rows 0, 1 and 2 of VFP_SkinTable for 1, 2 and 4 bones. The -1 for any other count, such as
// 3, makes SkinMeshFast refuse.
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
    // Only two- or four-word blocks fit a kernel; a 12-byte block returns false.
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
    // Normals fill bytes 12 to 23, so the block starts at 24 with normals and at 12 without. The
    // tangent must follow the block, and a stride padded by even 4 bytes is refused.
    if (info.copyDataOffset != blockOffset || (info.skinNormals && info.normalOffset != 12) ||
        (info.skinTangents && info.tangentOffset != blockOffset + info.copyDataSize) || info.inStride != size ||
        info.outStride != size)
        return false;

    // Counts 64 bytes per matrix, capped at 4096; for example, 10 bones touch 640 bytes.
    Prefetch(info.boneMatrices, std::min(info.boneCount * 64, 4096));
    const UInt8* source = static_cast<const UInt8*>(info.inVertices);
    // Prefetches from the second vertex onward, at most 512 bytes; with one or zero vertices no
    // vertex data is prefetched.
    if (info.vertexCount > 1)
        Prefetch(source + info.inStride, std::min(info.inStride * (info.vertexCount - 1), 512));
    // The table is indexed by bone row, then layout, then 0 for two words or 1 for four. With no
    // vertices the end pointer equals source.
    VFP_SkinTable[bones][layout][words == 4 ? 1 : 0](
        info.boneMatrices, source, source + info.inStride * info.vertexCount, info.influences, info.outVertices);
    return true;
}

namespace
{
// The blended 3 x 4 part of one vertex's matrix (a bone's own matrix for one bone), then the vertex through it.
template <int Bones, bool Normals, bool Tangents> void SkinPortable(const SkinningRequest& info)
{
    const UInt8* in = static_cast<const UInt8*>(info.inVertices);
    UInt8* out = static_cast<UInt8*>(info.outVertices);
    const UInt8* record = static_cast<const UInt8*>(info.influences);
    // Records are 4 bytes for one bone (index only), 16 for two and 32 for four, with the weights
    // first.
    constexpr int kRecordSize = Bones == 1 ? 4 : 8 * Bones;
    const int words = info.copyDataSize / 4;
    for (int v = 0; v < info.vertexCount; ++v, in += info.inStride, out += info.outStride, record += kRecordSize)
    {
        float blended[16];
        const float* m = blended;
        SInt32 index[Bones];
        // Indices follow the weights: at byte 8 of the record for two bones and byte 16 for four.
        std::memcpy(index, record + (Bones == 1 ? 0 : 4 * Bones), sizeof(index));
        if constexpr (Bones == 1)
            m = info.boneMatrices[index[0]].m_Data;
        else
        {
            float weight[Bones];
            std::memcpy(weight, record, sizeof(weight));
            if constexpr (Bones == 2)
                BlendBones2VFP(info.boneMatrices[index[0]].m_Data, info.boneMatrices[index[1]].m_Data, weight[0],
                               weight[1], blended);
            else
                BlendBones4VFP(info.boneMatrices[index[0]].m_Data, info.boneMatrices[index[1]].m_Data,
                               info.boneMatrices[index[2]].m_Data, info.boneMatrices[index[3]].m_Data, weight, blended);
        }
        __builtin_prefetch(in + 256);
        float value[3], result[3];
        std::memcpy(value, in, 12);
        TransformPositionVFP(m, value, result);
        std::memcpy(out, result, 12);
        if constexpr (Normals)
        {
            std::memcpy(value, in + info.normalOffset, 12);
            TransformDirectionVFP(m, value, result);
            std::memcpy(out + info.normalOffset, result, 12);
        }
        if constexpr (Tangents)
        {
            std::memcpy(value, in + info.tangentOffset, 12);
            TransformDirectionVFP(m, value, result);
            std::memcpy(out + info.tangentOffset, result, 12);
            std::memcpy(out + info.tangentOffset + 12, in + info.tangentOffset + 12, 4);
        }
        // The word count truncates, so a 9-byte block copies 8 bytes.
        std::memcpy(out + info.copyDataOffset, in + info.copyDataOffset, size_t(words) * 4);
    }
}

template <int Bones> void SkinPortableByAttributes(const SkinningRequest& info)
{
    // Four instantiations let the vertex loop test no flags. Tangents without normals, which the
    // fast path refuses, run here.
    if (!info.skinNormals)
        info.skinTangents ? SkinPortable<Bones, false, true>(info) : SkinPortable<Bones, false, false>(info);
    else
        info.skinTangents ? SkinPortable<Bones, true, true>(info) : SkinPortable<Bones, true, false>(info);
}
} // namespace

bool SkinMeshPortable(const SkinningRequest& info)
{
    switch (info.bonesPerVertex)
    {
    case 1:
        SkinPortableByAttributes<1>(info);
        return true;
    case 2:
        SkinPortableByAttributes<2>(info);
        return true;
    case 4:
        SkinPortableByAttributes<4>(info);
        return true;
    default:
        return false;
    }
}

bool DeformSkinnedMesh(const SkinningRequest& info)
{
    // The portable routine runs only after SkinMeshFast refused, and a refusal writes nothing, so
    // no vertex is written twice.
    return SkinMeshFast(info) || SkinMeshPortable(info);
}

void CalculateVertexNormals(StrideIterator<Vector3f> positions, const UInt32* triangles, UInt32 vertexCount,
                            UInt32 triangleCount, StrideIterator<Vector3f> normals)
{
    for (UInt32 i = 0; i < vertexCount; ++i)
        normals[i] = Vector3f(0, 0, 0);
    for (UInt32 t = 0; t < triangleCount; ++t)
    {
        const UInt32 a = triangles[3 * t], b = triangles[3 * t + 1], c = triangles[3 * t + 2];
        // A triangle with any index of vertexCount or more is skipped whole.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        // The length of the edge cross product is twice the triangle's area, so a degenerate
        // triangle adds zero.
        const Vector3f face = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (UInt32 i = 0; i < vertexCount; ++i)
    {
        const float squared = SqrMagnitude(normals[i]);
        // A zero sum stays (0, 0, 0). A sum of (0, 3, 4) has squared length 25 and becomes (0,
        // 0.6, 0.8).
        if (squared > 0.0F)
            normals[i] = normals[i] * (1.0F / std::sqrt(squared));
    }
}
