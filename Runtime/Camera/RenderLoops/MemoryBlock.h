#pragma once

#include <cstddef>
#include <vector>

#include "Runtime/Utilities/Types.h"

// A growable byte buffer carved from the front: each allocation answers the offset it starts at. The buffer
// may move when it grows, so users keep offsets, never addresses, across allocations. The capacity reached
// stays between uses.
class MemoryBlock
{
public:
    explicit MemoryBlock(size_t capacity) { m_Bytes.resize(capacity); }

    // n bytes at the end, rounded up to pointer alignment; grows to twice the capacity, or twice the need.
    size_t Allocate(size_t bytes)
    {
        const size_t offset = m_Size;
        const size_t aligned = (bytes + alignof(void*) - 1) & ~(alignof(void*) - 1);
        const size_t needed = m_Size + aligned;
        if (needed > m_Bytes.size())
        {
            size_t capacity = m_Bytes.size() * 2;
            if (capacity < needed * 2)
                capacity = needed * 2;
            m_Bytes.resize(capacity);
        }
        m_Size = needed;
        return offset;
    }
    void* At(size_t offset) { return m_Bytes.data() + offset; }
    const void* At(size_t offset) const { return m_Bytes.data() + offset; }
    size_t GetSize() const { return m_Size; }
    // Back to a size reached earlier (for scratch use).
    void Shrink(size_t size) { m_Size = size < m_Size ? size : m_Size; }
    void Reset() { m_Size = 0; }

private:
    std::vector<UInt8> m_Bytes;
    size_t m_Size = 0;
};
