/*
 * Turns the parsed floats and vectors of a pass's state into the numbers used when the pass is
 * applied. A value or vector with id -1 is a constant. Any other id is a property looked up in a
 * fixed order: the graphics device's built-in vectors for built-in IDs, then the given sheet, then
 * the global sheet, with zero when none holds it.
 */
#include "External/shaderlab/Library/ShaderValue.h"

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace ShaderLab
{
namespace
{
// A vector property: the device's built-in vector, the sheet's, the global sheet's; null when none.
const Vector4f* FindVectorProperty(int id, const PropertySheet* sheet)
{
    // A built-in ID never falls through to the sheets: with no device, or with an index at or past
    // kVectorCount, the result is null.
    if (IsBuiltinVectorID(id))
    {
        GfxDevice* device = GfxDeviceInstance();
        const int index = BuiltinPropertyIndex(id);
        if (device == nullptr || index >= BuiltinShaderParamValues::kVectorCount)
            return nullptr;
        return &device->GetBuiltinParamValues().vectors[index];
    }
    if (sheet != nullptr)
        if (const Vector4f* value = sheet->FindVector(id))
            return value;
    if (const PropertySheet* global = GetGlobalProperties())
        return global->FindVector(id);
    return nullptr;
}
} // namespace

float ResolveShaderValue(const ShaderValue& value, const PropertySheet* sheet)
{
    if (value.id == -1)
        return value.value;
    // A float naming a built-in vector reads its x component, so a built-in (2, 3, 4, 5) resolves
    // to 2.
    if (IsBuiltinVectorID(value.id))
    {
        const Vector4f* builtin = FindVectorProperty(value.id, sheet);
        return builtin != nullptr ? builtin->x : 0.0F;
    }
    if (sheet != nullptr)
        if (const float* found = sheet->FindFloat(value.id))
            return *found;
    if (const PropertySheet* global = GetGlobalProperties())
        if (const float* found = global->FindFloat(value.id))
            return *found;
    return 0.0F;
}

Vector4f ResolveShaderVector(const ShaderVector& vector, const PropertySheet* sheet)
{
    // Only without a vector property are the four components resolved one by one, and each of them
    // may itself name a float property.
    if (vector.id == -1)
        return Vector4f(ResolveShaderValue(vector.component[0], sheet), ResolveShaderValue(vector.component[1], sheet),
                        ResolveShaderValue(vector.component[2], sheet), ResolveShaderValue(vector.component[3], sheet));
    const Vector4f* found = FindVectorProperty(vector.id, sheet);
    return found != nullptr ? *found : Vector4f(0.0F, 0.0F, 0.0F, 0.0F);
}
} // namespace ShaderLab
