#pragma once

#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Types.h"

namespace ShaderLab
{
// One texture stage of a pass: which texture property to sample, how to combine it with the previous result
// (colour and alpha combiner words) and an optional constant colour.
struct TextureBinding
{
    int texEnvName = -1;            // texture property ID
    int matrixName = -1;            // matrix property ID, -1 none
    UInt32 combColor = 0x01010000u; // texture
    UInt32 combAlpha = 0x01050004u; // texture alpha
    // The constant colour: the sheet's vector of constantColorName, or the literal value when that is -1.
    Vector4f constantColor;
    int constantColorName = -1;
    bool hasConstantColor = false;
};

// A pass's texture stages.
struct TextureBindingList
{
    int count = 0;
    const TextureBinding* bindings = nullptr;
};
} // namespace ShaderLab
