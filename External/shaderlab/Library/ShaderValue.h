#pragma once

namespace ShaderLab
{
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
} // namespace ShaderLab
