/*
 * Two-component float vector with the serialisation hooks and a Transfer template, marked as an
 * animation channel. It offers indexed component access, in-place and free arithmetic, a dot
 * product and the length, and shared constants such as zero, infinity and the two axes are
 * declared as static members.
 */
#pragma once

#include "Runtime/Math/SerializeType.h"

#include "Runtime/Math/FloatConversion.h"

class Vector2f
{
public:
    float x, y;

    VEZUD_MATH_SERIALIZE_TYPE("Vector2f", true)
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }

    constexpr Vector2f()
        : x(0.0F)
        , y(0.0F)
    {
    }
    constexpr Vector2f(float inX, float inY)
        : x(inX)
        , y(inY)
    {
    }

    /* (&x)[i] relies on y following x in memory; i must be 0 or 1 and is not checked. */
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    /* The comparison is exact, with no tolerance, so a NaN component never compares equal. */
    bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2f& v) const { return !(*this == v); }
    Vector2f& operator+=(const Vector2f& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2f& operator-=(const Vector2f& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector2f& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2f operator-() const { return Vector2f(-x, -y); }

    static const float infinity;
    static const Vector2f infinityVec;
    static const Vector2f zero;
    static const Vector2f xAxis;
    static const Vector2f yAxis;
};

inline Vector2f operator+(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x + b.x, a.y + b.y);
}
inline Vector2f operator-(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x - b.x, a.y - b.y);
}
inline Vector2f operator*(const Vector2f& v, float s)
{
    return Vector2f(v.x * s, v.y * s);
}
inline Vector2f operator/(const Vector2f& v, float s)
{
    /* A zero s is not checked; IEEE floats then give infinities or NaN. */
    return Vector2f(v.x / s, v.y / s);
}
inline float Dot(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}
inline float Magnitude(const Vector2f& v)
{
    /* The length is the square root of the dot product with itself; Dot alone gives the squared
       length without the root. */
    return std::sqrt(Dot(v, v));
}
