/*
 * Builds and evaluates the particle code's min/max curves and gradients, and draws its random
 * points. TwoConstants stores its two constants as single keys at time 0 of the two curves, and
 * EvaluateTwoConstants reads them back from there. The random routines draw from the caller's
 * generator, so their results depend on the order of calls made on it.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"

#include <bit>
#include <cmath>

#include "Runtime/Graphics/StripGeometry.h"

MinMaxCurve MinMaxCurve::TwoConstants(float min, float max)
{
    MinMaxCurve curve;
    curve.mode = kTwoConstants;
    curve.maxCurve.AddKey(AnimationCurve::Keyframe(0.0F, max));
    curve.minCurve.AddKey(AnimationCurve::Keyframe(0.0F, min));
    return curve;
}

MinMaxCurve MinMaxCurve::Curve(float scalar, std::initializer_list<Vector2f> keys)
{
    MinMaxCurve curve;
    curve.mode = kCurve;
    curve.scalar = scalar;
    for (const Vector2f& key : keys)
        curve.maxCurve.AddKey(AnimationCurve::Keyframe(key.x, key.y));
    return curve;
}

float MinMaxCurve::EvaluateTwoConstants(float r) const
{
    const float maxValue = maxCurve.GetKeyCount() > 0 ? maxCurve.GetKey(0).value : 0.0F;
    const float minValue = minCurve.GetKeyCount() > 0 ? minCurve.GetKey(0).value : 0.0F;
    // Blends with r weighting the max: scalar 1, min 2, max 6, r 0.25 gives 6*0.25 + 2*0.75 = 3. A
    // curve without keys counts as 0.
    return scalar * maxValue * r + scalar * minValue * (1.0F - r);
}

ColorRGBA ParticleColorGradient::Evaluate(float t) const
{
    // t is clamped to [0, 1] and then scaled to an integer in 0 .. 262143 for the lookup.
    const float clamped = t > 0.0F ? (t < 1.0F ? t : 1.0F) : 0.0F;
    return EvaluateColorGradient(keys, UInt32(clamped * 262143.0F));
}

ColorRGBAf MinMaxGradient::Evaluate(float t, float r) const
{
    switch (mode)
    {
    case kGradient:
        return ColorRGBAf::FromColorRGBA(gradient0.Evaluate(t));
    case kTwoColors:
        // r is rounded to a weight in 0..255; for example, 0.5 becomes 128.
        return ColorRGBAf::FromColorRGBA(LerpColorRGBA(colorA, colorB, UInt32(int(0.5F + r * 255.0F))));
    case kTwoGradients:
        return ColorRGBAf::FromColorRGBA(gradient0.Evaluate(t)) * r +
               ColorRGBAf::FromColorRGBA(gradient1.Evaluate(t)) * (1.0F - r);
    default:
        // kColor and any unknown mode return colorB alone.
        return ColorRGBAf::FromColorRGBA(colorB);
    }
}

namespace ParticleRandom
{
int RangeInt(Xorshift128Random& random, int a, int b)
{
    // The result lies between a and b, with b excluded: a=2, b=5 gives 2 + u%3, which is 2..4.
    if (a < b)
        return a + int(random.NextUInt32() % UInt32(b - a));
    if (b < a)
        return a - int(random.NextUInt32() % UInt32(a - b));
    return a;
}

Vector2f OnUnitCircle(Xorshift128Random& random)
{
    const float angle = (1.0F - random.NextUnitFloat()) * 6.2831855F;
    return Vector2f(std::cos(angle), std::sin(angle));
}

Vector2f InUnitCircle(Xorshift128Random& random)
{
    const Vector2f on = OnUnitCircle(random);
    // The square root spreads points evenly over the disc's area rather than bunching them at the
    // centre.
    const float radius = std::sqrt(1.0F - random.NextUnitFloat());
    return Vector2f(on.x * radius, on.y * radius);
}

namespace
{
void Fold(float& a, float& b)
{
    // Reflects a point above the diagonal back inside, so the weights a, b and 1-a-b are never
    // negative.
    if (a + b > 1.0F)
    {
        a = 1.0F - a;
        b = 1.0F - b;
    }
}
} // namespace

Vector3f InTriangle(Xorshift128Random& random)
{
    float a = random.NextUnitFloat();
    float b = random.NextUnitFloat();
    Fold(a, b);
    return Vector3f(a, b, 1.0F - a - b);
}

Vector3f OnTriangleEdge(Xorshift128Random& random)
{
    float e0 = random.NextUnitFloat();
    float e1 = random.NextUnitFloat();
    Fold(e0, e1);
    const float h = 1.0F - e0 - e1;
    // Zeroes one weight and shares out e1, e0 or h so that the three weights still sum to 1.
    switch (RangeInt(random, 0, 3))
    {
    case 0:
        return Vector3f(0.0F, e0 + e1 * 0.5F, h + e1 * 0.5F);
    case 1:
        return Vector3f(e1 + e0 * 0.5F, 0.0F, h + e0 * 0.5F);
    default:
        return Vector3f(h * 0.5F + e1, e0 + h * 0.5F, 0.0F);
    }
}

Vector3f Triple(float q)
{
    // Seeding from the bits of q makes equal q always give the same triple.
    Xorshift128Random random(std::bit_cast<UInt32>(q));
    const float y = random.NextUnitFloat();
    const float z = random.NextUnitFloat();
    return Vector3f(q, y, z);
}
} // namespace ParticleRandom
