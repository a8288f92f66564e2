/*
 * A fixed-size array of bits packed into 32-bit words taken from the permanent memory label.
 * Resize sets the size and clears every bit. Test and Set index the words directly, so a caller
 * must keep bit below Size().
 */
#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/Types.h"

// Bits packed into 32-bit words: bit n in word n >> 5 at position n & 31.
class DynamicBitset
{
public:
    void Resize(size_t bitCount)
    {
        m_BitCount = bitCount;
        // Rounds up to whole words, so 33 bits take 2 words; every bit starts cleared.
        m_Words.assign((bitCount + 31) >> 5, 0u);
    }
    size_t Size() const { return m_BitCount; }
    bool Test(size_t bit) const { return (m_Words[bit >> 5] >> (bit & 31)) & 1u; }
    void Set(size_t bit, bool value)
    {
        if (value)
            m_Words[bit >> 5] |= 1u << (bit & 31);
        else
            m_Words[bit >> 5] &= ~(1u << (bit & 31));
    }
    void Clear()
    {
        // The words are freed too, so Resize must come before any further Test or Set.
        m_Words.clear();
        m_BitCount = 0;
    }

private:
    std::vector<UInt32, STLAllocator<UInt32, kMemPermanent>> m_Words;
    size_t m_BitCount = 0;
};
