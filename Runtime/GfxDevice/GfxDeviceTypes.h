#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Types.h"

// Engine compare codes (depth and alpha tests).
enum CompareFunction
{
    kFuncDisabled = 0,
    kFuncNever,
    kFuncLess,
    kFuncEqual,
    kFuncLEqual,
    kFuncGreater,
    kFuncNotEqual,
    kFuncGEqual,
    kFuncAlways,
    kFuncCount
};

// Engine blend factors.
enum BlendMode
{
    kBlendZero = 0,
    kBlendOne,
    kBlendDstColor,
    kBlendSrcColor,
    kBlendOneMinusDstColor,
    kBlendSrcAlpha,
    kBlendOneMinusSrcColor,
    kBlendDstAlpha,
    kBlendOneMinusDstAlpha,
    kBlendSrcAlphaSaturate,
    kBlendOneMinusSrcAlpha,
    kBlendCount
};

enum CullMode
{
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2
};

enum FogMode
{
    kFogDisabled = 0,
    kFogLinear,
    kFogExp,
    kFogExp2,
    kFogModeCount
};

enum ClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7
};

// Colour write mask bits.
enum
{
    kColorWriteR = 8,
    kColorWriteG = 4,
    kColorWriteB = 2,
    kColorWriteA = 1,
    kColorWriteAll = 15
};

// Colour-material modes.
enum
{
    kColorMaterialDisabled = 0,
    kColorMaterialEmission = 1,
    kColorMaterialAmbientAndDiffuse = 2
};

// Immediate-mode primitives.
enum GfxPrimitiveType
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3
};

// Texture sampling: filter 0 point, 1 bilinear, 2 trilinear; wrap 0 repeat, 1 clamp.
enum TextureFilterMode
{
    kTexFilterNearest = 0,
    kTexFilterBilinear,
    kTexFilterTrilinear
};
enum TextureWrapMode
{
    kTexWrapRepeat = 0,
    kTexWrapClamp
};

// Render-state descriptions; equal bytes give the same interned state object, so keep them free of padding.
struct GfxBlendState
{
    SInt32 srcBlend = kBlendOne;
    SInt32 dstBlend = kBlendZero;
    SInt32 srcBlendAlpha = kBlendOne;
    SInt32 dstBlendAlpha = kBlendZero;
    SInt32 reserved0 = 0;
    SInt32 reserved1 = 0;
    UInt8 renderTargetWriteMask = kColorWriteAll;
    UInt8 alphaTest = kFuncDisabled;
    UInt8 reservedByte = 0;
    UInt8 padding = 0;
};

struct GfxDepthState
{
    UInt8 depthWrite = 1;
    UInt8 padding[3] = {};
    SInt32 depthFunc = kFuncLEqual;
};

struct GfxRasterState
{
    SInt32 cullMode = kCullBack;
    SInt32 depthBias = 0;
    float slopeScaledDepthBias = 0.0F;
};

struct DeviceBlendState
{
    GfxBlendState sourceState;
    UInt32 alphaFunc; // the GL function of the alpha test
};

struct DeviceDepthState
{
    GfxDepthState sourceState;
    UInt32 depthFunc; // the GL depth function
};

struct DeviceRasterState
{
    GfxRasterState sourceState;
};

// A vertex light: position (w = 0 for a directional light, whose xyz is the direction it shines in), spot
// direction, colour, quadratic attenuation and spot angle (-1 when not a spot light).
struct GfxVertexLight
{
    Vector4f position;
    Vector4f spotDirection;
    ColorRGBAf color;
    float quadAtten = 0.0F;
    float spotAngle = -1.0F;
};

struct GfxFogParams
{
    int mode = kFogDisabled;
    ColorRGBAf color;
    float start = 0.0F;
    float end = 0.0F;
    float density = 0.0F;
};

// Per-frame statistics, read by the present-frame hook.
struct GfxDeviceStats
{
    int renderTargetChanges = 0;
    int bufferUploads = 0;
    int bufferUploadBytes = 0;
    int reserved0 = 0;
    int reserved1 = 0;
    int drawCalls = 0;
    int trianglesReported = 0;
    int trianglesCounted = 0;
    int vertices = 0;
    int batches = 0;
    int batchedCalls = 0;
    int batchedTriangles = 0;
    int batchedVertices = 0;
    UInt64 drawSubmissionTicks = 0;
    UInt64 batchSubmissionTicks = 0;
    int furtherCounters[8] = {};

    // The screen's memory estimate.
    int screenWidth = 64;
    int screenHeight = 64;
    int screenSamples = 0;
    int screenBytes = 64 * 64 * (4 + (4 + 4) * 1);
    int screenReserved = 0;

    double frameStartTime = 0.0;
    bool started = false;

    // Clears the counters of one frame; the screen estimate stays.
    void ResetFrame();
    // One draw: the caller's triangle and vertex counts, the triangles of the primitive, the time taken.
    void AddDrawCall(int triangles, int vertexCount, int primitiveTriangles, UInt64 ticks);
    // One batch of several meshes drawn at once.
    void AddBatch(int calls, int triangles, int vertexCount, UInt64 ticks);
    void AddBufferUpload(int bytes);
    void SetScreenEstimate(int width, int height, int samples);
};
