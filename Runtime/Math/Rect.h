/*
 * Axis-aligned float rectangle stored as its minimum corner and size, serialised through the
 * Transfer visitor with version 2, with half-open point containment and in-place intersection.
 */
#pragma once

#include "Runtime/Math/SerializeType.h"

#include <algorithm>

// x, y is the minimum corner.
struct Rectf
{
    float x, y, width, height;

    VEZUD_MATH_SERIALIZE_TYPE("Rectf", false)
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version is set before the four fields are transferred.
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }

    constexpr Rectf()
        : x(0.0F)
        , y(0.0F)
        , width(0.0F)
        , height(0.0F)
    {
    }
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX)
        , y(inY)
        , width(inWidth)
        , height(inHeight)
    {
    }
    bool operator==(const Rectf& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }

    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }
    // Half-open: the minimum edges are inside and the maximum edges are outside, so a point on a
    // shared edge belongs to one rectangle only, and a rectangle of zero width contains nothing.
    bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }

    // Intersection with r in place; disjoint rectangles give width and height 0.
    void Clamp(const Rectf& r)
    {
        // The far edges are taken before x and y move, since both use the old corner. Example: (0,
        // 0, 4, 4) clamped by (2, 1, 10, 2) gives right 4, top 3 and the result (2, 1, 2, 2). For
        // disjoint rectangles, x and y still move to the larger corner.
        const float right = std::min(x + width, r.x + r.width);
        const float top = std::min(y + height, r.y + r.height);
        x = std::max(x, r.x);
        y = std::max(y, r.y);
        width = std::max(right - x, 0.0F);
        height = std::max(top - y, 0.0F);
    }
};
