#pragma once

#include "Runtime/Allocator/BaseAllocator.h"

// One thread's temporary memory: bump allocation from one block with last-in first-out release.
// Allocations that do not fit come from the heap under the TempOverflow label.
class StackAllocator final : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int alignment) override { return AllocateInline(size, alignment); }
    void* Reallocate(void* pointer, size_t size, int alignment) override;
    void Deallocate(void* pointer) override { DeallocateInline(pointer); }

    // The common cases without a call: a block that fits, and the release of the newest one.
    void* AllocateInline(size_t size, int alignment);
    void DeallocateInline(void* pointer);
    bool HasLiveAllocations() const { return m_Last != nullptr; }
    bool OwnsPointer(const void* pointer) override;
    size_t BlockSize(const void* pointer) const override { return GetHeader(pointer)->sizeAndFreed >> 1; }
    const void* BlockHeader(const void* pointer) const override { return GetHeader(pointer); }

    bool InBlock(const void* pointer) const
    {
        uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
        return address >= reinterpret_cast<uintptr_t>(m_Block) && address < reinterpret_cast<uintptr_t>(m_BlockEnd);
    }
    bool IsFreed(const void* pointer) const { return GetHeader(pointer)->sizeAndFreed & 1; }
    const void* LastAllocation() const { return m_Last; }

    // True when the pointer is temporary memory of any live stack allocator (in a block, or an overflow block).
    static bool IsTempPointerOfAnyThread(const void* pointer);

    struct Header
    {
        size_t sizeAndFreed; // (size << 1) | freed
        void* previous;      // the allocation made before this one
        char* start;         // where the allocation's memory starts (in the block, or a heap block)
    };

private:
    static constexpr int kMinimumAlignment = 16;
    static constexpr size_t kHeaderSpace = 32; // the header rounded up to the minimum alignment

    void* AllocateSlow(size_t size, int alignment);
    void DeallocateSlow(void* pointer);
    void* MoveAllocation(void* pointer, size_t oldSize, size_t size, int alignment);
    static Header* GetHeader(const void* pointer) { return (Header*)((char*)pointer - sizeof(Header)); }
    static size_t HeaderSpace(int alignment) { return AlignUp(sizeof(Header), alignment); }
    char* Top() const { return m_Top; }
    void ReleaseTop();

    char* m_Block;
    char* m_BlockEnd;
    char* m_Top; // the end of the newest allocation, or the block start
    void* m_Last = nullptr;
};

inline void* StackAllocator::AllocateInline(size_t size, int alignment)
{
    if (alignment <= kMinimumAlignment)
    {
        uintptr_t start = AlignUp(reinterpret_cast<uintptr_t>(m_Top), kMinimumAlignment);
        uintptr_t end = reinterpret_cast<uintptr_t>(m_BlockEnd);
        size_t need = AlignUp(size + kHeaderSpace, kMinimumAlignment);
        if (start >= reinterpret_cast<uintptr_t>(m_Block) && start < end && need < end - start && size != 0)
        {
            char* pointer = reinterpret_cast<char*>(start) + kHeaderSpace;
            Header* header = GetHeader(pointer);
            header->sizeAndFreed = size << 1;
            header->previous = m_Last;
            header->start = reinterpret_cast<char*>(start);
            m_Last = pointer;
            m_Top = pointer + size;
            RegisterAllocation(size, sizeof(Header));
            return pointer;
        }
    }
    return AllocateSlow(size, alignment);
}

inline void StackAllocator::DeallocateInline(void* pointer)
{
    if (pointer == m_Last && pointer != nullptr)
    {
        Header* header = GetHeader(pointer);
        void* previous = header->previous;
        if (InBlock(header->start) && (header->sizeAndFreed & 1) == 0 && (previous == nullptr || !IsFreed(previous)))
        {
            RegisterDeallocation(header->sizeAndFreed >> 1, sizeof(Header));
            m_Last = previous;
            // An in-block allocation's predecessor ends at or before its start; alignment gives the same next start.
            m_Top = header->start;
            return;
        }
    }
    DeallocateSlow(pointer);
}
