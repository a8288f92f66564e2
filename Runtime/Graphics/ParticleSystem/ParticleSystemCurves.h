#pragma once

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Xorshift128Random.h"

// Two cubic pieces a t^3 + b t^2 + c t + d, the second one taken at (t - split) beyond the split time.
struct ParticleCurvePolynomial
{
    float coeff0[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    float coeff1[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    float split = 1.0F;

    float Evaluate(float t) const
    {
        const float* c = coeff0;
        if (t > split)
        {
            c = coeff1;
            t -= split;
        }
        return ((c[0] * t + c[1]) * t + c[2]) * t + c[3];
    }
};

// A value over a particle's life or a system's cycle: a constant, a curve, or a random pick between two
// curves or two constants, chosen per particle by its random number r in [0, 1].
struct MinMaxCurve
{
    enum Mode
    {
        kConstant = 0,
        kCurve = 1,
        kTwoCurves = 2,
        kTwoConstants = 3,
    };

    ParticleCurvePolynomial maxPolynomial;
    ParticleCurvePolynomial minPolynomial;
    float scalar = 1.0F;
    SInt16 mode = kConstant;
    // Evaluates the polynomials (which carry the scalar) instead of the curves.
    UInt8 optimized = 0;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;

    static MinMaxCurve Constant(float value)
    {
        MinMaxCurve curve;
        curve.scalar = value;
        return curve;
    }
    // Random between min and max; the constants are the first keys of the two curves.
    static MinMaxCurve TwoConstants(float min, float max);
    // One curve of the keys (time, value) with flat slopes, times the scalar.
    static MinMaxCurve Curve(float scalar, std::initializer_list<Vector2f> keys);

    // False when the random number cannot change a result.
    bool UsesRandom() const { return mode == kTwoCurves || mode == kTwoConstants || optimized; }

    float Evaluate(float t, float r) const
    {
        if (mode == kConstant)
            return scalar;
        if (mode == kTwoConstants)
            return EvaluateTwoConstants(r);
        return EvaluateDirect(t, r);
    }
    // The curve and polynomial forms only, whatever the mode says of constants.
    float EvaluateDirect(float t, float r) const
    {
        if (optimized)
            return maxPolynomial.Evaluate(t) * r + minPolynomial.Evaluate(t) * (1.0F - r);
        float v = maxCurve.Evaluate(t) * scalar;
        if (mode == kTwoCurves)
            v = v * r + (minCurve.Evaluate(t) * scalar) * (1.0F - r);
        return v;
    }

private:
    float EvaluateTwoConstants(float r) const;
};

// Five colour keys at t = 0, 1/4, 1/2, 3/4 and 1.
struct ParticleColorGradient
{
    ColorRGBA keys[5] = {ColorRGBA(255, 255, 255, 255), ColorRGBA(255, 255, 255, 255), ColorRGBA(255, 255, 255, 255),
                         ColorRGBA(255, 255, 255, 255), ColorRGBA(255, 255, 255, 255)};

    ColorRGBA Evaluate(float t) const;
};

// A colour over a particle's life: a constant, a gradient, or a random pick between two colours or two
// gradients.
struct MinMaxGradient
{
    enum Mode
    {
        kColor = 0,
        kGradient = 1,
        kTwoColors = 2,
        kTwoGradients = 3,
    };

    ParticleColorGradient gradient0;
    ParticleColorGradient gradient1;
    ColorRGBA colorA = ColorRGBA(255, 255, 255, 255);
    ColorRGBA colorB = ColorRGBA(255, 255, 255, 255);
    SInt16 mode = kColor;

    ColorRGBAf Evaluate(float t, float r) const;
    ColorRGBA Evaluate32(float t, float r) const { return ColorRGBAToColor32(Evaluate(t, r)); }
};

// a * b / 255 per channel, rounded down.
inline ColorRGBA MultiplyColors(ColorRGBA a, ColorRGBA b)
{
    return ColorRGBA(UInt8(a.r * b.r / 255), UInt8(a.g * b.g / 255), UInt8(a.b * b.b / 255), UInt8(a.a * b.a / 255));
}

// Random routines of the particle code over a generator.
namespace ParticleRandom
{
inline float Next(Xorshift128Random& random)
{
    return random.NextUnitFloat();
}
// a + u mod (b - a) for a < b, a - u mod (a - b) for b < a, a when equal.
int RangeInt(Xorshift128Random& random, int a, int b);
Vector2f OnUnitCircle(Xorshift128Random& random);
Vector2f InUnitCircle(Xorshift128Random& random);
inline Vector3f OnUnitSphere(Xorshift128Random& random)
{
    return RandomPointOnUnitSphere(random);
}
inline Vector3f InUnitSphere(Xorshift128Random& random)
{
    return RandomPointInsideUnitSphere(random);
}
// Barycentric weights of a point inside a triangle, and of one on a random edge.
Vector3f InTriangle(Xorshift128Random& random);
Vector3f OnTriangleEdge(Xorshift128Random& random);
// The triple a particle's random number q gives its per-axis curves: (q, next, next) of a generator seeded
// with the bits of q.
Vector3f Triple(float q);
} // namespace ParticleRandom
