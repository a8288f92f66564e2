/*
 * Implements a fixed-block pool. Blocks are carved from bubbles and free blocks form a singly
 * linked list stored in their own first bytes: Allocate pops the head and Deallocate pushes onto
 * it. A bubble is added only when the free list is empty, and bubble pointers are kept in a
 * growing array so DeallocateAll and the destructor can return them. Shared node pools, one per
 * node size and label, wrap a pool with its own mutex.
 */
#include "Runtime/Utilities/MemoryPool.h"

#include <cstring>
#include <map>
#include <utility>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The first bytes of a free block hold the next free block.
void* NextFree(void* block)
{
    void* next;
    // memcpy lets the link sit at any block address, whatever the block size.
    std::memcpy(&next, block, sizeof(next));
    return next;
}

void SetNextFree(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(next));
}

// A block must hold the free-list link (4 bytes on the device, a pointer here).
constexpr int kMinimumBlockSize = sizeof(void*) > 4 ? static_cast<int>(sizeof(void*)) : 4;
} // namespace

MemoryPool::MemoryPool(bool, const char*, int blockSize, int bubbleSize, MemoryLabel label)
    : m_BlockSize(blockSize < kMinimumBlockSize ? kMinimumBlockSize : blockSize)
    , m_BubbleSize(bubbleSize)
    , m_BlocksPerBubble(0)
    , m_Bubbles(nullptr)
    , m_BubbleCount(0)
    , m_BubbleCapacity(0)
    , m_FreeList(nullptr)
    , m_AllowGrowing(true)
    , m_Label(label)
{
    // Only whole blocks fit: 32768 / 56 gives 585 blocks and 8 unused bytes; a bubble size of 0 or
    // less gives 0 blocks, and the pool then never grows.
    m_BlocksPerBubble = m_BubbleSize > 0 ? m_BubbleSize / m_BlockSize : 0;
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
    DeallocateWithLabel(m_Bubbles, m_Label);
    m_Bubbles = nullptr;
}

void* MemoryPool::Allocate(size_t requested)
{
    if (requested > static_cast<size_t>(m_BlockSize))
    {
        ErrorString(Format("requested larger amount than block size! requested: %d, blocksize: %d",
                           static_cast<int>(requested), m_BlockSize));
        return nullptr;
    }
    // If growing is disabled, a bubble holds no blocks, or memory runs out, the free list stays
    // empty and null is returned.
    if (m_FreeList == nullptr)
        AllocNewBubble();
    if (m_FreeList == nullptr)
        return nullptr;
    void* block = m_FreeList;
    m_FreeList = NextFree(block);
    return block;
}

void MemoryPool::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    // Freed blocks go on the head, so the next Allocate returns the most recently freed one.
    SetNextFree(pointer, m_FreeList);
    m_FreeList = pointer;
}

void MemoryPool::DeallocateAll()
{
    for (int i = 0; i < m_BubbleCount; ++i)
        DeallocateWithLabel(m_Bubbles[i], m_Label);
    // The bubble array and its capacity are kept for reuse; only the destructor frees the array.
    m_BubbleCount = 0;
    m_FreeList = nullptr;
}

void MemoryPool::AllocNewBubble()
{
    if (!m_AllowGrowing || m_BlocksPerBubble <= 0)
        return;
    char* bubble = static_cast<char*>(
        AllocateWithLabel(m_BubbleSize, 16, m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (bubble == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    if (m_BubbleCount == m_BubbleCapacity)
    {
        // Slots double from 1: 1, 2, 4, 8.
        int capacity = m_BubbleCapacity == 0 ? 1 : m_BubbleCapacity * 2;
        void** bubbles =
            static_cast<void**>(ReallocateWithLabel(m_Bubbles, sizeof(void*) * capacity, 16, m_Label,
                                                    kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (bubbles == nullptr)
        {
            // The new bubble is released when it cannot be recorded, so every live bubble stays
            // reachable for DeallocateAll.
            DeallocateWithLabel(bubble, m_Label);
            ErrorString("out of memory!");
            return;
        }
        m_Bubbles = bubbles;
        m_BubbleCapacity = capacity;
    }
    m_Bubbles[m_BubbleCount++] = bubble;

    // Threaded in address order; the last block links to the former head.
    for (int i = 0; i < m_BlocksPerBubble - 1; ++i)
        SetNextFree(bubble + i * m_BlockSize, bubble + (i + 1) * m_BlockSize);
    // AllocNewBubble is called only with an empty free list, so the last block's link is null.
    SetNextFree(bubble + (m_BlocksPerBubble - 1) * m_BlockSize, m_FreeList);
    m_FreeList = bubble;
}

struct NodePool
{
    NodePool(size_t nodeSize, MemoryLabel label)
        : pool(true, "mempoolalloc", static_cast<int>(nodeSize), 32768, label)
    {
    }
    Mutex mutex;
    MemoryPool pool;
};

NodePool* GetNodePool(size_t nodeSize, MemoryLabel label)
{
    // Never freed: containers with static storage may release nodes during shutdown.
    typedef std::pair<size_t, MemoryLabel> Key;
    static Mutex* s_Mutex = new Mutex();
    static std::map<Key, NodePool*>* s_Pools = new std::map<Key, NodePool*>();
    Mutex::AutoLock lock(*s_Mutex);
    // The first lookup inserts a null entry that is filled in below, so each size and label pair
    // gets exactly one pool.
    NodePool*& pool = (*s_Pools)[Key(nodeSize, label)];
    if (pool == nullptr)
        pool = VEZUD_NEW(NodePool, label)(nodeSize, label);
    return pool;
}

void* AllocateFromNodePool(NodePool* pool, size_t nodeSize)
{
    Mutex::AutoLock lock(pool->mutex);
    return pool->pool.Allocate(nodeSize);
}

void DeallocateToNodePool(NodePool* pool, void* pointer)
{
    Mutex::AutoLock lock(pool->mutex);
    pool->pool.Deallocate(pointer);
}

MemoryPool& GetNodePoolMemoryPool(NodePool* pool)
{
    return pool->pool;
}
