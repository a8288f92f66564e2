// Internal calls of VezudEngine.Light.

#include "Runtime/Camera/Light.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
void Light_INTERNAL_get_color(MonoObject* self, ColorRGBAf* color)
{
    if (Light* light = RequireNativeObject<Light>(self))
        *color = light->GetColor();
}

// Through the light, so its final colour follows.
void Light_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* color)
{
    if (Light* light = RequireNativeObject<Light>(self))
        light->SetColor(*color);
}
} // namespace

void RegisterLightBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Light, INTERNAL_get_color);
    VEZUD_BIND_INTERNAL_CALL(Light, INTERNAL_set_color);
}
