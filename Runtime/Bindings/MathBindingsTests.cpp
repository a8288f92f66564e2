// The scripts' math value types against the engine: one table of cases, inputs and results as bit patterns.
// A managed member whose arithmetic is fixed runs against a twin here that evaluates the same expression in
// double and rounds where the managed code stores; an internal call runs against the engine's math directly.
// Every case is bit-exact.

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingThreadAttach.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
using D = double;

// Reinterprets a float's bits. Cases therefore compare exact patterns, including signed zeros and
// NaN payloads that float == would not tell apart.
constexpr UInt32 B(float value)
{
    return std::bit_cast<UInt32>(value);
}
// Fixed bit patterns for inputs that float literals cannot give reliably: a quiet NaN, a NaN with
// extra payload bits, a negative NaN, negative zero and infinity.
constexpr UInt32 kNaN = 0x7FC00000u;
constexpr UInt32 kNaNPayload = 0x7FC00123u;
constexpr UInt32 kNegativeNaN = 0xFFC00000u;
constexpr UInt32 kNegativeZero = 0x80000000u;
constexpr UInt32 kInfinity = 0x7F800000u;
constexpr UInt32 kThrew = 0xFFFFFFFFu; // the probe's one result for an IndexOutOfRangeException

// Rounds a double to float. Each F in a twin marks a point where the managed code stores a float,
// so adding or moving one can change the last bit of a result.
float F(D value)
{
    return float(value);
}

// Reads a case's input words. f reads word i as a float's bits and i reads it as a signed int, so
// UInt32(-1) reads as -1. v3, q and m read 3, 4 and 16 consecutive floats from the given word. It
// holds a reference, so the case's vector must outlive it.
struct In
{
    const std::vector<UInt32>& bits;
    float f(int i) const { return std::bit_cast<float>(bits[i]); }
    int i(int i) const { return int(bits[i]); }
    Vector3f v3(int at) const { return Vector3f(f(at), f(at + 1), f(at + 2)); }
    Quaternionf q(int at) const { return Quaternionf(f(at), f(at + 1), f(at + 2), f(at + 3)); }
    Matrix4x4f m(int at) const
    {
        Matrix4x4f result;
        // The matrix is filled in storage order: element k comes from word at + k.
        for (int k = 0; k < 16; ++k)
            result[k] = f(at + k);
        return result;
    }
};

// Collects results as words in the layout the probe returns: floats as their bits, ints as their
// two's-complement bits, and bools as 0 or 1.
struct Out
{
    std::vector<UInt32> bits;
    void f(float value) { bits.push_back(B(value)); }
    void i(int value) { bits.push_back(UInt32(value)); }
    void b(bool value) { bits.push_back(value ? 1u : 0u); }
    void v3(const Vector3f& v)
    {
        f(v.x);
        f(v.y);
        f(v.z);
    }
    void q(const Quaternionf& v)
    {
        f(v.x);
        f(v.y);
        f(v.z);
        f(v.w);
    }
    void m(const Matrix4x4f& v)
    {
        for (int k = 0; k < 16; ++k)
            f(v[k]);
    }
};

// The managed Mathf's evaluation.
float Clamp01Twin(float t)
{
    // A NaN fails both comparisons and comes back unchanged, which is why the Clamp01 case with
    // NaN input expects NaN out.
    return t < 0.0F ? 0.0F : (t > 1.0F ? 1.0F : t);
}
float ClampTwin(float v, float low, float high)
{
    return v < low ? low : (v > high ? high : v);
}
float MinTwin(float a, float b)
{
    // If either argument is NaN, the comparison is false and b is returned.
    return a < b ? a : b;
}
float MaxTwin(float a, float b)
{
    return a > b ? a : b;
}
float RepeatTwin(float t, float length)
{
    // The quotient is rounded to float before the floor, then the product and difference are
    // rounded once. For t = -1 and length = 3, -1/3 floors to -1, and -1 - (-3) = 2.
    const float floored = F(std::floor(D(F(D(t) / length))));
    return F(D(t) - D(floored) * length);
}
float DeltaAngleTwin(float current, float target)
{
    // Repeat puts the difference in [0, 360), and anything above 180 is shifted down by 360. So 10
    // to 350 gives 340, then -20, while exactly 180 stays 180.
    float delta = RepeatTwin(F(D(target) - current), 360.0F);
    if (delta > 180.0F)
        delta = F(D(delta) - 360.0);
    return delta;
}
bool ApproximatelyTwin(float a, float b)
{
    // The tolerance is one millionth of the larger magnitude, with a tiny floor near zero. For
    // 1000000 and 1000000.5 the tolerance is 1, so the 0.5 difference passes. For 1 and 1.00001
    // the difference of about 1e-5 exceeds the tolerance of 1e-6.
    return std::fabs(F(D(b) - a)) < MaxTwin(F(D(0.000001F) * MaxTwin(std::fabs(a), std::fabs(b))), 9.403955e-38F);
}
float SmoothDampTwin(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime)
{
    // smoothTime is floored so that omega = 2 / smoothTime stays finite. The case that passes 0
    // actually runs with 0.0001.
    smoothTime = MaxTwin(0.0001F, smoothTime);
    const float omega = F(2.0 / smoothTime);
    const float x = F(D(omega) * deltaTime);
    // A rational decay factor in x that is 1 at x = 0 and falls as x grows, evaluated in double
    // and rounded once.
    const float e = F(1.0 / (1.0 + x + D(0.48F) * x * x + D(0.235F) * x * x * x));
    float change = F(D(current) - target);
    const float goal = target;
    const float maxChange = F(D(maxSpeed) * smoothTime);
    // Limits the change to maxSpeed * smoothTime. With maxSpeed 0 the change clamps to zero,
    // target becomes current, and the output stays at current.
    change = ClampTwin(change, -maxChange, maxChange);
    target = F(D(current) - change);
    const float temp = F((D(velocity) + D(omega) * change) * deltaTime);
    velocity = F((D(velocity) - D(omega) * temp) * e);
    float output = F(D(target) + (D(change) + temp) * e);
    // Snaps when the output lies past the goal on the side away from where it started: strictly
    // above a goal that was above current, or at or below one that was not. The velocity then
    // becomes (goal - goal) / deltaTime = 0.
    if ((D(goal) - current > 0.0) == (output > goal))
    {
        output = goal;
        velocity = F((D(output) - goal) / deltaTime);
    }
    return output;
}

// The managed vectors' evaluation.
float SqrMagnitudeTwin(const Vector3f& v)
{
    // The products and their sum are formed in double and rounded only once, at the end.
    return F(D(v.x) * v.x + D(v.y) * v.y + D(v.z) * v.z);
}
float MagnitudeTwin(const Vector3f& v)
{
    return F(std::sqrt(D(SqrMagnitudeTwin(v))));
}
Vector3f AddTwin(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(F(D(a.x) + b.x), F(D(a.y) + b.y), F(D(a.z) + b.z));
}
Vector3f SubTwin(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(F(D(a.x) - b.x), F(D(a.y) - b.y), F(D(a.z) - b.z));
}
Vector3f MulTwin(const Vector3f& a, float s)
{
    return Vector3f(F(D(a.x) * s), F(D(a.y) * s), F(D(a.z) * s));
}
Vector3f NormalizeTwin(const Vector3f& v)
{
    const float length = MagnitudeTwin(v);
    // The cut-off is strict. A length of 1e-5 normalises to zero while 2e-5 gives (1, 0, 0). A NaN
    // length also fails the test and gives zero.
    if (length > 1e-05F)
        return Vector3f(F(D(v.x) / length), F(D(v.y) / length), F(D(v.z) / length));
    return Vector3f(0.0F, 0.0F, 0.0F);
}
float DotTwin(const Vector3f& a, const Vector3f& b)
{
    return F(D(a.x) * b.x + D(a.y) * b.y + D(a.z) * b.z);
}
// XORs the bits of each component, with the second shifted left by 2, the third right by 2 and the
// fourth right by 1. Hashing raw bits means negative zero differs from zero: (-0, 0, 0) hashes to
// 0x80000000.
int HashTwin(const float* v, int count)
{
    static const int kShift[4] = {0, 2, -2, -1};
    int hash = 0;
    for (int k = 0; k < count; ++k)
    {
        const int bits = std::bit_cast<int>(v[k]);
        // Left shifts go through unsigned to avoid signed overflow. Right shifts are arithmetic,
        // so a set sign bit spreads. A shift of 0 takes the right-shift branch with a count of 0
        // and leaves the bits as they are.
        hash ^= kShift[k] > 0 ? int(UInt32(bits) << kShift[k]) : bits >> -kShift[k];
    }
    return hash;
}
float Dot4Twin(const float* a, const float* b)
{
    return F(D(a[0]) * b[0] + D(a[1]) * b[1] + D(a[2]) * b[2] + D(a[3]) * b[3]);
}

// Rotating a vector: the products are rounded one by one, the sums only when stored.
Vector3f RotateTwin(const Quaternionf& q, const Vector3f& p)
{
    const float x2 = F(D(q.x) * 2.0), y2 = F(D(q.y) * 2.0), z2 = F(D(q.z) * 2.0);
    const float xx = F(D(q.x) * x2), yy = F(D(q.y) * y2), zz = F(D(q.z) * z2);
    const float xy = F(D(q.x) * y2), xz = F(D(q.x) * z2), yz = F(D(q.y) * z2);
    const float wx = F(D(q.w) * x2), wy = F(D(q.w) * y2), wz = F(D(q.w) * z2);
    // Each row is summed in double from the already-rounded products and rounded once when the
    // component is stored.
    return Vector3f(F((1.0 - (D(yy) + zz)) * p.x + (D(xy) - wz) * p.y + (D(xz) + wy) * p.z),
                    F((D(xy) + wz) * p.x + (1.0 - (D(xx) + zz)) * p.y + (D(yz) - wx) * p.z),
                    F((D(xz) - wy) * p.x + (D(yz) + wx) * p.y + (1.0 - (D(xx) + yy)) * p.z));
}
// The same formula evaluated in single precision throughout: what the JIT's float32 mode computes.
Vector3f RotateSingle(const Quaternionf& q, const Vector3f& p)
{
    const float x2 = q.x * 2.0F, y2 = q.y * 2.0F, z2 = q.z * 2.0F;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3f((1.0F - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
                    (xy + wz) * p.x + (1.0F - (xx + zz)) * p.y + (yz - wx) * p.z,
                    (xz - wy) * p.x + (yz + wx) * p.y + (1.0F - (xx + yy)) * p.z);
}

float RowTwin(const Matrix4x4f& m, int row, const Vector3f& v, D w)
{
    // Dots one matrix row with (v, w) in double and rounds once. w is 1 for points and 0 for
    // directions.
    return F(D(m.Get(row, 0)) * v.x + D(m.Get(row, 1)) * v.y + D(m.Get(row, 2)) * v.z + D(m.Get(row, 3)) * w);
}

// The engine's look rotation with the binding's fallbacks.
Quaternionf LookRotationEngine(const Vector3f& forward, const Vector3f& up)
{
    // Starts from identity. If the engine rejects the forward/up pair, a non-zero forward falls
    // back to the rotation from +Z onto it, and a zero forward keeps identity.
    Quaternionf result = Quaternionf::identity();
    if (LookRotationToQuaternion(forward, up, &result))
        return result;
    const float length = Magnitude(forward);
    return length > Vector3f::epsilon ? FromToQuaternion(Vector3f::zAxis, forward / length) : result;
}

// Bounds as the managed type keeps them: centre and extents.
struct BoundsTwin
{
    // Min and Max are derived values. Every change goes back through SetMinMax, which recomputes
    // the extents and then the centre, rounding at each step.
    Vector3f center, extents;
    Vector3f Min() const { return SubTwin(center, extents); }
    Vector3f Max() const { return AddTwin(center, extents); }
    void SetMinMax(const Vector3f& min, const Vector3f& max)
    {
        // Extents come first and the centre is built from min plus extents. Setting min (2, 0, 0)
        // on the box from -1 to 1 gives extents (-0.5, 0.5, 0.5) and centre (1.5, 0.5, 0.5). A
        // reversed pair keeps negative extents.
        extents = MulTwin(SubTwin(max, min), 0.5F);
        center = AddTwin(min, extents);
    }
    void Encapsulate(const Vector3f& p)
    {
        // The current min and max are read before SetMinMax overwrites the centre and extents they
        // come from.
        const Vector3f min = Min(), max = Max();
        SetMinMax(Vector3f(MinTwin(min.x, p.x), MinTwin(min.y, p.y), MinTwin(min.z, p.z)),
                  Vector3f(MaxTwin(max.x, p.x), MaxTwin(max.y, p.y), MaxTwin(max.z, p.z)));
    }
    void Put(Out& o) const
    {
        o.v3(center);
        o.v3(extents);
    }
};
BoundsTwin BoundsAt(const In& a, int at)
{
    // A box is six consecutive words: the centre followed by the extents.
    return BoundsTwin{a.v3(at), a.v3(at + 3)};
}

void PutRect(Out& o, float x, float y, float w, float h)
{
    o.f(x);
    o.f(y);
    o.f(w);
    o.f(h);
}

UInt32 ColorByteTwin(float value)
{
    // NaN gives 0. Otherwise the value is clamped to 0..1, scaled by 255 in double and truncated.
    // For example, 0.5 gives 127.5 and truncates to 127, while 1.2 clamps to 1 and gives 255.
    return std::isnan(value) ? 0u : UInt32(D(Clamp01Twin(value)) * 255.0) & 0xFFu;
}

using Twin = void (*)(const In&, Out&);

// op names the managed member the probe dispatches on. input holds the raw words passed in, and
// twin writes the exact words that member must return.
struct MathCase
{
    const char* op;
    std::vector<UInt32> input;
    Twin twin;
};

const Vector3f kAxis(0.267261F, 0.534522F, 0.801784F);
const UInt32 kHalfSqrt = B(0.70710677F);

// clang-format off
const MathCase kCases[] = {
    // Scalars: transcendentals through the class library's double functions; rounding halves to even.
    {"Mathf.Sin", {B(0.5F)}, [](const In& a, Out& o) { o.f(F(std::sin(D(a.f(0))))); }},
    {"Mathf.Atan2", {B(-1.0F), B(-0.0F)}, [](const In& a, Out& o) { o.f(F(std::atan2(D(a.f(0)), D(a.f(1))))); }},
    {"Mathf.Sqrt", {B(2.0F)}, [](const In& a, Out& o) { o.f(F(std::sqrt(D(a.f(0))))); }},
    {"Mathf.Pow", {B(1.1F), B(7.3F)}, [](const In& a, Out& o) { o.f(F(std::pow(D(a.f(0)), D(a.f(1))))); }},
    {"Mathf.Log", {B(100.0F), B(3.0F)}, [](const In& a, Out& o) { o.f(F(std::log(D(a.f(0))) / std::log(D(a.f(1))))); }},
    {"Mathf.Round", {B(2.5F)}, [](const In&, Out& o) { o.f(2.0F); }},
    {"Mathf.RoundToInt", {B(2.5F)}, [](const In&, Out& o) { o.i(2); }},
    {"Mathf.RoundToInt", {B(-2.5F)}, [](const In&, Out& o) { o.i(-2); }},
    {"Mathf.RoundToInt", {B(3.5F)}, [](const In&, Out& o) { o.i(4); }},
    {"Mathf.CeilToInt", {B(-0.5F)}, [](const In&, Out& o) { o.i(0); }},
    {"Mathf.Sign", {kNaN}, [](const In&, Out& o) { o.f(-1.0F); }},
    {"Mathf.Sign", {kNegativeZero}, [](const In&, Out& o) { o.f(1.0F); }},
    {"Mathf.Clamp", {kNaN, B(0.0F), B(1.0F)}, [](const In&, Out& o) { o.bits.push_back(kNaN); }},
    {"Mathf.Clamp01", {kNaN}, [](const In&, Out& o) { o.bits.push_back(kNaN); }},
    {"Mathf.Clamp01", {B(1.5F)}, [](const In&, Out& o) { o.f(1.0F); }},
    {"Mathf.Lerp", {B(0.1F), B(0.7F), B(0.3F)}, [](const In& a, Out& o) { o.f(F(D(a.f(0)) + (D(a.f(1)) - a.f(0)) * a.f(2))); }},
    {"Mathf.Lerp", {B(0.1F), B(0.7F), B(2.0F)}, [](const In&, Out& o) { o.f(0.7F); }},
    {"Mathf.LerpAngle", {B(350.0F), B(10.0F), B(0.5F)}, [](const In&, Out& o) { o.f(360.0F); }},
    {"Mathf.LerpAngle", {B(10.1F), B(250.3F), B(0.3F)}, [](const In& a, Out& o) {
        // The shortest signed difference, as in DeltaAngle, times an unclamped t, added to the
        // start. From 10.1 to 250.3 the difference is 240.2, which is above 180 and so becomes
        // -119.8.
        float d = RepeatTwin(F(D(a.f(1)) - a.f(0)), 360.0F);
        if (d > 180.0F)
            d = F(D(d) - 360.0);
        o.f(F(D(a.f(0)) + D(d) * a.f(2)));
    }},
    {"Mathf.SmoothStep", {B(1.0F), B(3.0F), B(0.3F)}, [](const In& a, Out& o) {
        // The weight -2t³ + 3t² is formed in double and rounded. At t = 0.3 it is 0.216, so
        // blending 1 to 3 gives 3 * 0.216 + 1 * 0.784 = 1.432.
        const float t = F(-2.0 * a.f(2) * a.f(2) * a.f(2) + 3.0 * a.f(2) * a.f(2));
        o.f(F(D(a.f(1)) * t + D(a.f(0)) * (1.0 - t)));
    }},
    {"Mathf.Approximately", {B(0.0F), B(1e-38F)}, [](const In&, Out& o) { o.b(true); }},
    {"Mathf.Approximately", {B(1.0F), B(1.00001F)}, [](const In&, Out& o) { o.b(false); }},
    {"Mathf.Approximately", {B(1000000.0F), B(1000000.5F)}, [](const In&, Out& o) { o.b(true); }},
    {"Mathf.Approximately", {B(3.0F), B(3.0000029F)}, [](const In& a, Out& o) { o.b(ApproximatelyTwin(a.f(0), a.f(1))); }},
    {"Mathf.SmoothDamp", {B(0.0F), B(10.0F), B(0.0F), B(0.3F), kInfinity, B(0.02F)}, [](const In& a, Out& o) {
        // Velocity goes in as the third input word, and its updated value is the second output
        // word.
        float velocity = a.f(2);
        o.f(SmoothDampTwin(a.f(0), a.f(1), velocity, a.f(3), a.f(4), a.f(5)));
        o.f(velocity);
    }},
    {"Mathf.SmoothDamp", {B(2.0F), B(-7.5F), B(-1.25F), B(0.0F), B(40.0F), B(0.0166667F)}, [](const In& a, Out& o) {
        float velocity = a.f(2);
        o.f(SmoothDampTwin(a.f(0), a.f(1), velocity, a.f(3), a.f(4), a.f(5)));
        o.f(velocity);
    }},
    {"Mathf.SmoothDamp", {B(4.0F), B(9.0F), B(0.0F), B(0.5F), B(0.0F), B(0.02F)}, [](const In&, Out& o) {
        o.f(4.0F); // no speed: the output stays at current
        // The velocity stays 0 because the clamped change, and therefore the step, is zero.
        o.f(0.0F);
    }},
    {"Mathf.SmoothDampAngle", {B(350.0F), B(20.0F), B(3.0F), B(0.2F), kInfinity, B(0.1F)}, [](const In& a, Out& o) {
        float velocity = a.f(2);
        // The target is current plus the shortest signed difference. From 350 to 20 that
        // difference is +30, so the damp runs toward 380, not 20.
        const float target = F(D(a.f(0)) + DeltaAngleTwin(a.f(0), a.f(1)));
        o.f(SmoothDampTwin(a.f(0), target, velocity, a.f(3), a.f(4), a.f(5)));
        o.f(velocity);
    }},
    {"Mathf.Repeat", {B(-1.0F), B(3.0F)}, [](const In&, Out& o) { o.f(2.0F); }},
    {"Mathf.Repeat", {B(7.3F), B(2.1F)}, [](const In& a, Out& o) { o.f(RepeatTwin(a.f(0), a.f(1))); }},
    {"Mathf.PingPong", {B(4.0F), B(3.0F)}, [](const In&, Out& o) { o.f(2.0F); }},
    {"Mathf.InverseLerp", {B(10.0F), B(0.0F), B(2.5F)}, [](const In&, Out& o) { o.f(0.75F); }},
    {"Mathf.InverseLerp", {B(5.0F), B(5.0F), B(9.0F)}, [](const In&, Out& o) { o.f(0.0F); }},
    {"Mathf.InverseLerp", {B(0.3F), B(1.7F), B(0.9F)}, [](const In& a, Out& o) { o.f(F((D(a.f(2)) - a.f(0)) / (D(a.f(1)) - a.f(0)))); }},
    {"Mathf.DeltaAngle", {B(10.0F), B(350.0F)}, [](const In&, Out& o) { o.f(-20.0F); }},
    {"Mathf.DeltaAngle", {B(0.0F), B(180.0F)}, [](const In&, Out& o) { o.f(180.0F); }},
    {"Mathf.IsPowerOfTwo", {0u}, [](const In&, Out& o) { o.b(true); }},
    {"Mathf.IsPowerOfTwo", {6u}, [](const In&, Out& o) { o.b(false); }},
    {"Mathf.IsPowerOfTwo", {0x80000000u}, [](const In&, Out& o) { o.b(true); }},

    // Vectors: the normalisation cut-off, the equality threshold, hashes of the stored bits.
    {"Vector2.normalized", {B(3.0F), B(-4.0F)}, [](const In&, Out& o) { o.f(F(3.0 / 5.0)); o.f(F(-4.0 / 5.0)); }},
    {"Vector2.normalized", {B(1e-5F), B(0.0F)}, [](const In&, Out& o) { o.f(0.0F); o.f(0.0F); }},
    {"Vector2.==", {B(1.0F), B(2.0F), B(1.0F), B(2.000001F)}, [](const In&, Out& o) { o.b(true); o.b(false); }},
    {"Vector2.GetHashCode", {kNegativeZero, B(1.5F)}, [](const In& a, Out& o) { const float v[2] = {a.f(0), a.f(1)}; o.i(HashTwin(v, 2)); }},
    {"Vector3.Normalize", {0u, 0u, 0u}, [](const In&, Out& o) { o.v3(Vector3f(0, 0, 0)); }},
    {"Vector3.Normalize", {B(1e-6F), 0u, 0u}, [](const In&, Out& o) { o.v3(Vector3f(0, 0, 0)); }},
    {"Vector3.Normalize", {B(1e-5F), 0u, 0u}, [](const In&, Out& o) { o.v3(Vector3f(0, 0, 0)); }},
    {"Vector3.Normalize", {B(2e-5F), 0u, 0u}, [](const In&, Out& o) { o.v3(Vector3f(1, 0, 0)); }},
    {"Vector3.Normalize", {B(1.0F), kNaN, B(2.0F)}, [](const In&, Out& o) { o.v3(Vector3f(0, 0, 0)); }},
    {"Vector3.Normalize", {B(0.3F), B(-1.7F), B(2.9F)}, [](const In& a, Out& o) { o.v3(NormalizeTwin(a.v3(0))); }},
    {"Vector3.Normalize()", {B(0.3F), B(-1.7F), B(2.9F)}, [](const In& a, Out& o) { o.v3(NormalizeTwin(a.v3(0))); o.v3(NormalizeTwin(a.v3(0))); }},
    {"Vector3.magnitude", {B(0.3F), B(-1.7F), B(2.9F)}, [](const In& a, Out& o) { o.f(MagnitudeTwin(a.v3(0))); o.f(SqrMagnitudeTwin(a.v3(0))); }},
    {"Vector3.Distance", {B(0.3F), B(-1.7F), B(2.9F), B(1.1F), B(0.2F), B(-0.6F)}, [](const In& a, Out& o) { o.f(MagnitudeTwin(SubTwin(a.v3(0), a.v3(3)))); }},
    {"Vector3.Cross", {B(0.3F), B(-1.7F), B(2.9F), B(1.1F), B(0.2F), B(-0.6F)}, [](const In& a, Out& o) {
        const Vector3f l = a.v3(0), r = a.v3(3);
        // Each component is a difference of two double products, rounded once.
        o.v3(Vector3f(F(D(l.y) * r.z - D(l.z) * r.y), F(D(l.z) * r.x - D(l.x) * r.z), F(D(l.x) * r.y - D(l.y) * r.x)));
    }},
    {"Vector3.Dot", {B(0.3F), B(-1.7F), B(2.9F), B(1.1F), B(0.2F), B(-0.6F)}, [](const In& a, Out& o) { o.f(DotTwin(a.v3(0), a.v3(3))); }},
    {"Vector3.Lerp", {B(0.3F), B(-1.7F), B(2.9F), B(1.1F), B(0.2F), B(-0.6F), B(0.35F)}, [](const In& a, Out& o) {
        const Vector3f l = a.v3(0), r = a.v3(3);
        // The twin does not clamp t here because 0.35 is in range. The cases with t = 2 and t = -1
        // expect the end points.
        const float t = a.f(6);
        o.v3(Vector3f(F(D(l.x) + (D(r.x) - l.x) * t), F(D(l.y) + (D(r.y) - l.y) * t), F(D(l.z) + (D(r.z) - l.z) * t)));
    }},
    {"Vector3.Lerp", {B(0.3F), B(-1.7F), B(2.9F), B(1.1F), B(0.2F), B(-0.6F), B(2.0F)}, [](const In& a, Out& o) { o.v3(a.v3(3)); }},
    {"Vector3.Lerp", {B(0.3F), B(-1.7F), B(2.9F), B(1.1F), B(0.2F), B(-0.6F), B(-1.0F)}, [](const In& a, Out& o) { o.v3(a.v3(0)); }},
    {"Vector3.Min", {B(1.0F), B(5.0F), B(-2.0F), B(3.0F), B(0.0F), B(-1.0F)}, [](const In&, Out& o) { o.v3(Vector3f(1, 0, -2)); o.v3(Vector3f(3, 5, -1)); }},
    {"Vector3.==", {B(1.0F), B(2.0F), B(3.0F), B(1.0F), B(2.0F), B(3.000001F)}, [](const In&, Out& o) { o.b(true); o.b(false); }},
    {"Vector3.==", {0u, 0u, 0u, B(1e-5F), 0u, 0u}, [](const In&, Out& o) { o.b(false); o.b(true); }},
    {"Vector3.==", {kNaN, 0u, 0u, B(1.0F), 0u, 0u}, [](const In&, Out& o) { o.b(false); o.b(false); }},
    {"Vector3.Equals", {0u, 0u, 0u, kNegativeZero, 0u, 0u}, [](const In&, Out& o) { o.b(true); }},
    {"Vector3.Equals", {kNaN, 0u, 0u, kNaNPayload, 0u, 0u}, [](const In&, Out& o) { o.b(true); }},
    {"Vector3.GetHashCode", {0u, 0u, 0u}, [](const In&, Out& o) { o.i(0); }},
    {"Vector3.GetHashCode", {kNegativeZero, 0u, 0u}, [](const In&, Out& o) { o.i(int(kNegativeZero)); }},
    {"Vector3.GetHashCode", {kNaNPayload, kNegativeNaN, B(-3.5F)}, [](const In& a, Out& o) { const float v[3] = {a.f(0), a.f(1), a.f(2)}; o.i(HashTwin(v, 3)); }},
    {"Vector3.get_Item", {B(1.0F), B(2.0F), B(3.0F), 2u}, [](const In&, Out& o) { o.f(3.0F); }},
    {"Vector3.get_Item", {B(1.0F), B(2.0F), B(3.0F), 3u}, [](const In&, Out& o) { o.bits.push_back(kThrew); }},
    {"Vector3.get_Item", {B(1.0F), B(2.0F), B(3.0F), UInt32(-1)}, [](const In&, Out& o) { o.bits.push_back(kThrew); }},
    {"Vector3.set_Item", {B(1.0F), B(2.0F), B(3.0F), 2u, B(5.0F)}, [](const In&, Out& o) { o.v3(Vector3f(1, 2, 5)); }},
    {"Vector3.set_Item", {B(1.0F), B(2.0F), B(3.0F), UInt32(-1), B(5.0F)}, [](const In&, Out& o) { o.bits.push_back(kThrew); }},
    {"Vector3.RotateTowards", {B(1.0F), 0u, 0u, 0u, B(2.0F), 0u, B(0.3F), B(0.25F)}, [](const In& a, Out& o) { o.v3(RotateTowards(a.v3(0), a.v3(3), a.f(6), a.f(7))); }},
    {"Vector3.RotateTowards", {B(1.0F), 0u, 0u, B(-3.0F), 0u, 0u, B(0.3F), B(0.25F)}, [](const In& a, Out& o) { o.v3(RotateTowards(a.v3(0), a.v3(3), a.f(6), a.f(7))); }},
    {"Vector3.RotateTowards", {0u, 0u, 0u, B(0.0F), B(0.0F), B(3.0F), B(0.3F), B(0.25F)}, [](const In&, Out& o) { o.v3(Vector3f(0, 0, 0.25F)); }},
    {"Vector3.OrthoNormalize", {B(0.0F), B(2.0F), B(0.0F), B(1.0F), B(1.0F), B(0.0F)}, [](const In&, Out& o) { o.v3(Vector3f(0, 1, 0)); o.v3(Vector3f(1, 0, 0)); }},
    {"Vector3.OrthoNormalize", {0u, 0u, 0u, B(0.3F), B(0.4F), B(0.5F)}, [](const In& a, Out& o) {
        Vector3f n = a.v3(0), t = a.v3(3);
        // With a zero normal, the engine's own OrthoNormalize sets the expected words.
        OrthoNormalize(&n, &t);
        o.v3(n);
        o.v3(t);
    }},
    {"Vector4.!=", {B(1.0F), B(2.0F), B(3.0F), B(4.0F), B(1.0F), B(2.0F), B(3.0F), B(4.000001F)}, [](const In&, Out& o) { o.b(false); }},
    {"Vector4.GetHashCode", {B(1.0F), kNegativeZero, kNaN, B(-4.0F)}, [](const In& a, Out& o) { const float v[4] = {a.f(0), a.f(1), a.f(2), a.f(3)}; o.i(HashTwin(v, 4)); }},

    // Rotations: products and the rotated vector on the managed side, the rest in the engine.
    {"Quaternion.*", {B(0.1F), B(0.7F), B(-0.3F), B(0.64F), B(-0.5F), B(0.2F), B(0.4F), B(0.74F)}, [](const In& a, Out& o) {
        const Quaternionf l = a.q(0), r = a.q(4);
        // The quaternion product with each component summed in double and rounded once when
        // stored.
        o.q(Quaternionf(F(D(l.w) * r.x + D(l.x) * r.w + D(l.y) * r.z - D(l.z) * r.y), F(D(l.w) * r.y + D(l.y) * r.w + D(l.z) * r.x - D(l.x) * r.z),
                        F(D(l.w) * r.z + D(l.z) * r.w + D(l.x) * r.y - D(l.y) * r.x), F(D(l.w) * r.w - D(l.x) * r.x - D(l.y) * r.y - D(l.z) * r.z)));
    }},
    {"Quaternion.*Vector3", {0u, 0u, 0u, B(1.0F), B(0.3F), B(-1.7F), B(2.9F)}, [](const In& a, Out& o) { o.v3(a.v3(4)); }},
    {"Quaternion.*Vector3", {B(0.1F), B(0.7F), B(-0.3F), B(0.64F), B(0.3F), B(-1.7F), B(2.9F)}, [](const In& a, Out& o) { o.v3(RotateTwin(a.q(0), a.v3(4))); }},
    {"Quaternion.*Vector3", {B(0.0F), B(2.0F), B(0.0F), B(0.0F), B(1.0F), B(0.0F), B(0.0F)}, [](const In& a, Out& o) { o.v3(RotateTwin(a.q(0), a.v3(4))); }},
    {"Quaternion.Dot", {B(0.1F), B(0.7F), B(-0.3F), B(0.64F), B(-0.5F), B(0.2F), B(0.4F), B(0.74F)}, [](const In& a, Out& o) { const Quaternionf l = a.q(0), r = a.q(4); o.f(Dot4Twin(&l.x, &r.x)); }},
    {"Quaternion.Angle", {B(0.1F), B(0.7F), B(-0.3F), B(0.64F), B(-0.5F), B(0.2F), B(0.4F), B(0.74F)}, [](const In& a, Out& o) {
        const Quaternionf l = a.q(0), r = a.q(4);
        // |dot| is capped at 1 so acos stays defined. The acos result is rounded before it is
        // doubled and scaled from radians to degrees.
        const float c = MinTwin(std::fabs(Dot4Twin(&l.x, &r.x)), 1.0F);
        o.f(F(D(F(std::acos(D(c)))) * 2.0 * D(57.29578F)));
    }},
    {"Quaternion.Angle", {0u, 0u, 0u, B(1.0F), kNegativeZero, kNegativeZero, kNegativeZero, B(-1.0F)}, [](const In&, Out& o) { o.f(0.0F); }},
    {"Quaternion.!=", {0u, 0u, 0u, B(1.0F), B(0.0013F), 0u, 0u, B(0.99999917F)}, [](const In&, Out& o) { o.b(false); }},
    {"Quaternion.!=", {0u, 0u, 0u, B(1.0F), B(0.0015F), 0u, 0u, B(0.99999887F)}, [](const In&, Out& o) { o.b(true); }},
    {"Quaternion.Equals", {kNaN, 0u, 0u, B(1.0F), kNaN, kNegativeZero, 0u, B(1.0F)}, [](const In&, Out& o) { o.b(true); }},
    {"Quaternion.GetHashCode", {kNegativeZero, B(0.5F), kNaNPayload, B(-1.0F)}, [](const In& a, Out& o) { const float v[4] = {a.f(0), a.f(1), a.f(2), a.f(3)}; o.i(HashTwin(v, 4)); }},
    {"Quaternion.AngleAxis", {B(73.0F), B(kAxis.x), B(kAxis.y), B(kAxis.z)}, [](const In& a, Out& o) {
        // The angle goes through the engine's Deg2Rad before the engine builds the rotation. A
        // zero axis is the next case and gives identity.
        o.q(AxisAngleToQuaternionSafe(a.v3(1), Deg2Rad(a.f(0))));
    }},
    {"Quaternion.AngleAxis", {B(73.0F), 0u, 0u, 0u}, [](const In&, Out& o) { o.q(Quaternionf::identity()); }},
    {"Quaternion.Euler", {B(30.0F), B(90.0F), B(-45.0F)}, [](const In& a, Out& o) {
        // Each angle is scaled to radians in double and rounded before the engine builds the
        // rotation.
        o.q(EulerToQuaternion(Vector3f(F(D(a.f(0)) * 0.017453292F), F(D(a.f(1)) * 0.017453292F), F(D(a.f(2)) * 0.017453292F))));
    }},
    {"Quaternion.eulerAngles", {B(0.1F), B(0.7F), B(-0.3F), B(0.64F)}, [](const In& a, Out& o) {
        // The quaternion is normalised before conversion, and the degree scale uses the managed
        // multiply. An all-zero quaternion is the next case and is treated as identity.
        o.v3(MulTwin(QuaternionToEuler(QuaternionNormalizeSafe(a.q(0))), 57.29578F));
    }},
    {"Quaternion.eulerAngles", {0u, 0u, 0u, 0u}, [](const In&, Out& o) { o.v3(MulTwin(QuaternionToEuler(Quaternionf::identity()), 57.29578F)); }},
    {"Quaternion.Slerp", {0u, 0u, 0u, B(1.0F), 0u, kHalfSqrt, 0u, kHalfSqrt, B(0.3F)}, [](const In& a, Out& o) { o.q(Slerp(a.q(0), a.q(4), 0.3F)); }},
    {"Quaternion.Slerp", {0u, 0u, 0u, B(1.0F), 0u, kHalfSqrt, 0u, kHalfSqrt, B(2.0F)}, [](const In& a, Out& o) { o.q(Slerp(a.q(0), a.q(4), 1.0F)); }},
    {"Quaternion.Slerp", {0u, 0u, 0u, B(1.0F), 0u, kHalfSqrt, 0u, kHalfSqrt, B(-1.0F)}, [](const In& a, Out& o) { o.q(Slerp(a.q(0), a.q(4), 0.0F)); }},
    {"Quaternion.Lerp", {0u, 0u, 0u, B(1.0F), 0u, kHalfSqrt, 0u, kHalfSqrt, B(5.0F)}, [](const In& a, Out& o) { o.q(Lerp(a.q(0), a.q(4), 1.0F)); }},
    {"Quaternion.LookRotation", {B(1.0F), B(0.5F), B(2.0F), 0u, B(1.0F), 0u}, [](const In& a, Out& o) { o.q(LookRotationEngine(a.v3(0), a.v3(3))); }},
    {"Quaternion.LookRotation", {0u, B(3.0F), 0u, 0u, B(1.0F), 0u}, [](const In& a, Out& o) { o.q(LookRotationEngine(a.v3(0), a.v3(3))); }},
    {"Quaternion.FromToRotation", {B(1.0F), 0u, 0u, 0u, B(0.5F), B(0.5F)}, [](const In& a, Out& o) { o.q(FromToQuaternionSafe(a.v3(0), a.v3(3))); }},
    {"Quaternion.Inverse", {B(0.5F), B(1.0F), B(-2.0F), B(3.0F)}, [](const In&, Out& o) { o.q(Quaternionf(-0.5F, -1.0F, 2.0F, 3.0F)); }},

    // Matrices: point transforms on the managed side (MultiplyPoint rounds 1 / w before it scales).
    {"Matrix4x4.MultiplyPoint", {B(1.1F), B(0.2F), B(-0.3F), B(0.01F), B(0.4F), B(0.9F), B(0.1F), B(0.02F), B(-0.2F), B(0.3F), B(1.3F), B(0.03F), B(5.0F), B(-6.0F), B(7.0F), B(1.7F), B(0.3F), B(-1.7F), B(2.9F)}, [](const In& a, Out& o) {
        const Matrix4x4f m = a.m(0);
        const Vector3f v = a.v3(16);
        // The reciprocal is rounded to float before the three rows are scaled by it, so x * (1/w)
        // can differ in the last bit from x / w.
        const float w = F(1.0 / (D(m.Get(3, 0)) * v.x + D(m.Get(3, 1)) * v.y + D(m.Get(3, 2)) * v.z + D(m.Get(3, 3))));
        o.v3(Vector3f(F(D(RowTwin(m, 0, v, 1.0)) * w), F(D(RowTwin(m, 1, v, 1.0)) * w), F(D(RowTwin(m, 2, v, 1.0)) * w)));
    }},
    {"Matrix4x4.MultiplyPoint", {B(1.0F), 0u, 0u, 0u, 0u, B(1.0F), 0u, 0u, 0u, 0u, B(1.0F), 0u, 0u, 0u, 0u, B(1.0F), B(0.3F), B(-1.7F), B(2.9F)}, [](const In& a, Out& o) { o.v3(a.v3(16)); }},
    {"Matrix4x4.MultiplyPoint", {B(1.0F), 0u, 0u, 0u, 0u, B(1.0F), 0u, 0u, 0u, 0u, B(1.0F), 0u, 0u, 0u, 0u, 0u, B(0.3F), B(-1.7F), B(0.0F)}, [](const In&, Out& o) {
        // With an all-zero fourth row, 1/w is +infinity. So x = 0.3 gives +infinity, y = -1.7
        // gives -infinity, and z = 0 gives 0 * infinity.
        o.f(std::numeric_limits<float>::infinity());
        o.f(-std::numeric_limits<float>::infinity());
        o.bits.push_back(B(std::numeric_limits<float>::quiet_NaN()) | 0x80000000u); // 0 * infinity: the x86 default NaN
    }},
    {"Matrix4x4.MultiplyPoint3x4", {B(1.1F), B(0.2F), B(-0.3F), B(0.01F), B(0.4F), B(0.9F), B(0.1F), B(0.02F), B(-0.2F), B(0.3F), B(1.3F), B(0.03F), B(5.0F), B(-6.0F), B(7.0F), B(1.7F), B(0.3F), B(-1.7F), B(2.9F)}, [](const In& a, Out& o) {
        const Matrix4x4f m = a.m(0);
        // Like MultiplyPoint without the divide: w is fixed at 1, so the translation column is
        // included.
        o.v3(Vector3f(RowTwin(m, 0, a.v3(16), 1.0), RowTwin(m, 1, a.v3(16), 1.0), RowTwin(m, 2, a.v3(16), 1.0)));
    }},
    {"Matrix4x4.MultiplyVector", {B(1.1F), B(0.2F), B(-0.3F), B(0.01F), B(0.4F), B(0.9F), B(0.1F), B(0.02F), B(-0.2F), B(0.3F), B(1.3F), B(0.03F), B(5.0F), B(-6.0F), B(7.0F), B(1.7F), B(0.3F), B(-1.7F), B(2.9F)}, [](const In& a, Out& o) {
        const Matrix4x4f m = a.m(0);
        // w is 0, so the translation column drops out.
        o.v3(Vector3f(RowTwin(m, 0, a.v3(16), 0.0), RowTwin(m, 1, a.v3(16), 0.0), RowTwin(m, 2, a.v3(16), 0.0)));
    }},
    {"Matrix4x4.*", {B(1.1F), B(0.2F), B(-0.3F), B(0.01F), B(0.4F), B(0.9F), B(0.1F), B(0.02F), B(-0.2F), B(0.3F), B(1.3F), B(0.03F), B(5.0F), B(-6.0F), B(7.0F), B(1.7F),
                     B(0.7F), B(0.1F), B(0.3F), B(0.0F), B(-0.4F), B(1.9F), B(0.2F), B(0.5F), B(0.6F), B(-0.3F), B(0.8F), B(0.0F), B(2.0F), B(3.0F), B(-4.0F), B(1.0F)}, [](const In& a, Out& o) {
        const Matrix4x4f l = a.m(0), r = a.m(16);
        Matrix4x4f result;
        // Row by column. Each element's four products are summed in double and rounded once.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                result.Get(row, column) = F(D(l.Get(row, 0)) * r.Get(0, column) + D(l.Get(row, 1)) * r.Get(1, column) +
                                            D(l.Get(row, 2)) * r.Get(2, column) + D(l.Get(row, 3)) * r.Get(3, column));
        o.m(result);
    }},
    {"Matrix4x4.*Vector4", {B(1.1F), B(0.2F), B(-0.3F), B(0.01F), B(0.4F), B(0.9F), B(0.1F), B(0.02F), B(-0.2F), B(0.3F), B(1.3F), B(0.03F), B(5.0F), B(-6.0F), B(7.0F), B(1.7F), B(0.3F), B(-1.7F), B(2.9F), B(0.5F)}, [](const In& a, Out& o) {
        const Matrix4x4f m = a.m(0);
        const Vector3f v = a.v3(16);
        // All four rows use the given fourth component, with no divide.
        for (int row = 0; row < 4; ++row)
            o.f(RowTwin(m, row, v, a.f(19)));
    }},
    {"Matrix4x4.Inverse", {B(1.1F), B(0.2F), B(-0.3F), B(0.01F), B(0.4F), B(0.9F), B(0.1F), B(0.02F), B(-0.2F), B(0.3F), B(1.3F), B(0.03F), B(5.0F), B(-6.0F), B(7.0F), B(1.7F)}, [](const In& a, Out& o) {
        Matrix4x4f m = a.m(0);
        // Inverts in place, with m as both source and destination. The all-zero matrix in the next
        // case must come back all zero.
        InvertMatrix4x4Full(m, m);
        o.m(m);
    }},
    {"Matrix4x4.Inverse", {0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u}, [](const In&, Out& o) { o.m(Matrix4x4f().SetZero()); }},
    {"Matrix4x4.Transpose", {B(1.0F), B(2.0F), B(3.0F), B(4.0F), B(5.0F), B(6.0F), B(7.0F), B(8.0F), B(9.0F), B(10.0F), B(11.0F), B(12.0F), B(13.0F), B(14.0F), B(15.0F), B(16.0F)}, [](const In& a, Out& o) {
        Matrix4x4f m = a.m(0);
        o.m(m.Transpose());
    }},
    {"Matrix4x4.TRS", {B(1.0F), B(2.0F), B(3.0F), B(0.1F), B(0.7F), B(-0.3F), B(0.64F), B(2.0F), B(0.5F), B(-1.0F)}, [](const In& a, Out& o) {
        Matrix4x4f m;
        // Translation comes from words 0 to 2, rotation from 3 to 6 and scale from 7 to 9.
        m.SetTRS(a.v3(0), a.q(3), a.v3(7));
        o.m(m);
    }},
    {"Matrix4x4.get_Item", {B(1.0F), B(2.0F), B(3.0F), B(4.0F), B(5.0F), B(6.0F), B(7.0F), B(8.0F), B(9.0F), B(10.0F), B(11.0F), B(12.0F), B(13.0F), B(14.0F), B(15.0F), B(16.0F), 16u}, [](const In&, Out& o) { o.bits.push_back(kThrew); }},
    {"Matrix4x4.get_Item", {B(1.0F), B(2.0F), B(3.0F), B(4.0F), B(5.0F), B(6.0F), B(7.0F), B(8.0F), B(9.0F), B(10.0F), B(11.0F), B(12.0F), B(13.0F), B(14.0F), B(15.0F), B(16.0F), UInt32(-1)}, [](const In&, Out& o) { o.bits.push_back(kThrew); }},
    {"Matrix4x4.get_Item2", {B(1.0F), B(2.0F), B(3.0F), B(4.0F), B(5.0F), B(6.0F), B(7.0F), B(8.0F), B(9.0F), B(10.0F), B(11.0F), B(12.0F), B(13.0F), B(14.0F), B(15.0F), B(16.0F), 3u, 3u}, [](const In&, Out& o) { o.f(16.0F); }},
    {"Matrix4x4.get_Item2", {B(1.0F), B(2.0F), B(3.0F), B(4.0F), B(5.0F), B(6.0F), B(7.0F), B(8.0F), B(9.0F), B(10.0F), B(11.0F), B(12.0F), B(13.0F), B(14.0F), B(15.0F), B(16.0F), 1u, 2u}, [](const In&, Out& o) { o.f(10.0F); }},
    {"Matrix4x4.GetHashCode", {B(1.0F), kNegativeZero, B(3.0F), B(4.0F), B(5.0F), B(6.0F), kNaN, B(8.0F), B(9.0F), B(10.0F), B(11.0F), B(12.0F), B(13.0F), B(14.0F), B(15.0F), B(16.0F)}, [](const In& a, Out& o) {
        // Each run of four input words is hashed like a Vector4. The four hashes are then combined
        // with the same shifts HashTwin applies to components.
        int columns[4];
        for (int c = 0; c < 4; ++c)
        {
            const float v[4] = {a.f(4 * c), a.f(4 * c + 1), a.f(4 * c + 2), a.f(4 * c + 3)};
            columns[c] = HashTwin(v, 4);
        }
        o.i(columns[0] ^ int(UInt32(columns[1]) << 2) ^ (columns[2] >> 2) ^ (columns[3] >> 1));
    }},

    // Planes and rays: the plane's distance from the normal as passed; the parallel cut-off of Approximately.
    {"Plane.ctor", {0u, B(2.0F), 0u, 0u, B(3.0F), 0u, 0u, B(5.0F), 0u}, [](const In&, Out& o) { o.v3(Vector3f(0, 1, 0)); o.f(-6.0F); o.f(-1.0F); }},
    {"Plane.ctor", {B(0.3F), B(-1.7F), B(2.9F), B(1.1F), B(0.2F), B(-0.6F), B(4.0F), B(-2.0F), B(0.5F)}, [](const In& a, Out& o) {
        // The normal is normalised but the distance uses the raw normal. So normal (0, 2, 0) with
        // point (0, 3, 0) gives -6, not -3, and the third point (0, 5, 0) then lies at 5 - 6 = -1.
        const Vector3f normal = NormalizeTwin(a.v3(0));
        const float distance = -DotTwin(a.v3(0), a.v3(3));
        o.v3(normal);
        o.f(distance);
        // The third output is the third point's signed distance from the stored plane.
        o.f(F(D(DotTwin(normal, a.v3(6))) + distance));
    }},
    {"Plane.Raycast", {0u, B(1.0F), 0u, B(-3.0F), B(0.0F), B(5.0F), B(0.0F), B(1.0F), 0u, 0u}, [](const In&, Out& o) { o.b(false); o.f(0.0F); }},
    {"Plane.Raycast", {0u, B(1.0F), 0u, B(-3.0F), B(0.0F), B(5.0F), B(0.0F), B(0.0F), B(1.0F), 0u}, [](const In&, Out& o) { o.b(false); o.f(-2.0F); }},
    {"Plane.Raycast", {B(0.2F), B(1.0F), B(0.1F), B(-3.0F), B(0.3F), B(5.0F), B(0.7F), B(0.1F), B(-1.0F), B(0.2F)}, [](const In& a, Out& o) {
        const Vector3f normal = NormalizeTwin(a.v3(0));
        const Vector3f origin = a.v3(4), direction = NormalizeTwin(a.v3(7));
        // A direction parallel to the plane within Approximately's tolerance gives enter 0 and
        // false. Otherwise enter = -(origin·n + d) / (direction·n).
        const float vdot = DotTwin(direction, normal);
        const float ndot = F(-D(DotTwin(origin, normal)) - a.f(3));
        const float enter = ApproximatelyTwin(vdot, 0.0F) ? 0.0F : F(D(ndot) / vdot);
        // Only a positive enter counts as a hit, but the value is returned either way. Origin (0,
        // 5, 0) moving along +y toward the plane with distance -3 gives -2 and false.
        o.b(enter > 0.0F);
        o.f(enter);
    }},
    {"Ray.GetPoint", {B(1.0F), B(2.0F), B(3.0F), 0u, 0u, B(5.0F), B(2.0F)}, [](const In&, Out& o) { o.v3(Vector3f(0, 0, 1)); o.v3(Vector3f(1, 2, 5)); }},
    {"Ray.GetPoint", {B(0.3F), B(-1.7F), B(2.9F), B(1.1F), B(0.2F), B(-0.6F), B(7.3F)}, [](const In& a, Out& o) {
        // The direction is normalised when the ray is built. GetPoint is origin plus direction
        // times distance, with each step rounded.
        const Vector3f direction = NormalizeTwin(a.v3(3));
        o.v3(direction);
        o.v3(AddTwin(a.v3(0), MulTwin(direction, a.f(6))));
    }},

    // Bounds: centre and extents recomputed through SetMinMax at every step.
    {"Bounds.ctor", {B(1.0F), B(1.0F), B(1.0F), B(2.0F), B(4.0F), B(6.0F)}, [](const In&, Out& o) {
        // From centre (1, 1, 1) and size (2, 4, 6), the five vectors are the centre, extents (half
        // the size), min, max and size.
        o.v3(Vector3f(1, 1, 1));
        o.v3(Vector3f(1, 2, 3));
        o.v3(Vector3f(0, -1, -2));
        o.v3(Vector3f(2, 3, 4));
        o.v3(Vector3f(2, 4, 6));
    }},
    {"Bounds.SetMinMax", {0u, 0u, 0u, 0u, 0u, 0u, B(0.3F), B(-1.7F), B(2.9F), B(1.1F), B(0.2F), B(-0.6F)}, [](const In& a, Out& o) {
        BoundsTwin b = BoundsAt(a, 0);
        // Starts from an all-zero box and sets a min that lies above the max on two axes.
        b.SetMinMax(a.v3(6), a.v3(9));
        b.Put(o);
    }},
    {"Bounds.set_min", {0u, 0u, 0u, B(1.0F), B(1.0F), B(1.0F), B(2.0F), B(0.0F), B(0.0F)}, [](const In&, Out& o) { o.v3(Vector3f(1.5F, 0.5F, 0.5F)); o.v3(Vector3f(-0.5F, 0.5F, 0.5F)); }},
    {"Bounds.Encapsulate", {B(0.1F), B(0.2F), B(0.3F), B(1.0F), B(1.0F), B(1.0F), B(2.7F), B(-3.1F), B(0.4F)}, [](const In& a, Out& o) {
        BoundsTwin b = BoundsAt(a, 0);
        b.Encapsulate(a.v3(6));
        b.Put(o);
    }},
    {"Bounds.EncapsulateBounds", {B(0.1F), B(0.2F), B(0.3F), B(1.0F), B(1.0F), B(1.0F), B(2.7F), B(-3.1F), B(0.4F), B(0.6F), B(0.3F), B(2.2F)}, [](const In& a, Out& o) {
        BoundsTwin b = BoundsAt(a, 0);
        const BoundsTwin other = BoundsAt(a, 6);
        // Encapsulating another box is two point encapsulations, its min and then its max, each
        // rounded through SetMinMax.
        b.Encapsulate(SubTwin(other.center, other.extents));
        b.Encapsulate(AddTwin(other.center, other.extents));
        b.Put(o);
    }},
    {"Bounds.Intersects", {0u, 0u, 0u, B(1.0F), B(1.0F), B(1.0F), B(2.0F), 0u, 0u, B(1.0F), B(1.0F), B(1.0F)}, [](const In&, Out& o) { o.b(true); }},
    {"Bounds.Intersects", {0u, 0u, 0u, B(1.0F), B(1.0F), B(1.0F), B(2.0F), B(0.5F), B(2.001F), B(1.0F), B(1.0F), B(1.0F)}, [](const In&, Out& o) { o.b(false); }},
    {"Bounds.Intersects", {0u, 0u, 0u, B(1.0F), B(1.0F), B(1.0F), kNaN, 0u, 0u, B(1.0F), B(1.0F), B(1.0F)}, [](const In&, Out& o) { o.b(false); }},
    {"Bounds.GetHashCode", {B(1.0F), kNegativeZero, B(3.0F), B(0.5F), kNaN, B(-2.0F)}, [](const In& a, Out& o) {
        const float c[3] = {a.f(0), a.f(1), a.f(2)}, e[3] = {a.f(3), a.f(4), a.f(5)};
        // The centre's hash XORed with the extents' hash shifted left by 2.
        o.i(HashTwin(c, 3) ^ int(UInt32(HashTwin(e, 3)) << 2));
    }},

    // Colours: clamped lerp, the four-float inequality, the byte conversion (NaN to 0).
    {"Color.Lerp", {B(0.1F), B(0.2F), B(0.3F), B(1.0F), B(0.9F), B(0.6F), B(0.5F), B(0.25F), B(0.35F)}, [](const In& a, Out& o) {
        // t = 0.25 is in range, so each channel uses the plain formula. The next case, with t = 2,
        // clamps to the end colour.
        for (int k = 0; k < 4; ++k)
            o.f(F(D(a.f(k)) + (D(a.f(4 + k)) - a.f(k)) * a.f(8)));
    }},
    {"Color.Lerp", {B(0.1F), B(0.2F), B(0.3F), B(1.0F), B(0.9F), B(0.6F), B(0.5F), B(0.25F), B(2.0F)}, [](const In& a, Out& o) {
        for (int k = 0; k < 4; ++k)
            o.f(a.f(4 + k));
    }},
    {"Color.!=", {B(0.5F), B(0.5F), B(0.5F), B(1.0F), B(0.500001F), B(0.5F), B(0.5F), B(1.0F)}, [](const In&, Out& o) { o.b(false); o.b(false); }},
    {"Color.!=", {B(0.5F), B(0.5F), B(0.5F), B(1.0F), B(0.5F), B(0.5F), B(0.5F), B(1.0F)}, [](const In&, Out& o) { o.b(false); o.b(true); }},
    {"Color.!=", {B(0.5F), B(0.5F), B(0.5F), kNaN, B(0.5F), B(0.5F), B(0.5F), kNaN}, [](const In&, Out& o) { o.b(true); o.b(true); }},
    {"Color.GetHashCode", {B(0.25F), kNegativeZero, B(1.0F), kNaNPayload}, [](const In& a, Out& o) { const float v[4] = {a.f(0), a.f(1), a.f(2), a.f(3)}; o.i(HashTwin(v, 4)); }},
    {"Color.get_Item", {B(0.1F), B(0.2F), B(0.3F), B(0.4F), 3u}, [](const In&, Out& o) { o.f(0.4F); }},
    {"Color.get_Item", {B(0.1F), B(0.2F), B(0.3F), B(0.4F), 4u}, [](const In&, Out& o) { o.bits.push_back(kThrew); }},
    {"Color.get_Item", {B(0.1F), B(0.2F), B(0.3F), B(0.4F), UInt32(-1)}, [](const In&, Out& o) { o.bits.push_back(kThrew); }},
    {"Color32.op_Implicit", {B(1.2F), B(-0.3F), B(0.5F), B(1.0F)}, [](const In&, Out& o) { o.i(255); o.i(0); o.i(127); o.i(255); }},
    {"Color32.op_Implicit", {kNaN, kNegativeNaN, B(0.0039215689F), B(0.99999994F)}, [](const In& a, Out& o) {
        // NaN of either sign gives 0. The other channels go through the same clamp, scale and
        // truncate as ColorByteTwin.
        for (int k = 0; k < 4; ++k)
            o.i(int(ColorByteTwin(a.f(k))));
    }},

    // Rect: every step rounded; the kept edge computed before the new origin is stored.
    {"Rect.set_xMin", {0u, 0u, B(10.0F), B(10.0F), B(2.0F)}, [](const In&, Out& o) { PutRect(o, 2, 0, 8, 10); o.f(10.0F); }},
    {"Rect.set_xMin", {B(0.1F), B(0.2F), B(16777216.0F), B(0.3F), B(0.7F)}, [](const In& a, Out& o) {
        // The right edge is computed and rounded before x changes, and the new width is that edge
        // minus the new x. At a width of 16777216, float spacing is 2, so reading xMax back need
        // not give the old edge.
        const float right = F(D(a.f(0)) + a.f(2));
        const float width = F(D(right) - a.f(4));
        PutRect(o, a.f(4), a.f(1), width, a.f(3));
        o.f(F(D(width) + a.f(4)));
    }},
    {"Rect.set_yMin", {B(0.1F), B(0.2F), B(0.3F), B(16777216.0F), B(0.7F)}, [](const In& a, Out& o) {
        // The same as xMin, on the vertical axis: the bottom edge is fixed first, then the height
        // is recomputed from it.
        const float bottom = F(D(a.f(1)) + a.f(3));
        const float height = F(D(bottom) - a.f(4));
        PutRect(o, a.f(0), a.f(4), a.f(2), height);
        o.f(F(D(height) + a.f(4)));
    }},
    {"Rect.set_xMax", {B(2.0F), 0u, B(8.0F), B(10.0F), B(4.0F), B(3.0F)}, [](const In&, Out& o) { PutRect(o, 2, 0, 2, 3); }},
    {"Rect.MinMaxRect", {B(5.0F), B(5.0F), B(1.0F), B(1.0F)}, [](const In&, Out& o) { PutRect(o, 5, 5, -4, -4); }},
    {"Rect.Contains", {0u, 0u, B(10.0F), B(10.0F), B(0.0F), B(0.0F)}, [](const In&, Out& o) { o.b(true); }},
    {"Rect.Contains", {0u, 0u, B(10.0F), B(10.0F), B(9.99F), B(5.0F)}, [](const In&, Out& o) { o.b(true); }},
    {"Rect.Contains", {0u, 0u, B(10.0F), B(10.0F), B(10.0F), B(5.0F)}, [](const In&, Out& o) { o.b(false); }},
    {"Rect.Contains", {0u, 0u, B(10.0F), B(10.0F), B(5.0F), B(10.0F)}, [](const In&, Out& o) { o.b(false); }},
    {"Rect.Contains", {B(5.0F), B(5.0F), B(-4.0F), B(-4.0F), B(3.0F), B(3.0F)}, [](const In&, Out& o) { o.b(false); }},
    {"Rect.GetHashCode", {kNegativeZero, B(-7.0F), kNaNPayload, B(0.5F)}, [](const In& a, Out& o) {
        // Combines x, width shifted left by 2, y shifted right by 2 and height shifted right by 1.
        // The width, not y, takes the left shift.
        o.i(std::bit_cast<int>(a.f(0)) ^ int(UInt32(std::bit_cast<int>(a.f(2))) << 2) ^ (std::bit_cast<int>(a.f(1)) >> 2) ^
            (std::bit_cast<int>(a.f(3)) >> 1));
    }},
    {"Rect.Equals", {kNaN, 0u, B(1.0F), B(1.0F), kNaN, 0u, B(1.0F), B(1.0F)}, [](const In&, Out& o) { o.b(true); o.b(true); }},
    {"Rect.Equals", {0u, 0u, B(1.0F), B(1.0F), kNegativeZero, 0u, B(1.0F), B(1.0F)}, [](const In&, Out& o) { o.b(true); o.b(false); }},
    {"RectOffset.Add", {B(0.1F), B(0.2F), B(16777215.0F), B(0.3F), 3u, 1u, UInt32(-5), 2u}, [](const In& a, Out& o) {
        const float x = a.f(0), y = a.f(1), w = a.f(2), h = a.f(3);
        // The offsets are converted to float before the double arithmetic. The first rect grows by
        // the offsets and the second shrinks. The last two words are the sums left + right = 4 and
        // top + bottom = -3.
        const int left = a.i(4), right = a.i(5), top = a.i(6), bottom = a.i(7);
        PutRect(o, F(D(x) - float(left)), F(D(y) - float(top)), F(D(F(D(w) + float(left))) + float(right)), F(D(F(D(h) + float(top))) + float(bottom)));
        PutRect(o, F(D(x) + float(left)), F(D(y) + float(top)), F(D(F(D(w) - float(left))) - float(right)), F(D(F(D(h) - float(top))) - float(bottom)));
        o.i(4);
        o.i(-3);
    }},
    {"RectOffset.Add", {0u, 0u, 0u, 0u, 2147483647u, 1u, 0u, 0u}, [](const In&, Out& o) {
        // float(int max) rounds to 2147483648, so x becomes -2147483648 and the width becomes
        // 2147483648. The horizontal int sum, int max + 1, wraps to int min.
        PutRect(o, -2147483648.0F, 0, 2147483648.0F, 0);
        PutRect(o, 2147483648.0F, 0, -2147483648.0F, 0);
        o.i(int(0x80000000u));
        o.i(0);
    }},
};
// clang-format on

std::vector<UInt32> RunManaged(const char* op, const std::vector<UInt32>& input)
{
    // Passes the op name and the words as an Int32 array to MathProbe.Run, then reads the returned
    // array back. A null result gives no words, which fails against any twin that writes some.
    MonoDomain* domain = mono_domain_get();
    MonoArray* array = mono_array_new(domain, mono_get_int32_class(), input.size());
    for (size_t k = 0; k < input.size(); ++k)
        mono_array_set(array, UInt32, k, input[k]);
    void* arguments[] = {mono_string_new(domain, op), array};
    MonoArray* result = reinterpret_cast<MonoArray*>(MonoTestHost::CallTestMethod("MathProbe", "Run", arguments));
    std::vector<UInt32> bits;
    if (result != nullptr)
        for (size_t k = 0; k < mono_array_length(result); ++k)
            bits.push_back(mono_array_get(result, UInt32, k));
    return bits;
}

// Writes each word as eight hex digits and a space, so a mismatch shows which word differs.
std::string Hex(const std::vector<UInt32>& bits)
{
    std::string text;
    char buffer[16];
    for (UInt32 value : bits)
    {
        std::snprintf(buffer, sizeof buffer, "%08x ", value);
        text += buffer;
    }
    return text;
}

TEST(MathValueTypes, EveryCaseMatchesTheEngineBitForBit)
{
    int index = 0;
    // Cases run in table order. The index in the failure message identifies the row, since many
    // rows share an op name.
    for (const MathCase& mathCase : kCases)
    {
        Out expected;
        mathCase.twin(In{mathCase.input}, expected);
        const std::vector<UInt32> managed = RunManaged(mathCase.op, mathCase.input);
        EXPECT_EQ(Hex(managed), Hex(expected.bits))
            << "case " << index << ": " << mathCase.op << " (" << Hex(mathCase.input) << ")";
        ++index;
    }
}

// The runtime evaluates float expressions in double and rounds where they are stored; the JIT's single-precision
// mode would not, and this rotation differs in its last bits.
TEST(MathValueTypes, RotationIsEvaluatedInDoublePrecision)
{
    const Quaternionf q(0.1F, 0.7F, -0.3F, 0.64F);
    const Vector3f p(0.3F, -1.7F, 2.9F);
    const Vector3f twice = RotateTwin(q, p);
    const Vector3f single = RotateSingle(q, p);
    // This first shows that the two precisions give different bits for this input, so the managed
    // check below can tell them apart.
    EXPECT_NE(Hex({B(twice.x), B(twice.y), B(twice.z)}), Hex({B(single.x), B(single.y), B(single.z)}));
    const std::vector<UInt32> input = {B(q.x), B(q.y), B(q.z), B(q.w), B(p.x), B(p.y), B(p.z)};
    EXPECT_EQ(Hex(RunManaged("Quaternion.*Vector3", input)), Hex({B(twice.x), B(twice.y), B(twice.z)}));
}

TEST(MathValueTypes, AZeroLookDirectionLogsOncePerCall)
{
    LogCapture log;
    const std::vector<UInt32> input = {0u, 0u, 0u, 0u, B(1.0F), 0u};
    // Both calls with a zero forward must return identity (0, 0, 0, 1), and each must log once,
    // for two messages in all.
    for (int call = 0; call < 2; ++call)
        EXPECT_EQ(Hex(RunManaged("Quaternion.LookRotation", input)), Hex({0u, 0u, 0u, B(1.0F)}));
    int count = 0;
    for (const LogCapture::Entry& entry : log.Entries())
        count += entry.text.find("Look rotation viewing vector is zero") != std::string::npos ? 1 : 0;
    EXPECT_EQ(count, 2);
}

// The math calls run in the raw form, GC-unsafe: a collection started on another thread waits for each to return.
TEST(MathValueTypes, RawCallsStayRightWhileAnotherThreadCollects)
{
    std::atomic<bool> done{false};
    std::atomic<int> collections{0};
    std::thread collector(
        [&]
        {
            // The collector thread attaches to the root domain so it can force full collections.
            // It keeps going until the main thread sets done.
            void* identity = AttachCurrentThreadToScripting(mono_get_root_domain());
            ASSERT_NE(identity, nullptr);
            while (!done.load())
            {
                mono_gc_collect(mono_gc_max_generation());
                collections.fetch_add(1);
            }
            DetachThreadFromScripting();
        });
    int rounds = 20000;
    // rounds is passed by pointer, which is how the runtime's invoke takes a value-type argument.
    void* arguments[] = {&rounds};
    // Up to five probe passes of 20000 rounds each, stopping early once 20 collections have run.
    for (int pass = 0; pass < 5 && collections.load() < 20; ++pass)
        EXPECT_EQ(MonoTestHost::CallTestMethodForString("MathProbe", "RepeatUnderCollections", arguments), "");
    done.store(true);
    collector.join();
    // At least one collection must have run during the calls for the test to say anything.
    EXPECT_GT(collections.load(), 0);
}

TEST(MathValueTypes, AScriptCallsEveryMember)
{
    // The probe calls every member of the value types and is expected to report nothing.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("ValueTypeProbe", "CallEveryMember"), "");
}
} // namespace
