#include "External/shaderlab/Library/PropertySheet.h"

namespace ShaderLab
{
const TexEnv* PropertySheet::GetTexEnv(int propertyID) const
{
    auto it = m_TexEnvs.find(propertyID);
    return it == m_TexEnvs.end() ? nullptr : &it->second;
}

TexEnv& PropertySheet::SetTexEnv(int propertyID, const TexEnv& env)
{
    return m_TexEnvs[propertyID] = env;
}

Vector4f PropertySheet::GetVector(int propertyID) const
{
    auto it = m_Vectors.find(propertyID);
    return it == m_Vectors.end() ? Vector4f() : it->second;
}

void PropertySheet::SetVector(int propertyID, const Vector4f& value)
{
    m_Vectors[propertyID] = value;
}
} // namespace ShaderLab
