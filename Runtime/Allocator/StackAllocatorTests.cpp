/*
 * Exercises StackAllocator through its public calls: release order, heap overflow, reallocation in
 * place and by move, and alignment together with the header queries. The expected byte counts
 * follow from UsedBytes counting only the requested sizes, never headers or padding: 40 plus 24
 * gives 64.
 */
#include "Runtime/Allocator/StackAllocator.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Testing/LogCapture.h"

// Freeing a, which is not the newest, only marks it. Freeing b then unwinds past the marked a, so
// the top returns to the block start and the next 40-byte request gets a's address again.
TEST(StackAllocator, ReleasesInLastInFirstOutOrder)
{
    StackAllocator stack(1024, "ALLOC_TEMP_THREAD");
    void* a = stack.Allocate(40, 16);
    void* b = stack.Allocate(24, 16);
    ASSERT_TRUE(stack.InBlock(a) && stack.InBlock(b));
    EXPECT_EQ(stack.UsedBytes(), 64u);
    EXPECT_EQ(stack.LiveAllocationCount(), 2u);

    stack.Deallocate(a); // not the last: only marked
    EXPECT_TRUE(stack.IsFreed(a));
    EXPECT_EQ(stack.LastAllocation(), b);
    EXPECT_EQ(stack.UsedBytes(), 24u);
    stack.Deallocate(a); // counted once only
    EXPECT_EQ(stack.UsedBytes(), 24u);

    stack.Deallocate(b); // releases both
    EXPECT_EQ(stack.LastAllocation(), nullptr);
    EXPECT_EQ(stack.UsedBytes(), 0u);
    EXPECT_EQ(stack.LiveAllocationCount(), 0u);
    EXPECT_EQ(stack.OverheadBytes(), 0u);
    EXPECT_FALSE(stack.OwnsPointer(a));

    // The space is reused from the start.
    EXPECT_EQ(stack.Allocate(40, 16), a);
}

TEST(StackAllocator, OverflowComesFromTheHeapUntilFreed)
{
    // The 64-byte request takes 96 bytes with its header, so 1000 bytes cannot fit in the 512-byte
    // block and go to the heap.
    StackAllocator stack(512, "ALLOC_TEMP_THREAD");
    void* small = stack.Allocate(64, 16);
    void* big = stack.Allocate(1000, 16);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(stack.InBlock(big));
    EXPECT_TRUE(stack.OwnsPointer(big));
    EXPECT_TRUE(StackAllocator::IsTempPointerOfAnyThread(big));
    void* after = stack.Allocate(8, 16); // the top lies outside the block now
    EXPECT_FALSE(stack.InBlock(after));
    EXPECT_TRUE(stack.OwnsPointer(after));

    stack.Deallocate(after);
    // With both overflow blocks released newest first, the top is back inside the block.
    stack.Deallocate(big);
    EXPECT_FALSE(StackAllocator::IsTempPointerOfAnyThread(big));
    void* again = stack.Allocate(8, 16);
    EXPECT_TRUE(stack.InBlock(again));
    stack.Deallocate(again);
    stack.Deallocate(small);
    EXPECT_EQ(stack.UsedBytes(), 0u);
}

TEST(StackAllocator, Reallocation)
{
    StackAllocator stack(4096, "ALLOC_TEMP_THREAD");
    char* older = static_cast<char*>(stack.Allocate(32, 16));
    char* last = static_cast<char*>(stack.Allocate(32, 16));
    std::memset(older, 'o', 32);
    std::memset(last, 'l', 32);

    // The last allocation grows and shrinks in place.
    EXPECT_EQ(stack.Reallocate(last, 200, 16), last);
    EXPECT_EQ(stack.Reallocate(last, 16, 16), last);
    // 48 is older's 32 plus the 16 that last shrank to.
    EXPECT_EQ(stack.UsedBytes(), 48u);
    EXPECT_EQ(last[15], 'l');

    // An older one moves.
    char* moved = static_cast<char*>(stack.Reallocate(older, 64, 16));
    EXPECT_NE(moved, older);
    EXPECT_EQ(moved[31], 'o');
    EXPECT_TRUE(stack.IsFreed(older));
    // 80 is the moved 64 plus last's 16; the freed older's 32 no longer count.
    EXPECT_EQ(stack.UsedBytes(), 80u);

    // An overflow allocation grows on the heap and stays linked.
    char* overflow = static_cast<char*>(stack.Reallocate(moved, 8000, 16));
    ASSERT_FALSE(stack.InBlock(overflow));
    EXPECT_EQ(overflow[31], 'o');
    // With newest allocated after it, the overflow block is no longer the last, yet it must stay
    // in the chain when grown to 20000.
    char* newest = static_cast<char*>(stack.Allocate(16, 16));
    char* grown = static_cast<char*>(stack.Reallocate(overflow, 20000, 16));
    EXPECT_EQ(grown[31], 'o');
    EXPECT_TRUE(stack.OwnsPointer(grown));
    stack.Deallocate(newest);
    stack.Deallocate(grown);
    stack.Deallocate(last);
    EXPECT_EQ(stack.LastAllocation(), nullptr);
    EXPECT_EQ(stack.UsedBytes(), 0u);
}

TEST(StackAllocator, AlignmentAndHeaderQueries)
{
    StackAllocator stack(8192, "ALLOC_TEMP_THREAD");
    // Alignments of 1, 4 and 16 take the inline 16-byte path; 64 and 256 exceed it and go through
    // AllocateSlow.
    for (int alignment : {1, 4, 16, 64, 256})
    {
        void* pointer = stack.Allocate(10, alignment);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer) % alignment, 0u);
        EXPECT_EQ(stack.BlockSize(pointer), 10u);
        EXPECT_EQ(static_cast<const char*>(stack.BlockHeader(pointer)),
                  static_cast<const char*>(pointer) - sizeof(StackAllocator::Header));
    }
    // ReservedBytes reports the block size whatever is in use.
    EXPECT_EQ(stack.ReservedBytes(), 8192u);
}
