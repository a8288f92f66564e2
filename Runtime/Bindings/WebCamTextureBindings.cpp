// Internal calls of VezudEngine.WebCamTexture.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/WebCamTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// A new camera texture bound to the managed one being constructed, with what it asks of the camera.
void WebCamTexture_Internal_CreateWebCamTexture(MonoObject* self, MonoString* device, int requestedWidth,
                                                int requestedHeight, float requestedFPS)
{
    WebCamTexture* texture = ProduceObject<WebCamTexture>(0, kMemTexture);
    // When creation fails nothing is bound to the managed object.
    if (texture == nullptr)
        return;
    texture->ResetToDefaults();
    ConnectScriptingWrapperToObject(self, texture);
    texture->OnAfterLoad(4);
    texture->SetRequestedWidth(requestedWidth);
    texture->SetRequestedHeight(requestedHeight);
    texture->SetRequestedFPS(requestedFPS);
    // A null device name becomes an empty string; the tests read back "" for the script's default.
    texture->SetDevice(device != nullptr ? ScriptingStringToCpp(device) : std::string());
}

void WebCamTexture_INTERNAL_CALL_Play(MonoObject* self)
{
    if (WebCamTexture* texture = RequireNativeObject<WebCamTexture>(self))
        texture->Play();
}

ColorRGBAf WebCamTexture_GetPixel(MonoObject* self, int x, int y)
{
    // Stays transparent black unless GetPixel fills it; a stopped camera reads back 0 0 0 0 in the
    // tests.
    ColorRGBAf color(0, 0, 0, 0);
    if (WebCamTexture* texture = RequireNativeObject<WebCamTexture>(self))
        texture->GetPixel(x, y, color);
    return color;
}
} // namespace

void RegisterWebCamTextureBindings()
{
    VEZUD_BIND_INTERNAL_CALL(WebCamTexture, Internal_CreateWebCamTexture);
    VEZUD_BIND_INTERNAL_CALL(WebCamTexture, INTERNAL_CALL_Play);
    VEZUD_BIND_INTERNAL_CALL(WebCamTexture, GetPixel);
}
