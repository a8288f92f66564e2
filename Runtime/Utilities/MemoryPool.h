#pragma once

#include <cstddef>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/Types.h"

// Fixed-size blocks carved from large allocations ("bubbles"). Blocks go back on the free list and are
// reused last-freed-first; memory returns to the system only when the pool is cleared or destroyed.
// No internal lock: one thread uses a pool, or its owner locks around it.
class MemoryPool
{
public:
    MemoryPool(bool threadSafe, const char* name, int blockSize, int bubbleSize, MemoryLabel label = kMemPoolAlloc);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // Null (and an error in the log) for a request above the block size or when no memory is left.
    void* Allocate(size_t requested);
    void* Allocate() { return Allocate(static_cast<size_t>(m_BlockSize)); }
    void Deallocate(void* pointer);
    // Every block handed out becomes invalid.
    void DeallocateAll();

    int GetBlockSize() const { return m_BlockSize; }
    int GetBubbleSize() const { return m_BubbleSize; }
    int GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    int GetBubbleCount() const { return m_BubbleCount; }
    void SetAllowGrowing(bool allow) { m_AllowGrowing = allow; }

private:
    void AllocNewBubble();

    int m_BlockSize;
    int m_BubbleSize;
    int m_BlocksPerBubble;
    void** m_Bubbles;
    int m_BubbleCount;
    int m_BubbleCapacity;
    void* m_FreeList;
    bool m_AllowGrowing;
    MemoryLabel m_Label;
};

// The process-wide pools for nodes of one size, created on first use and kept until exit. Containers on
// any thread share them, so each is used under its own lock.
struct NodePool;
NodePool* GetNodePool(size_t nodeSize, MemoryLabel label);
void* AllocateFromNodePool(NodePool* pool, size_t nodeSize);
void DeallocateToNodePool(NodePool* pool, void* pointer);
MemoryPool& GetNodePoolMemoryPool(NodePool* pool);

// Container allocator: single-node requests come from the pool of that node size, the rest from the
// general allocator under the same label.
template <class T, MemoryLabel Label = kMemPoolAlloc> class MemoryPoolAllocator
{
public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;

    template <class U> struct rebind
    {
        typedef MemoryPoolAllocator<U, Label> other;
    };

    MemoryPoolAllocator() = default;
    template <class U> MemoryPoolAllocator(const MemoryPoolAllocator<U, Label>&) {}

    T* allocate(size_t count, const void* = nullptr)
    {
        void* memory = count == 1 ? AllocateFromNodePool(Pool(), sizeof(T))
                                  : AllocateWithLabel(count * sizeof(T), 16, Label, 0, __FILE__, __LINE__);
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* pointer, size_t count)
    {
        if (count == 1)
            DeallocateToNodePool(Pool(), pointer);
        else
            DeallocateWithLabel(pointer, Label);
    }

    static NodePool* Pool()
    {
        static NodePool* s_Pool = GetNodePool(sizeof(T), Label);
        return s_Pool;
    }

    template <class U> bool operator==(const MemoryPoolAllocator<U, Label>&) const { return true; }
    template <class U> bool operator!=(const MemoryPoolAllocator<U, Label>&) const { return false; }
};
