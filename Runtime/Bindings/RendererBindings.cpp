// Internal calls of VezudEngine.Renderer.

#include <algorithm>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Null when there is no scripting manager. Otherwise it is the element class of the material
// arrays built below.
MonoClass* MaterialClass()
{
    ScriptingManager* scripting = GetScriptingManager();
    return scripting != nullptr ? scripting->GetScriptingClassForClassID(Vezud::Material::GetClassIDStatic()) : nullptr;
}

// Slot 0 becomes the managed material's instance ID (no class test); a renderer without slots gains one.
void SetFirstMaterial(MonoObject* self, MonoObject* material)
{
    Renderer* renderer = RequireNativeObject<Renderer>(self);
    if (renderer == nullptr)
        return;
    // std::max keeps an existing count and raises 0 to 1, so setting slot 0 never shrinks the
    // renderer. A renderer with 3 slots keeps all 3, and only slot 0 changes.
    renderer->SetMaterialCount(std::max(1, renderer->GetMaterialCount()));
    renderer->SetMaterialAt(PPtr<Object>(GetInstanceIDFromScriptingObject(material)), 0);
}

MonoBoolean Renderer_get_enabled(MonoObject* self)
{
    Renderer* renderer = RequireNativeObject<Renderer>(self);
    // False both for a disabled renderer and for a managed object with no native renderer.
    return renderer != nullptr && renderer->GetEnabled() ? 1 : 0;
}

void Renderer_set_enabled(MonoObject* self, MonoBoolean value)
{
    if (Renderer* renderer = RequireNativeObject<Renderer>(self))
        renderer->SetEnabled(ScriptingBoolToBool(value));
}

MonoBoolean Renderer_get_isVisible(MonoObject* self)
{
    Renderer* renderer = RequireNativeObject<Renderer>(self);
    return renderer != nullptr && renderer->IsVisible() ? 1 : 0;
}

// A renderer without slots gains one for its copy of the default material.
MonoObject* Renderer_get_material(MonoObject* self)
{
    Renderer* renderer = RequireNativeObject<Renderer>(self);
    if (renderer == nullptr)
        return nullptr;
    if (renderer->GetMaterialCount() == 0)
        renderer->SetMaterialCount(1);
    // The material getters hand out GetInstantiatedMaterial, while the shared getters read
    // GetMaterial, so the two can answer different objects for the same slot.
    return GetOrCreateScriptingWrapper(renderer->GetInstantiatedMaterial(0));
}

void Renderer_set_material(MonoObject* self, MonoObject* material)
{
    // Shares its path with set_sharedMaterial, so both setters store the given material itself in
    // slot 0.
    SetFirstMaterial(self, material);
}

MonoObject* Renderer_get_sharedMaterial(MonoObject* self)
{
    Renderer* renderer = RequireNativeObject<Renderer>(self);
    if (renderer == nullptr || renderer->GetMaterialCount() == 0)
        return nullptr;
    // dynamic_cast gives null when slot 0 holds an object that is not a Material, and that null is
    // what gets wrapped.
    return GetOrCreateScriptingWrapper(dynamic_cast<Vezud::Material*>(renderer->GetMaterial(0).Get()));
}

void Renderer_set_sharedMaterial(MonoObject* self, MonoObject* material)
{
    SetFirstMaterial(self, material);
}

MonoArray* Renderer_get_sharedMaterials(MonoObject* self)
{
    Renderer* renderer = RequireNativeObject<Renderer>(self);
    if (renderer == nullptr)
        return nullptr;
    ScriptingObjectList materials;
    // One entry per slot, in slot order. A slot whose object is not a Material contributes a null
    // pointer.
    for (int i = 0; i < renderer->GetMaterialCount(); ++i)
        materials.push_back(dynamic_cast<Vezud::Material*>(renderer->GetMaterial(i).Get()));
    return MakeScriptingArrayOfWrappers(materials, MaterialClass());
}

void Renderer_set_sharedMaterials(MonoObject* self, MonoArray* materials)
{
    // The null test comes before the native lookup, so a null array raises even when the renderer
    // has no native side.
    if (materials == nullptr)
    {
        RaiseNullReferenceExceptionFormat("material array is null");
        return;
    }
    Renderer* renderer = RequireNativeObject<Renderer>(self);
    if (renderer == nullptr)
        return;
    const int count = GetScriptingArrayLength(materials);
    // The count is set to the array length before filling. A shorter array drops the trailing
    // slots, and an empty array leaves none.
    renderer->SetMaterialCount(count);
    for (int i = 0; i < count; ++i)
    {
        // Each element is converted on its own and stored at the same index as in the managed
        // array.
        Vezud::Material* material = ScriptingObjectToNative<Vezud::Material>(mono_array_get(materials, MonoObject*, i));
        renderer->SetMaterialAt(PPtr<Object>(material), i);
    }
}

MonoArray* Renderer_get_materials(MonoObject* self)
{
    Renderer* renderer = RequireNativeObject<Renderer>(self);
    if (renderer == nullptr)
        return nullptr;
    ScriptingObjectList materials;
    // Unlike get_material, this adds no slot, so a renderer without slots answers an empty array.
    for (int i = 0; i < renderer->GetMaterialCount(); ++i)
        materials.push_back(renderer->GetInstantiatedMaterial(i));
    return MakeScriptingArrayOfWrappers(materials, MaterialClass());
}

AABB Renderer_get_bounds(MonoObject* self)
{
    // AABB::zero is returned unchanged when there is no native renderer or it has no game object.
    AABB bounds = AABB::zero;
    Renderer* renderer = RequireNativeObject<Renderer>(self);
    if (renderer != nullptr && renderer->GetGameObjectPtr() != nullptr)
        GetObjectWorldBounds(*renderer->GetGameObjectPtr(), bounds);
    return bounds;
}
} // namespace

// All eleven calls use the non-raw form, because Renderer is not one of the raw-form classes.
void RegisterRendererBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Renderer, get_enabled);
    VEZUD_BIND_INTERNAL_CALL(Renderer, set_enabled);
    VEZUD_BIND_INTERNAL_CALL(Renderer, get_isVisible);
    VEZUD_BIND_INTERNAL_CALL(Renderer, get_material);
    VEZUD_BIND_INTERNAL_CALL(Renderer, set_material);
    VEZUD_BIND_INTERNAL_CALL(Renderer, get_sharedMaterial);
    VEZUD_BIND_INTERNAL_CALL(Renderer, set_sharedMaterial);
    VEZUD_BIND_INTERNAL_CALL(Renderer, get_sharedMaterials);
    VEZUD_BIND_INTERNAL_CALL(Renderer, set_sharedMaterials);
    VEZUD_BIND_INTERNAL_CALL(Renderer, get_materials);
    VEZUD_BIND_INTERNAL_CALL(Renderer, get_bounds);
}
