#pragma once

#include <map>
#include <string>

#include "External/shaderlab/Library/ParserBindChannels.h"
#include "External/shaderlab/Library/ShaderValue.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/Types.h"

namespace ShaderLab
{
// Tag ID to tag-value ID.
typedef std::map<int, int> ShaderTagMap;

// The render state that the commands of shader text write; each Category, SubShader, Pass and Fog or Material
// block starts from a copy of the state around it.
struct ParserShaderState
{
    std::string name; // upper-case
    int depthFunc = kFuncLEqual;
    int alphaTestFunc = kFuncDisabled;
    ShaderValue alphaRef;
    ShaderValue shininess;
    int cullMode = kCullBack;
    UInt8 depthWrite = 1;
    UInt8 lighting = 0;
    UInt8 alphaToMask = 0;
    UInt8 separateSpecular = 0;
    int srcBlend = kBlendOne;
    int dstBlend = kBlendZero;
    int srcBlendAlpha = kBlendOne;
    int dstBlendAlpha = kBlendZero;
    int blendOp = 0;
    int blendOpAlpha = 0;
    int colorMask = kColorWriteAll;
    ShaderVector color{0.0F, 0.0F, 0.0F, 1.0F};
    ShaderVector diffuse{0.0F, 0.0F, 0.0F, 1.0F};
    ShaderVector ambient{0.0F, 0.0F, 0.0F, 1.0F};
    ShaderVector specular{0.0F, 0.0F, 0.0F, 1.0F};
    ShaderVector emission{0.0F, 0.0F, 0.0F, 1.0F};
    ShaderValue fogStart;
    ShaderValue fogEnd;
    ShaderValue fogDensity;
    ShaderVector fogColor;
    int fogMode = -1; // -1: the global fog mode
    float offsetFactor = 0.0F;
    float offsetUnits = 0.0F;
    int colorMaterial = kColorMaterialDisabled;
    ParserBindChannels channels;
    ShaderTagMap tags;
    int lod = 0;

    // The state outside every block: the fields above, fog values reading the global fog properties.
    static ParserShaderState MakeDefault();
};
} // namespace ShaderLab
