#pragma once

// The engine-wide active colour space: -1 until the graphics start-up stores the player settings' value.
// Readers treat 1 as linear rendering and anything else as gamma rendering.
enum ColorSpace
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

void SetActiveColorSpace(int colorSpace);
int GetActiveColorSpace();

struct ColorRGBAf;

// The sRGB curve to linear: x / 12.92 up to 0.04045, ((x + 0.055) / 1.055)^2.4 below 1, x^2.4 from 1 on.
float SrgbToLinear(float value);
// R, G and B converted, alpha kept.
ColorRGBAf SrgbColorToLinear(const ColorRGBAf& color);
// Converted in linear rendering, copied otherwise.
ColorRGBAf ColorToActiveSpace(const ColorRGBAf& color);
