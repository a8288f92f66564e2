/*
 * Exercises the default heap through its public interface. It checks alignment, recorded size,
 * ownership and counters over many sizes and alignments, that Reallocate keeps data while the
 * alignment changes, and that the ownership table separates addresses sharing their low 32 bits.
 */
#include "Runtime/Allocator/DefaultAllocator.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Allocator/LowLevelAllocator.h"

TEST(DefaultAllocator, BlocksAreAlignedCountedAndHeadered)
{
    DefaultAllocator allocator("ALLOC_TEST");
    // Each block is freed before the next one is made, so UsedBytes and the live count are checked
    // against a single block.
    for (int alignment : {1, 2, 4, 8, 16, 32, 64, 4096})
    {
        for (size_t size : {size_t(1), size_t(7), size_t(100), size_t(40000)})
        {
            void* pointer = allocator.Allocate(size, alignment);
            ASSERT_NE(pointer, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer) % alignment, 0u);
            EXPECT_EQ(allocator.BlockSize(pointer), size);
            EXPECT_TRUE(allocator.OwnsPointer(pointer));
            EXPECT_EQ(allocator.UsedBytes(), size);
            EXPECT_EQ(allocator.LiveAllocationCount(), 1u);
            std::memset(pointer, 0xab, size);
            allocator.Deallocate(pointer);
            EXPECT_FALSE(allocator.OwnsPointer(pointer));
            EXPECT_EQ(allocator.UsedBytes(), 0u);
            // The bound of 64 is the root array left after the first insert: four Root entries of
            // 16 bytes each on a 64-bit build.
            EXPECT_LE(allocator.OverheadBytes(), 64u); // every table node freed again; the root array stays
        }
    }
    EXPECT_EQ(allocator.PeakUsedBytes(), 40000u);
    EXPECT_EQ(allocator.Allocate(0, 16), nullptr);
}

TEST(DefaultAllocator, ReallocationKeepsDataAcrossAlignmentChanges)
{
    DefaultAllocator allocator("ALLOC_TEST");
    unsigned char* pointer = static_cast<unsigned char*>(allocator.Allocate(64, 256));
    for (int i = 0; i < 64; ++i)
        pointer[i] = static_cast<unsigned char>(i);
    // Mixing smaller and larger alignments changes the header offset, so Reallocate must shift the
    // kept bytes, including on the drop from 256 to 4.
    for (int alignment : {4, 128, 16, 1024, 8})
    {
        unsigned char* moved = static_cast<unsigned char*>(allocator.Reallocate(pointer, 64, alignment));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % alignment, 0u);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(moved[i], i) << "alignment " << alignment;
        if (moved != pointer)
        {
            EXPECT_FALSE(allocator.OwnsPointer(pointer));
        }
        EXPECT_TRUE(allocator.OwnsPointer(moved));
        pointer = moved;
    }
    // Growing to 1 MiB keeps the first 64 bytes, and the used byte count is replaced rather than
    // added to.
    pointer = static_cast<unsigned char*>(allocator.Reallocate(pointer, 1 << 20, 16));
    EXPECT_EQ(pointer[63], 63);
    EXPECT_EQ(allocator.UsedBytes(), size_t(1) << 20);
    EXPECT_EQ(allocator.LiveAllocationCount(), 1u);
    allocator.Deallocate(pointer);
    EXPECT_EQ(allocator.UsedBytes(), 0u);
    EXPECT_LE(allocator.OverheadBytes(), 64u);
}

TEST(PointerOwnershipTable, HighAddressBitsNeverAlias)
{
    PointerOwnershipTable<LowLevelAllocator> table;
    long overhead = 0;
    // All three share the low half 0x12345670 and differ only in the high 32 bits, so only the
    // root lookup tells them apart.
    const void* low = reinterpret_cast<const void*>(uintptr_t(0x0000000012345670ull));
    const void* high = reinterpret_cast<const void*>(uintptr_t(0x0000556612345670ull));
    const void* higher = reinterpret_cast<const void*>(uintptr_t(0x00007f0012345670ull));
    ASSERT_TRUE(table.Insert(low, overhead));
    EXPECT_TRUE(table.Contains(low));
    EXPECT_FALSE(table.Contains(high));
    EXPECT_FALSE(table.Contains(higher));
    ASSERT_TRUE(table.Insert(high, overhead));
    EXPECT_TRUE(table.Contains(high));
    table.Remove(low, overhead);
    EXPECT_FALSE(table.Contains(low));
    EXPECT_TRUE(table.Contains(high));
    // Neighbouring granules within one node.
    const void* next = reinterpret_cast<const void*>(uintptr_t(0x0000556612345674ull));
    EXPECT_FALSE(table.Contains(next));
    table.Remove(next, overhead); // not present: nothing changes
    EXPECT_TRUE(table.Contains(high));
    table.Remove(high, overhead);
    EXPECT_FALSE(table.Contains(high));
    // Only the root array stays allocated.
    EXPECT_LE(overhead, 64);
}
