// Internal calls of VezudEngine.GUITexture.

#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// The result is null when no element is found; otherwise it is the wrapper for the texture the
// element holds.
MonoObject* GUITexture_get_texture(MonoObject* self)
{
    GUITexture* element = RequireNativeObject<GUITexture>(self);
    return element != nullptr ? GetOrCreateScriptingWrapper(element->GetTexture()) : nullptr;
}

void GUITexture_set_texture(MonoObject* self, MonoObject* value)
{
    // The managed value is converted to an engine Texture before it is stored.
    if (GUITexture* element = RequireNativeObject<GUITexture>(self))
        element->SetTexture(ScriptingObjectToNative<Texture>(value));
}

void GUITexture_INTERNAL_get_color(MonoObject* self, ColorRGBAf* value)
{
    // When no element is found, the caller's colour is left unchanged.
    if (GUITexture* element = RequireNativeObject<GUITexture>(self))
        *value = element->GetColor();
}

void GUITexture_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* value)
{
    // The colour is passed dereferenced from the managed wrapper's pointer.
    if (GUITexture* element = RequireNativeObject<GUITexture>(self))
        element->SetColor(*value);
}

void GUITexture_INTERNAL_get_pixelInset(MonoObject* self, Rectf* value)
{
    // As with the colour, the caller's rectangle keeps its old value when there is no element.
    if (GUITexture* element = RequireNativeObject<GUITexture>(self))
        *value = element->GetPixelInset();
}

// The inset is stored as it is; nothing is rebuilt.
void GUITexture_INTERNAL_set_pixelInset(MonoObject* self, const Rectf* value)
{
    if (GUITexture* element = RequireNativeObject<GUITexture>(self))
        element->SetPixelInset(*value);
}
} // namespace

// Six calls are bound under GUITexture, one for each accessor above.
void RegisterGUITextureBindings()
{
    VEZUD_BIND_INTERNAL_CALL(GUITexture, get_texture);
    VEZUD_BIND_INTERNAL_CALL(GUITexture, set_texture);
    VEZUD_BIND_INTERNAL_CALL(GUITexture, INTERNAL_get_color);
    VEZUD_BIND_INTERNAL_CALL(GUITexture, INTERNAL_set_color);
    VEZUD_BIND_INTERNAL_CALL(GUITexture, INTERNAL_get_pixelInset);
    VEZUD_BIND_INTERNAL_CALL(GUITexture, INTERNAL_set_pixelInset);
}
