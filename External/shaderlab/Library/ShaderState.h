#pragma once

#include <vector>

#include "External/shaderlab/Library/ParserShaderState.h"
#include "External/shaderlab/Library/ShaderValue.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/Types.h"

namespace ShaderLab
{
class PropertySheet;
class Program;

// A pass's fixed-function state: the device's interned blend, depth and raster states and the values applied
// with them, each a constant or a property read when the pass is applied.
struct ShaderState
{
    const DeviceBlendState* blendState = nullptr;
    const DeviceDepthState* depthState = nullptr;
    const DeviceRasterState* rasterState = nullptr;
    ShaderValue alphaRef;
    ShaderValue shininess;
    UInt8 lighting = 0;
    UInt8 alphaToMask = 0;
    UInt8 separateSpecular = 0;
    UInt8 unsupportedProgram = 0; // a program block the device cannot run
    ShaderVector color;
    ShaderVector diffuse;
    ShaderVector ambient;
    ShaderVector specular;
    ShaderVector emission;
    ShaderValue fogStart;
    ShaderValue fogEnd;
    ShaderValue fogDensity;
    ShaderVector fogColor;
    int fogMode = -1;
    int colorMaterial = 0;
    // Programs kept per slot (1 vertex, 2 fragment), one reference each, released by the pass; this device
    // keeps none.
    Program* programs[3] = {nullptr, nullptr, nullptr};

    // Fog, colour material, material (lighting on or a vertex program), colour, blend, depth and raster state.
    void ApplyFixedFunction(const PropertySheet* sheet) const;
    // False with an unsupported program, or a blend the device's capabilities cannot express.
    bool IsSupported() const;
};

// The runtime state of a parse state; each property ID it reads is appended to usedIDs once. The device states
// come from the graphics device instance.
void BuildShaderState(const ParserShaderState& parsed, std::vector<int>& usedIDs, ShaderState& state);

// Appends id to ids unless it is -1 or already there.
void AddUsedPropertyID(std::vector<int>& ids, int id);
} // namespace ShaderLab
