#include "Runtime/Camera/IntermediateRenderer.h"

IntermediateRenderer::IntermediateRenderer(const AABB& worldBounds, int layer)
    : BaseRenderer(kRendererUnknown)
{
    m_TransformInfo.worldAABB = worldBounds;
    m_TransformInfo.localAABB = worldBounds;
    m_TransformDirty = false;
    m_BoundsDirty = false;
    m_Record.renderer = this;
    m_Record.layer = layer;
}

void DeleteIntermediateRenderers(IntermediateRendererList& list, size_t firstIndex)
{
    for (size_t i = firstIndex; i < list.size(); ++i)
        delete list[i];
    if (firstIndex < list.size())
        list.resize(firstIndex);
}
