/*
 * Vector4f is a four-float value type with serialization by component name, indexed access, exact
 * equality and a dot product. SetZero4 clears any four adjacent floats.
 */
#pragma once

#include "Runtime/Math/SerializeType.h"

#include "Runtime/Math/FloatConversion.h"

class Vector4f
{
public:
    // Must stay four adjacent floats; operator[] indexes from &x.
    float x, y, z, w;

    VEZUD_MATH_SERIALIZE_TYPE("Vector4f", true)
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    constexpr Vector4f()
        : x(0.0F)
        , y(0.0F)
        , z(0.0F)
        , w(0.0F)
    {
    }
    constexpr Vector4f(float inX, float inY, float inZ, float inW)
        : x(inX)
        , y(inY)
        , z(inZ)
        , w(inW)
    {
    }

    // No bounds check; i must be 0 to 3.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    bool operator==(const Vector4f& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4f& v) const { return !(*this == v); }
};

inline float Dot(const Vector4f& a, const Vector4f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Four floats set to 0 (vectors, quaternions, colours, rectangles).
inline void SetZero4(float* values)
{
    // values must point to at least four writable floats.
    values[0] = values[1] = values[2] = values[3] = 0.0F;
}
