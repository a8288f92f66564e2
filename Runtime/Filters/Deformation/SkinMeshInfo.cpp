/*
 * Checks a skinning request's bones per vertex, its influence pointer and every bone index,
 * logging the first problem and returning false.
 */
#include "Runtime/Filters/Deformation/SkinMeshInfo.h"

#include <cstring>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

bool SkinMeshInfo::CheckBoneIndices() const
{
    if (bonesPerVertex != 1 && bonesPerVertex != 2 && bonesPerVertex != 4)
    {
        ErrorString(Format("Skinning takes 1, 2 or 4 bones per vertex, not %d", bonesPerVertex));
        return false;
    }
    // With zero vertices a null influence pointer passes, since the loop reads nothing.
    if (vertexCount > 0 && influences == nullptr)
    {
        ErrorString(Format("Skinning %d vertices without bone influences", vertexCount));
        return false;
    }
    // The indices follow the weights in the 2- and 4-bone records.
    const int recordSize = bonesPerVertex == 1 ? 4 : 8 * bonesPerVertex;
    const int indexOffset = bonesPerVertex == 1 ? 0 : 4 * bonesPerVertex;
    const UInt8* record = static_cast<const UInt8*>(influences);
    for (int v = 0; v < vertexCount; ++v, record += recordSize)
    {
        SInt32 index[4];
        // Copies only bonesPerVertex indices, at most 16 bytes, which the check above keeps within
        // the four-slot array.
        std::memcpy(index, record + indexOffset, 4 * bonesPerVertex);
        for (int k = 0; k < bonesPerVertex; ++k)
            if (index[k] < 0 || index[k] >= boneCount)
            {
                // Stops at the first bad index, so later ones are not logged.
                ErrorString(Format("Bone index %d of vertex %d is out of range (the mesh has %d bones)", index[k], v,
                                   boneCount));
                return false;
            }
    }
    return true;
}
