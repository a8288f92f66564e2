#pragma once

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Types.h"

// The engine's small pseudo-random generator: 128-bit xorshift (shifts 11, 19 and 8) over four 32-bit words.
// Each user holds its own, so a sequence repeats for its seed.
class Xorshift128Random
{
public:
    explicit Xorshift128Random(UInt32 seed = 0) { Seed(seed); }

    // Spreads the seed over the four words: each word after the first is the previous one times 1812433253
    // plus 1.
    void Seed(UInt32 seed);
    UInt32 NextUInt32()
    {
        const UInt32 t = m_X ^ (m_X << 11);
        m_X = m_Y;
        m_Y = m_Z;
        m_Z = m_W;
        m_W = m_W ^ (m_W >> 19) ^ t ^ (t >> 8);
        return m_W;
    }
    // The low 23 bits of the next output times the float nearest 1/8388607: in [0, 1], both ends reachable.
    float NextUnitFloat() { return static_cast<float>(NextUInt32() & 0x7FFFFFU) * kUnitScale; }
    // (1 - c) * b + c * a for one unit float c: b at c = 0, a at c = 1.
    float RangeFloat(float a, float b)
    {
        const float c = NextUnitFloat();
        const float towardsB = (1.0F - c) * b;
        const float towardsA = c * a;
        return towardsB + towardsA;
    }
    // One RangeFloat(-e, e) per axis, drawn x, y, z.
    Vector3f RandomInBox(const Vector3f& extents);

    UInt32 GetX() const { return m_X; }
    UInt32 GetY() const { return m_Y; }
    UInt32 GetZ() const { return m_Z; }
    UInt32 GetW() const { return m_W; }

    // The float nearest 1/8388607 (bits 0x34000001), so that the largest masked value maps to exactly 1.
    static constexpr float kUnitScale = 1.19209303761637659268e-7F;

private:
    UInt32 m_X, m_Y, m_Z, m_W;
};

// A point on the unit sphere (two draws) and one in the unit ball (three draws).
Vector3f RandomPointOnUnitSphere(Xorshift128Random& random);
Vector3f RandomPointInsideUnitSphere(Xorshift128Random& random);
