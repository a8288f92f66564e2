#pragma once

// The names other parts of the engine use for the drawing services of the device and the mesh drawing
// routines.

#include "Runtime/Filters/Deformation/SkinningJobs.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"

// One sub-mesh drawn at once with the current pass and an object matrix.
inline void DrawMeshWithChannels(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subsetIndex)
{
    DrawMeshNowWithMatrix(channels, mesh, matrix, subsetIndex);
}

// The device's skinning of one record into a buffer (or the record's own output).
inline bool GfxDeviceSkinMesh(const SkinningRequest& request, VBO* target)
{
    return SkinOnDevice(request, target);
}

// The static batch's index capacity: 12,288.
inline int GetMaxStaticBatchIndices()
{
    return GfxDevice::GetStaticBatchIndexCapacity();
}
