/*
 * Builds the outermost render state, where every field keeps its initializer except the four fog
 * values, which get a zero value tied to a property ID.
 */
#include "External/shaderlab/Library/ParserShaderState.h"

#include "External/shaderlab/Library/PropertyNames.h"

namespace ShaderLab
{
ParserShaderState ParserShaderState::MakeDefault()
{
    ParserShaderState state;
    state.fogStart = ShaderValue(0.0F, PropertyNameToID("vezud_FogStart"));
    state.fogEnd = ShaderValue(0.0F, PropertyNameToID("vezud_FogEnd"));
    state.fogDensity = ShaderValue(0.0F, PropertyNameToID("vezud_FogDensity"));
    state.fogColor.id = PropertyNameToID("vezud_FogColor");
    return state;
}
} // namespace ShaderLab
