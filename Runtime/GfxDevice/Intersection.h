#pragma once

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Vector3.h"

struct Sphere
{
    Vector3f center;
    float radius;
};

// The clip-space cube corners (-1,-1,-1), (1,-1,-1), (1,1,-1), (-1,1,-1), then the same four at z = 1, each
// through the matrix with the perspective divide (normally the inverse view-projection). Returns the answer
// of the last divide (false when its w was close to 0).
bool GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f* outPoints);

// False at the first plane the box lies wholly outside of; a box touching a plane counts as inside.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int planeCount);
inline bool IntersectAABBFrustum(const AABB& box, const Plane* frustum)
{
    return IntersectAABBPlanes(box, frustum, 6);
}

bool IntersectSpherePlanes(const Vector3f& center, float radius, const Plane* planes, int planeCount);
inline bool IntersectSphereFrustum(const Vector3f& center, float radius, const Plane* frustum)
{
    return IntersectSpherePlanes(center, radius, frustum, 6);
}

// Strict on every axis: boxes touching face to face do not overlap.
bool IntersectAABBAABB(const AABB& a, const AABB& b);

// Sum over the axes of the squared amount by which p lies outside the box.
float SqrDistancePointAABB(const Vector3f& p, const AABB& box);
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
