/*
 * Turns a parsed pass state into a runtime ShaderState and applies it to the graphics device.
 * BuildShaderState copies the values, records each property ID they read through
 * AddUsedPropertyID, and interns blend, depth and raster states when a device exists; without one
 * the state pointers keep their previous values. IsSupported then checks the interned blend
 * against the device's capabilities. ApplyFixedFunction resolves every value against a property
 * sheet and sets fog, material, colour and the three states on the device.
 */
#include "External/shaderlab/Library/ShaderState.h"

#include <algorithm>
#include <climits>

#include "External/shaderlab/Library/GlobalFogMode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace ShaderLab
{
namespace
{
// Converts depth-bias units to int without overflow. NaN gives 0 and values beyond the int range
// clamp to INT_MAX or INT_MIN; others truncate toward zero, so 2.7 gives 2 and -2.7 gives -2.
int OffsetUnitsToInt(float units)
{
    // NaN is the only value not equal to itself.
    if (!(units == units))
        return 0;
    // 2147483648.0F is exactly 2^31; INT_MAX itself has no exact float, so comparing against 2^31
    // catches every value that would overflow the cast.
    if (units >= 2147483648.0F)
        return INT_MAX;
    if (units <= -2147483648.0F)
        return INT_MIN;
    return static_cast<int>(units);
}

void AddUsed(std::vector<int>& ids, const ShaderValue& value)
{
    AddUsedPropertyID(ids, value.id);
}

// A vector may be bound to a property as a whole or per component, so both its own ID and each
// component's ID are recorded.
void AddUsed(std::vector<int>& ids, const ShaderVector& vector)
{
    AddUsedPropertyID(ids, vector.id);
    for (const ShaderValue& component : vector.component)
        AddUsedPropertyID(ids, component.id);
}
} // namespace

void AddUsedPropertyID(std::vector<int>& ids, int id)
{
    // An ID of -1 marks a constant. The linear search keeps first-seen order with no duplicates.
    if (id != -1 && std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

void BuildShaderState(const ParserShaderState& parsed, std::vector<int>& usedIDs, ShaderState& state)
{
    state.alphaRef = parsed.alphaRef;
    state.shininess = parsed.shininess;
    state.lighting = parsed.lighting;
    state.alphaToMask = parsed.alphaToMask;
    state.separateSpecular = parsed.separateSpecular;
    state.color = parsed.color;
    state.diffuse = parsed.diffuse;
    state.ambient = parsed.ambient;
    state.specular = parsed.specular;
    state.emission = parsed.emission;
    state.fogStart = parsed.fogStart;
    state.fogEnd = parsed.fogEnd;
    state.fogDensity = parsed.fogDensity;
    state.fogColor = parsed.fogColor;
    state.fogMode = parsed.fogMode;
    state.colorMaterial = parsed.colorMaterial;
    // Only values that can come from properties are recorded; lighting, fog mode and colour
    // material are plain numbers.
    AddUsed(usedIDs, state.alphaRef);
    AddUsed(usedIDs, state.shininess);
    AddUsed(usedIDs, state.color);
    AddUsed(usedIDs, state.diffuse);
    AddUsed(usedIDs, state.ambient);
    AddUsed(usedIDs, state.specular);
    AddUsed(usedIDs, state.emission);
    AddUsed(usedIDs, state.fogStart);
    AddUsed(usedIDs, state.fogEnd);
    AddUsed(usedIDs, state.fogDensity);
    AddUsed(usedIDs, state.fogColor);

    GfxBlendState blend;
    blend.srcBlend = parsed.srcBlend;
    blend.dstBlend = parsed.dstBlend;
    blend.srcBlendAlpha = parsed.srcBlendAlpha;
    blend.dstBlendAlpha = parsed.dstBlendAlpha;
    // The colour and alpha blend operations travel in reserved0 and reserved1, which is where
    // IsSupported reads them back.
    blend.reserved0 = parsed.blendOp;
    blend.reserved1 = parsed.blendOpAlpha;
    blend.renderTargetWriteMask = static_cast<UInt8>(parsed.colorMask);
    blend.alphaTest = static_cast<UInt8>(parsed.alphaTestFunc);
    blend.reservedByte = parsed.alphaToMask;

    GfxDepthState depth;
    depth.depthWrite = parsed.depthWrite;
    depth.depthFunc = parsed.depthFunc;

    GfxRasterState raster;
    raster.cullMode = parsed.cullMode;
    // Offset units become an int through OffsetUnitsToInt, while the slope factor stays a float.
    raster.depthBias = OffsetUnitsToInt(parsed.offsetUnits);
    raster.slopeScaledDepthBias = parsed.offsetFactor;

    GfxDevice* device = GfxDeviceInstance();
    // If no device exists here, blendState can stay null, and IsSupported then reports false.
    if (device != nullptr)
    {
        state.blendState = device->CreateBlendState(blend);
        state.depthState = device->CreateDepthState(depth);
        state.rasterState = device->CreateRasterState(raster);
    }
}

bool ShaderState::IsSupported() const
{
    if (unsupportedProgram || blendState == nullptr)
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GfxBlendState& blend = blendState->sourceState;
    // Factors that read source or destination colour need the colour-factor feature.
    const bool colorFactors = blend.srcBlend == kBlendSrcColor || blend.srcBlend == kBlendOneMinusSrcColor ||
                              blend.dstBlend == kBlendDstColor || blend.dstBlend == kBlendOneMinusDstColor;
    if (colorFactors && !caps.featureFlags[GraphicsCaps::kFeatureBlendColorFactors])
        return false;
    // Alpha counts as blended separately when its factors, or its operation in reserved1, differ
    // from colour's.
    const bool separateAlpha = blend.srcBlendAlpha != blend.srcBlend || blend.dstBlendAlpha != blend.dstBlend ||
                               blend.reserved1 != blend.reserved0;
    if (separateAlpha && !caps.featureFlags[GraphicsCaps::kFeatureSeparateAlphaBlend])
        return false;
    // Without blend-equation support, only operation 0 for both colour and alpha is accepted.
    return caps.featureFlags[GraphicsCaps::kFeatureBlendEquation] || (blend.reserved0 == 0 && blend.reserved1 == 0);
}

void ShaderState::ApplyFixedFunction(const PropertySheet* sheet) const
{
    GfxDevice& device = GetGfxDevice();
    // A fogMode of -1 defers to the global fog mode. Only modes strictly between kFogDisabled and
    // kFogModeCount set fog; any other value disables it.
    const int mode = fogMode == -1 ? GetGlobalFogMode() : fogMode;
    if (mode > kFogDisabled && mode < kFogModeCount)
    {
        GfxFogParams fog;
        fog.mode = mode;
        const Vector4f fogColorValue = ResolveShaderVector(fogColor, sheet);
        fog.color = ColorRGBAf{fogColorValue.x, fogColorValue.y, fogColorValue.z, fogColorValue.w};
        fog.start = ResolveShaderValue(fogStart, sheet);
        fog.end = ResolveShaderValue(fogEnd, sheet);
        fog.density = ResolveShaderValue(fogDensity, sheet);
        device.SetFog(fog);
    }
    else
        device.DisableFog();

    // Separate specular has no fixed-function switch on this device.
    device.SetColorMaterial(lighting != 0, colorMaterial);
    // Material is set when lighting is on or a program sits in slot 1, the vertex slot.
    if (lighting || programs[1] != nullptr)
    {
        const Vector4f ambientValue = ResolveShaderVector(ambient, sheet);
        const Vector4f diffuseValue = ResolveShaderVector(diffuse, sheet);
        const Vector4f specularValue = ResolveShaderVector(specular, sheet);
        const Vector4f emissionValue = ResolveShaderVector(emission, sheet);
        device.SetMaterial(&ambientValue.x, &diffuseValue.x, &specularValue.x, &emissionValue.x,
                           ResolveShaderValue(shininess, sheet));
    }
    const Vector4f colorValue = ResolveShaderVector(color, sheet);
    device.SetColor(&colorValue.x);
    // alphaRef is resolved on every apply, so a property-driven alpha-test reference follows the
    // sheet passed in.
    device.SetBlendState(blendState, ResolveShaderValue(alphaRef, sheet));
    device.SetDepthState(depthState);
    device.SetRasterState(rasterState);
}
} // namespace ShaderLab
