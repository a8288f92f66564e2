#pragma once

#include "Runtime/Filters/Renderer.h"

// Draws the mesh of its game object's mesh filter once per material; mesh drawing comes with meshes, so for
// now it draws nothing.
class MeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(MeshRenderer, Renderer, 23, false)
public:
    MeshRenderer(MemoryLabel label, ObjectCreationMode mode);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
};
