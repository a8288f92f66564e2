/*
 * Implements the column-major 4x4 matrix and its free helpers: construction from a 3x3, translate,
 * scale, TR and TRS setters, in-place post-multiplied Translate and Scale, and orthographic and
 * perspective projections. It also covers the perspective point transform, products, full and
 * affine inverses, and strided point transforms. Full products go through MultiplyMatrices4x4_VFP
 * so they match the scalar reference bit for bit. Setters that build from scratch start from
 * SetZero or SetIdentity, while Translate and Scale modify the existing matrix. Several sums use
 * explicit parentheses to fix their rounding order.
 */
#include "Runtime/Math/Matrix4x4.h"

#include <cstring>
#include <type_traits>
#include <utility>

// Constant-initialised: usable from any static initialiser.
constinit const Matrix4x4f Matrix4x4f::identity(1.0F, 0.0F, 0.0F, 0.0F, 0.0F, 1.0F, 0.0F, 0.0F, 0.0F, 0.0F, 1.0F, 0.0F,
                                                0.0F, 0.0F, 0.0F, 1.0F);

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
        // Each pass zeroes row 3 and column 3 at index c, and (3, 3) gets 1 afterwards, so the 3x3
        // sits inside an identity.
        Get(3, c) = 0.0F;
        Get(c, 3) = 0.0F;
    }
    Get(3, 3) = 1.0F;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    SetZero();
    // Indices 0, 5, 10 and 15 are the diagonal, from r + 4c with r = c.
    m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0F;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (float& value : m_Data)
        value = 0.0F;
    return *this;
}

Matrix4x4f& Matrix4x4f::CopyFrom(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    // Indices 12 to 14 are rows 0 to 2 of column 3, which is where a column-vector matrix holds
    // its translation.
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetZero();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    m_Data[15] = 1.0F;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& pos, const Quaternionf& q)
{
    QuaternionToMatrix(q, *this);
    // Rows 0 to 2 of column 3 are set after the rotation is written; everything else comes from
    // QuaternionToMatrix.
    m_Data[12] = pos.x;
    m_Data[13] = pos.y;
    m_Data[14] = pos.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s)
{
    SetTR(pos, q);
    // Scaling columns 0 to 2 of T*R is the same as post-multiplying by S, so the translation
    // column is untouched. For example, s = (2, 1, 1) doubles only the first column.
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& pos, const Quaternionf& q)
{
    // The conjugate reverses a unit q's rotation. Translate then post-multiplies by T(-pos), so a
    // point is first shifted by -pos and then rotated.
    QuaternionToMatrix(Conjugate(q), *this);
    Translate(-pos);
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int r = 0; r < 4; ++r)
        Get(r, 3) = Get(r, 3) + ((Get(r, 0) * t.x + Get(r, 1) * t.y) + Get(r, 2) * t.z);
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    // All four rows are scaled, row 3 included, as this * S(s) requires.
    for (int r = 0; r < 4; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b)
{
    float product[16];
    // The product goes into a temporary and is copied back into this matrix.
    MultiplyMatrices4x4_VFP(m_Data, b.m_Data, product);
    return CopyFrom(product);
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    const float width = right - left;
    const float height = top - bottom;
    const float depth = zFar - zNear;
    // Maps [left, right] to [-1, 1]. For example, with left 0 and right 10, x' = 2x/10 - 1, so 0
    // maps to -1 and 10 maps to 1. Depth is negated, so z = -zNear maps to -1 and z = -zFar maps
    // to 1.
    Get(0, 0) = 2.0F / width;
    Get(1, 1) = 2.0F / height;
    Get(2, 2) = -2.0F / depth;
    Get(0, 3) = -(right + left) / width;
    Get(1, 3) = -(top + bottom) / height;
    Get(2, 3) = -(zFar + zNear) / depth;
    Get(3, 3) = 1.0F;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovY, float aspect, float zNear, float zFar)
{
    // This is half the vertical field of view in radians. For example, fovY 90 gives half = pi/4
    // and cotangent 1.
    const float half = Deg2Rad(fovY) / 2.0F;
    const float cotangent = std::cos(half) / std::sin(half);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // SetPerspectiveCotan writes the cotangent to both axes, and only the x scale is then divided
    // by aspect. For example, aspect 2 with cotangent 1 gives 0.5.
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    SetZero();
    const float deltaZ = zNear - zFar;
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    // deltaZ = zNear - zFar is negative. After division by w = -z, view-space z = -zNear lands at
    // -1 and z = -zFar lands at 1.
    Get(2, 2) = (zFar + zNear) / deltaZ;
    Get(2, 3) = 2.0F * zNear * zFar / deltaZ;
    // Row 3 becomes (0, 0, -1, 0), which makes w = -z.
    Get(3, 2) = -1.0F;
    return *this;
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& out) const
{
    Vector3f p;
    // These sums have no explicit grouping, so they add left to right starting from the x term.
    // MultiplyPoint3 differs, since it adds the translation first.
    p.x = Get(0, 0) * v.x + Get(0, 1) * v.y + Get(0, 2) * v.z + Get(0, 3);
    p.y = Get(1, 0) * v.x + Get(1, 1) * v.y + Get(1, 2) * v.z + Get(1, 3);
    p.z = Get(2, 0) * v.x + Get(2, 1) * v.y + Get(2, 2) * v.z + Get(2, 3);
    const float w = Get(3, 0) * v.x + Get(3, 1) * v.y + Get(3, 2) * v.z + Get(3, 3);
    if (Abs(w) > 1.0e-7F)
    {
        const float invW = 1.0F / w;
        out = p * invW;
        return true;
    }
    out = Vector3f(0.0F, 0.0F, 0.0F);
    return false;
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    float result[16];
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            // Row 3 of a and b is never read and is treated as (0, 0, 0, 1). So only column 3
            // picks up a's translation, added once.
            float s = (a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c)) + a.Get(r, 2) * b.Get(2, c);
            if (c == 3)
                s = s + a.Get(r, 3);
            result[r + 4 * c] = s;
        }
        // Row 3 of the result is set to (0, 0, 0, 1) whatever the inputs hold.
        result[3 + 4 * c] = c == 3 ? 1.0F : 0.0F;
    }
    // The result is built in a temporary, so out may be a or b.
    out.CopyFrom(result);
}

void MultiplyMatrixArrayWithBase(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                 int count)
{
    for (int i = 0; i < count; ++i)
    {
        float left[16];
        // The product is formed as (base * a[i]) * b[i], and each step goes through the kernel, so
        // rounding matches the plain reference.
        MultiplyMatrices4x4_VFP(base.m_Data, a[i].m_Data, left);
        MultiplyMatrices4x4_VFP(left, b[i].m_Data, out[i].m_Data);
    }
}

bool InvertMatrix4x4Full(const float* in, float* out)
{
    // Augmented rows [in(r, 0..3) | identity row r], reordered by pointer as pivots are chosen.
    float rows[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // Since in is column-major, rows[r] holds row r of in taken from in[r + 4c], followed
            // by row r of the identity.
            rows[r][c] = in[r + 4 * c];
            rows[r][4 + c] = r == c ? 1.0F : 0.0F;
        }
    // Pivoting swaps these pointers instead of copying eight-float rows.
    float* row[4] = {rows[0], rows[1], rows[2], rows[3]};

    for (int pivot = 0; pivot < 4; ++pivot)
    {
        // From the last row upwards; a row moves up only when strictly larger.
        for (int r = 3; r > pivot; --r)
            if (Abs(row[r][pivot]) > Abs(row[r - 1][pivot]))
                std::swap(row[r], row[r - 1]);
        // The adjacent-swap pass above bubbles the largest magnitude in the pivot column into the
        // pivot slot, and on ties the upper row stays. Only an exact zero pivot is treated as
        // singular, so a tiny nonzero pivot is used as it is.
        if (row[pivot][pivot] == 0.0F)
        {
            for (int i = 0; i < 16; ++i)
                out[i] = 0.0F;
            return false;
        }
        for (int r = pivot + 1; r < 4; ++r)
        {
            // Elimination starts at column pivot + 1. The entries below the diagonal are never
            // zeroed because no later step reads them.
            const float factor = row[r][pivot] / row[pivot][pivot];
            for (int c = pivot + 1; c < 8; ++c)
                row[r][c] -= factor * row[pivot][c];
        }
    }

    // Back substitution from the last row upwards.
    for (int r = 3; r >= 0; --r)
    {
        // Rows below r already hold their solved values, so each row subtracts those weighted by
        // its upper-triangle coefficients and then divides by its pivot. Row 3 has no such terms
        // and is only divided by row[3][3].
        const float scale = 1.0F / row[r][r];
        for (int c = 4; c < 8; ++c)
        {
            float value = row[r][c];
            for (int k = r + 1; k < 4; ++k)
                value -= row[k][c] * row[r][k];
            row[r][c] = value * scale;
        }
    }
    // Row swaps reorder whole equations, augmented half included, so the solved rows are written
    // back in order r without undoing the permutation. In is read completely before out is first
    // written, which is why in and out may alias.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r + 4 * c] = row[r][4 + c];
    return true;
}

bool InvertMatrix4x4Affine(const Matrix4x4f& in, Matrix4x4f& out)
{
    const float m00 = in.Get(0, 0), m01 = in.Get(0, 1), m02 = in.Get(0, 2);
    const float m10 = in.Get(1, 0), m11 = in.Get(1, 1), m12 = in.Get(1, 2);
    const float m20 = in.Get(2, 0), m21 = in.Get(2, 1), m22 = in.Get(2, 2);
    const float t0 = in.Get(0, 3), t1 = in.Get(1, 3), t2 = in.Get(2, 3);

    // Positive and negative triple products summed apart.
    float positive = 0.0F;
    float negative = 0.0F;
    // The six terms are the 3x3 determinant expanded by products, and the sum's order depends on
    // the signs of the terms.
    const float terms[6] = {m00 * m11 * m22,  m10 * m21 * m02,  m20 * m01 * m12,
                            -m20 * m11 * m02, -m10 * m01 * m22, -m00 * m21 * m12};
    for (float term : terms)
        (term >= 0.0F ? positive : negative) += term;
    const float det = positive + negative;
    // The test is made in double, so any |det| below about 3.2e-13 counts as singular. For
    // example, det = 1e-13 gives det² = 1e-26.
    if (double(det) * double(det) < 1e-25)
    {
        out.SetZero();
        return false;
    }

    float result[16];
    // These are the cofactors over det, transposed and stored column-major, so result[1] is
    // element (1, 0) of the inverse.
    result[0] = (m11 * m22 - m21 * m12) / det;
    result[1] = -(m10 * m22 - m20 * m12) / det;
    result[2] = (m10 * m21 - m20 * m11) / det;
    result[4] = -(m01 * m22 - m21 * m02) / det;
    result[5] = (m00 * m22 - m20 * m02) / det;
    result[6] = -(m00 * m21 - m20 * m01) / det;
    result[8] = (m01 * m12 - m11 * m02) / det;
    result[9] = -(m00 * m12 - m10 * m02) / det;
    result[10] = (m00 * m11 - m10 * m01) / det;
    // The inverse translation is -(R⁻¹ t), read from the columns just stored. For example, an
    // identity 3x3 with t = (1, 2, 3) gives (-1, -2, -3).
    result[12] = -((result[0] * t0 + result[4] * t1) + result[8] * t2);
    result[13] = -((result[1] * t0 + result[5] * t1) + result[9] * t2);
    result[14] = -((result[2] * t0 + result[6] * t1) + result[10] * t2);
    result[3] = result[7] = result[11] = 0.0F;
    result[15] = 1.0F;
    out.CopyFrom(result);
    return true;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
{
    // The condition is written as !(difference < tolerance), so a NaN difference fails the
    // comparison.
    for (int i = 0; i < 16; ++i)
        if (!(Abs(a[i] - b[i]) < tolerance))
            return false;
    return true;
}

namespace
{
template <class T> T* Advance(T* pointer, size_t stride)
{
    // Byte keeps T's constness, so const input pointers are stepped without casting const away.
    // The stride is in bytes, which lets positions sit inside larger interleaved records.
    typedef typename std::conditional<std::is_const<T>::value, const char, char>::type Byte;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(pointer) + stride);
}
} // namespace

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPoints3x3(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count)
{
    for (int i = 0; i < count; ++i, in = Advance(in, inStride), out = Advance(out, outStride))
    {
        Vector3f v;
        // Each element is copied into a local and transformed before anything is written, so out
        // may equal in, slot for slot.
        std::memcpy(&v, in, sizeof(v));
        v = m.MultiplyVector3(v);
        std::memcpy(out, &v, sizeof(v));
    }
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count)
{
    for (int i = 0; i < count; ++i, in = Advance(in, inStride), out = Advance(out, outStride))
    {
        Vector3f v;
        std::memcpy(&v, in, sizeof(v));
        // MultiplyPoint3 adds the translation, unlike the 3x3 version. Row 3 is not applied and
        // there is no division by w.
        v = m.MultiplyPoint3(v);
        std::memcpy(out, &v, sizeof(v));
    }
}
