/*
 * Implements the default heap. Each block comes from the low-level allocator with room for
 * alignment padding and an 8-byte header recording size, alignment, allocator identifier and
 * whether there is a padding offset. Every returned pointer is also recorded in an address-keyed
 * radix tree, so OwnsPointer can answer without reading the block. Allocate writes the block and
 * then registers it under the mutex, Deallocate reads the header, unregisters and frees, and
 * Reallocate rebuilds the block after a low-level realloc. Table nodes are booked as overhead
 * through the change value each table call reports.
 */
#include "Runtime/Allocator/DefaultAllocator.h"

#include <cstring>

#include "Runtime/Allocator/LowLevelAllocator.h"

// ---- ownership table -------------------------------------------------------------------------

template <class LLAlloc> PointerOwnershipTable<LLAlloc>::~PointerOwnershipTable()
{
    for (int r = 0; r < m_RootCount; ++r)
    {
        Level1* l1 = m_Roots[r].node;
        for (Level2* l2 : l1->children)
        {
            if (l2 == nullptr)
                continue;
            for (Level3* l3 : l2->children)
            {
                if (l3 == nullptr)
                    continue;
                for (Level4* l4 : l3->children)
                    LLAlloc::Free(l4);
                LLAlloc::Free(l3);
            }
            LLAlloc::Free(l2);
        }
        LLAlloc::Free(l1);
    }
    LLAlloc::Free(m_Roots);
}

template <class LLAlloc>
typename PointerOwnershipTable<LLAlloc>::Level1* PointerOwnershipTable<LLAlloc>::FindRoot(UInt32 high) const
{
    for (int r = 0; r < m_RootCount; ++r)
        if (m_Roots[r].high == high)
            return m_Roots[r].node;
    return nullptr;
}

namespace
{
template <class LLAlloc, class Parent, class Child>
Child* GetOrCreateChildNode(Parent* parent, Child*& slot, long& overheadChange)
{
    // A new node comes zeroed from Calloc, so its children are null and its count is zero. Only
    // then is the parent's count of live children raised, and Remove relies on that count to see
    // when a parent becomes empty.
    if (slot != nullptr)
        return slot;
    slot = static_cast<Child*>(LLAlloc::Calloc(1, sizeof(Child)));
    if (slot == nullptr)
        return nullptr;
    overheadChange += sizeof(Child);
    ++parent->count;
    return slot;
}
} // namespace

template <class LLAlloc> bool PointerOwnershipTable<LLAlloc>::Insert(const void* pointer, long& overheadChange)
{
    // For example, the low half 0x12345670 gives Level1 slot 9 (bits 31..25), Level2 slot 13 (bits
    // 24..18), Level3 slot 2 (bits 17..13), word 44 (bits 12..7) and bit 28 (bits 6..2). Each
    // Level4 therefore covers 8 KiB, and pointers that differ only in their two lowest bits share
    // one bit.
    UInt64 address = reinterpret_cast<uintptr_t>(pointer);
    UInt32 high = static_cast<UInt32>(address >> 32);
    UInt32 low = static_cast<UInt32>(address);

    Level1* l1 = FindRoot(high);
    if (l1 == nullptr)
    {
        if (m_RootCount == m_RootCapacity)
        {
            // The root array grows 4, 8, 16 and so on. Only the added entries count as overhead,
            // and Remove never shrinks the array.
            int capacity = m_RootCapacity == 0 ? 4 : m_RootCapacity * 2;
            Root* roots = static_cast<Root*>(LLAlloc::Realloc(m_Roots, capacity * sizeof(Root)));
            if (roots == nullptr)
                return false;
            overheadChange += long(capacity - m_RootCapacity) * long(sizeof(Root));
            m_Roots = roots;
            m_RootCapacity = capacity;
        }
        l1 = static_cast<Level1*>(LLAlloc::Calloc(1, sizeof(Level1)));
        if (l1 == nullptr)
            return false;
        overheadChange += sizeof(Level1);
        m_Roots[m_RootCount++] = Root{high, l1};
    }

    Level2* l2 = GetOrCreateChildNode<LLAlloc>(l1, l1->children[(low >> 25) & 127], overheadChange);
    Level3* l3 =
        l2 != nullptr ? GetOrCreateChildNode<LLAlloc>(l2, l2->children[(low >> 18) & 127], overheadChange) : nullptr;
    Level4* l4 =
        l3 != nullptr ? GetOrCreateChildNode<LLAlloc>(l3, l3->children[(low >> 13) & 31], overheadChange) : nullptr;
    if (l4 == nullptr)
        return false;
    UInt32& word = l4->bits[(low >> 7) & 63];
    UInt32 bit = 1u << ((low >> 2) & 31);
    // Inserting a pointer that is already present leaves the count alone, so a leaf's count equals
    // its number of set bits.
    if ((word & bit) == 0)
    {
        word |= bit;
        ++l4->count;
    }
    return true;
}

template <class LLAlloc> void PointerOwnershipTable<LLAlloc>::Remove(const void* pointer, long& overheadChange)
{
    UInt64 address = reinterpret_cast<uintptr_t>(pointer);
    UInt32 high = static_cast<UInt32>(address >> 32);
    UInt32 low = static_cast<UInt32>(address);

    int rootIndex = -1;
    for (int r = 0; r < m_RootCount; ++r)
        if (m_Roots[r].high == high)
            rootIndex = r;
    if (rootIndex < 0)
        return;
    Level1* l1 = m_Roots[rootIndex].node;
    Level2*& l2 = l1->children[(low >> 25) & 127];
    if (l2 == nullptr)
        return;
    Level3*& l3 = l2->children[(low >> 18) & 127];
    if (l3 == nullptr)
        return;
    Level4*& l4 = l3->children[(low >> 13) & 31];
    if (l4 == nullptr)
        return;
    UInt32& word = l4->bits[(low >> 7) & 63];
    UInt32 bit = 1u << ((low >> 2) & 31);
    // An absent pointer returns here, before any count changes, so removing an unknown or already
    // removed pointer changes nothing.
    if ((word & bit) == 0)
        return;
    word &= ~bit;

    // Free the nodes that became empty, bottom up.
    if (--l4->count != 0)
        return;
    // The slot is cleared through the reference, so later walks see null rather than freed memory.
    // The same emptiness check then repeats one level up.
    LLAlloc::Free(l4);
    l4 = nullptr;
    overheadChange -= sizeof(Level4);
    if (--l3->count != 0)
        return;
    LLAlloc::Free(l3);
    l3 = nullptr;
    overheadChange -= sizeof(Level3);
    if (--l2->count != 0)
        return;
    LLAlloc::Free(l2);
    l2 = nullptr;
    overheadChange -= sizeof(Level2);
    if (--l1->count != 0)
        return;
    LLAlloc::Free(l1);
    overheadChange -= sizeof(Level1);
    // The emptied root is overwritten by the last root, so root order is not kept.
    m_Roots[rootIndex] = m_Roots[--m_RootCount];
}

template <class LLAlloc> bool PointerOwnershipTable<LLAlloc>::Contains(const void* pointer) const
{
    UInt64 address = reinterpret_cast<uintptr_t>(pointer);
    UInt32 low = static_cast<UInt32>(address);
    const Level1* l1 = FindRoot(static_cast<UInt32>(address >> 32));
    if (l1 == nullptr)
        return false;
    const Level2* l2 = l1->children[(low >> 25) & 127];
    if (l2 == nullptr)
        return false;
    const Level3* l3 = l2->children[(low >> 18) & 127];
    if (l3 == nullptr)
        return false;
    const Level4* l4 = l3->children[(low >> 13) & 31];
    if (l4 == nullptr)
        return false;
    return (l4->bits[(low >> 7) & 63] >> ((low >> 2) & 31)) & 1;
}

// ---- default allocator -----------------------------------------------------------------------

namespace
{
// Finds the smallest exponent with 1 << result >= value: 1 gives 0, 16 gives 4 and 4096 gives 12.
int Log2(int value)
{
    int result = 0;
    while ((1 << result) < value)
        ++result;
    return result;
}
} // namespace

// A clear low bit in sizeLow means the block starts right after the header. Otherwise the padding
// length is in the 16-bit word just below the header.
template <class LLAlloc> size_t VezudDefaultAllocator<LLAlloc>::OffsetOf(const void* pointer)
{
    const Header* header = GetHeader(pointer);
    if ((header->sizeLow & 1) == 0)
        return 0;
    return *reinterpret_cast<const UInt16*>((const char*)header - sizeof(UInt16));
}

template <class LLAlloc> size_t VezudDefaultAllocator<LLAlloc>::BlockSize(const void* pointer) const
{
    const Header* header = GetHeader(pointer);
    // sizeLow holds bits 0..14 of the size above its flag bit, and sizeHigh holds bits 15..30. For
    // example, 40000 is stored as sizeHigh 1 and sizeLow 0x3880 plus the flag, and is read back as
    // 32768 | 7232.
    return (size_t(header->sizeHigh) << 15) | (header->sizeLow >> 1);
}

template <class LLAlloc> void* VezudDefaultAllocator<LLAlloc>::WriteBlock(char* raw, size_t size, int alignment)
{
    uintptr_t mask = uintptr_t(alignment) - 1;
    // The padding puts the user pointer on the next multiple of alignment after raw + 7, which
    // leaves 8 bytes for the header. With raw at 0x1010 and alignment 64, (0x1017 & 63) = 23, so
    // the offset is 40 and the pointer is 0x1040. The offset never exceeds alignment - 1, which is
    // why callers request size + alignment + 7 bytes.
    size_t offset = alignment - 1 - ((reinterpret_cast<uintptr_t>(raw) + 7) & mask);
    char* pointer = raw + offset + sizeof(Header);
    Header* header = GetHeader(pointer);
    header->sizeLow = static_cast<UInt16>((size << 1) | (offset != 0 ? 1 : 0));
    header->sizeHigh = static_cast<UInt16>(size >> 15);
    header->identifier = static_cast<UInt16>(m_Identifier);
    // The 4-bit field holds log2 of the alignment, so AlignmentOf can only give back alignments up
    // to 32768. The marker occupies the bits above.
    header->alignmentAndMarker = static_cast<UInt16>(Log2(alignment) | (kHeaderMarker << 4));
    // The low-level prefix lies before raw, so an offset of 1 still has room for this word.
    if (offset != 0)
        *reinterpret_cast<UInt16*>((char*)header - sizeof(UInt16)) = static_cast<UInt16>(offset);
    return pointer;
}

template <class LLAlloc> bool VezudDefaultAllocator<LLAlloc>::Track(void* pointer, size_t size, int alignment)
{
    long tableChange = 0;
    bool inserted = m_Owned.Insert(pointer, tableChange);
    m_OverheadBytes += tableChange;
    if (!inserted)
        return false;
    // The overhead per block is the alignment + 7 bytes of slack requested beyond size, the same
    // amount Untrack subtracts.
    RegisterAllocation(size, alignment + 7);
    return true;
}

template <class LLAlloc> void VezudDefaultAllocator<LLAlloc>::Untrack(void* pointer, size_t size, int alignment)
{
    long tableChange = 0;
    m_Owned.Remove(pointer, tableChange);
    RegisterDeallocation(size, alignment + 7);
    m_OverheadBytes += tableChange;
}

template <class LLAlloc> void* VezudDefaultAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    // The upper limit is the largest size the 31 header size bits can hold.
    if (size == 0 || size > kMaxBlockSize)
        return nullptr;
    if (alignment < 1)
        alignment = 1;
    char* raw = static_cast<char*>(LLAlloc::Malloc(size + alignment + 7));
    if (raw == nullptr)
        return nullptr;
    void* pointer = WriteBlock(raw, size, alignment);
    {
        Mutex::AutoLock lock(m_Mutex);
        if (Track(pointer, size, alignment))
            return pointer;
    }
    // No memory for the ownership table: an unregistered block could never be freed correctly.
    LLAlloc::Free(raw);
    return nullptr;
}

template <class LLAlloc> void VezudDefaultAllocator<LLAlloc>::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    // The header lies inside the raw block, so its fields must be read before the block is freed.
    size_t size = BlockSize(pointer);
    int alignment = AlignmentOf(GetHeader(pointer));
    char* raw = RawBlockOf(pointer);
    {
        Mutex::AutoLock lock(m_Mutex);
        Untrack(pointer, size, alignment);
    }
    LLAlloc::Free(raw);
}

template <class LLAlloc> void* VezudDefaultAllocator<LLAlloc>::Reallocate(void* pointer, size_t size, int alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (size == 0 || size > kMaxBlockSize)
        return nullptr;
    if (alignment < 1)
        alignment = 1;

    // The lock covers the whole rebuild: the header reads, the table update and the fallback
    // Allocate, which takes this mutex again.
    Mutex::AutoLock lock(m_Mutex);
    size_t oldSize = BlockSize(pointer);
    int oldAlignment = AlignmentOf(GetHeader(pointer));
    size_t oldOffset = OffsetOf(pointer);
    char* oldRaw = RawBlockOf(pointer);

    // A smaller alignment can shrink the block below where the kept bytes still lie; keep room to move them.
    size_t keep = size < oldSize ? size : oldSize;
    size_t blockSize = size + alignment + 7;
    // For example, a 64-byte block moving from alignment 1024 at offset 1000 to alignment 4 would
    // ask for only 75 bytes. Its data ends at 1000 + 8 + 64 = 1072, so 1072 bytes are requested
    // instead.
    if (oldOffset + sizeof(Header) + keep > blockSize)
        blockSize = oldOffset + sizeof(Header) + keep;
    char* raw = static_cast<char*>(LLAlloc::Realloc(oldRaw, blockSize));
    if (raw == nullptr)
        return nullptr;
    // The table uses the old address only as a key, so removal works even after Realloc has moved
    // the memory.
    Untrack(pointer, oldSize, oldAlignment);

    uintptr_t mask = uintptr_t(alignment) - 1;
    size_t offset = alignment - 1 - ((reinterpret_cast<uintptr_t>(raw) + 7) & mask);
    // Realloc keeps the bytes at the same distance from raw, so the kept data still starts at
    // oldOffset + header. It must be shifted when the new alignment gives a different offset, and
    // memmove handles the overlap.
    if (offset != oldOffset)
    {
        std::memmove(raw + offset + sizeof(Header), raw + oldOffset + sizeof(Header), keep);
    }
    void* result = WriteBlock(raw, size, alignment);
    if (Track(result, size, alignment))
        return result;
    // No memory for the ownership table: move the data into a block that could be registered.
    void* fresh = Allocate(size, alignment);
    if (fresh != nullptr)
        std::memcpy(fresh, result, size);
    LLAlloc::Free(raw);
    return fresh;
}

template <class LLAlloc> bool VezudDefaultAllocator<LLAlloc>::OwnsPointer(const void* pointer)
{
    Mutex::AutoLock lock(m_Mutex);
    // The answer comes from the table alone, so any address can be asked about without touching
    // its memory.
    return m_Owned.Contains(pointer);
}

template class PointerOwnershipTable<LowLevelAllocator>;
template class VezudDefaultAllocator<LowLevelAllocator>;
