/*
 * Unit tests for the quaternion functions: the product order and matrix convention, Euler angle
 * order and wrapping, from-to and look rotations, interpolation, and the safe variants. Rotations
 * are compared through SameRotation, which treats q and -q as equal, because conversions may
 * return either sign. The Euler round trip uses a seeded std::mt19937 with pitch kept away from
 * the poles.
 */
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <random>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// For unit quaternions, |dot| is 1 exactly when they are the same rotation, sign included or not;
// inputs are assumed to be normalised.
bool SameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance = 1e-5F)
{
    return Abs(Abs(Dot(a, b)) - 1.0F) < tolerance;
}
} // namespace

TEST(Quaternion, MatrixConventionAndProductOrder)
{
    // A quarter turn about z takes x to y.
    const Quaternionf qz = AxisAngleToQuaternion(Vector3f::zAxis, kPI / 2);
    // A quarter turn about z takes x to y.
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(qz, Vector3f::xAxis), Vector3f::yAxis));
    const Quaternionf qx = AxisAngleToQuaternion(Vector3f::xAxis, kPI / 2);
    // qx * qz turns by z first: x -> y -> z.
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(qx * qz, Vector3f::xAxis), Vector3f::zAxis));
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(Inverse(qz) * qz, Vector3f::xAxis), Vector3f::xAxis));

    // The quaternion matrix equals the axis-angle matrix.
    const Vector3f axis = Normalize(Vector3f(0.3F, -0.5F, 0.8F));
    Matrix3x3f fromQuaternion, fromAxis;
    // Both 3x3 matrices are compared over their nine flat elements.
    QuaternionToMatrix(AxisAngleToQuaternion(axis, 1.1F), fromQuaternion);
    fromAxis.SetAxisAngle(axis, 1.1F);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(fromQuaternion[i], fromAxis[i], 1e-6F);
    Matrix4x4f m4;
    QuaternionToMatrix(AxisAngleToQuaternion(axis, 1.1F), m4);
    // The 4x4 form keeps the same 3x3 block, with no translation and 1 at the corner.
    EXPECT_EQ(m4.Get(3, 3), 1.0F);
    EXPECT_EQ(m4.Get(0, 3), 0.0F);
    EXPECT_FLOAT_EQ(m4.Get(2, 1), fromQuaternion.Get(2, 1));
}

TEST(Quaternion, EulerAngles)
{
    const Quaternionf q = EulerToQuaternion(Vector3f(0.0F, kPI / 2, 0.0F));
    // Pi/2 about y takes z to x.
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(q, Vector3f::zAxis), Vector3f::xAxis));

    const Vector3f e = QuaternionToEuler(AxisAngleToQuaternion(Vector3f::yAxis, -0.5F));
    // The angle -0.5 about y comes back wrapped by MakePositive as 2 pi - 0.5.
    EXPECT_NEAR(e.y, 2 * kPI - 0.5F, 1e-5F);
    EXPECT_NEAR(e.x, 0.0F, 1e-5F);

    // Order z, then x, then y: the round trip holds away from the poles.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> angle(0.0F, 2 * kPI);
    // With pitch within +-1.2, |m(1, 2)| = |sin x| stays at most about 0.932, below the 0.999 pole
    // limit.
    std::uniform_real_distribution<float> pitch(-1.2F, 1.2F);
    for (int i = 0; i < 50; ++i)
    {
        const Vector3f euler(pitch(random), angle(random), angle(random));
        const Quaternionf rotation = EulerToQuaternion(euler);
        // The round trip may return other angles for the same rotation, so the rotations are
        // compared, not the angles.
        EXPECT_TRUE(SameRotation(EulerToQuaternion(QuaternionToEuler(rotation)), rotation));
        Matrix3x3f rx, ry, rz;
        rx.SetAxisAngle(Vector3f::xAxis, euler.x);
        ry.SetAxisAngle(Vector3f::yAxis, euler.y);
        rz.SetAxisAngle(Vector3f::zAxis, euler.z);
        // The product ry * rx * rz is applied right to left: z first, then x, then y, the order
        // EulerToQuaternion uses.
        Matrix3x3f composed = ry;
        composed *= rx;
        composed *= rz;
        EXPECT_TRUE(SameRotation(MatrixToQuaternion(composed), rotation));
    }

    Matrix3x3f pole;
    // A quarter turn about x puts m(1, 2) at -1, the pole, where the function returns false but
    // writes x = pi / 2 and z = 0.
    pole.SetAxisAngle(Vector3f::xAxis, kPI / 2);
    Vector3f poleAngles;
    EXPECT_FALSE(MatrixToEuler(pole, poleAngles));
    EXPECT_NEAR(poleAngles.x, kPI / 2, 1e-6F);
    EXPECT_EQ(poleAngles.z, 0.0F);

    // -0.5 wraps up by 2 pi, 2 pi wraps down to about 0, and 0.00005 lies inside the thresholds
    // and stays.
    Vector3f wrapped(-0.5F, 2 * kPI, 0.00005F);
    MakePositive(wrapped);
    EXPECT_NEAR(wrapped.x, 2 * kPI - 0.5F, 1e-6F);
    EXPECT_NEAR(wrapped.y, 0.0F, 1e-6F);
    EXPECT_EQ(wrapped.z, 0.00005F);
}

TEST(Quaternion, FromToAndLookRotations)
{
    // x to -x is a half turn, so w is 0; its axis must be perpendicular to x, so the x part is 0,
    // and the other two parts are left unchecked.
    const Quaternionf half = FromToQuaternion(Vector3f::xAxis, -Vector3f::xAxis);
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(half, Vector3f::xAxis), -Vector3f::xAxis));
    EXPECT_NEAR(half.w, 0.0F, 1e-6F);
    EXPECT_NEAR(half.x, 0.0F, 1e-6F); // the axis is perpendicular to x

    const Vector3f from = Normalize(Vector3f(1.0F, 2.0F, 0.5F));
    const Vector3f to = Normalize(Vector3f(-0.3F, 0.2F, 1.0F));
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(FromToQuaternion(from, to), from), to));
    EXPECT_EQ(FromToQuaternionSafe(Vector3f::zero, to), Quaternionf::identity());
    // The lengths 5 and 3 are normalised away before the rotation is built.
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(FromToQuaternionSafe(from * 5.0F, to * 3.0F), from), to));

    Quaternionf look;
    // Looking along +z with y up is the identity; looking along x takes z to x.
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(0.0F, 0.0F, 2.0F), Vector3f::yAxis, &look));
    EXPECT_TRUE(SameRotation(look, Quaternionf::identity()));
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f::xAxis, Vector3f::yAxis, &look));
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(look, Vector3f::zAxis), Vector3f::xAxis));

    Quaternionf untouched(1.0F, 2.0F, 3.0F, 4.0F);
    // A view parallel to up fails, and the output keeps its old value; a zero view fails as well.
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f::yAxis, Vector3f::yAxis, &untouched));
    EXPECT_EQ(untouched, Quaternionf(1.0F, 2.0F, 3.0F, 4.0F));
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f::zero, Vector3f::yAxis, &untouched));
}

TEST(Quaternion, InterpolationAndNormalisation)
{
    const Quaternionf a = AxisAngleToQuaternion(Vector3f::yAxis, 0.2F);
    const Quaternionf b = AxisAngleToQuaternion(Vector3f::yAxis, 2.2F);
    // Half-angles 0.1 and 1.1 give dot cos(1.0), about 0.54, which takes the slerp branch, and the
    // midpoint is 1.2 about y.
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.5F), AxisAngleToQuaternion(Vector3f::yAxis, 1.2F)));
    // b = -a is the same rotation: a for every t.
    for (float t : {0.0F, 0.3F, 1.0F})
        EXPECT_TRUE(SameRotation(Slerp(a, -a, t), a));

    // d exactly 0.95 takes the normalised lerp.
    const Quaternionf p(0.0F, 0.0F, 0.0F, 1.0F);
    // Only the w terms contribute, 1 * 0.95, so the dot is exactly 0.95, which the ASSERT
    // confirms. Slerp must then give exactly Lerp's bits.
    const Quaternionf q(std::sqrt(1.0F - 0.95F * 0.95F), 0.0F, 0.0F, 0.95F);
    ASSERT_EQ(Dot(p, q), 0.95F);
    EXPECT_EQ(Slerp(p, q, 0.25F), Lerp(p, q, 0.25F));

    EXPECT_EQ(QuaternionNormalizeSafe(Quaternionf(0.0F, 0.0F, 0.0F, 0.0F)), Quaternionf::identity());
    // (0, 3, 0, 4) has length 5 and becomes (0, 0.6, 0, 0.8).
    const Quaternionf n = QuaternionNormalizeSafe(Quaternionf(0.0F, 3.0F, 0.0F, 4.0F));
    EXPECT_FLOAT_EQ(n.y, 0.6F);
    EXPECT_FLOAT_EQ(n.w, 0.8F);
}

TEST(Quaternion, SafeAxisAngleDividesByTheAxisLengthAndRefusesAZeroAxis)
{
    // Axis length 2 and angle pi/2: y = 2 * sin(pi/4) / 2.
    const Quaternionf q = AxisAngleToQuaternionSafe(Vector3f(0.0F, 2.0F, 0.0F), kPI / 2);
    EXPECT_FLOAT_EQ(q.y, std::sin(kPI / 4));
    EXPECT_FLOAT_EQ(q.w, std::cos(kPI / 4));
    EXPECT_EQ(q.x, 0.0F);
    // An axis of length exactly 1e-6 is not above the limit, so it gives the identity.
    EXPECT_EQ(AxisAngleToQuaternionSafe(Vector3f(1e-6F, 0.0F, 0.0F), 1.0F), Quaternionf::identity());
    EXPECT_EQ(AxisAngleToQuaternionSafe(Vector3f(0.0F, 0.0F, 0.0F), 1.0F), Quaternionf::identity());
}
