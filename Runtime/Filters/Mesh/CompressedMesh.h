#pragma once

#include "Runtime/Filters/Mesh/PackedBitVector.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// A mesh's geometry quantised into packed bit streams, the serialized form of a compressed mesh. Every mesh
// carries the block; it is empty unless the mesh's compression level is set.
struct CompressedMesh
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(CompressedMesh)

    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_BindPoses;
    PackedFloatVector m_Normals;
    PackedIntVector m_NormalSigns;
    PackedFloatVector m_Tangents;
    PackedIntVector m_TangentSigns;
    PackedIntVector m_Weights;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    PackedIntVector m_Colors;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Vertices);
        TRANSFER(m_UV);
        TRANSFER(m_BindPoses);
        TRANSFER(m_Normals);
        TRANSFER(m_Tangents);
        TRANSFER(m_Weights);
        TRANSFER(m_NormalSigns);
        TRANSFER(m_TangentSigns);
        TRANSFER(m_BoneIndices);
        TRANSFER(m_Triangles);
        TRANSFER(m_Colors);
    }
};
