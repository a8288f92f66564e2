// Internal calls of VezudEngine.Material.

#include <algorithm>
#include <string>

#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/SubShader.h"
#include "External/shaderlab/Library/intshader.h"
#include "Runtime/Bindings/LastSetPassState.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
int PropertyID(MonoString* name)
{
    // Turns a property name into the ShaderLab ID that every setter and getter in this file keys
    // on.
    return ShaderLab::PropertyNameToID(ScriptingStringToCpp(name).c_str());
}

// A material a script made: kept across level loads while playing, with its shader, and bound to the managed
// object being constructed.
void Adopt(MonoObject* self, Vezud::Material* material)
{
    // If creation failed, the managed object is left with no native material.
    if (material == nullptr)
        return;
    // The shader is kept as well, so a level load during play does not unload it from under the
    // material.
    PlayerDontDestroyOnLoadWhilePlaying(material);
    if (Shader* shader = material->GetShader())
        PlayerDontDestroyOnLoadWhilePlaying(shader);
    // The managed object is bound only after the material and its shader have been marked to
    // survive level loads.
    ConnectScriptingWrapperToObject(self, material);
}

// A text that gives no shader still makes a material, with the default shader.
void Material_Internal_CreateWithString(MonoObject* self, MonoString* text)
{
    Adopt(self, Vezud::Material::CreateWithShaderText(ScriptingStringToCpp(text), 0));
}

void Material_Internal_CreateWithShader(MonoObject* self, MonoObject* shader)
{
    // A null or destroyed shader argument creates nothing and leaves the new object unbound. The
    // material-copy constructor below behaves the same way.
    if (Shader* native = RequireNativeObject<Shader>(shader))
        Adopt(self, Vezud::Material::CreateFromShader(native, 0));
}

void Material_Internal_CreateWithMaterial(MonoObject* self, MonoObject* source)
{
    if (Vezud::Material* native = RequireNativeObject<Vezud::Material>(source))
        Adopt(self, Vezud::Material::CreateWithMaterial(*native, 0));
}

MonoObject* Material_get_shader(MonoObject* self)
{
    Vezud::Material* material = RequireNativeObject<Vezud::Material>(self);
    return material != nullptr ? GetOrCreateScriptingWrapper(material->GetShader()) : nullptr;
}

void Material_SetFloat(MonoObject* self, MonoString* name, float value)
{
    if (Vezud::Material* material = RequireNativeObject<Vezud::Material>(self))
        material->SetFloat(PropertyID(name), value);
}

void Material_INTERNAL_CALL_SetColor(MonoObject* self, MonoString* name, const ColorRGBAf* color)
{
    if (Vezud::Material* material = RequireNativeObject<Vezud::Material>(self))
        material->SetColor(PropertyID(name), *color);
}

ColorRGBAf Material_GetColor(MonoObject* self, MonoString* name)
{
    Vezud::Material* material = RequireNativeObject<Vezud::Material>(self);
    // A destroyed material and an unknown property both give transparent black (0, 0, 0, 0).
    if (material == nullptr)
        return ColorRGBAf(0, 0, 0, 0);
    const int id = PropertyID(name);
    return material->HasProperty(id) ? material->GetColor(id) : ColorRGBAf(0, 0, 0, 0);
}

void Material_SetTexture(MonoObject* self, MonoString* name, MonoObject* texture)
{
    if (Vezud::Material* material = RequireNativeObject<Vezud::Material>(self))
        material->SetTexture(PropertyID(name), ScriptingObjectToNative<Texture>(texture));
}

MonoObject* Material_GetTexture(MonoObject* self, MonoString* name)
{
    Vezud::Material* material = RequireNativeObject<Vezud::Material>(self);
    if (material == nullptr)
        return nullptr;
    Texture* texture = material->GetTexture(PropertyID(name));
    // A property with no texture set gives null, not a wrapper around nothing.
    return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
}

void Material_INTERNAL_CALL_SetTextureOffset(MonoObject* self, MonoString* name, const Vector2f* offset)
{
    if (Vezud::Material* material = RequireNativeObject<Vezud::Material>(self))
        material->SetTextureOffset(PropertyID(name), offset->x, offset->y);
}

void Material_INTERNAL_CALL_SetTextureScale(MonoObject* self, MonoString* name, const Vector2f* scale)
{
    if (Vezud::Material* material = RequireNativeObject<Vezud::Material>(self))
        material->SetTextureScale(PropertyID(name), scale->x, scale->y);
}

void Material_Internal_GetTextureOffset(MonoObject* self, MonoString* name, Vector2f* offset)
{
    // If the material is gone, the out vector keeps whatever the caller passed in.
    if (Vezud::Material* material = RequireNativeObject<Vezud::Material>(self))
        *offset = material->GetTextureOffset(PropertyID(name));
}

void Material_INTERNAL_CALL_SetMatrix(MonoObject* self, MonoString* name, const Matrix4x4f* matrix)
{
    if (Vezud::Material* material = RequireNativeObject<Vezud::Material>(self))
        material->SetMatrix(PropertyID(name), *matrix);
}

// The start material's floats and colours blended towards the end material's, t clamped to 0..1.
void Material_Lerp(MonoObject* self, MonoObject* start, MonoObject* end, float t)
{
    // If any of the three materials is missing, the call returns without changing anything.
    Vezud::Material* from = RequireNativeObject<Vezud::Material>(start);
    if (from == nullptr)
        return;
    Vezud::Material* to = RequireNativeObject<Vezud::Material>(end);
    if (to == nullptr)
        return;
    Vezud::Material* material = RequireNativeObject<Vezud::Material>(self);
    if (material == nullptr)
        return;
    const ShaderLab::PropertySheet& a = from->GetProperties();
    const ShaderLab::PropertySheet& b = to->GetProperties();
    material->GetProperties();
    material->MarkDirty();
    // t is clamped once, up front. For example, t = 1.5 acts as 1 and gives the end material's
    // values.
    t = std::clamp(t, 0.0f, 1.0f);
    // Only floats present in the start material are written. A float missing from the end material
    // blends toward 0: start 4 at t = 0.25 gives 4 * 0.75 + 0 = 3.
    for (const auto& [id, value] : a.GetFloats())
    {
        const auto other = b.GetFloats().find(id);
        const float target = other != b.GetFloats().end() ? other->second : 0.0f;
        material->SetFloat(id, value * (1.0f - t) + target * t);
    }
    // Vector properties are blended per component and written back as colours. If the end material
    // lacks one, it blends toward (0, 0, 0, 0).
    for (const auto& [id, value] : a.GetVectors())
    {
        const auto other = b.GetVectors().find(id);
        const Vector4f target = other != b.GetVectors().end() ? other->second : Vector4f(0, 0, 0, 0);
        const float s = 1.0f - t;
        material->SetColor(id, ColorRGBAf(value.x * s + target.x * t, value.y * s + target.y * t,
                                          value.z * s + target.z * t, value.w * s + target.w * t));
    }
}

int Material_get_passCount(MonoObject* self)
{
    Vezud::Material* material = RequireNativeObject<Vezud::Material>(self);
    // A missing material reports zero passes.
    return material != nullptr ? material->GetPassCount() : 0;
}

// Negative passes are refused like those past the count.
MonoBoolean Material_SetPass(MonoObject* self, int pass)
{
    Vezud::Material* material = RequireNativeObject<Vezud::Material>(self);
    if (material == nullptr)
        return 0;
    const int count = material->GetPassCount();
    // Valid passes run from 0 to count - 1. With a count of 3, both pass 3 and pass -1 log this
    // error and return false.
    if (pass < 0 || pass >= count)
    {
        ErrorStringObject(Format("Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.",
                                 pass, material->GetName().c_str(), count),
                          material);
        return 0;
    }
    Shader* shader = material->GetShader();
    ShaderLab::IntShader* shaderLab = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    // Only subshader 0 is consulted, matching the "(0)" in the error text above.
    if (shaderLab == nullptr || shaderLab->GetSubShaderCount() == 0)
        return 0;
    ShaderLab::Pass* passObject = shaderLab->GetSubShader(0).GetPass(pass);
    // A missing pass, or one reported unsupported for this material's properties, returns false
    // and leaves the last-pass state untouched.
    if (passObject == nullptr || !passObject->IsSupported(&material->GetProperties()))
        return 0;
    LastSetPassState& last = GetLastSetPassState();
    // The shader ID is recorded before SetPass runs. If SetPass returns no channels, the state
    // keeps this ID but the call reports false.
    last.shaderInstanceID = shader->GetInstanceID();
    last.channels = material->SetPass(pass, 0);
    return last.channels != nullptr ? 1 : 0;
}
} // namespace

// Registers all sixteen Material internal calls so the managed members can reach them.
void RegisterMaterialBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Material, Internal_CreateWithString);
    VEZUD_BIND_INTERNAL_CALL(Material, Internal_CreateWithShader);
    VEZUD_BIND_INTERNAL_CALL(Material, Internal_CreateWithMaterial);
    VEZUD_BIND_INTERNAL_CALL(Material, get_shader);
    VEZUD_BIND_INTERNAL_CALL(Material, SetFloat);
    VEZUD_BIND_INTERNAL_CALL(Material, INTERNAL_CALL_SetColor);
    VEZUD_BIND_INTERNAL_CALL(Material, GetColor);
    VEZUD_BIND_INTERNAL_CALL(Material, SetTexture);
    VEZUD_BIND_INTERNAL_CALL(Material, GetTexture);
    VEZUD_BIND_INTERNAL_CALL(Material, INTERNAL_CALL_SetTextureOffset);
    VEZUD_BIND_INTERNAL_CALL(Material, INTERNAL_CALL_SetTextureScale);
    VEZUD_BIND_INTERNAL_CALL(Material, Internal_GetTextureOffset);
    VEZUD_BIND_INTERNAL_CALL(Material, INTERNAL_CALL_SetMatrix);
    VEZUD_BIND_INTERNAL_CALL(Material, Lerp);
    VEZUD_BIND_INTERNAL_CALL(Material, get_passCount);
    VEZUD_BIND_INTERNAL_CALL(Material, SetPass);
}
