#include "External/shaderlab/Library/ShaderValue.h"

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace ShaderLab
{
namespace
{
const Vector4f* FindBuiltinVector(int id)
{
    GfxDevice* device = GfxDeviceInstance();
    const int index = BuiltinPropertyIndex(id);
    if (device == nullptr || index >= BuiltinShaderParamValues::kVectorCount)
        return nullptr;
    return &device->GetBuiltinParamValues().vectors[index];
}
} // namespace

// The sheet holds vectors only so far: a float property reads its vector's first component.
float ResolveShaderValue(const ShaderValue& value, const PropertySheet* sheet)
{
    if (value.id == -1)
        return value.value;
    if (IsBuiltinVectorID(value.id))
    {
        const Vector4f* builtin = FindBuiltinVector(value.id);
        return builtin != nullptr ? builtin->x : 0.0F;
    }
    return sheet != nullptr ? sheet->GetVector(value.id).x : 0.0F;
}

Vector4f ResolveShaderVector(const ShaderVector& vector, const PropertySheet* sheet)
{
    if (vector.id == -1)
        return Vector4f(ResolveShaderValue(vector.component[0], sheet), ResolveShaderValue(vector.component[1], sheet),
                        ResolveShaderValue(vector.component[2], sheet), ResolveShaderValue(vector.component[3], sheet));
    if (IsBuiltinVectorID(vector.id))
    {
        const Vector4f* builtin = FindBuiltinVector(vector.id);
        return builtin != nullptr ? *builtin : Vector4f(0.0F, 0.0F, 0.0F, 0.0F);
    }
    return sheet != nullptr ? sheet->GetVector(vector.id) : Vector4f(0.0F, 0.0F, 0.0F, 0.0F);
}
} // namespace ShaderLab
