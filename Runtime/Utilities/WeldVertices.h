#pragma once

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/BitUtility.h"
#include "Runtime/Utilities/Types.h"

// 32-bit hash of the bit patterns of a position.
inline UInt32 VertexPositionHash(const Vector3f& v)
{
    SInt32 bits[3];
    std::memcpy(bits, &v.x, sizeof(bits));
    UInt32 h = 11u * static_cast<UInt32>(bits[1]) + static_cast<UInt32>(bits[0]) - 17u * static_cast<UInt32>(bits[2]);
    h &= 0x7fffffffu;
    return h ^ (h >> 12) ^ (h >> 22);
}

// Removes duplicate vertices from vertices in place and rewrites indices through remap. Two vertices are the same
// when their positions are equal (exact float equality) and, when influences is given (one per vertex), their
// influences hold the same bytes; the influences are packed with the vertices (an influence array of another length is
// ignored). Unique vertices keep the order of their first occurrences. False, with the arrays unchanged (remap then
// holds the identity), when every vertex was unique.
template <class VertexArray, class InfluenceArray, class IndexArray, class RemapArray>
bool WeldVertexArray(VertexArray& vertices, InfluenceArray* influences, IndexArray& indices, RemapArray& remap)
{
    const int count = static_cast<int>(vertices.size());
    if (influences != nullptr && static_cast<int>(influences->size()) != count)
        influences = nullptr;
    const UInt32 bucketCount = NextPowerOfTwo(static_cast<UInt32>(count));
    const UInt32 mask = bucketCount - 1;
    SInt32* table = static_cast<SInt32*>(VEZUD_MALLOC(kMemUtilityTemp, sizeof(SInt32) * (bucketCount + count)));
    SInt32* buckets = table;
    SInt32* chain = table + bucketCount;
    for (UInt32 i = 0; i < bucketCount; ++i)
        buckets[i] = -1;
    remap.resize(count);

    auto sameInfluence = [&](SInt32 kept, int j)
    {
        return influences == nullptr ||
               std::memcmp(&(*influences)[kept], &(*influences)[j], sizeof((*influences)[j])) == 0;
    };
    int unique = 0;
    for (int j = 0; j < count; ++j)
    {
        const Vector3f v = vertices[j];
        const UInt32 bucket = VertexPositionHash(v) & mask;
        SInt32 found = -1;
        for (SInt32 i = buckets[bucket]; i != -1; i = chain[i])
            if (vertices[i].x == v.x && vertices[i].y == v.y && vertices[i].z == v.z && sameInfluence(i, j))
            {
                found = i;
                break;
            }
        if (found != -1)
        {
            remap[j] = static_cast<typename RemapArray::value_type>(found);
            continue;
        }
        remap[j] = static_cast<typename RemapArray::value_type>(unique);
        vertices[unique] = v;
        if (influences != nullptr)
            (*influences)[unique] = (*influences)[j];
        chain[unique] = buckets[bucket];
        buckets[bucket] = unique;
        ++unique;
    }
    VEZUD_FREE(kMemUtilityTemp, table);

    if (unique == count)
        return false;
    vertices.resize(unique);
    if (influences != nullptr)
        influences->resize(unique);
    for (auto& index : indices)
        if (static_cast<int>(index) < count)
            index = remap[index];
    return true;
}

// WeldVertexArray on positions alone.
template <class VertexArray, class IndexArray, class RemapArray>
bool WeldVertices(VertexArray& vertices, IndexArray& indices, RemapArray& remap)
{
    return WeldVertexArray(vertices, static_cast<std::vector<UInt8>*>(nullptr), indices, remap);
}
