#pragma once

#include <string>

#include "Runtime/Animation/AnimationCurveRecords.h"
#include "Runtime/Filters/Mesh/PackedBitVector.h"

// One rotation curve in bit-packed arrays: key times as delta-coded hundredths of a second, each rotation in
// 32 bits, slopes in 6 bits over the curve's slope range (the in-slopes, then the out-slopes unless they equal
// them). Clips store their rotation curves this way and rebuild plain curves when they are read.
class CompressedAnimationCurve
{
public:
    DECLARE_SERIALIZE_TYPE_NO_PPTR(CompressedAnimationCurve)

    typedef AnimationCurveQuat::KeyframeContainer Keys;

    void Encode(const QuaternionCurve& curve);
    // Replaces the curve's keys, wrap modes and path. A record that does not describe whole keys (bit sizes
    // above 32, data of another size than its items need, a slope count other than 4 or 8 per key, as many
    // rotations as times) is refused: false with the curve's keys left empty.
    bool Decode(QuaternionCurve& curve) const;
    // Why Decode refuses the record; empty when it would decode.
    std::string Validate() const;

    void EncodeKeyTimes(const Keys& keys);
    // Sets the key count and the times.
    void DecodeKeyTimes(Keys& keys) const;

    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int m_PreInfinity = 0;
    int m_PostInfinity = 0;
    std::string m_Path;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Path);
        TRANSFER(m_Times);
        TRANSFER(m_Values);
        TRANSFER(m_Slopes);
        TRANSFER(m_PreInfinity);
        TRANSFER(m_PostInfinity);
    }
};
