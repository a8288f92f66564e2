#pragma once

#include "Runtime/Utilities/Types.h"

// What the device last set on one texture unit; -1 = not known.
struct TextureUnitStateGLES
{
    int textureID;
    int texDim;
    int texGen;
    UInt32 combColor;
    UInt32 combAlpha;

    void Invalidate()
    {
        textureID = -1;
        texDim = -1;
        texGen = -1;
        combColor = 0xFFFFFFFFu;
        combAlpha = 0xFFFFFFFFu;
    }
};
