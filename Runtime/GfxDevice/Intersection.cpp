/*
 * Overlap tests used for culling. A plane holds n·p + distance, and its inner side is where that
 * value is not negative. The plane-array tests return false at the first plane a box or sphere
 * lies wholly behind. GetFrustumPoints maps the clip cube's corners back through a matrix, and the
 * box-sphere test reuses SqrDistancePointAABB.
 */
#include "Runtime/GfxDevice/Intersection.h"

bool GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f* outPoints)
{
    static const Vector3f kCorners[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                         {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    bool result = false;
    for (int i = 0; i < 8; ++i)
        result = clipToWorld.PerspectiveMultiplyPoint3(kCorners[i], outPoints[i]);
    return result;
}

bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int planeCount)
{
    for (int i = 0; i < planeCount; ++i)
    {
        const Plane& plane = planes[i];
        const Vector3f& n = plane.normal;
        // Half the box's size measured along the normal; normal (1, 0, 0) with extent (1, 1, 1)
        // gives 1.
        const float projectedExtent = Abs(n.x) * box.m_Extent.x + Abs(n.y) * box.m_Extent.y + Abs(n.z) * box.m_Extent.z;
        // This is the value at the box's inmost corner: centre x -1.5 gives -1.5 + 0 + 1 = -0.5,
        // so the box is out.
        if (Dot(n, box.m_Center) + plane.distance + projectedExtent < 0.0F)
            return false;
    }
    return true;
}

bool IntersectSpherePlanes(const Vector3f& center, float radius, const Plane* planes, int planeCount)
{
    for (int i = 0; i < planeCount; ++i)
        if (Dot(planes[i].normal, center) + planes[i].distance + radius < 0.0F)
            return false;
    return true;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(Abs(b.m_Center[axis] - a.m_Center[axis]) < a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    return true;
}

float SqrDistancePointAABB(const Vector3f& p, const AABB& box)
{
    float sum = 0.0F;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = box.m_Center[axis] - box.m_Extent[axis];
        const float high = box.m_Center[axis] + box.m_Extent[axis];
        float outside = 0.0F;
        if (p[axis] < low)
            outside = low - p[axis];
        else if (p[axis] > high)
            outside = p[axis] - high;
        // Inside the slab, outside stays 0; p = (3, -3, 0) against a unit box sums 2² + 2² = 8.
        sum += outside * outside;
    }
    return sum;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return SqrDistancePointAABB(sphere.center, box) < sphere.radius * sphere.radius;
}
