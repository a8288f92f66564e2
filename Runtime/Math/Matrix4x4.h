#pragma once

#include "Runtime/Math/SerializeType.h"

#include <cstddef>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// out = a * b for column-major 4x4 arrays. Every product and sum is rounded on its own, in this order:
// out[4c+r] = ((a[r]*b[4c] + a[4+r]*b[4c+1]) + a[8+r]*b[4c+2]) + a[12+r]*b[4c+3]. Both inputs are read
// completely first, so out may be a or b. The plain reference of the kernel below.
inline void MultiplyMatrices4x4Plain(const float* a, const float* b, float* out)
{
    float la[16];
    float lb[16];
    for (int i = 0; i < 16; ++i)
    {
        la[i] = a[i];
        lb[i] = b[i];
    }
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            float s = la[r] * lb[4 * c];
            s = s + la[4 + r] * lb[4 * c + 1];
            s = s + la[8 + r] * lb[4 * c + 2];
            s = s + la[12 + r] * lb[4 * c + 3];
            out[4 * c + r] = s;
        }
}

// The same product as MultiplyMatrices4x4Plain, bit for bit, four rows at a time (Matrix4x4VFP.cpp).
// out may be a or b; it must not overlap them otherwise.
void MultiplyMatrices4x4_VFP(const float* a, const float* b, float* out);

// Column-major: element (row r, column c) at index r + 4c; the translation at 12, 13, 14.
// Acts on column vectors; A * B applies B first.
class Matrix4x4f
{
public:
    float m_Data[16];

    // Serialized row by row ("e00", "e01", ... "e33") while memory is column by column.
    VEZUD_MATH_SERIALIZE_TYPE("Matrix4x4f", false)
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                transfer.Transfer(m_Data[r + 4 * c], kNames[r * 4 + c]);
    }

    Matrix4x4f() { SetIdentity(); }
    explicit Matrix4x4f(const float data[16]) { CopyFrom(data); }
    // Sixteen floats in storage (column-major) order.
    constexpr Matrix4x4f(float e0, float e1, float e2, float e3, float e4, float e5, float e6, float e7, float e8,
                         float e9, float e10, float e11, float e12, float e13, float e14, float e15)
        : m_Data{e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14, e15}
    {
    }
    explicit Matrix4x4f(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& CopyFrom(const float data[16]);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetScale(const Vector3f& s);
    // T(pos) * R(q).
    Matrix4x4f& SetTR(const Vector3f& pos, const Quaternionf& q);
    // T(pos) * R(q) * S(s).
    Matrix4x4f& SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s);
    // R(conjugate of q) * T(-pos): the inverse of SetTR for a unit q.
    Matrix4x4f& SetTRInverse(const Vector3f& pos, const Quaternionf& q);
    // this = this * T(t).
    Matrix4x4f& Translate(const Vector3f& t);
    // this = this * S(s).
    Matrix4x4f& Scale(const Vector3f& s);
    Matrix4x4f& Transpose();
    Matrix4x4f& operator*=(const Matrix4x4f& b);

    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // fovY in degrees.
    Matrix4x4f& SetPerspective(float fovY, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);

    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    // (x, y, z, 1) through the 3x4 part, the translation first.
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(((m_Data[12] + m_Data[0] * v.x) + m_Data[4] * v.y) + m_Data[8] * v.z,
                        ((m_Data[13] + m_Data[1] * v.x) + m_Data[5] * v.y) + m_Data[9] * v.z,
                        ((m_Data[14] + m_Data[2] * v.x) + m_Data[6] * v.y) + m_Data[10] * v.z);
    }
    // (x, y, z, 0) through the 3x3 part.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f((m_Data[0] * v.x + m_Data[4] * v.y) + m_Data[8] * v.z,
                        (m_Data[1] * v.x + m_Data[5] * v.y) + m_Data[9] * v.z,
                        (m_Data[2] * v.x + m_Data[6] * v.y) + m_Data[10] * v.z);
    }
    // The full 4x4 with the division by w; (0, 0, 0) and false when |w| <= 1e-7.
    bool PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& out) const;

    static const Matrix4x4f identity;
};

// out = a * b through the kernel; out may be a or b.
inline void VFP_Matrix4x4Multiply(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    MultiplyMatrices4x4_VFP(a->m_Data, b->m_Data, out->m_Data);
}

// Rows 0..2 from the 3x4 parts (row 3 of a and b taken as (0, 0, 0, 1)); row 3 of out = (0, 0, 0, 1).
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// out[i] = base * a[i] * b[i]. out may be a: each a[i] is read before out[i] is written.
void MultiplyMatrixArrayWithBase(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                 int count);

// General inverse; in and out may be the same. False and all zeros when singular (an exact zero pivot).
bool InvertMatrix4x4Full(const float* in, float* out);
inline bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out)
{
    return InvertMatrix4x4Full(in.GetPtr(), out.GetPtr());
}
// Row 3 taken as (0, 0, 0, 1). False and all zeros when det^2 < 1e-25.
bool InvertMatrix4x4Affine(const Matrix4x4f& in, Matrix4x4f& out);

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance);

// Directions through the upper 3x3.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count);
// Points through the upper 3x4 (row 3 ignored).
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count);
