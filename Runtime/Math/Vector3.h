/*
 * Vector3f is a three-float value type. Its Transfer names x, y and z for serialization, and the
 * inline operators and free functions give component arithmetic, dot and cross products, lengths,
 * lerp and tolerance comparison. The components sit next to each other, so GetPtr and operator[]
 * treat them as an array. The normalisation and steering helpers defined in Vector3.cpp are
 * declared at the end.
 */
#pragma once

#include "Runtime/Math/SerializeType.h"

#include "Runtime/Math/FloatConversion.h"

class Vector3f
{
public:
    // Must stay three adjacent floats in this order; GetPtr and operator[] index from &x.
    float x, y, z;

    VEZUD_MATH_SERIALIZE_TYPE("Vector3f", true)
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The same template serves whichever transfer function is passed, visiting the components
        // in x, y, z order under these names.
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }

    constexpr Vector3f()
        : x(0.0F)
        , y(0.0F)
        , z(0.0F)
    {
    }
    constexpr Vector3f(float inX, float inY, float inZ)
        : x(inX)
        , y(inY)
        , z(inZ)
    {
    }
    // Reads array[0..2]; the caller must provide at least three floats.
    explicit Vector3f(const float* array)
        : x(array[0])
        , y(array[1])
        , z(array[2])
    {
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // No bounds check; i must be 0, 1 or 2.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    // Exact float equality; CompareApproximately gives a tolerance instead.
    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }
    Vector3f& operator+=(const Vector3f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3f& operator-=(const Vector3f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3f& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }

    // No zero guard: callers guard (see NormalizeRobust and the safe variants).
    Vector3f& Normalize();

    // The threshold below which lengths and components count as zero in NormalizeRobust,
    // OrthoNormalize and MoveTowards.
    static const float epsilon;
    static const float infinity;
    static const Vector3f infinityVec;
    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
};

inline Vector3f operator+(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector3f operator-(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector3f operator*(const Vector3f& v, float s)
{
    return Vector3f(v.x * s, v.y * s, v.z * s);
}
inline Vector3f operator*(float s, const Vector3f& v)
{
    return Vector3f(v.x * s, v.y * s, v.z * s);
}
inline Vector3f operator/(const Vector3f& v, float s)
{
    return Vector3f(v.x / s, v.y / s, v.z / s);
}
// Component-wise product, not a dot product.
inline Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}
inline float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float SqrMagnitude(const Vector3f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector3f& v)
{
    // Squares can overflow near the float limit; NormalizeRobust avoids forming them.
    return std::sqrt(Dot(v, v));
}
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    // The result is zero for parallel inputs; RotateTowards handles those cases before calling it.
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline Vector3f Normalize(const Vector3f& v)
{
    return v / Magnitude(v);
}
inline Vector3f& Vector3f::Normalize()
{
    *this /= Magnitude(*this);
    return *this;
}
inline Vector3f Lerp(const Vector3f& from, const Vector3f& to, float t)
{
    // t is not clamped, so values outside [0, 1] extrapolate. t = 0 gives from and t = 1 gives to.
    return to * t + from * (1.0F - t);
}
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float epsilon = Vector3f::epsilon)
{
    // Squared distance against the squared tolerance avoids a root. The test is strict, so an
    // exact epsilon apart counts as different.
    return SqrMagnitude(a - b) < epsilon * epsilon;
}

// Unit vector computed without overflow or underflow; invLength receives 1 / |v| (0 for a zero vector,
// which gives (0, 1, 0)).
Vector3f NormalizeRobust(const Vector3f& v, float& invLength);
// Same result, with the inverse length discarded.
Vector3f NormalizeRobust(const Vector3f& v);
// A unit vector perpendicular to n.
Vector3f OrthoNormalVectorFast(const Vector3f& n);
// Afterwards u is unit length (the x axis if it was near zero) and v is unit length and
// perpendicular to u.
void OrthoNormalize(Vector3f* u, Vector3f* v);

float MoveTowards(float current, float target, float maxDelta);
Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDelta);
// Turns current towards target by at most maxRadians and changes its length by at most
// maxMagnitude.
Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadians, float maxMagnitude);
