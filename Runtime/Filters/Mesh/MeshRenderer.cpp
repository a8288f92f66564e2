#include "Runtime/Filters/Mesh/MeshRenderer.h"

IMPLEMENT_OBJECT_CLASS(MeshRenderer)

MeshRenderer::MeshRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererMesh)
{
}

void MeshRenderer::Render(int, const ChannelAssigns&) {}
