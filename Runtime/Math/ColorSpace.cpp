/*
 * Holds the process-wide active colour space and converts sRGB colours to linear only when that
 * space is linear, leaving alpha as it is.
 */
#include "Runtime/Math/ColorSpace.h"

#include <cmath>

#include "Runtime/Math/Color.h"

namespace
{
int s_ActiveColorSpace = kUninitializedColorSpace;
}

void SetActiveColorSpace(int colorSpace)
{
    s_ActiveColorSpace = colorSpace;
}

int GetActiveColorSpace()
{
    return s_ActiveColorSpace;
}

float SrgbToLinear(float value)
{
    // A linear segment up to 0.04045 and a power curve above it; values at or above 1 take the
    // plain power, so 2 becomes about 5.28.
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    return std::pow(value, 2.4f);
}

ColorRGBAf SrgbColorToLinear(const ColorRGBAf& color)
{
    return ColorRGBAf(SrgbToLinear(color.r), SrgbToLinear(color.g), SrgbToLinear(color.b), color.a);
}

ColorRGBAf ColorToActiveSpace(const ColorRGBAf& color)
{
    return GetActiveColorSpace() == kLinearColorSpace ? SrgbColorToLinear(color) : color;
}
