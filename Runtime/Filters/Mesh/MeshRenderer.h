#pragma once

#include "Runtime/Filters/Renderer.h"

// Draws the mesh of its game object's mesh filter once per material; for now only a renderer with slots.
class MeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(MeshRenderer, Renderer, 23, false)
public:
    MeshRenderer(MemoryLabel label, ObjectCreationMode mode);
};
