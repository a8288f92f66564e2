#pragma once

#include "Runtime/Math/Vector3.h"

// The points p with Dot(normal, p) + distance >= 0 lie on the inner side.
class Plane
{
public:
    Vector3f normal;
    float distance;

    constexpr Plane()
        : normal()
        , distance(0.0F)
    {
    }
    constexpr Plane(const Vector3f& inNormal, float inDistance)
        : normal(inNormal)
        , distance(inDistance)
    {
    }

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};
