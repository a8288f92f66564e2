// Internal calls of VezudEngine.SystemInfo.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
MonoString* SystemInfo_get_deviceModel()
{
    // The native string is converted to a new managed string on each call.
    return CreateScriptingStringFromStdString(GetDeviceModel());
}

int SystemInfo_get_processorCount()
{
    // Passed through unchanged from GetProcessorCount.
    return GetProcessorCount();
}

MonoBoolean SystemInfo_get_supportsRenderTextures()
{
    // Depends only on whether render textures are enabled.
    return RenderTexture::IsEnabled() ? 1 : 0;
}

MonoBoolean SystemInfo_get_supportsImageEffects()
{
    // Needs render textures and a positive npotRT capability; either one missing gives false.
    return RenderTexture::IsEnabled() && GetGraphicsCaps().npotRT > 0 ? 1 : 0;
}

// Returns false whenever render textures are disabled, whatever the format.
MonoBoolean SystemInfo_SupportsRenderTextureFormat(int format)
{
    // Formats outside the capability table are not supported.
    if (!RenderTexture::IsEnabled() || format < 0 || format >= kRTFormatCount)
        return 0;
    // The bounds check above guarantees the index is inside the capability table.
    return GetGraphicsCaps().supportsRenderTextureFormat[format] ? 1 : 0;
}
} // namespace

void RegisterSystemInfoBindings()
{
    VEZUD_BIND_INTERNAL_CALL(SystemInfo, get_deviceModel);
    VEZUD_BIND_INTERNAL_CALL(SystemInfo, get_processorCount);
    VEZUD_BIND_INTERNAL_CALL(SystemInfo, get_supportsRenderTextures);
    VEZUD_BIND_INTERNAL_CALL(SystemInfo, get_supportsImageEffects);
    VEZUD_BIND_INTERNAL_CALL(SystemInfo, SupportsRenderTextureFormat);
}
