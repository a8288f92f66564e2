#pragma once

#include <vector>

#include "Runtime/Utilities/Types.h"

// Stable radix sort of 32-bit keys into ranks (the indices of the keys in sorted order). A sort of as many keys
// as the last one starts from the order that sort left, so successive sorts refine each other and the last one
// gives the primary key; a sort of another count starts from the identity.
class RadixRankSorter
{
public:
    RadixRankSorter& Sort(const UInt32* keys, UInt32 count, bool signedKeys);
    const UInt32* GetRanks() const { return m_Ranks.data(); }

private:
    std::vector<UInt32> m_Ranks;
    std::vector<UInt32> m_Ranks2;
};
