#pragma once

#include "Runtime/Utilities/Types.h"

class Texture2D;

// The small textures the engine generates for itself: the default each texture dimension falls back to while a
// property has none, and the textures behind the device's built-in slots (white, black, red, grey, ramps, flat
// normal, random rotations) with their texel sizes, plus the light attenuation and falloff textures.
// Main thread.

// Makes and binds them on the current device, the falloff lookup from the lights' attenuation curve; later
// calls keep the first set (a new device or an engine restart that destroyed them makes them again).
void CreateBuiltinTextures(float (*attenuation)(float));
// The device texture a dimension's properties fall back to (2 and 5: the 16 x 16 grey); 0 when none is made.
int GetDefaultTextureID(int dimension);
Texture2D* GetWhiteTexture();
int GetBlackTextureID();
Texture2D* GetAttenuationTexture();
// The 1024 x 1 attenuation lookup (Alpha8).
Texture2D* GetFalloffTexture();

// Generates a texture from code (hide flags 13, no anisotropy) pixel by pixel: generate(x, y, pixel) writes one
// pixel of the format's size. Null when the size or format cannot be made.
typedef void (*TextureGenerator)(int x, int y, int width, int height, UInt8* pixel);
Texture2D* CreateGeneratedTexture2D(int width, int height, int format, TextureGenerator generate, bool mipChain);
