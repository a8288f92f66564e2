/*
 * Computes ranks (the key indices in ascending order) with a stable radix sort that makes four
 * byte passes, lowest byte first, scattering between m_Ranks and m_Ranks2. When the count matches
 * the previous call, that call's order is the starting point, so equal keys keep it.
 */
#include "Runtime/Filters/Mesh/RadixRankSorter.h"

#include <numeric>

RadixRankSorter& RadixRankSorter::Sort(const UInt32* keys, UInt32 count, bool signedKeys)
{
    // Ranks left by a sort of another count would index past these keys.
    if (m_Ranks.size() != count)
    {
        m_Ranks.resize(count);
        m_Ranks2.resize(count);
        std::iota(m_Ranks.begin(), m_Ranks.end(), 0U);
    }
    if (count < 2)
        return *this;

    UInt32 histogram[4][256] = {};
    for (UInt32 i = 0; i < count; ++i)
        for (int b = 0; b < 4; ++b)
            ++histogram[b][(keys[i] >> (8 * b)) & 0xFF];
    // Keys that already ascend in the current rank order need no passes.
    bool sorted = true;
    for (UInt32 i = 1; i < count && sorted; ++i)
    {
        const UInt32 previous = keys[m_Ranks[i - 1]], current = keys[m_Ranks[i]];
        sorted = signedKeys ? SInt32(current) >= SInt32(previous) : current >= previous;
    }
    if (sorted)
        return *this;

    // With signed keys, a top byte of 128 or more marks a negative key, and their count is where
    // the non-negative keys start in the last pass.
    UInt32 negatives = 0;
    if (signedKeys)
        for (int v = 128; v < 256; ++v)
            negatives += histogram[3][v];

    for (int pass = 0; pass < 4; ++pass)
    {
        const UInt32* counts = histogram[pass];
        if (counts[(keys[0] >> (8 * pass)) & 0xFF] == count)
            continue; // every key shares this byte
        UInt32 offsets[256];
        if (signedKeys && pass == 3)
        {
            // For example, keys 5, -1 and 3 reach this pass ordered 3, 5, -1. Negatives is 1, so
            // -1 moves to slot 0 and 3, 5 follow from slot 1.
            offsets[0] = negatives;
            for (int v = 1; v < 128; ++v)
                offsets[v] = offsets[v - 1] + counts[v - 1];
            offsets[128] = 0;
            for (int v = 129; v < 256; ++v)
                offsets[v] = offsets[v - 1] + counts[v - 1];
        }
        else
        {
            offsets[0] = 0;
            for (int v = 1; v < 256; ++v)
                offsets[v] = offsets[v - 1] + counts[v - 1];
        }
        for (UInt32 i = 0; i < count; ++i)
        {
            const UInt32 index = m_Ranks[i];
            // Scanning the ranks in their current order and filling each bucket upward keeps the
            // sort stable.
            m_Ranks2[offsets[(keys[index] >> (8 * pass)) & 0xFF]++] = index;
        }
        m_Ranks.swap(m_Ranks2);
    }
    return *this;
}
