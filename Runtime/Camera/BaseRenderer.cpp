/*
 * Holds the state that every drawable shares. The lightmap index starts at 255, which reads back
 * as -1 and counts as not lightmapped. Both dirty flags start set, so the first GetWorldAABB asks
 * the subclass's UpdateTransformInfo for bounds. ApplyCustomProperties overlays per-renderer
 * values onto a material's properties.
 */
#include "Runtime/Camera/BaseRenderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

BaseRenderer::BaseRenderer(int rendererType)
    : m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f)
    , m_RendererType(UInt8(rendererType))
    , m_LightmapIndex(255)
    , m_CastShadows(true)
    , m_ReceiveShadows(true)
    , m_IsVisible(false)
    , m_TransformDirty(true)
    , m_BoundsDirty(true)
{
}

BaseRenderer::~BaseRenderer() = default;

void BaseRenderer::GetWorldAABB(AABB& result)
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        // The subclass refreshes m_TransformInfo, and clearing both flags afterwards lets later
        // calls return the stored bounds.
        UpdateTransformInfo();
        ClearDirtyFlags();
    }
    result = m_TransformInfo.worldAABB;
}

void BaseRenderer::SetLightmapIndex(int index)
{
    // Example: -1 converts to UInt8 255, the same value the error path stores; 300 logs and stores
    // 255.
    if (index >= -1 && index < 256)
    {
        m_LightmapIndex = UInt8(index);
        return;
    }
    ErrorString("Lightmap index must be less than 256");
    m_LightmapIndex = 255;
}

bool BaseRenderer::ApplyCustomProperties(ShaderLab::PropertySheet& materialProperties, const int* subshaderNameIDs,
                                         int count) const
{
    if (m_CustomProperties == nullptr)
        return false;
    if (count > 0)
    {
        m_CustomProperties->ApplyTo(materialProperties, subshaderNameIDs, count);
        if (GfxDevice* device = GfxDeviceInstance())
            device->ForgetTextureStages();
    }
    return true;
}
