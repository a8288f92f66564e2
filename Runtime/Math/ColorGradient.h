#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Types.h"

// Up to eight colour keys and eight alpha keys sharing one array: colour key i uses r, g, b of keys[i],
// alpha key i its a. Key times are time * 65535, ascending within each set.
struct ColorGradient
{
    static constexpr int kMaxKeys = 8;

    ColorRGBA keys[kMaxKeys];
    UInt16 colorTimes[kMaxKeys] = {};
    UInt16 alphaTimes[kMaxKeys] = {};
    UInt8 colorKeyCount = 0;
    UInt8 alphaKeyCount = 0;

    // No keys give opaque white; times past the last key take the last key.
    ColorRGBA Evaluate(float time) const;
};
