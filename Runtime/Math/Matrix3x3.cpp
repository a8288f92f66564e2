/*
 * Implements the 3x3 column-major matrix: filling it from the upper-left block of a 4x4, building
 * scale, basis, axis-angle and from-to rotations, transposing, multiplying in place and inverting.
 * Invert widens the matrix to a 4x4 through Matrix4x4f's 3x3 constructor, which pads it with
 * identity. It then runs the general 4x4 inverse in place and copies the upper-left block back.
 */
#include "Runtime/Math/Matrix3x3.h"

#include <utility>

#include "Runtime/Math/Matrix4x4.h"

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    *this = m;
}

Matrix3x3f& Matrix3x3f::operator=(const Matrix4x4f& m)
{
    // Only the upper-left 3x3 is copied; the 4x4's translation column and row 3 are dropped.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    SetZero();
    // Indices 0, 4 and 8 are the diagonal, from r + 3c with r = c.
    m_Data[0] = m_Data[4] = m_Data[8] = 1.0F;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    for (float& value : m_Data)
        value = 0.0F;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale)
{
    SetZero();
    m_Data[0] = scale.x;
    m_Data[4] = scale.y;
    m_Data[8] = scale.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) = x[r];
        Get(r, 1) = y[r];
        Get(r, 2) = z[r];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float g = 1.0F - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    // The diagonal is c plus g times the squared axis component. Off the diagonal, g times the
    // axis outer product has s times the axis cross-product terms added or subtracted. The result
    // is a pure rotation only when the axis has unit length.
    Get(0, 0) = c + g * x * x;
    Get(1, 0) = g * x * y + s * z;
    Get(2, 0) = g * z * x - s * y;
    Get(0, 1) = g * x * y - s * z;
    Get(1, 1) = c + g * y * y;
    Get(2, 1) = g * y * z + s * x;
    Get(0, 2) = g * z * x + s * y;
    Get(1, 2) = g * y * z - s * x;
    Get(2, 2) = c + g * z * z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    const float e = Dot(from, to);
    const Vector3f v = Cross(from, to);
    // Vectors that are nearly parallel, with a dot product above 0.999999, give the identity. Both
    // cutoffs are compared in double.
    if (double(e) > 0.999999)
        return SetIdentity();
    if (double(e) < -0.999999)
    {
        // Opposite vectors: a half-turn about any perpendicular axis.
        Vector3f left(0.0F, from.z, -from.y);
        // (0, z, -y) is from crossed with the x axis, so it is perpendicular to from. When from
        // lies near ±x, its squared length falls below 1e-6, and from crossed with the y axis,
        // (-z, 0, x), is used instead.
        if (double(Dot(left, left)) < 1e-6)
            left = Vector3f(-from.z, 0.0F, from.x);
        left.Normalize();
        const Vector3f up = Cross(left, from);
        // Left, up and from are orthonormal here. The matrix -from·fromᵀ + up·upᵀ - left·leftᵀ
        // keeps up and negates from and left, which is a half-turn about up.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                Get(r, c) = -from[r] * from[c] + up[r] * up[c] - left[r] * left[c];
        return *this;
    }
    // h = (1 - e) / |v|². For unit vectors |v|² = 1 - e², so h = 1 / (1 + e). The ±0.999999
    // cutoffs above keep |v|² away from zero.
    const float h = (1.0F - e) / Dot(v, v);
    Get(0, 0) = e + h * v.x * v.x;
    Get(0, 1) = h * v.x * v.y - v.z;
    Get(0, 2) = h * v.x * v.z + v.y;
    Get(1, 0) = h * v.x * v.y + v.z;
    Get(1, 1) = e + h * v.y * v.y;
    Get(1, 2) = h * v.y * v.z - v.x;
    Get(2, 0) = h * v.x * v.z - v.y;
    Get(2, 1) = h * v.y * v.z + v.x;
    Get(2, 2) = e + h * v.z * v.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& b)
{
    // The left operand is copied first because each written element would otherwise feed later
    // elements of the same product.
    Matrix3x3f a = *this;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = (a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c)) + a.Get(r, 2) * b.Get(2, c);
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f m(*this);
    // The widened 4x4 has identity padding, so the upper-left block of its inverse is this
    // matrix's inverse. On a singular matrix the 4x4 routine writes all zeros, and copying those
    // back leaves this matrix zero.
    bool success = InvertMatrix4x4Full(m.GetPtr(), m.GetPtr());
    *this = m;
    return success;
}

bool Matrix3x3f::InvertTranspose()
{
    bool success = Invert();
    // Transposing the all-zero result of a failed inversion still yields all zeros.
    Transpose();
    return success;
}
