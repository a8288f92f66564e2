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

// The texture coordinate at a hit on a mesh collider: the triangle's UVs of the set (1 falls back to 0 when the
// mesh has no second set) blended by the barycentric coordinate; (0, 0) for any other collider, a missing mesh
// or triangle, or a mesh without UVs.
Vector2f RaycastHitTextureCoordinate(Collider* collider, const Vector2f& barycentric, UInt32 faceID, int set);
