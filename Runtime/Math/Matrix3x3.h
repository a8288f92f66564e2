#pragma once

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

// Column-major: element (row r, column c) at index r + 3c. Acts on column vectors.
class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() { SetIdentity(); }
    explicit Matrix3x3f(const Matrix4x4f& m);
    Matrix3x3f& operator=(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& SetScale(const Vector3f& scale);
    // Columns x, y, z.
    Matrix3x3f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // The axis is not normalised.
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
    // The rotation taking unit vector from onto unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);
    Matrix3x3f& Transpose();
    Matrix3x3f& operator*=(const Matrix3x3f& b);
    // False (and all zeros) when singular.
    bool Invert();
    // Invert, then transpose (also after a failed Invert).
    bool InvertTranspose();

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f((m_Data[0] * v.x + m_Data[3] * v.y) + m_Data[6] * v.z,
                        (m_Data[1] * v.x + m_Data[4] * v.y) + m_Data[7] * v.z,
                        (m_Data[2] * v.x + m_Data[5] * v.y) + m_Data[8] * v.z);
    }
};

inline Vector3f operator*(const Matrix3x3f& m, const Vector3f& v)
{
    return m.MultiplyVector3(v);
}
