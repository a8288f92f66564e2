/*
 * Defines the shared constants of Vector3f and Vector2f and the out-of-line vector helpers.
 * NormalizeRobust scales by the largest component, so squaring can never overflow. OrthoNormalize
 * turns a pair into an orthonormal pair by subtracting projections, and falls back to
 * OrthoNormalVectorFast when its second vector collapses. RotateTowards turns the direction by a
 * capped angle and moves the length with the scalar MoveTowards. It falls back to the vector
 * MoveTowards when a length is zero or the directions are nearly parallel.
 */
#include "Runtime/Math/Vector3.h"

#include <algorithm>
#include <limits>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector2.h"

const float Vector3f::epsilon = 0.00001F;
const float Vector3f::infinity = std::numeric_limits<float>::infinity();
const Vector3f Vector3f::infinityVec(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::infinity());
const Vector3f Vector3f::zero(0.0F, 0.0F, 0.0F);
const Vector3f Vector3f::one(1.0F, 1.0F, 1.0F);
const Vector3f Vector3f::xAxis(1.0F, 0.0F, 0.0F);
const Vector3f Vector3f::yAxis(0.0F, 1.0F, 0.0F);
const Vector3f Vector3f::zAxis(0.0F, 0.0F, 1.0F);

const float Vector2f::infinity = std::numeric_limits<float>::infinity();
const Vector2f Vector2f::infinityVec(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
const Vector2f Vector2f::zero(0.0F, 0.0F);
const Vector2f Vector2f::xAxis(1.0F, 0.0F);
const Vector2f Vector2f::yAxis(0.0F, 1.0F);

Vector3f NormalizeRobust(const Vector3f& input, float& invLength)
{
    Vector3f v = input;
    // Components below epsilon become exactly 0 first, so noise never picks the largest axis. For
    // example, (1e-6, 3, 4) is treated as (0, 3, 4).
    for (int i = 0; i < 3; ++i)
        if (Abs(v[i]) < Vector3f::epsilon)
            v[i] = 0.0F;

    // Index of the largest absolute component; ties go to the earlier index.
    int largest;
    if (Abs(v.x) < Abs(v.y))
        largest = Abs(v.y) < Abs(v.z) ? 2 : 1;
    else
        largest = Abs(v.x) < Abs(v.z) ? 2 : 0;

    const float m = Abs(v[largest]);
    // Every component was zeroed, so there is no direction; the caller gets the y axis and an
    // inverse length of 0.
    if (m == 0.0F)
    {
        invLength = 0.0F;
        return Vector3f(0.0F, 1.0F, 0.0F);
    }
    // The other two indices in cyclic order.
    const int i1 = (largest + 1) % 3;
    const int i2 = (largest + 2) % 3;
    // Both ratios lie in [-1, 1], so the sum under the root stays in [1, 3]. For (0, 3, 4): m = 4,
    // a = 0, b = 0.75, l = 1 / sqrt(1.5625) = 0.8, giving (0, 0.6, 0.8).
    const float a = v[i1] / m;
    const float b = v[i2] / m;
    const float l = InvSqrt(a * a + b * b + 1.0F);
    Vector3f result;
    // m is an absolute value, so the sign of the largest component is restored here.
    result[largest] = v[largest] < 0.0F ? -l : l;
    result[i1] = a * l;
    result[i2] = b * l;
    // |v| = m * sqrt(1 + a*a + b*b), so l / m is 1 / |v|: 0.8 / 4 = 0.2 in the example. This is
    // measured on the epsilon-cleaned vector.
    invLength = l / m;
    return result;
}

Vector3f NormalizeRobust(const Vector3f& v)
{
    float invLength;
    return NormalizeRobust(v, invLength);
}

Vector3f OrthoNormalVectorFast(const Vector3f& n)
{
    // When |n.z| passes the threshold, y*y + z*z is not small. Otherwise, for a unit n, x*x + y*y
    // = 1 - z*z is not small either. Either way the result is unit length and its dot with n
    // cancels to 0.
    if (Abs(n.z) > 0.70710677F)
    {
        const float k = 1.0F / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0F, -n.z * k, n.y * k);
    }
    const float k = 1.0F / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0F);
}

void OrthoNormalize(Vector3f* u, Vector3f* v)
{
    // A u shorter than epsilon has no usable direction and becomes the x axis.
    const float lengthU = Magnitude(*u);
    if (lengthU > Vector3f::epsilon)
        *u /= lengthU;
    else
        *u = Vector3f(1.0F, 0.0F, 0.0F);

    *v -= *u * Dot(*u, *v);
    // After removing u's share of v, a v nearly parallel to u leaves almost nothing; it is then
    // replaced by some unit vector perpendicular to u.
    const float lengthV = Magnitude(*v);
    if (lengthV < Vector3f::epsilon)
        *v = OrthoNormalVectorFast(*u);
    else
        *v /= lengthV;
}

// Steps at most maxDelta and never past target: (0, 10, 3) gives 3, and (0, 2, 3) gives 2. A
// negative maxDelta wins the min and steps away.
float MoveTowards(float current, float target, float maxDelta)
{
    if (target - current > 0.0F)
        return current + std::min(maxDelta, target - current);
    return current - std::min(maxDelta, current - target);
}

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDelta)
{
    const Vector3f delta = target - current;
    // Comparing squares skips the root when the target is within reach; the target is then
    // returned exactly.
    if (SqrMagnitude(delta) > maxDelta * maxDelta)
    {
        const float length = Magnitude(delta);
        // Guards the division; delta is never normalised when it is too short to have a direction.
        if (length > Vector3f::epsilon)
            return current + delta / length * maxDelta;
        return current;
    }
    return target;
}

Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadians, float maxMagnitude)
{
    const float lengthCurrent = Magnitude(current);
    const float lengthTarget = Magnitude(target);
    // A zero-length vector has no direction to rotate, so it moves in a straight line instead.
    if (lengthCurrent <= Vector3f::epsilon || lengthTarget <= Vector3f::epsilon)
        return MoveTowards(current, target, maxMagnitude);

    const Vector3f from = current / lengthCurrent;
    const Vector3f to = target / lengthTarget;
    const float d = Dot(from, to);
    // Directions already match, so only the length needs to change.
    if (d > 0.99999F)
        return MoveTowards(current, target, maxMagnitude);

    Vector3f axis;
    float angle;
    // Nearly opposite directions make the cross product unreliable. Any perpendicular serves as
    // the axis, and the full maxRadians is used.
    if (d < -0.99999F)
    {
        axis = OrthoNormalVectorFast(from);
        angle = maxRadians;
    }
    else
    {
        axis = Normalize(Cross(from, to));
        // The turn is capped: a quarter turn with maxRadians 0.5 rotates by 0.5.
        angle = std::min(std::acos(d), maxRadians);
    }
    Matrix3x3f rotation;
    rotation.SetAxisAngle(axis, angle);
    const Vector3f rotated = rotation.MultiplyVector3(from);
    // The unit direction times a length moved towards the target length by at most maxMagnitude: 2
    // towards 5 with a step of 1 gives 3.
    return rotated * MoveTowards(lengthCurrent, lengthTarget, maxMagnitude);
}
