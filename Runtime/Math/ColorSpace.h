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
