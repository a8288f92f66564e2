#pragma once

#include <algorithm>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

// Geometry and colour routines of the camera-facing renderers (trails, particles). Nothing here allocates,
// draws or keeps state: the caller hands in the output memory, normally a chunk of the dynamic vertex buffer.

// One vertex of a strip: position, colour, first texture coordinate (channel mask 13, 24 bytes).
struct StripVertex
{
    Vector3f position;
    ColorRGBA color;
    float u;
    float v;
};
static_assert(sizeof(StripVertex) == 24, "strip vertices are 24 bytes");

constexpr UInt32 kStripChannelMask = (1u << 0) | (1u << 2) | (1u << 3);
constexpr int kGradientKeyCount = 5;

struct StripParams
{
    StripVertex* output = nullptr;
    MinMaxBounds* bounds = nullptr;
    // Five colour keys at t = 0, 1/4, 1/2, 3/4, 1; when null the two colours are interpolated instead.
    const ColorRGBA* gradient = nullptr;
    ColorRGBA color0;
    ColorRGBA color1;
    // Brings the points into the space the strip is built in (world to camera for camera-facing strips).
    Matrix4x4f matrix;
    // Full widths at the first and the last point.
    float startWidth = 1.0f;
    float endWidth = 1.0f;
};

// Writes 2 * count vertices (one triangle strip in the matrix's space) and grows the bounds by every input
// point, untransformed. count must be at least 2.
void BuildStrip(const StripParams& params, const Vector3f* points, int count);

// The camera-facing side offset of a camera-space point moving along a direction: the x and y of
// point x direction, normalised in two dimensions and scaled by the half width; (0, 0) when they vanish.
Vector2f CalcStripSideOffset(const Vector3f& point, const Vector3f& direction, float halfWidth);

// Per channel a + floor((b - a) * weight / 256), weight 0 to 255.
inline ColorRGBA LerpColorRGBA(ColorRGBA a, ColorRGBA b, UInt32 weight)
{
    const int w = int(weight & 0xFFu);
    // Arithmetic shift: floor toward minus infinity.
    auto lerp = [w](UInt8 from, UInt8 to) { return UInt8(int(from) + (((int(to) - int(from)) * w) >> 8)); };
    return ColorRGBA(lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a));
}

// The five keys at the fixed-point position p: key p >> 16 toward the next one with weight (p >> 8) & 0xFF.
ColorRGBA EvaluateColorGradient(const ColorRGBA* keys, UInt32 position);

// t * b + (1 - t) * a per channel.
ColorRGBAf LerpColorRGBAf(const ColorRGBAf& a, const ColorRGBAf& b, float t);

// Grows min-max bounds to hold a point.
inline void EncapsulatePoint(MinMaxBounds& bounds, const Vector3f& point)
{
    bounds.m_Min = Vector3f(std::min(bounds.m_Min.x, point.x), std::min(bounds.m_Min.y, point.y),
                            std::min(bounds.m_Min.z, point.z));
    bounds.m_Max = Vector3f(std::max(bounds.m_Max.x, point.x), std::max(bounds.m_Max.y, point.y),
                            std::max(bounds.m_Max.z, point.z));
}

// Bounds that hold nothing: +infinity as minimum, -infinity as maximum.
MinMaxBounds EmptyMinMaxBounds();
