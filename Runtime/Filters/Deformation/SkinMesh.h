#pragma once

#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Math/Vector3.h"

// Skins the request with a skinning kernel when one takes its layout: position at 0, normal at 12 when skinned,
// a block of 8 or 16 bytes right after, tangent right after the block, both strides equal to that vertex size.
// Returns false with nothing written otherwise (a 12-byte block, tangents without normals ...); the general
// routine takes those. The request's bone indices must have passed SkinMeshInfo::CheckBoneIndices.
bool SkinMeshFast(const SkinningRequest& info);
// The portable routine for any layout: position at 0, the normal and tangent (xyz skinned, w copied) at their
// offsets when skinned, the block copied as whole words; the kernels' arithmetic, so the same results bit for bit.
// False with nothing written for bones per vertex other than 1, 2 and 4.
bool SkinMeshPortable(const SkinningRequest& info);
// A kernel when one takes the layout, else the portable routine. False, with nothing written, for bones per
// vertex other than 1, 2 and 4, so that a stale buffer is never taken for a skinned one.
bool DeformSkinnedMesh(const SkinningRequest& info);

// Normals of a triangle list: each vertex sums the unnormalised normals (b - a) x (c - a) of the triangles using
// it, so larger triangles weigh more, then is normalised; a vertex no triangle uses gets (0, 0, 0).
void CalculateVertexNormals(StrideIterator<Vector3f> positions, const UInt32* triangles, UInt32 vertexCount,
                            UInt32 triangleCount, StrideIterator<Vector3f> normals);
