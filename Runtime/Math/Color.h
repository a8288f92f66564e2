#pragma once

#include "Runtime/Math/SerializeType.h"

#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Utilities/Types.h"

// The 4-byte colour of serialized data and vertex colours: r, g, b, a in that memory order.
struct ColorRGBA
{
    union
    {
        struct
        {
            UInt8 r, g, b, a;
        };
        UInt32 rgba; // the four bytes as one word, for serialization
    };

    // One 32-bit field "rgba".
    VEZUD_MATH_SERIALIZE_TYPE("ColorRGBA", false)
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(rgba, "rgba", 1);
    }

    constexpr ColorRGBA()
        : r(0)
        , g(0)
        , b(0)
        , a(0)
    {
    }
    constexpr ColorRGBA(UInt8 inR, UInt8 inG, UInt8 inB, UInt8 inA)
        : r(inR)
        , g(inG)
        , b(inB)
        , a(inA)
    {
    }
    bool operator==(const ColorRGBA& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBA& c) const { return !(*this == c); }
};

// Channels nominally in [0, 1].
struct ColorRGBAf
{
    float r, g, b, a;

    VEZUD_MATH_SERIALIZE_TYPE("ColorRGBA", true)
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r", 1);
        transfer.Transfer(g, "g", 1);
        transfer.Transfer(b, "b", 1);
        transfer.Transfer(a, "a", 1);
    }

    constexpr ColorRGBAf()
        : r(0.0F)
        , g(0.0F)
        , b(0.0F)
        , a(0.0F)
    {
    }
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0F)
        : r(inR)
        , g(inG)
        , b(inB)
        , a(inA)
    {
    }
    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }

    // Each byte / 255.
    static ColorRGBAf FromColorRGBA(const ColorRGBA& c)
    {
        return ColorRGBAf(c.r / 255.0F, c.g / 255.0F, c.b / 255.0F, c.a / 255.0F);
    }
};

inline ColorRGBAf operator+(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a);
}
inline ColorRGBAf operator*(const ColorRGBAf& c, float s)
{
    return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s);
}
inline ColorRGBAf operator*(float s, const ColorRGBAf& c)
{
    return c * s;
}

// (1 - t) * c0 + t * c1 on all four channels; t is not clamped.
inline ColorRGBAf Lerp(const ColorRGBAf& c0, const ColorRGBAf& c1, float t)
{
    return (1.0F - t) * c0 + t * c1;
}

// NaN gives 0.
inline UInt8 NormalizedToByte(float value)
{
    return static_cast<UInt8>((value > 0.0F ? Clamp01(value) : 0.0F) * 255.0F + 0.5F);
}

// Each channel clamped to [0, 1], times 255, plus 0.5, truncated.
inline ColorRGBA ColorRGBAToColor32(const ColorRGBAf& c)
{
    return ColorRGBA(NormalizedToByte(c.r), NormalizedToByte(c.g), NormalizedToByte(c.b), NormalizedToByte(c.a));
}
