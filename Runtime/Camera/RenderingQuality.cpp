/*
 * Returns the quality fields with their defaults, then lets the installed read hook overwrite them
 * when one is set.
 */
#include "Runtime/Camera/RenderingQuality.h"

namespace
{
const RenderingQualityHooks* g_Hooks = nullptr;
} // namespace

void SetRenderingQualityHooks(const RenderingQualityHooks* hooks)
{
    g_Hooks = hooks;
}

RenderingQuality GetRenderingQuality()
{
    RenderingQuality quality;
    if (g_Hooks != nullptr && g_Hooks->read != nullptr)
        g_Hooks->read(quality);
    return quality;
}
