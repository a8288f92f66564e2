/*
 * Small float helpers for absolute values, squares, clamping, degree and radian conversion, and
 * tolerance comparison.
 */
#pragma once

#include <cmath>

constexpr float kPI = 3.14159265358979323846264338327950288419716939937510F;

inline float Abs(float v)
{
    return std::fabs(v);
}

inline float Sqr(float v)
{
    return v * v;
}

inline float InvSqrt(float v)
{
    return 1.0F / std::sqrt(v);
}

template <class T> inline T Clamp(T value, T low, T high)
{
    // A NaN fails both comparisons, so it is returned unchanged.
    return value < low ? low : (value > high ? high : value);
}

inline float Clamp01(float value)
{
    return Clamp(value, 0.0F, 1.0F);
}

// deg / 360 * 2 * pi and rad * 0.5 / pi * 360, in that order of operations.
inline float Deg2Rad(float degrees)
{
    return degrees / 360.0F * 2.0F * kPI;
}

inline float Rad2Deg(float radians)
{
    return radians * 0.5F / kPI * 360.0F;
}

inline bool CompareApproximately(float a, float b, float epsilon = 0.000001F)
{
    // The comparison is strict, so a difference exactly equal to epsilon counts as different. The
    // default 1e-6 is absolute and does not scale with the values.
    return std::fabs(a - b) < epsilon;
}
