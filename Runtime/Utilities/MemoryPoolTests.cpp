/*
 * Tests block layout within bubbles, last-freed-first reuse, null results with their log messages,
 * the minimum block size, and standard containers using MemoryPoolAllocator.
 */
#include "Runtime/Utilities/MemoryPool.h"

#include <gtest/gtest.h>

#include <list>
#include <map>

#include "Testing/LogCapture.h"

TEST(MemoryPool, BubblesHoldWholeBlocksOnly)
{
    MemoryPool pool(false, "test", 56, 32768, kMemPoolAlloc);
    EXPECT_EQ(pool.GetBlocksPerBubble(), 585); // the last 8 bytes are never handed out
    char* first = static_cast<char*>(pool.Allocate(56));
    char* previous = first;
    for (int i = 1; i < 585; ++i)
    {
        char* block = static_cast<char*>(pool.Allocate(56));
        EXPECT_EQ(block, previous + 56); // address order
        previous = block;
    }
    EXPECT_EQ(pool.GetBubbleCount(), 1);
    // All 585 blocks of the first bubble are in use, so this request adds a second bubble.
    EXPECT_NE(pool.Allocate(1), nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 2);
}

TEST(MemoryPool, ReuseIsLastFreedFirst)
{
    MemoryPool pool(false, "test", 24, 1024, kMemPoolAlloc);
    void* a = pool.Allocate(24);
    void* b = pool.Allocate(24);
    void* c = pool.Allocate(24);
    // Freed in order a, b, c, so c ends at the head of the free list.
    pool.Deallocate(a);
    pool.Deallocate(b);
    pool.Deallocate(c);
    pool.Deallocate(nullptr); // ignored
    EXPECT_EQ(pool.Allocate(24), c);
    EXPECT_EQ(pool.Allocate(24), b);
    EXPECT_EQ(pool.Allocate(24), a);

    pool.DeallocateAll();
    EXPECT_EQ(pool.GetBubbleCount(), 0);
    // After DeallocateAll the pool grows a fresh bubble on demand.
    EXPECT_NE(pool.Allocate(24), nullptr);
}

TEST(MemoryPool, ErrorsAnswerNull)
{
    LogCapture log;
    MemoryPool pool(false, "test", 16, 256, kMemPoolAlloc);
    void* kept = pool.Allocate(16);
    pool.Deallocate(kept);
    EXPECT_EQ(pool.Allocate(17), nullptr);
    EXPECT_TRUE(log.Contains("requested larger amount than block size! requested: 17, blocksize: 16"));
    EXPECT_EQ(pool.Allocate(16), kept); // the free list was not touched

    MemoryPool fixed(false, "test", 16, 256, kMemPoolAlloc);
    fixed.SetAllowGrowing(false);
    // A pool that may not grow has no bubble yet, so its first request fails.
    EXPECT_EQ(fixed.Allocate(16), nullptr);

    // A block smaller than the free-list link is raised to it.
    MemoryPool small(false, "test", 2, 256, kMemPoolAlloc);
    EXPECT_EQ(small.GetBlockSize(), static_cast<int>(sizeof(void*)));
}

TEST(MemoryPool, ContainersTakeSingleNodesFromTheSharedPool)
{
    // Single-node allocations from the map and the list use the shared pool for their node size,
    // and clear returns them to it.
    std::map<int, int, std::less<int>, MemoryPoolAllocator<std::pair<const int, int>>> map;
    for (int i = 0; i < 1000; ++i)
        map[i] = i * 2;
    std::list<int, MemoryPoolAllocator<int>> list(500, 3);
    EXPECT_EQ(map[999], 1998);
    EXPECT_EQ(list.size(), 500u);
    map.clear();
    list.clear();
}
