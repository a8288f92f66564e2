#pragma once

#include <string>

#include "Runtime/Filters/Mesh/PackedBitVector.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

class Mesh;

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

    // Fills the block from the mesh at level 1 to 3 (other levels keep no float channels). Bind poses are not
    // packed: the mesh stores them itself. A mesh with UV1 but no UV0 loses its texture coordinates, with an error.
    void Compress(Mesh& mesh, int level);
    // Rebuilds the mesh's indices, vertex channels, bind poses and skin. A block whose counts disagree (channels
    // for another number of vertices, a skin walk past the vertices or the bone indices, sizes beyond a 16-bit
    // mesh) is refused: false with the reason in error and the mesh left as it was.
    bool Decompress(Mesh& mesh, std::string& error) const;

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
