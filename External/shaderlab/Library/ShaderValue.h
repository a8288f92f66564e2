#pragma once

#include "Runtime/Math/Vector4.h"

namespace ShaderLab
{
class PropertySheet;

// A float of a pass's state: a constant, or (id not -1) the float property read when the pass is applied.
struct ShaderValue
{
    float value = 0.0F;
    int id = -1;

    ShaderValue() = default;
    ShaderValue(float constant, int propertyID = -1)
        : value(constant)
        , id(propertyID)
    {
    }
};

// Four values, or (id not -1) the whole vector property read when the pass is applied.
struct ShaderVector
{
    ShaderValue component[4];
    int id = -1;

    ShaderVector() = default;
    ShaderVector(float x, float y, float z, float w)
        : component{ShaderValue(x), ShaderValue(y), ShaderValue(z), ShaderValue(w)}
    {
    }
};

// The value when the pass is applied: the constant, or the float property (a built-in vector's first component,
// the sheet's, the global sheet's, else 0).
float ResolveShaderValue(const ShaderValue& value, const PropertySheet* sheet);
// The four values, or the whole vector property (built-in, sheet, global sheet, else zero).
Vector4f ResolveShaderVector(const ShaderVector& vector, const PropertySheet* sheet);
} // namespace ShaderLab
