/*
 * Packs a rotation curve's keys into bit-packed vectors and rebuilds them. Encode stores key times
 * as deltas of hundredths of a second, measured from the earliest negative time or from zero, and
 * stores the rotations through PackQuats. The slopes go into one float array: four per key when
 * every in-slope equals its out-slope, otherwise eight per key. Decode first runs Validate so that
 * counts and byte sizes agree, then unpacks the data, reading out-slopes from the array's second
 * half only when eight per key are stored.
 */
#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"

#include <algorithm>
#include <vector>

namespace
{
UInt64 ByteCount(UInt64 items, UInt64 bits)
{
    // Rounds up to whole bytes: for example, 5 items at 6 bits is 30 bits, and (30 + 7) / 8 gives
    // 4 bytes.
    return (items * bits + 7) / 8;
}

bool SameSlopes(const Quaternionf& a, const Quaternionf& b)
{
    // Exact equality; any difference in a component keeps the out-slopes stored separately.
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Hundredths of a second, truncated; a time beyond the 32-bit range takes its largest value.
UInt32 Hundredths(float seconds)
{
    const float value = seconds * 100.0F;
    // This catches negative values and NaN, both of which code as 0.
    if (!(value > 0.0F))
        return 0;
    // 4294967296 is 2^32, the first value a UInt32 cannot hold.
    if (value >= 4294967296.0F)
        return 0xFFFFFFFFU;
    return UInt32(value);
}
} // namespace

void CompressedAnimationCurve::EncodeKeyTimes(const Keys& keys)
{
    // Because smallest starts at 0, the origin moves only when some key time is negative.
    float smallest = 0.0F;
    for (const auto& key : keys)
        smallest = std::min(smallest, key.time);
    std::vector<UInt32> deltas(keys.size());
    UInt32 previous = 0;
    for (size_t k = 0; k < keys.size(); ++k)
    {
        const UInt32 code = Hundredths(keys[k].time - smallest);
        // For example, times 0.5 and 1.25 give codes 50 and 125, which are stored as 50 and 75.
        deltas[k] = k == 0 ? code : code - previous;
        previous = code;
    }
    m_Times.PackInts(deltas.data(), int(deltas.size()));
}

void CompressedAnimationCurve::DecodeKeyTimes(Keys& keys) const
{
    std::vector<UInt32> deltas(m_Times.m_NumItems);
    keys.resize(m_Times.m_NumItems);
    // When the ints cannot be unpacked, the key count is left at zero.
    if (!m_Times.UnpackInts(deltas.data()))
    {
        keys.clear();
        return;
    }
    UInt32 sum = 0;
    for (size_t k = 0; k < keys.size(); ++k)
    {
        sum += deltas[k];
        // The sum of deltas is converted through double, so 125 gives 1.25 seconds.
        keys[k].time = float(double(sum) * 0.01);
    }
}

void CompressedAnimationCurve::Encode(const QuaternionCurve& curve)
{
    const Keys& keys = curve.curve.GetKeys();
    const size_t n = keys.size();
    EncodeKeyTimes(keys);

    std::vector<Quaternionf> values(n);
    for (size_t k = 0; k < n; ++k)
        values[k] = keys[k].value;
    m_Values.PackQuats(values.data(), int(n));

    // The in-slopes fill the first 4n floats and the out-slopes the next 4n.
    std::vector<float> slopes(8 * n);
    bool same = true;
    for (size_t k = 0; k < n; ++k)
    {
        std::copy(keys[k].inSlope.GetPtr(), keys[k].inSlope.GetPtr() + 4, &slopes[4 * k]);
        std::copy(keys[k].outSlope.GetPtr(), keys[k].outSlope.GetPtr() + 4, &slopes[4 * n + 4 * k]);
        same = same && SameSlopes(keys[k].inSlope, keys[k].outSlope);
    }
    // A count of 4n packs only the in-slope half.
    m_Slopes.PackFloats(slopes.data(), 1, sizeof(float), int(same ? 4 * n : 8 * n), 6, false);

    m_PreInfinity = curve.curve.GetPreInfinityInternal();
    m_PostInfinity = curve.curve.GetPostInfinityInternal();
    m_Path = curve.path;
}

std::string CompressedAnimationCurve::Validate() const
{
    const UInt64 n = m_Times.m_NumItems;
    // Bit sizes above 32 are rejected before ByteCount uses them.
    if (m_Times.m_BitSize > 32 || m_Slopes.m_BitSize > 32)
        return "a bit size above 32";
    if (m_Times.m_Data.size() != ByteCount(n, m_Times.m_BitSize))
        return "key times of another size than their count needs";
    if (m_Values.m_NumItems != n)
        return "another number of rotations than of key times";
    // Each rotation takes 4 bytes, 32 bits.
    if (m_Values.m_Data.size() != 4 * n)
        return "rotations of another size than their count needs";
    if (m_Slopes.m_NumItems != 4 * n && m_Slopes.m_NumItems != 8 * n)
        return "a slope count other than 4 or 8 per key";
    if (m_Slopes.m_Data.size() != ByteCount(m_Slopes.m_NumItems, m_Slopes.m_BitSize))
        return "slopes of another size than their count needs";
    return std::string();
}

bool CompressedAnimationCurve::Decode(QuaternionCurve& curve) const
{
    Keys& keys = curve.curve.GetKeys();
    // The keys are emptied and the path is set before validation, so a refused record still leaves
    // the curve with this path and no keys.
    keys.clear();
    curve.curve.InvalidateCache();
    curve.path = m_Path;
    if (!Validate().empty())
        return false;

    DecodeKeyTimes(keys);
    const size_t n = keys.size();
    std::vector<Quaternionf> values(n);
    std::vector<float> slopes(m_Slopes.m_NumItems);
    // The count comparison catches DecodeKeyTimes having emptied the keys after a failed unpack.
    if (n != m_Times.m_NumItems || !m_Values.UnpackQuats(values.data()) ||
        !m_Slopes.UnpackFloats(slopes.data(), 1, sizeof(float), 0, -1))
    {
        keys.clear();
        return false;
    }
    // Validate allows only 4n or 8n slopes, so any other size means in-slope and out-slope share
    // the same four floats.
    const bool separateOut = slopes.size() == 8 * n;
    for (size_t k = 0; k < n; ++k)
    {
        keys[k].value = values[k];
        const float* in = &slopes[4 * k];
        const float* out = separateOut ? &slopes[4 * n + 4 * k] : in;
        keys[k].inSlope = Quaternionf(in[0], in[1], in[2], in[3]);
        keys[k].outSlope = Quaternionf(out[0], out[1], out[2], out[3]);
    }
    curve.curve.SetPreInfinityInternal(m_PreInfinity);
    curve.curve.SetPostInfinityInternal(m_PostInfinity);
    return true;
}
