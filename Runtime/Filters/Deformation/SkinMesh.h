#pragma once

#include "Runtime/Filters/Deformation/SkinMeshInfo.h"

// Skins the request with a skinning kernel when one takes its layout: position at 0, normal at 12 when skinned,
// a block of 8 or 16 bytes right after, tangent right after the block, both strides equal to that vertex size.
// Returns false with nothing written otherwise (a 12-byte block, tangents without normals ...); the general
// routine takes those. The request's bone indices must have passed SkinMeshInfo::CheckBoneIndices.
bool SkinMeshFast(const SkinningRequest& info);
