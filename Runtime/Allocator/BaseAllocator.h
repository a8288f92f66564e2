/*
 * Declares the abstract interface every allocator implements and keeps the usage counters in the
 * base, so a subclass only calls RegisterAllocation and RegisterDeallocation around each block it
 * hands out or takes back. The counter getters are virtual and by default read those fields, and
 * AlignUp rounds a size up to a power-of-two boundary.
 */
#pragma once

#include <cstddef>

#include "Runtime/Utilities/Types.h"

// Common interface and counters of the engine's allocators.
class BaseAllocator
{
public:
    static constexpr int kSizeClassCount = 30;

    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() = default;
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    virtual void* Allocate(size_t size, int alignment) = 0;
    virtual void* Reallocate(void* pointer, size_t size, int alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;
    virtual bool OwnsPointer(const void* pointer) = 0;
    virtual bool SelfCheck() { return true; }

    virtual size_t UsedBytes() const { return m_UsedBytes; }
    virtual size_t UsedBytesWithOverhead() const { return m_UsedBytes + m_OverheadBytes; }
    virtual size_t ReservedBytes() const { return m_ReservedBytes; }
    virtual size_t PeakUsedBytes() const { return m_PeakUsedBytes; }
    virtual void CountUsedBlocks(UInt32* /*counts*/) {}
    virtual void CountFreeBlocks(UInt32* /*counts*/) {}
    virtual size_t BlockSize(const void* pointer) const = 0;
    virtual const void* BlockHeader(const void* pointer) const = 0;
    virtual const char* Name() const { return m_Name; }

    SInt32 Identifier() const { return m_Identifier; }
    size_t OverheadBytes() const { return m_OverheadBytes; }
    size_t LiveAllocationCount() const { return m_AllocationCount; }

protected:
    // The peak follows the largest UsedBytes reached. Overhead is counted apart, so UsedBytes
    // stays the sum of the requested sizes.
    void RegisterAllocation(size_t size, size_t overhead)
    {
        m_UsedBytes += size;
        m_OverheadBytes += overhead;
        if (m_UsedBytes > m_PeakUsedBytes)
            m_PeakUsedBytes = m_UsedBytes;
        ++m_AllocationCount;
    }
    // Must get the same size and overhead as the matching RegisterAllocation, or the unsigned
    // counters drift or wrap below zero. The peak is never lowered here.
    void RegisterDeallocation(size_t size, size_t overhead)
    {
        m_UsedBytes -= size;
        m_OverheadBytes -= overhead;
        --m_AllocationCount;
    }

    const char* m_Name;
    SInt32 m_Identifier;
    size_t m_UsedBytes = 0;
    size_t m_ReservedBytes = 0;
    size_t m_OverheadBytes = 0;
    size_t m_PeakUsedBytes = 0;
    size_t m_AllocationCount = 0;
};

// Correct only for power-of-two alignments. AlignUp(20, 16) is (35 & ~15) = 32, and a value that
// is already aligned comes back unchanged.
inline size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}
