// Internal calls of VezudEngine.GUIText.

#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// The element's own instance of the material it draws with: made on the first read, the same one after.
MonoObject* GUIText_get_material(MonoObject* self)
{
    GUIText* text = RequireNativeObject<GUIText>(self);
    if (text == nullptr)
        return nullptr;
    Vezud::Material* material = text->GetMaterial();
    if (material == nullptr)
        material = GetBuiltinResource<Vezud::Material>("Font Material");
    if (material == nullptr)
        return nullptr;
    Vezud::Material* instance = Vezud::Material::GetInstantiatedMaterial(material, text->GetInstanceID());
    if (instance != material)
        text->SetMaterial(instance);
    return GetOrCreateScriptingWrapper(instance);
}

void GUIText_set_text(MonoObject* self, MonoString* value)
{
    if (GUIText* text = RequireNativeObject<GUIText>(self))
        text->SetText(ScriptingStringToCpp(value));
}
} // namespace

void RegisterGUITextBindings()
{
    VEZUD_BIND_INTERNAL_CALL(GUIText, get_material);
    VEZUD_BIND_INTERNAL_CALL(GUIText, set_text);
}
