#pragma once

#include "Runtime/Utilities/Types.h"

// Smallest power of two not below n; 1 for 0. Values above 2^31 have none in 32 bits and give 0.
inline UInt32 NextPowerOfTwo(UInt32 n)
{
    if (n == 0)
        return 1;
    --n;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}
