/*
 * Builds camera-facing triangle strips from a polyline, along with the colour and bounds helpers
 * they use. BuildStrip transforms each point by the caller's matrix and gets a side offset from
 * CalcStripSideOffset. It takes a colour either from the fixed-point five-key gradient
 * (EvaluateColorGradient over LerpColorRGBA) or from a float lerp between two colours, then writes
 * two vertices per point into caller memory. When bounds are requested, they grow from
 * EmptyMinMaxBounds by the untransformed points.
 */
#include "Runtime/Graphics/StripGeometry.h"

#include <cmath>
#include <limits>

ColorRGBA EvaluateColorGradient(const ColorRGBA* keys, UInt32 position)
{
    // The top 16 bits pick the key, clamped to 3 so key + 1 stays on the last key. Bits 8 to 15
    // are the weight, and the low byte is dropped. Example: 131071 gives key 1 with weight 255.
    UInt32 key = position >> 16;
    if (key > kGradientKeyCount - 2)
        key = kGradientKeyCount - 2;
    return LerpColorRGBA(keys[key], keys[key + 1], (position >> 8) & 0xFFu);
}

ColorRGBAf LerpColorRGBAf(const ColorRGBAf& a, const ColorRGBAf& b, float t)
{
    const float s = 1.0f - t;
    return ColorRGBAf(t * b.r + s * a.r, t * b.g + s * a.g, t * b.b + s * a.b, t * b.a + s * a.a);
}

Vector2f CalcStripSideOffset(const Vector3f& point, const Vector3f& direction, float halfWidth)
{
    const float sx = point.y * direction.z - point.z * direction.y;
    const float sy = point.z * direction.x - point.x * direction.z;
    const float squared = sx * sx + sy * sy;
    // If the cross product has no x or y part, as when the direction is parallel to the point, the
    // scale becomes 0 instead of dividing by zero.
    const float scale = squared == 0.0f ? 0.0f : 1.0f / std::sqrt(squared);
    return Vector2f(sx * scale * halfWidth, sy * scale * halfWidth);
}

MinMaxBounds EmptyMinMaxBounds()
{
    const float inf = std::numeric_limits<float>::infinity();
    return MinMaxBounds(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
}

void BuildStrip(const StripParams& params, const Vector3f* points, int count)
{
    if (count < 2 || params.output == nullptr)
        return;
    const Matrix4x4f& m = params.matrix;
    const ColorRGBAf from = ColorRGBAf::FromColorRGBA(params.color0);
    const ColorRGBAf to = ColorRGBAf::FromColorRGBA(params.color1);
    const float last = float(count - 1);
    Vector3f next = m.MultiplyPoint3(points[1]);
    Vector3f direction = m.MultiplyPoint3(points[0]) - next;
    StripVertex* out = params.output;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f c = m.MultiplyPoint3(points[i]);
        // The last point has no successor, so it keeps the direction of the pair before it.
        if (i + 1 < count)
        {
            next = m.MultiplyPoint3(points[i + 1]);
            direction = c - next;
        }
        const float t = float(i) / last;
        // t runs from 0 to 1 across the points. With widths 1 and 3 over two points, the half
        // widths are 0.5 and 1.5.
        const float halfWidth = ((1.0f - t) * params.startWidth + t * params.endWidth) * 0.5f;
        const Vector2f side = CalcStripSideOffset(c, direction, halfWidth);
        const ColorRGBA color = params.gradient != nullptr
                                    ? EvaluateColorGradient(params.gradient, UInt32(t * 262143.0f))
                                    : ColorRGBAToColor32(LerpColorRGBAf(from, to, t));
        // The vertex at c - side gets v = 1 and the one at c + side gets v = 0. z is never offset.
        out[0].position = Vector3f(c.x - side.x, c.y - side.y, c.z);
        out[0].color = color;
        out[0].u = t;
        out[0].v = 1.0f;
        out[1].position = Vector3f(c.x + side.x, c.y + side.y, c.z);
        out[1].color = color;
        out[1].u = t;
        out[1].v = 0.0f;
        out += 2;
        if (params.bounds != nullptr)
            EncapsulatePoint(*params.bounds, points[i]);
    }
}
