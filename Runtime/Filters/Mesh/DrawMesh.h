#pragma once

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Math/Matrix4x4.h"

class Mesh;
class VBO;

// Draws one sub-mesh from the given buffer; an index past the last sub-mesh (negative ones too) draws the last,
// a mesh without sub-meshes draws nothing.
void DrawMeshSubsetFromBuffer(VBO& buffer, Mesh& mesh, const ChannelAssigns& channels, int subsetIndex,
                              UInt32 missingChannels);
// The same from the mesh's shared buffer for the channels the pass reads; nothing when the mesh has no buffer.
void DrawMeshSubset(const ChannelAssigns& channels, Mesh& mesh, int subsetIndex);
// Draws with an explicit object matrix under the current camera's view (or the view in force); -1 draws every
// sub-mesh. The device's view and world matrices are the same afterwards.
void DrawMeshWithMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subsetIndex,
                        int transformType);
// DrawMeshWithMatrix with transform type 2: the script call's drawing.
void DrawMeshNowWithMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subsetIndex);
