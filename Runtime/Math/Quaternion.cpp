/*
 * Rotation quaternion operations: normalisation, axis-angle construction, normalised lerp and
 * slerp, and conversion to and from 3x3 and 4x4 matrices, Euler angles, from-to rotations and look
 * rotations. Matrix output goes through one shared template, so both matrix forms place identical
 * entries. Several conversions chain through others: Euler angles are read from a matrix built
 * from the quaternion, from-to rotations build a 3x3 matrix and convert it back, and the look
 * rotation to a quaternion is built on the look rotation matrix. Functions that can fail either
 * return identity or return false, leaving the output alone.
 */
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

Quaternionf QuaternionNormalizeSafe(const Quaternionf& q)
{
    const float length = Magnitude(q);
    // A near-zero length returns the identity instead of dividing by it.
    if (length < Vector3f::epsilon)
        return Quaternionf::identity();
    return q / length;
}

Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    // Half the angle is used because a quaternion rotates by twice its own angle; the axis is
    // scaled as given, so a non-unit axis gives a non-unit quaternion.
    const float half = angle * 0.5F;
    const float s = std::sin(half);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

Quaternionf AxisAngleToQuaternionSafe(const Vector3f& axis, float angle)
{
    const float length = Magnitude(axis);
    // The limit is inclusive: an axis of length exactly 1e-6 still gives the identity.
    if (length <= 0.000001F)
        return Quaternionf::identity();
    const float half = angle * 0.5F;
    const float s = std::sin(half);
    // Dividing each component by the length normalises the axis without a separate vector step.
    return Quaternionf(axis.x * s / length, axis.y * s / length, axis.z * s / length, std::cos(half));
}

Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    // q and -q are the same rotation; when the dot product is negative, -b is used, so the blend
    // follows the shorter arc. The result is renormalised, and t outside [0, 1] extrapolates.
    Quaternionf result = Dot(a, b) < 0.0F ? a + (-b - a) * t : a + (b - a) * t;
    return Normalize(result);
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& input, float t)
{
    Quaternionf b = input;
    float d = Dot(a, b);
    // Flipping b here makes d non-negative, so the Lerp fallback sees a non-negative dot and does
    // not flip again.
    if (d < 0.0F)
    {
        b = -b;
        d = -d;
    }
    // Below 0.95 the angle is large enough for the sin(angle) divisor; at 0.95 and above,
    // including exactly 0.95, the normalised lerp is used instead. Example: d = 0 gives angle pi/2
    // and, at t = 0.5, weights sin(pi/4) for both inputs.
    if (d < 0.95F)
    {
        const float angle = std::acos(d);
        const float sinA = std::sin(angle * (1.0F - t));
        const float sinB = std::sin(angle * t);
        const float sinAngle = std::sin(angle);
        return Quaternionf((sinB * b.x + sinA * a.x) / sinAngle, (sinB * b.y + sinA * a.y) / sinAngle,
                           (sinB * b.z + sinA * a.z) / sinAngle, (sinB * b.w + sinA * a.w) / sinAngle);
    }
    return Lerp(a, b, t);
}

Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    // Goes through a full 3x3 matrix on each call.
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    return m.MultiplyVector3(v);
}

namespace
{
// Fills (row, column) through a setter shared by the 3x3 and the 4x4 form.
template <class Set> void FillRotation(const Quaternionf& q, Set set)
{
    // The doubled products let every entry be one sum; the 1 - (yy + zz) diagonal form holds only
    // for unit quaternions. Columns are the images of the axes: a quarter turn about z has wz = 2
    // * w * z = 1 and xx = yy = zz = 0, which puts 1 at (1, 0), so x maps to y.
    const float x2 = q.x * 2.0F, y2 = q.y * 2.0F, z2 = q.z * 2.0F;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    set(0, 0, 1.0F - (yy + zz));
    set(1, 0, xy + wz);
    set(2, 0, xz - wy);
    set(0, 1, xy - wz);
    set(1, 1, 1.0F - (xx + zz));
    set(2, 1, yz + wx);
    set(0, 2, xz + wy);
    set(1, 2, yz - wx);
    set(2, 2, 1.0F - (xx + yy));
}
} // namespace

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    FillRotation(q, [&](int r, int c, float v) { m.Get(r, c) = v; });
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    FillRotation(q, [&](int r, int c, float v) { m.Get(r, c) = v; });
    // Only the 3x3 block is set through Get; indices 3, 7 and 11 are row 3 and 12 to 14 are column
    // 3, which are cleared to give no translation, with 1 at the corner.
    m.m_Data[3] = m.m_Data[7] = m.m_Data[11] = 0.0F;
    m.m_Data[12] = m.m_Data[13] = m.m_Data[14] = 0.0F;
    m.m_Data[15] = 1.0F;
}

Quaternionf MatrixToQuaternion(const Matrix3x3f& m)
{
    Quaternionf q;
    // With a positive trace, 4w^2 = trace + 1, so root is 2w and 0.5 / root is 1 / (4w). Example:
    // identity, trace 3, root 2, w = 1, with the other three parts 0.
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0F)
    {
        float root = std::sqrt(trace + 1.0F);
        q.w = 0.5F * root;
        root = 0.5F / root;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * root;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * root;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * root;
    }
    else
    {
        // Otherwise the largest diagonal entry i is chosen, so the square root gets a large
        // argument and the divisor stays away from zero. j and k follow i cyclically. Example: a
        // half turn about x has diagonal (1, -1, -1), i = 0, root = 2, x = 1 and w = 0.
        static const int kNext[3] = {1, 2, 0};
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];
        float root = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0F);
        q[i] = 0.5F * root;
        root = 0.5F / root;
        q.w = (m.Get(k, j) - m.Get(j, k)) * root;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * root;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * root;
    }
    // Normalising absorbs drift when the matrix is not exactly orthonormal.
    return Normalize(q);
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    const Quaternionf qx = AxisAngleToQuaternion(Vector3f::xAxis, euler.x);
    const Quaternionf qy = AxisAngleToQuaternion(Vector3f::yAxis, euler.y);
    const Quaternionf qz = AxisAngleToQuaternion(Vector3f::zAxis, euler.z);
    // qz is applied first, then qx, then qy, since a product rotates by its right factor first.
    return (qy * qx) * qz;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    Vector3f euler;
    MatrixToEuler(m, euler);
    return euler;
}

void MakePositive(Vector3f& euler)
{
    // The flip points sit 0.0001 inside 0 and 2 pi, so a value just below zero from rounding is
    // left alone instead of jumping to nearly 2 pi; each angle is shifted at most once.
    const float negativeFlip = -0.0001F;
    const float positiveFlip = (kPI * 2.0F) - 0.0001F;
    for (int i = 0; i < 3; ++i)
    {
        if (euler[i] < negativeFlip)
            euler[i] += 2.0F * kPI;
        else if (euler[i] > positiveFlip)
            euler[i] -= 2.0F * kPI;
    }
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler)
{
    // In this convention m(1, 2) is -sin(x). Beyond +-0.999 the x angle is at a pole, where y and
    // z turn about the same axis.
    const float m12 = m.Get(1, 2);
    bool result;
    if (m12 < 0.999F && m12 > -0.999F)
    {
        euler.x = std::asin(-m12);
        euler.y = std::atan2(m.Get(0, 2), m.Get(2, 2));
        euler.z = std::atan2(m.Get(1, 0), m.Get(1, 1));
        result = true;
    }
    else if (m12 <= -0.999F)
    {
        // At a pole, z is set to 0 and y takes the whole remaining turn; false marks that the
        // split between y and z was chosen. Example: a quarter turn about x gives m(1, 2) = -1 and
        // x = pi / 2.
        euler.x = kPI * 0.5F;
        euler.y = std::atan2(m.Get(0, 1), m.Get(0, 0));
        euler.z = 0.0F;
        result = false;
    }
    else
    {
        euler.x = -kPI * 0.5F;
        euler.y = std::atan2(-m.Get(0, 1), m.Get(0, 0));
        euler.z = 0.0F;
        result = false;
    }
    // Results from the pole branches are wrapped too.
    MakePositive(euler);
    return result;
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    return MatrixToQuaternion(m);
}

Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to)
{
    const float lengthFrom = Magnitude(from);
    const float lengthTo = Magnitude(to);
    if (lengthFrom < Vector3f::epsilon || lengthTo < Vector3f::epsilon)
        return Quaternionf::identity();
    // Both vectors are normalised here, since FromToQuaternion assumes unit input.
    return FromToQuaternion(from / lengthFrom, to / lengthTo);
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out)
{
    const float viewLength = Magnitude(view);
    if (viewLength < Vector3f::epsilon)
        return false;
    // z is the unit view direction and x = up cross z. The cross product is near zero when up is
    // parallel to view, and that case fails. Example: view (0, 0, 2) with up y gives z = (0, 0,
    // 1), x = (1, 0, 0), y = (0, 1, 0).
    const Vector3f z = view / viewLength;
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    if (xLength < Vector3f::epsilon)
        return false;
    x /= xLength;
    const Vector3f y = Cross(z, x);
    // y should be unit length already, since z and x are unit and perpendicular; the check rejects
    // results where rounding broke that.
    if (!CompareApproximately(SqrMagnitude(y), 1.0F))
        return false;
    out->SetBasis(x, y, z);
    return true;
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out)
{
    Matrix3x3f m;
    // On failure, *out keeps its old value.
    if (!LookRotationToMatrix(view, up, &m))
        return false;
    *out = MatrixToQuaternion(m);
    return true;
}
