#pragma once

#include "Runtime/Math/Matrix4x4.h"

namespace ShaderLab
{
// Texture dimensions as environments declare and bind them.
enum TextureDimension
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5
};

// What a texture property of a property sheet holds, as far as the device reads it: the texture to bind, its
// dimension, the texture matrix with its identity flag, the coordinate generation mode and the mip bias. The
// binding, transform and default-texture rules come with the shader library.
struct TexEnv
{
    int textureID = 0; // the device texture ID to bind; 0 none
    int dimension = kTexDim2D;
    int texGen = 0; // 0 none, 1 sphere map, 2 object, 3 eye linear, 4 and 5 the cube modes
    Matrix4x4f matrix;
    bool identityMatrix = true;
    float mipBias = 0.0F;
};
} // namespace ShaderLab
