// Internal calls of VezudEngine.Texture.

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
int Texture_Internal_GetWidth(MonoObject* self)
{
    // When the wrapper has no native texture, the answer is 0 and nothing is dereferenced.
    Texture* texture = RequireNativeObject<Texture>(self);
    return texture != nullptr ? texture->GetImageWidth() : 0;
}

int Texture_Internal_GetHeight(MonoObject* self)
{
    Texture* texture = RequireNativeObject<Texture>(self);
    return texture != nullptr ? texture->GetImageHeight() : 0;
}

// With no native texture, *size is left as the caller passed it.
void Texture_Internal_GetTexelSize(MonoObject* self, Vector2f* size)
{
    if (Texture* texture = RequireNativeObject<Texture>(self))
        *size = Vector2f(texture->GetTexelSizeX(), texture->GetTexelSizeY());
}

void Texture_set_filterMode(MonoObject* self, int mode)
{
    // Each setter does nothing when the wrapper has no native texture.
    if (Texture* texture = RequireNativeObject<Texture>(self))
        texture->SetFilterMode(mode);
}

void Texture_set_anisoLevel(MonoObject* self, int level)
{
    if (Texture* texture = RequireNativeObject<Texture>(self))
        texture->SetAnisoLevel(level);
}

void Texture_set_wrapMode(MonoObject* self, int mode)
{
    if (Texture* texture = RequireNativeObject<Texture>(self))
        texture->SetWrapMode(mode);
}
} // namespace

// All six calls are bound in the default form, unlike the raw getters of Time.
void RegisterTextureBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Texture, Internal_GetWidth);
    VEZUD_BIND_INTERNAL_CALL(Texture, Internal_GetHeight);
    VEZUD_BIND_INTERNAL_CALL(Texture, Internal_GetTexelSize);
    VEZUD_BIND_INTERNAL_CALL(Texture, set_filterMode);
    VEZUD_BIND_INTERNAL_CALL(Texture, set_anisoLevel);
    VEZUD_BIND_INTERNAL_CALL(Texture, set_wrapMode);
}
