/*
 * Unit tests for the intersection helpers, each expectation worked by hand from the plane, box and
 * sphere formulas, plus a check of NextPowerOfTwo from the bit utilities.
 */
#include "Runtime/GfxDevice/Intersection.h"

#include <gtest/gtest.h>

#include "Runtime/Utilities/BitUtility.h"

TEST(Intersection, BoxAgainstPlanesCountsTouchingAsInside)
{
    // Inner side x >= 0: a box at x = -1 with half size 1 touches the plane from outside.
    const Plane planes[2] = {Plane(Vector3f(1, 0, 0), 0.0F), Plane(Vector3f(0, 1, 0), 100.0F)};
    EXPECT_TRUE(IntersectAABBPlanes(AABB(Vector3f(-1, 0, 0), Vector3f(1, 1, 1)), planes, 2));
    EXPECT_FALSE(IntersectAABBPlanes(AABB(Vector3f(-1.5F, 0, 0), Vector3f(1, 1, 1)), planes, 2));
    // A rotated plane uses the projected extent.
    const Plane diagonal(Normalize(Vector3f(1, 1, 0)), 0.0F);
    // Normal (0.707, 0.707, 0): centre -1.4 gives -0.99 + 1.41 = 0.42, inside; centre -3 gives
    // -2.12 + 1.41 = -0.71, outside.
    EXPECT_TRUE(IntersectAABBPlanes(AABB(Vector3f(-1.4F, 0, 0), Vector3f(1, 1, 1)), &diagonal, 1));
    EXPECT_FALSE(IntersectAABBPlanes(AABB(Vector3f(-3.0F, 0, 0), Vector3f(1, 1, 1)), &diagonal, 1));
    // With no planes nothing can reject the box.
    EXPECT_TRUE(IntersectAABBPlanes(AABB(Vector3f(-100, 0, 0), Vector3f(1, 1, 1)), planes, 0));

    // Centre -2 with radius 2 gives -2 + 0 + 2 = 0, touching and so inside; the y plane with
    // distance 100 never rejects.
    EXPECT_TRUE(IntersectSpherePlanes(Vector3f(-2, 0, 0), 2.0F, planes, 2));
    EXPECT_FALSE(IntersectSpherePlanes(Vector3f(-2.5F, 0, 0), 2.0F, planes, 2));
}

TEST(Intersection, FrustumOfTheUnitCube)
{
    // Six planes bounding [-1, 1]^3.
    Plane frustum[6];
    for (int axis = 0; axis < 3; ++axis)
    {
        Vector3f n;
        n[axis] = 1.0F;
        // The axis normal with distance 1 keeps p >= -1, and the negated normal keeps p <= 1.
        frustum[2 * axis] = Plane(n, 1.0F);
        frustum[2 * axis + 1] = Plane(-n, 1.0F);
    }
    EXPECT_TRUE(IntersectAABBFrustum(AABB(Vector3f(0, 0, 0), Vector3f(0.5F, 0.5F, 0.5F)), frustum));
    // On the -z plane: -3 + 1 + 0.5 = -1.5, outside.
    EXPECT_FALSE(IntersectAABBFrustum(AABB(Vector3f(0, 0, 3), Vector3f(0.5F, 0.5F, 0.5F)), frustum));
    // On the -y plane: -1.5 + 1 + 0.6 = 0.1, inside; with radius 0.4 it is -0.1.
    EXPECT_TRUE(IntersectSphereFrustum(Vector3f(0, 1.5F, 0), 0.6F, frustum));
    EXPECT_FALSE(IntersectSphereFrustum(Vector3f(0, 1.5F, 0), 0.4F, frustum));

    Vector3f corners[8];
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 3, 4));
    EXPECT_TRUE(GetFrustumPoints(scale, corners));
    EXPECT_EQ(corners[0], Vector3f(-2, -3, -4));
    EXPECT_EQ(corners[2], Vector3f(2, 3, -4));
    EXPECT_EQ(corners[7], Vector3f(-2, 3, 4));
    // A perspective matrix divides by w.
    Matrix4x4f projective;
    projective.m_Data[15] = 2.0F;
    EXPECT_TRUE(GetFrustumPoints(projective, corners));
    // Corner 6 is (1, 1, 1); the expected (0.5, 0.5, 0.5) shows the divide by a w of 2.
    EXPECT_EQ(corners[6], Vector3f(0.5F, 0.5F, 0.5F));
}

TEST(Intersection, BoxesAndSpheres)
{
    const AABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_FALSE(IntersectAABBAABB(a, AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)))); // face to face
    EXPECT_TRUE(IntersectAABBAABB(a, AABB(Vector3f(1.9F, 0.5F, -0.5F), Vector3f(1, 1, 1))));
    EXPECT_FALSE(IntersectAABBAABB(a, AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 1))));

    EXPECT_EQ(SqrDistancePointAABB(Vector3f(0.5F, 0, 0), a), 0.0F);
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(3, -3, 0), a), 8.0F);
    EXPECT_TRUE(IntersectAABBSphere(a, Sphere{Vector3f(2.5F, 0, 0), 1.6F}));
    EXPECT_FALSE(IntersectAABBSphere(a, Sphere{Vector3f(2.5F, 0, 0), 1.5F})); // touching is not overlapping
    EXPECT_TRUE(IntersectAABBSphere(a, Sphere{Vector3f(0, 0, 0), 0.1F}));
}

TEST(Intersection, NextPowerOfTwo)
{
    EXPECT_EQ(NextPowerOfTwo(1), 1u);
    EXPECT_EQ(NextPowerOfTwo(5), 8u);
    EXPECT_EQ(NextPowerOfTwo(4096), 4096u);
}
