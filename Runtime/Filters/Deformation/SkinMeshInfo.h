#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Types.h"

// One skinning job: a mesh's interleaved vertices moved by its bone matrices into a destination of the same
// layout. The block of other attributes (colour, texture coordinates) lies between the normal (or the position)
// and the tangent and is copied unchanged.
struct SkinMeshInfo
{
    int bonesPerVertex = 0;           // 1, 2 or 4
    const void* influences = nullptr; // one record per vertex: {index}, {w0, w1, i0, i1} or {w0..w3, i0..i3}
    int boneCount = 0;
    const void* inVertices = nullptr;
    void* outVertices = nullptr;
    int inStride = 0;
    int outStride = 0;
    int copyDataOffset = 0; // bytes from the vertex start
    int copyDataSize = 0;   // bytes
    int normalOffset = 0;
    int tangentOffset = 0;
    bool skinNormals = false;
    bool skinTangents = false;
    int vertexCount = 0;
    const Matrix4x4f* boneMatrices = nullptr; // boneCount matrices
    void* allocatedBuffer = nullptr;          // temporary bone matrices (kMemSkinning), released after the job

    // True when every influence record names a bone in 0 .. boneCount - 1; else logs the first bad one. The skin's
    // set-up calls it once; the skinning routines read bone matrices by index and take that check for granted.
    bool CheckBoneIndices() const;
};

typedef SkinMeshInfo SkinningRequest;
