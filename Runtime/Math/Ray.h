#pragma once

#include "Runtime/Math/Vector3.h"

// A ray from an origin along a direction (unit length expected).
struct Ray
{
    Vector3f origin;
    Vector3f direction;

    Ray() = default;
    Ray(const Vector3f& inOrigin, const Vector3f& inDirection)
        : origin(inOrigin)
        , direction(inDirection)
    {
    }
    Vector3f GetPoint(float distance) const { return origin + direction * distance; }
};
