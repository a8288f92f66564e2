#pragma once

#include <map>

#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Math/Vector4.h"

namespace ShaderLab
{
// Values by property ID: so far the texture environments and vectors the device's texture stages read.
class PropertySheet
{
public:
    // The environment of a texture property; null when the sheet has none.
    const TexEnv* GetTexEnv(int propertyID) const;
    TexEnv& SetTexEnv(int propertyID, const TexEnv& env);

    // A vector property; (0, 0, 0, 0) when absent.
    Vector4f GetVector(int propertyID) const;
    void SetVector(int propertyID, const Vector4f& value);

private:
    std::map<int, TexEnv> m_TexEnvs;
    std::map<int, Vector4f> m_Vectors;
};
} // namespace ShaderLab
