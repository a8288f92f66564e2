#pragma once

#include <cmath>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"

// Frustum and distance tests of the culler; a box passes a plane unless it lies wholly on its outer side.
inline bool IntersectBoundsPlanes(const AABB& bounds, const Plane* planes, int count)
{
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& n = planes[i].normal;
        const float distance = n.x * c.x + n.y * c.y + n.z * c.z + planes[i].distance;
        const float radius = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
        if (distance + radius < 0.0f)
            return false;
    }
    return true;
}

// Left, right, bottom, top, near and far from the rows of a view-projection matrix, each normalised.
inline void PlanesFromViewProjection(const Matrix4x4f& m, Plane* planes)
{
    for (int k = 0; k < 6; ++k)
    {
        const int row = k / 2;
        const float sign = (k % 2) == 0 ? 1.0f : -1.0f;
        Vector3f normal(m.Get(3, 0) + sign * m.Get(row, 0), m.Get(3, 1) + sign * m.Get(row, 1),
                        m.Get(3, 2) + sign * m.Get(row, 2));
        float distance = m.Get(3, 3) + sign * m.Get(row, 3);
        const float length = Magnitude(normal);
        if (length > 0.0f)
        {
            normal = normal / length;
            distance /= length;
        }
        planes[k] = Plane(normal, distance);
    }
}

// Whether a box of a layer lies beyond that layer's far distance.
inline bool IsBeyondLayerDistance(int layer, const AABB& bounds, const CameraCullData& data)
{
    if (data.layerDistanceMode == kLayerDistancePlanar)
    {
        const Plane plane(data.planes[5].normal, data.layerDistances[layer & 31]);
        return !IntersectBoundsPlanes(bounds, &plane, 1);
    }
    if (data.layerDistanceMode == kLayerDistanceSpherical)
    {
        const float limit = data.layerDistances[layer & 31];
        if (limit == 0.0f)
            return false;
        return SqrMagnitude(bounds.m_Center - data.cameraPosition) > limit * limit;
    }
    return false;
}
