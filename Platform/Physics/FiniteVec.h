#pragma once

#include <cmath>

#include "Platform/Physics/Physics.h"

// Private to the layer.
namespace Physics
{
// Whether every component is finite.
inline bool IsFinite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace Physics
