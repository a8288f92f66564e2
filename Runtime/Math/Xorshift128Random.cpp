/*
 * Seeds the four words of Xorshift128Random and builds box and sphere samples from its draws. Each
 * sampler takes its draws in a fixed order, so the same seed always gives the same points.
 */
#include "Runtime/Math/Xorshift128Random.h"

#include <bit>
#include <cmath>

namespace
{
constexpr UInt32 kSeedMultiplier = 1812433253U;

// Same mapping as NextUnitFloat, applied to a value already drawn.
float UnitFloatOf(UInt32 value)
{
    return static_cast<float>(value & 0x7FFFFFU) * Xorshift128Random::kUnitScale;
}
} // namespace

// Fails the build if the scale constant's bit pattern ever changes.
static_assert(std::bit_cast<UInt32>(Xorshift128Random::kUnitScale) == 0x34000001U, "the float above 2^-23");

void Xorshift128Random::Seed(UInt32 seed)
{
    // The seed is the first word unchanged; the unsigned multiplies wrap.
    m_X = seed;
    m_Y = m_X * kSeedMultiplier + 1U;
    m_Z = m_Y * kSeedMultiplier + 1U;
    m_W = m_Z * kSeedMultiplier + 1U;
}

Vector3f Xorshift128Random::RandomInBox(const Vector3f& extents)
{
    // Draws are taken in x, y, z order.
    const float x = RangeFloat(-extents.x, extents.x);
    const float y = RangeFloat(-extents.y, extents.y);
    const float z = RangeFloat(-extents.z, extents.z);
    return Vector3f(x, y, z);
}

Vector3f RandomPointOnUnitSphere(Xorshift128Random& random)
{
    // The raw first draw sets z and the second sets the angle; swapping them would change every
    // sequence.
    const UInt32 first = random.NextUInt32();
    const float second = random.NextUnitFloat();
    const float angle = (1.0F - second) * 6.2831855F;
    // z spans [-1, 1], and radius makes x*x + y*y + z*z equal 1.
    const float z = 1.0F - 2.0F * UnitFloatOf(first);
    const float radius = std::sqrt(1.0F - z * z);
    return Vector3f(radius * std::cos(angle), radius * std::sin(angle), z);
}

Vector3f RandomPointInsideUnitSphere(Xorshift128Random& random)
{
    const Vector3f onSphere = RandomPointOnUnitSphere(random);
    // A third draw, raised to this power, sets the distance from the centre.
    const float scale = std::pow(random.NextUnitFloat(), 0.33333334F);
    return Vector3f(onSphere.x * scale, onSphere.y * scale, onSphere.z * scale);
}
