#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Types.h"

// What the device last set on one texture unit. Not known: -1 (the combiner words all ones), a bias of
// 1000000.0.
struct TextureUnitStateGLES
{
    int textureID;
    UInt32 combColor;
    UInt32 combAlpha;
    int texGen;
    Matrix4x4f matrix;
    float bias;
    bool identityMatrix;       // the unit's matrix is the identity
    bool identityMatrixLoaded; // GL's texture matrix of the unit holds the identity
    bool texEnabled;           // TEXTURE_2D enabled on the unit
    bool texGenNeedsPositions; // object or eye-linear generation: positions fed as coordinates
    bool texGenNeedsNormals;   // sphere-map generation: normals fed as coordinates

    void Invalidate()
    {
        textureID = -1;
        combColor = 0xFFFFFFFFu;
        combAlpha = 0xFFFFFFFFu;
        texGen = -1;
        matrix.SetIdentity();
        bias = 1000000.0F;
        identityMatrix = true;
        identityMatrixLoaded = false;
        texEnabled = false;
        texGenNeedsPositions = false;
        texGenNeedsNormals = false;
    }
};
