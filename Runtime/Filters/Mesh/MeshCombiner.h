#pragma once

#include <vector>

#include "Runtime/Math/Matrix4x4.h"

class Mesh;

// One source of a combined mesh: a sub-mesh of a mesh (null is skipped), placed by a matrix.
struct MeshCombineInstance
{
    Mesh* mesh = nullptr;
    int subMeshIndex = 0;
    Matrix4x4f transform = Matrix4x4f::identity;
};
typedef std::vector<MeshCombineInstance> MeshCombineInstances;

// Builds output from the sources' sub-meshes: one sub-mesh per source, or all merged into one; strips stay strips
// when every source is a strip, else everything becomes triangle lists. Channels are the union of the sources'
// (a source lacking one gives normal (0, 1, 0), tangent (1, 0, 0, 1), UV (0, 0), white), skins are concatenated
// with bone indices moved past the bind poses before them. An output among the sources, a sub-mesh index out of
// range, or more vertices than 16-bit indices reach is logged and leaves the output's geometry unchanged.
void CombineMeshes(const MeshCombineInstances& instances, Mesh& output, bool mergeSubMeshes, bool useTransforms);
