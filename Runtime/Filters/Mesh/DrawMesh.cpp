/*
 * Draws a mesh's sub-meshes. DrawMeshSubset gets the mesh's shared VBO for the channels the pass
 * reads and hands it, with the mask of missing channels, to DrawMeshSubsetFromBuffer, which draws
 * one sub-mesh's index range. DrawMeshWithMatrix wraps these with the device's view and world
 * matrices set for the draw and put back afterwards.
 */
#include "Runtime/Filters/Mesh/DrawMesh.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"

void DrawMeshSubsetFromBuffer(VBO& buffer, Mesh& mesh, const ChannelAssigns& channels, int subsetIndex,
                              UInt32 missingChannels)
{
    // Null only when there is no record to draw; the tests show indices 7 and -5 both drawing the
    // last of three sub-meshes, and nothing for a mesh with no sub-meshes.
    const SubMesh* found = GetSubMeshClamped(mesh, subsetIndex);
    if (found == nullptr)
        return; // no record to draw
    const SubMesh& sub = *found;
    buffer.DrawVBO(channels, sub.firstByte, sub.indexCount, sub.isTriStrip != 0, sub.triangleCount, sub.firstVertex,
                   sub.vertexCount, missingChannels);
}

void DrawMeshSubset(const ChannelAssigns& channels, Mesh& mesh, int subsetIndex)
{
    UInt32 missing = 0;
    // missing receives the requested channels the buffer lacks; the buffer is null when the mesh
    // has no indices, no positions or no device to make one.
    VBO* buffer = mesh.GetSharedVBO(channels.sourceMask, missing);
    if (buffer == nullptr)
        return;
    DrawMeshSubsetFromBuffer(*buffer, mesh, channels, subsetIndex, missing);
}

void DrawMeshWithMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subsetIndex,
                        int transformType)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // Without a render manager or a current camera, the view already in force is kept for the
    // draw.
    if (const RenderManager* renderManager = GetRenderManagerPtr())
        if (Camera* camera = renderManager->GetCurrentCamera())
            device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    // The object matrix replaces the world matrix for the draw; the saved one is put back below.
    device.SetWorldMatrixAndType(matrix, transformType);
    if (subsetIndex == -1)
        for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshSubset(channels, mesh, i);
    else
        DrawMeshSubset(channels, mesh, subsetIndex);
    device.SetViewMatrix(savedView); // resets the world matrix, so the world comes second
    device.SetWorldMatrix(savedWorld);
}

void DrawMeshNowWithMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subsetIndex)
{
    DrawMeshWithMatrix(channels, mesh, matrix, subsetIndex, 2);
}
