// Internal calls of VezudEngine.RenderTexture.

#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// Depth bits as a depth format: none, 16-bit, 24-bit.
int DepthFormatFromBits(int bits)
{
    // Any non-positive count maps to 0, 1 to 16 bits map to 1, and anything larger maps to 2. For
    // example, 24 or 32 both give 2.
    if (bits <= 0)
        return 0;
    return bits <= 16 ? 1 : 2;
}

void RenderTexture_Internal_CreateRenderTexture(MonoObject* self)
{
    RenderTexture* texture = ProduceObject<RenderTexture>(0, kMemTexture);
    // Without a native texture the managed wrapper stays unconnected, and no error is raised.
    if (texture == nullptr)
        return;
    // The flag and the defaults are set before the wrapper is connected. OnAfterLoad runs only
    // after the connection.
    texture->SetCreatedForScripts(true);
    texture->ResetToDefaults();
    ConnectScriptingWrapperToObject(self, texture);
    texture->OnAfterLoad(4);
}

// Answers null when there is no buffer manager or it hands out no buffer. The depth is mapped
// first, so asking for 24 bits requests depth format 2.
MonoObject* RenderTexture_GetTemporary(int width, int height, int depthBits, int format, int readWrite)
{
    RenderBufferManager* manager = RenderBufferManagerInstance();
    if (manager == nullptr)
        return nullptr;
    RenderTexture* texture =
        manager->GetTempBuffer(width, height, DepthFormatFromBits(depthBits), format, false, true, readWrite);
    return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
}

void RenderTexture_ReleaseTemporary(MonoObject* texture)
{
    RenderBufferManager* manager = RenderBufferManagerInstance();
    // Does nothing unless both the native texture and the manager exist. The texture is still
    // looked up when the manager is null.
    if (RenderTexture* native = RequireNativeObject<RenderTexture>(texture); native != nullptr && manager != nullptr)
        manager->ReleaseTempBuffer(native);
}

// Null when no render texture is active.
MonoObject* RenderTexture_get_active()
{
    RenderTexture* active = RenderTexture::GetActive();
    return active != nullptr ? GetOrCreateScriptingWrapper(active) : nullptr;
}

// This device has no sRGB writes, so only the target changes.
void RenderTexture_set_active(MonoObject* texture)
{
    RenderTexture::SetActive(ScriptingObjectToNative<RenderTexture>(texture), 0, 0);
}

int RenderTexture_Internal_GetWidth(MonoObject* self)
{
    // The width and height getters answer 0 when the managed object has no native texture.
    RenderTexture* texture = RequireNativeObject<RenderTexture>(self);
    return texture != nullptr ? texture->GetWidth() : 0;
}

int RenderTexture_Internal_GetHeight(MonoObject* self)
{
    RenderTexture* texture = RequireNativeObject<RenderTexture>(self);
    return texture != nullptr ? texture->GetHeight() : 0;
}

void RenderTexture_Internal_SetWidth(MonoObject* self, int width)
{
    // Each setter here does nothing when the managed object has no native texture, and raises no
    // error.
    if (RenderTexture* texture = RequireNativeObject<RenderTexture>(self))
        texture->SetWidth(width);
}

void RenderTexture_Internal_SetHeight(MonoObject* self, int height)
{
    if (RenderTexture* texture = RequireNativeObject<RenderTexture>(self))
        texture->SetHeight(height);
}

void RenderTexture_set_depth(MonoObject* self, int bits)
{
    // Uses the same mapping as GetTemporary, so setting 24 stores format 2 and setting 0 or a
    // negative value stores no depth.
    if (RenderTexture* texture = RequireNativeObject<RenderTexture>(self))
        texture->SetDepthFormat(DepthFormatFromBits(bits));
}

void RenderTexture_set_format(MonoObject* self, int format)
{
    // The format number is passed through with no range check in this binding.
    if (RenderTexture* texture = RequireNativeObject<RenderTexture>(self))
        texture->SetColorFormat(format);
}

int RenderTexture_get_format(MonoObject* self)
{
    RenderTexture* texture = RequireNativeObject<RenderTexture>(self);
    // A missing native texture answers 0, which a caller cannot tell apart from format 0.
    return texture != nullptr ? texture->GetColorFormat() : 0;
}

void RenderTexture_Internal_SetSRGBReadWrite(MonoObject* self, MonoBoolean sRGB)
{
    if (RenderTexture* texture = RequireNativeObject<RenderTexture>(self))
        texture->SetSRGB(ScriptingBoolToBool(sRGB));
}

// Accepts and discards the value, so the managed setter still reaches a native call.
void RenderTexture_set_isPowerOfTwo(MonoObject*, MonoBoolean) {}
} // namespace

// Every call uses the non-raw form, as RenderTexture is not one of the raw-form classes.
void RegisterRenderTextureBindings()
{
    VEZUD_BIND_INTERNAL_CALL(RenderTexture, Internal_CreateRenderTexture);
    VEZUD_BIND_INTERNAL_CALL(RenderTexture, GetTemporary);
    VEZUD_BIND_INTERNAL_CALL(RenderTexture, ReleaseTemporary);
    VEZUD_BIND_INTERNAL_CALL(RenderTexture, Internal_GetWidth);
    VEZUD_BIND_INTERNAL_CALL(RenderTexture, Internal_SetWidth);
    VEZUD_BIND_INTERNAL_CALL(RenderTexture, Internal_GetHeight);
    VEZUD_BIND_INTERNAL_CALL(RenderTexture, Internal_SetHeight);
    VEZUD_BIND_INTERNAL_CALL(RenderTexture, Internal_SetSRGBReadWrite);
    VEZUD_BIND_INTERNAL_CALL(RenderTexture, set_depth);
    VEZUD_BIND_INTERNAL_CALL(RenderTexture, set_isPowerOfTwo);
    VEZUD_BIND_INTERNAL_CALL(RenderTexture, set_format);
    VEZUD_BIND_INTERNAL_CALL(RenderTexture, get_format);
    VEZUD_BIND_INTERNAL_CALL(RenderTexture, get_active);
    VEZUD_BIND_INTERNAL_CALL(RenderTexture, set_active);
}
