/*
 * Implements the per-thread temporary allocator. Allocations are bumped out of one block from
 * LowLevelAllocator, and each has a header linking it to the previous allocation, so m_Last is
 * always the newest. A request that does not fit goes to the heap under kMemTempOverflow; because
 * m_Top then points past the block, every later allocation overflows too until those are released.
 * Frees out of order only mark the header, and memory is reclaimed when the newest allocation
 * goes, popping any marked ones below it. A process-wide registry of stacks and overflow pointers,
 * guarded by one mutex, lets IsTempPointerOfAnyThread recognise temporary memory from any thread.
 */
#include "Runtime/Allocator/StackAllocator.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/SystemAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Every live stack block and every live overflow allocation, so that temporary memory handed to
// another thread is recognised there instead of being passed to the system heap.
struct TempPointerRegistry
{
    std::mutex mutex;
    std::set<const StackAllocator*, std::less<>, SystemAllocator<const StackAllocator*>> stacks;
    std::set<const void*, std::less<>, SystemAllocator<const void*>> overflow;
};

TempPointerRegistry& Registry()
{
    // Never destroyed: threads may end after static destruction began.
    static TempPointerRegistry* registry = new (std::malloc(sizeof(TempPointerRegistry))) TempPointerRegistry();
    return *registry;
}

void AddOverflow(const void* pointer)
{
    TempPointerRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.overflow.insert(pointer);
}

void RemoveOverflow(const void* pointer)
{
    TempPointerRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.overflow.erase(pointer);
}

} // namespace

StackAllocator::StackAllocator(size_t blockSize, const char* name)
    : BaseAllocator(name)
{
    // If the block cannot be had, m_Block and m_BlockEnd are null and nothing is reserved. Every
    // allocation then fails the range test in AllocateSlow and overflows to the heap.
    m_Block = static_cast<char*>(LowLevelAllocator::Malloc(blockSize));
    m_BlockEnd = m_Block != nullptr ? m_Block + blockSize : nullptr;
    m_Top = m_Block;
    m_ReservedBytes = m_Block != nullptr ? blockSize : 0;
    TempPointerRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Registered under the mutex so that IsTempPointerOfAnyThread on other threads sees this
    // stack.
    registry.stacks.insert(this);
}

StackAllocator::~StackAllocator()
{
    {
        TempPointerRegistry& registry = Registry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        // Unregistered before the block is freed, so addresses later reused from the freed range
        // are not taken for temporary memory.
        registry.stacks.erase(this);
    }
    LowLevelAllocator::Free(m_Block);
}

bool StackAllocator::IsTempPointerOfAnyThread(const void* pointer)
{
    TempPointerRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Overflow pointers are found by exact lookup, and in-block ones by checking each registered
    // stack's address range.
    if (registry.overflow.count(pointer) != 0)
        return true;
    for (const StackAllocator* stack : registry.stacks)
        if (stack->InBlock(pointer))
            return true;
    return false;
}

void* StackAllocator::AllocateSlow(size_t size, int alignment)
{
    alignment = std::max(alignment, kMinimumAlignment);
    size_t headerSpace = HeaderSpace(alignment);
    // Top() is aligned up, and need covers the header space plus size, rounded up to the
    // alignment. The request overflows when start lies outside the block, as it does after any
    // earlier overflow, or when need does not fit strictly inside what remains; an exact fit also
    // overflows.
    uintptr_t start = AlignUp(reinterpret_cast<uintptr_t>(Top()), alignment);
    size_t need = AlignUp(size + headerSpace, alignment);

    char* memory;
    bool overflow = start < reinterpret_cast<uintptr_t>(m_Block) || start >= reinterpret_cast<uintptr_t>(m_BlockEnd) ||
                    need >= reinterpret_cast<uintptr_t>(m_BlockEnd) - start;
    if (overflow)
    {
        memory = static_cast<char*>(AllocateWithLabel(need, alignment, kMemTempOverflow, 0, __FILE__, __LINE__));
        if (memory == nullptr)
            return nullptr;
    }
    else
    {
        memory = reinterpret_cast<char*>(start);
    }

    char* pointer = memory + headerSpace;
    Header* header = GetHeader(pointer);
    // The size sits above bit 0, which holds the freed mark set by DeallocateSlow.
    header->sizeAndFreed = size << 1;
    header->previous = m_Last;
    // start is where the memory begins, before the header space. It tells in-block allocations
    // from overflow ones, and for an overflow it is the address that gets freed.
    header->start = memory;
    m_Last = pointer;
    // m_Top follows the newest allocation even into an overflow block, which keeps later requests
    // overflowing.
    m_Top = pointer + size;
    RegisterAllocation(size, sizeof(Header));
    if (overflow)
        AddOverflow(pointer);
    return pointer;
}

void StackAllocator::ReleaseTop()
{
    // Header fields are read before the overflow memory holding them is freed. With no allocation
    // left, m_Top returns to the block start.
    Header* header = GetHeader(m_Last);
    void* released = m_Last;
    m_Last = header->previous;
    m_Top = m_Last != nullptr ? static_cast<char*>(m_Last) + BlockSize(m_Last) : m_Block;
    if (!InBlock(header->start))
    {
        RemoveOverflow(released);
        DeallocateWithLabel(header->start, kMemTempOverflow);
    }
}

void StackAllocator::DeallocateSlow(void* pointer)
{
    if (pointer == nullptr)
        return;
    Header* header = GetHeader(pointer);
    // Stats are taken out only once per allocation, guarded by the freed bit.
    if ((header->sizeAndFreed & 1) == 0)
        RegisterDeallocation(header->sizeAndFreed >> 1, sizeof(Header));
    // Example: with A, B and C allocated, freeing B only marks it. Freeing C then releases C and
    // the marked B, leaving m_Top at the end of A.
    if (pointer != m_Last)
    {
        header->sizeAndFreed |= 1;
        return;
    }
    ReleaseTop();
    while (m_Last != nullptr && IsFreed(m_Last))
        ReleaseTop();
}

// If the new allocation fails, null is returned and the old one stays intact; only min(oldSize,
// size) bytes are copied.
void* StackAllocator::MoveAllocation(void* pointer, size_t oldSize, size_t size, int alignment)
{
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, pointer, std::min(oldSize, size));
    Deallocate(pointer);
    return moved;
}

void* StackAllocator::Reallocate(void* pointer, size_t size, int alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    alignment = std::max(alignment, kMinimumAlignment);
    Header* header = GetHeader(pointer);
    size_t oldSize = header->sizeAndFreed >> 1;

    if (InBlock(pointer))
    {
        uintptr_t alignedTop = AlignUp(reinterpret_cast<uintptr_t>(Top()), alignment);
        uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_BlockEnd);
        // Resizes in place only when this is the newest allocation, it already meets the
        // alignment, and the new size fits between it and the block end. The stats are then
        // adjusted directly by the difference in size.
        if (pointer == m_Last && reinterpret_cast<uintptr_t>(pointer) % alignment == 0 && alignedTop <= blockEnd &&
            size < oldSize + (blockEnd - alignedTop))
        {
            header->sizeAndFreed = size << 1;
            m_Top = static_cast<char*>(pointer) + size;
            m_UsedBytes = m_UsedBytes - oldSize + size;
            m_PeakUsedBytes = std::max(m_PeakUsedBytes, m_UsedBytes);
            return pointer;
        }
        return MoveAllocation(pointer, oldSize, size, alignment);
    }

    // An overflow allocation: grow its heap block, keeping the header space it was made with.
    char* oldStart = header->start;
    size_t headerSpace = static_cast<char*>(pointer) - oldStart;
    // A new alignment with a different header space would put the header at the wrong offset after
    // an in-place heap resize, so the allocation is moved instead.
    if (headerSpace != HeaderSpace(alignment))
        return MoveAllocation(pointer, oldSize, size, alignment);
    char* start = static_cast<char*>(ReallocateWithLabel(oldStart, AlignUp(size + headerSpace, alignment), alignment,
                                                         kMemTempOverflow, 0, __FILE__, __LINE__));
    if (start == nullptr)
        return nullptr;
    char* moved = start + headerSpace;
    Header* movedHeader = GetHeader(moved);
    // The freed bit is kept from the old header, which realloc carried along with the data.
    movedHeader->sizeAndFreed = (size << 1) | (movedHeader->sizeAndFreed & 1);
    movedHeader->start = start;

    // When the heap block moved, the registry entry must point at the new address, and so must the
    // previous link of the next newer allocation, or m_Last; failing to find that link is fatal.
    if (moved != pointer)
    {
        RemoveOverflow(pointer);
        AddOverflow(moved);
        bool relinked = false;
        if (m_Last == pointer)
        {
            m_Last = moved;
            relinked = true;
        }
        else
        {
            for (void* newer = m_Last; newer != nullptr; newer = GetHeader(newer)->previous)
            {
                if (GetHeader(newer)->previous == pointer)
                {
                    GetHeader(newer)->previous = moved;
                    relinked = true;
                    break;
                }
            }
        }
        if (!relinked)
            LogMessageWithLocation("Allocation no found in temp allocation list", 0, __FILE__, __LINE__,
                                   LogMode::kFatal, 0, 0);
    }
    // Only the newest allocation moves m_Top.
    if (m_Last == moved)
        m_Top = moved + size;
    m_UsedBytes = m_UsedBytes - oldSize + size;
    m_PeakUsedBytes = std::max(m_PeakUsedBytes, m_UsedBytes);
    return moved;
}

bool StackAllocator::OwnsPointer(const void* pointer)
{
    // An empty stack owns nothing, even inside its block. Overflow allocations are always newer
    // than every in-block one, so the walk from m_Last can stop at the first in-block allocation.
    if (m_Last == nullptr)
        return false;
    if (InBlock(pointer))
        return true;
    for (void* allocation = m_Last; allocation != nullptr; allocation = GetHeader(allocation)->previous)
    {
        if (InBlock(allocation))
            return false;
        if (allocation == pointer)
            return true;
    }
    return false;
}
