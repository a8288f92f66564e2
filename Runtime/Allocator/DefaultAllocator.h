#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

// Ownership of live pointers by address: the high 32 bits pick a root, four levels of nodes
// cover the low 32 bits down to a bit per 4-byte granule. Pointers that differ only in their
// high bits never alias.
template <class LLAlloc> class PointerOwnershipTable
{
public:
    PointerOwnershipTable() = default;
    ~PointerOwnershipTable();
    PointerOwnershipTable(const PointerOwnershipTable&) = delete;
    PointerOwnershipTable& operator=(const PointerOwnershipTable&) = delete;

    // Both answer the change in bookkeeping bytes (nodes created or freed); false when out of memory.
    bool Insert(const void* pointer, long& overheadChange);
    void Remove(const void* pointer, long& overheadChange);
    bool Contains(const void* pointer) const;

private:
    struct Level4
    {
        UInt32 count;
        UInt32 bits[64];
    };
    struct Level3
    {
        UInt32 count;
        Level4* children[32];
    };
    struct Level2
    {
        UInt32 count;
        Level3* children[128];
    };
    struct Level1
    {
        UInt32 count;
        Level2* children[128];
    };
    struct Root
    {
        UInt32 high;
        Level1* node;
    };

    Level1* FindRoot(UInt32 high) const;

    Root* m_Roots = nullptr;
    int m_RootCount = 0;
    int m_RootCapacity = 0;
};

// The default heap: an 8-byte header before every block, counters and an ownership table under a recursive mutex.
template <class LLAlloc> class VezudDefaultAllocator : public BaseAllocator
{
public:
    explicit VezudDefaultAllocator(const char* name)
        : BaseAllocator(name)
    {
    }

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* pointer, size_t size, int alignment) override;
    void Deallocate(void* pointer) override;
    bool OwnsPointer(const void* pointer) override;
    size_t BlockSize(const void* pointer) const override;
    const void* BlockHeader(const void* pointer) const override { return pointer; }

    // Largest block the header can describe.
    static constexpr size_t kMaxBlockSize = (size_t(1) << 31) - 1;
    static constexpr UInt16 kHeaderMarker = 0xDF;

private:
    struct Header
    {
        UInt16 sizeLow;  // (size << 1) | has-offset
        UInt16 sizeHigh; // size >> 15
        UInt16 identifier;
        UInt16 alignmentAndMarker; // log2(alignment) | marker << 4
    };

    static Header* GetHeader(const void* pointer) { return (Header*)((char*)pointer - sizeof(Header)); }
    static int AlignmentOf(const Header* header) { return 1 << (header->alignmentAndMarker & 15); }
    static size_t OffsetOf(const void* pointer);
    static char* RawBlockOf(void* pointer) { return (char*)pointer - sizeof(Header) - OffsetOf(pointer); }
    void* WriteBlock(char* raw, size_t size, int alignment);
    bool Track(void* pointer, size_t size, int alignment);
    void Untrack(void* pointer, size_t size, int alignment);

    Mutex m_Mutex;
    PointerOwnershipTable<LLAlloc> m_Owned;
};

struct LowLevelAllocator;
extern template class VezudDefaultAllocator<LowLevelAllocator>;
typedef VezudDefaultAllocator<LowLevelAllocator> DefaultAllocator;
