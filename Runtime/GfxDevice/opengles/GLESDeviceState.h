#pragma once

#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/TextureUnitStateGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

// One immediate-mode vertex (92 bytes): position, normal, colour bytes R, G, B, A, coordinates of units 0..7.
struct ImmediateVertexGLES
{
    Vector3f vertex;
    Vector3f normal;
    ColorRGBA color;
    Vector2f texCoords[8];
};
static_assert(sizeof(ImmediateVertexGLES) == 92, "immediate vertices are 92 bytes");

struct ImmediateModeGLES
{
    enum
    {
        kQuadCount = 256
    };
    std::vector<ImmediateVertexGLES, STLAllocator<ImmediateVertexGLES, kMemImmediateGeometry>> vertices;
    ImmediateVertexGLES current{};
    int mode = kPrimitiveTriangles;
    UInt16 quadIndices[kQuadCount * 6];

    ImmediateModeGLES();
};

// The device's shadow of the GL state. Not-known values: -1, -1.0, -1000.0; Invalidate sets them.
struct GLESDeviceState
{
    enum
    {
        kMaxTextureUnits = 8,
        kMaxLights = 8
    };

    int reserved = 0;
    int depthFunc;
    int depthWrite;
    int blending;
    int srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    int alphaFunc;
    float alphaValue;
    int culling;
    bool appBackfaceMode = false;  // the world transform mirrors
    bool userBackfaceMode = false; // culling inverted by the caller
    int normalization;
    int scissor;
    int lighting;
    ColorRGBAf matDiffuse, matAmbient, matSpecular, matEmissive;
    ColorRGBAf ambient;
    float matShininess;
    int colorMaterial;
    float offsetFactor, offsetUnits;
    int colorWriteMask;
    ColorRGBAf color;
    TextureUnitStateGLES textures[kMaxTextureUnits];
    int activeTextureUnit;
    UInt32 positionTexGen = 0;
    UInt32 normalTexGen = 0;
    struct Light
    {
        int enabled;
        float attenQuad;
        float spotAngle;
    } lights[kMaxLights];

    int viewport[4] = {};
    int scissorRect[4] = {};

    const DeviceBlendState* blendState = nullptr;
    const DeviceDepthState* depthState = nullptr;
    const void* unusedState = nullptr;
    int unusedStateValue = -1;
    const DeviceRasterState* rasterState = nullptr;

    ColorRGBA immediateColor;
    ImmediateModeGLES immediate;

    // The texture stages and sheet applied last (compared by address).
    const void* appliedTextureStages = nullptr;
    const void* appliedPropertySheet = nullptr;

    Matrix4x4f viewMatrix;
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;

    // Every cached value becomes not known (the state objects stay).
    void Invalidate();
};
