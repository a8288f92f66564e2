#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Types.h"

class Collider;

// One ray-cast hit: where, the surface normal, the triangle of a mesh, the distance along the ray, the
// barycentric coordinate on the triangle and the collider hit.
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    UInt32 faceID = 0;
    float distance = 0.0F;
    Vector2f barycentricCoordinate;
    Collider* collider = nullptr;
};
