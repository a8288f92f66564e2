#pragma once

// A colour or depth surface that render textures draw into: a texture, a renderbuffer, or (depth) neither.
struct RenderSurfaceBase
{
    int textureID = 0;
    int width = 0;
    int height = 0;
    bool isColor = true;
    unsigned int renderBuffer = 0;
};

enum RenderColorSurfaceFlags
{
    kSurfaceCreateCubemap = 1 << 0,
    kSurfaceCreateMipmap = 1 << 1,
};

struct RenderColorSurface : RenderSurfaceBase
{
    int format = 0; // render-texture format
    int flags = 0;
};

enum DepthBufferFormat
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2,
};

struct RenderDepthSurface : RenderSurfaceBase
{
    int depthFormat = kDepthFormatNone;
};

// Render-texture formats.
enum RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
};

inline bool IsDepthRTFormat(int format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

// 0 or less: none; up to 16: 16-bit; more: 24-bit.
inline int DepthBitsToFormat(int bits)
{
    return bits <= 0 ? kDepthFormatNone : bits <= 16 ? kDepthFormat16 : kDepthFormat24;
}
