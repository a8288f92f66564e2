#pragma once

#include <cstdint>

#include "Platform/Physics/Physics.h"

// Queries of a scene for the character controllers, over the shapes one by one in creation order: only solid
// shapes (not triggers) whose group's bit is set, none of the ignored actor. Private to the layer.
namespace Physics::bullet
{
struct QueryHit
{
    Shape* shape = nullptr;
    float distance = 0.0f;
    Vec3 point;
    // Unit length, facing the query.
    Vec3 normal;
};

// The first shape an upright capsule (radius, height of the cylinder between the cap centres) meets moving from
// its centre by the motion. A shape the capsule leaves or slides along (its normal not against the motion) is
// passed through. False without a hit.
bool SweepCapsule(const Scene& scene, float radius, float height, const Vec3& from, const Vec3& motion, uint32_t groups,
                  const Actor* ignored, QueryHit& hit);

// The nearest shape the ray meets within the distance; false without one.
bool RaycastSolidShapes(const Scene& scene, const Ray& ray, float maxDistance, uint32_t groups, const Actor* ignored,
                        QueryHit& hit);
} // namespace Physics::bullet
