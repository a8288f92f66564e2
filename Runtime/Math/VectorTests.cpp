/*
 * Google Test cases for the vector helpers: zero, tiny and huge inputs to NormalizeRobust,
 * perpendicular checks and degenerate pairs for OrthoNormalize, and MoveTowards and RotateTowards
 * limits. They also check angle conversions and constants, and Rect clamping to an overlap.
 */
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

TEST(Vector3, RobustNormalisationAndPerpendiculars)
{
    // Starts at -1 so the zero-vector case must actually write 0.
    float invLength = -1.0F;
    EXPECT_EQ(NormalizeRobust(Vector3f::zero, invLength), Vector3f(0.0F, 1.0F, 0.0F));
    EXPECT_EQ(invLength, 0.0F);
    // 1e-6 is below epsilon, so x comes out exactly 0 and the rest is (3, 4) scaled by 1 / 5.
    const Vector3f n = NormalizeRobust(Vector3f(1e-6F, 3.0F, 4.0F), invLength);
    EXPECT_EQ(n.x, 0.0F);
    EXPECT_FLOAT_EQ(n.y, 0.6F);
    EXPECT_FLOAT_EQ(n.z, 0.8F);
    EXPECT_FLOAT_EQ(invLength, 0.2F);
    // No overflow where the plain length would be infinite.
    const Vector3f huge = NormalizeRobust(Vector3f(-3e38F, 0.0F, 0.0F), invLength);
    EXPECT_EQ(huge, Vector3f(-1.0F, 0.0F, 0.0F));

    // The first and third inputs take the large-z branch of OrthoNormalVectorFast; (1, 0, 0) takes
    // the other.
    for (const Vector3f& v : {Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0.6F, 0.0F, 0.8F)})
    {
        const Vector3f p = OrthoNormalVectorFast(v);
        EXPECT_NEAR(Dot(p, v), 0.0F, 1e-6F);
        EXPECT_NEAR(Magnitude(p), 1.0F, 1e-6F);
    }

    // u starts as zero and becomes the x axis; w is already perpendicular and only shrinks from
    // length 2 to 1.
    Vector3f u(0.0F, 0.0F, 0.0F), w(0.0F, 2.0F, 0.0F);
    OrthoNormalize(&u, &w);
    EXPECT_EQ(u, Vector3f(1.0F, 0.0F, 0.0F));
    EXPECT_EQ(w, Vector3f(0.0F, 1.0F, 0.0F));
    // v loses its whole length to the projection, so the perpendicular fallback must supply it.
    Vector3f parallelU(2.0F, 0.0F, 0.0F), parallelV(4.0F, 0.0F, 0.0F);
    OrthoNormalize(&parallelU, &parallelV);
    EXPECT_NEAR(Dot(parallelU, parallelV), 0.0F, 1e-6F);
    EXPECT_NEAR(Magnitude(parallelV), 1.0F, 1e-6F);
}

TEST(Vector3, SteeringHelpers)
{
    EXPECT_EQ(MoveTowards(0.0F, 10.0F, 3.0F), 3.0F);
    EXPECT_EQ(MoveTowards(10.0F, 0.0F, 3.0F), 7.0F);
    EXPECT_EQ(MoveTowards(0.0F, 10.0F, -3.0F), -3.0F); // a negative step moves away
    EXPECT_EQ(MoveTowards(0.0F, 2.0F, 3.0F), 2.0F);

    EXPECT_EQ(MoveTowards(Vector3f::zero, Vector3f(0, 0, 10), 4.0F), Vector3f(0, 0, 4));
    EXPECT_EQ(MoveTowards(Vector3f::zero, Vector3f(0, 0, 1), 4.0F), Vector3f(0, 0, 1));

    // A quarter turn capped at 0.5 rad, the length growing by at most 1.
    const Vector3f r = RotateTowards(Vector3f(2, 0, 0), Vector3f(0, 5, 0), 0.5F, 1.0F);
    // The length moves from 2 towards 5 by the step of 1.
    EXPECT_NEAR(Magnitude(r), 3.0F, 1e-5F);
    // The turn happens in the xy plane, so atan2 recovers the capped angle.
    EXPECT_NEAR(std::atan2(r.y, r.x), 0.5F, 1e-5F);
    // Opposite vectors still turn by the maximum angle.
    const Vector3f opposite = RotateTowards(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), 0.25F, 0.0F);
    // A zero length step keeps the length at 1, so x is the cosine of the angle turned.
    EXPECT_NEAR(std::acos(opposite.x), 0.25F, 1e-5F);
    // Zero length falls back to moving the vector.
    EXPECT_EQ(RotateTowards(Vector3f::zero, Vector3f(0, 3, 0), 0.1F, 1.0F), Vector3f(0, 1, 0));
}

TEST(MathHelpers, AngleConversionAndConstants)
{
    EXPECT_FLOAT_EQ(Deg2Rad(180.0F), kPI);
    EXPECT_FLOAT_EQ(Rad2Deg(kPI / 2), 90.0F);
    EXPECT_EQ(Vector3f::epsilon, 0.00001F);
    EXPECT_TRUE(std::isinf(Vector3f::infinityVec.z));
    EXPECT_EQ(Vector2f::yAxis, Vector2f(0.0F, 1.0F));
}

TEST(Rect, ClampIntersects)
{
    Rectf r(0.0F, 0.0F, 10.0F, 10.0F);
    // The clamped result is the overlap of the two rectangles: x 5 to 10, y 0 to 5.
    r.Clamp(Rectf(5.0F, -5.0F, 10.0F, 10.0F));
    EXPECT_EQ(r, Rectf(5.0F, 0.0F, 5.0F, 5.0F));
    Rectf disjoint(0.0F, 0.0F, 1.0F, 1.0F);
    // Disjoint rectangles leave no overlap, only a zero size.
    disjoint.Clamp(Rectf(5.0F, 5.0F, 1.0F, 1.0F));
    EXPECT_EQ(disjoint.width, 0.0F);
    EXPECT_EQ(disjoint.height, 0.0F);
}
