/*
 * Google Test cases that pin the runtime's allocation behaviour: the label name table, the six
 * registered allocators and the labels each serves, and how temporary labels move between the
 * thread stack and the default heap. Further cases check that zero-size requests differ between
 * AllocateWithLabel and global new, and that the new/delete allocator recognises its blocks by
 * tag. They also check that frees under the wrong label still reach the owning allocator, that
 * temporary memory touched from another thread is logged and left alone, and the exact shape of
 * the out-of-memory report. ScopedTempAllocator's stack allocator is destroyed when its scope
 * ends, so later tests see the thread without one.
 */
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "Runtime/Allocator/NewDeleteAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Threads/Thread.h"
#include "Testing/LogCapture.h"

namespace
{
// Gives the test's thread a temporary stack allocator for its duration.
struct ScopedTempAllocator
{
    explicit ScopedTempAllocator(size_t size = 0x4000) { GetMemoryManager().CreateThreadTempAllocator(size); }
    ~ScopedTempAllocator() { GetMemoryManager().DestroyThreadTempAllocator(); }
};

// Yields "(none)" when no allocator serves the label, as for 147, which lies past the label table.
const char* AllocatorNameForLabel(MemoryLabel label)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocatorForLabel(label);
    return allocator != nullptr ? allocator->Name() : "(none)";
}
} // namespace

// Spot-checks names on both sides of the separator at 73, up to 146, the last named label; 147 has
// no name.
TEST(MemoryLabels, NamesOfTheTable)
{
    const struct
    {
        MemoryLabel label;
        const char* name;
    } cases[] = {
        {kMemDefault, "Default"},
        {kMemBaseObject, "BaseObject"},
        {kMemSTL, "STL"},
        {kMemPS3RSXBuffers, "PS3RSXBuffers"},
        {73, "MemLabelSeperator"},
        {kMemDefaultTemp, "DefaultTemp"},
        {113, "MemoryProfilerStringTemp"},
        {146, "PS3RSXBuffersTemp"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetMemoryLabelName(c.label), c.name) << c.label;
    EXPECT_EQ(kMemTempOverflow, 34);
    EXPECT_EQ(kMemMemoryProfilerStringTemp, 113);
    EXPECT_EQ(GetMemoryLabelName(147), nullptr);
}

TEST(MemoryManager, AllocatorsInRegistrationOrderAndTheirLabels)
{
    MemoryManager& manager = GetMemoryManager();
    const char* expected[] = {"ALLOC_TEMP_THREAD", "ALLOC_DEFAULT", "IOS new_delete",
                              "ALLOC_GAMEOBJECT",  "ALLOC_GFX",     "ALLOC_PROFILER"};
    // Exactly six allocators, in registration order, with identifiers rising by one from each to
    // the next.
    ASSERT_EQ(manager.GetAllocatorCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(manager.GetAllocator(i)->Name(), expected[i]);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(manager.GetAllocator(i)->Identifier(), manager.GetAllocator(i - 1)->Identifier() + 1);

    const struct
    {
        MemoryLabel label;
        const char* allocator;
    } labels[] = {
        {kMemDefault, "ALLOC_DEFAULT"},
        {kMemSTL, "ALLOC_DEFAULT"},
        {kMemNewDelete, "IOS new_delete"},
        {kMemBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemTexture, "ALLOC_GFX"},
        {kMemVertexData, "ALLOC_GFX"},
        {kMemProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfilerString, "ALLOC_PROFILER"},
        {147, "(none)"},
    };
    // Several labels share one allocator; for example, kMemDefault and kMemSTL both resolve to
    // ALLOC_DEFAULT.
    for (const auto& c : labels)
        EXPECT_STREQ(AllocatorNameForLabel(c.label), c.allocator) << c.label;

    // Temporary labels: the stack allocator while the thread has one, else the default heap.
    EXPECT_STREQ(AllocatorNameForLabel(kMemDefaultTemp), "ALLOC_DEFAULT");
    {
        // Inside this scope the thread has a stack allocator, so temporary labels, including the
        // separator, resolve to it.
        ScopedTempAllocator temp;
        EXPECT_STREQ(AllocatorNameForLabel(kMemDefaultTemp), "ALLOC_TEMP_THREAD");
        EXPECT_STREQ(AllocatorNameForLabel(kMemLabelSeparator), "ALLOC_TEMP_THREAD");
    }
}

// AllocateWithLabel answers size 0 with null and logs nothing. Global new turns 0 into a 4-byte
// request, so it returns a real block owned by the new/delete allocator, with BlockSize 4.
TEST(MemoryManager, SizeZeroGivesNullSilentlyButNewGivesABlock)
{
    LogCapture log;
    EXPECT_EQ(AllocateWithLabel(0, 16, kMemDefault, 0, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(log.Text(), "");
    volatile size_t zero = 0;
    void* empty = ::operator new(zero);
    EXPECT_NE(empty, nullptr);
    auto* newDelete = static_cast<IphoneNewLabelAllocator*>(GetMemoryManager().GetAllocatorForLabel(kMemNewDelete));
    EXPECT_TRUE(newDelete->OwnsPointer(empty));
    EXPECT_EQ(newDelete->BlockSize(empty), 4u);
    ::operator delete(empty);
}

TEST(MemoryManager, NewDeleteAllocatorKnowsItsBlocksByTag)
{
    BaseAllocator* newDelete = GetMemoryManager().GetAllocatorForLabel(kMemNewDelete);
    auto* owned = new std::string("hello");
    void* foreign = std::malloc(64);
    // A malloc block carries no tag, and a default-heap block carries none of this allocator's
    // tags, so neither is owned; FindAllocatorOwning also finds no owner for the malloc block.
    void* defaultBlock = AllocateWithLabel(64, 16, kMemDefault, 0, __FILE__, __LINE__);
    EXPECT_TRUE(newDelete->OwnsPointer(owned));
    EXPECT_FALSE(newDelete->OwnsPointer(foreign));
    EXPECT_FALSE(newDelete->OwnsPointer(defaultBlock));
    EXPECT_EQ(GetMemoryManager().FindAllocatorOwning(foreign), nullptr);
    delete owned;
    // A foreign pointer is handed to the system heap.
    DeallocateWithLabel(foreign, kMemDefault);
    DeallocateWithLabel(defaultBlock, kMemDefault);
}

// The block is freed under kMemTexture, yet the game-object allocator's bytes and live count
// return to their earlier values, so the free reaches the allocator that owns the pointer.
// UsedBytes grows by exactly the 100 bytes requested.
TEST(MemoryManager, WrongLabelIsFreedByTheOwningAllocator)
{
    BaseAllocator* gameObjects = GetMemoryManager().GetAllocatorForLabel(kMemBaseObject);
    size_t before = gameObjects->UsedBytes();
    size_t countBefore = gameObjects->LiveAllocationCount();
    void* block = AllocateWithLabel(100, 16, kMemBaseObject, 0, __FILE__, __LINE__);
    EXPECT_EQ(gameObjects->UsedBytes(), before + 100);
    EXPECT_EQ(GetMemoryManager().FindAllocatorOwning(block), gameObjects);
    DeallocateWithLabel(block, kMemTexture);
    EXPECT_EQ(gameObjects->UsedBytes(), before);
    EXPECT_EQ(gameObjects->LiveAllocationCount(), countBefore);
}

// A plain std::thread has no stack allocator, so a temporary label is served by the default heap.
// Ownership is read inside the thread and checked after join.
TEST(MemoryManager, TempLabelOnAThreadWithoutStackGoesToTheDefaultHeap)
{
    BaseAllocator* defaultHeap = GetMemoryManager().GetAllocatorByName("ALLOC_DEFAULT");
    bool owned = false;
    std::thread(
        [&]
        {
            void* block = AllocateWithLabel(48, 16, kMemDefaultTemp, 0, __FILE__, __LINE__);
            owned = defaultHeap->OwnsPointer(block);
            DeallocateWithLabel(block, kMemDefaultTemp);
        })
        .join();
    EXPECT_TRUE(owned);
}

TEST(MemoryManager, TempMemoryFreedOnAnotherThreadIsLoggedNotFreed)
{
    // The block is 0x1000 bytes. The 64-byte request fits in it, while the 0x2000-byte one cannot
    // and becomes an overflow allocation; the fill pattern later shows that the overflow block was
    // not freed.
    ScopedTempAllocator temp(0x1000);
    BaseAllocator* stack = GetMemoryManager().GetAllocatorForLabel(kMemDefaultTemp);
    void* inBlock = AllocateWithLabel(64, 16, kMemDefaultTemp, 0, __FILE__, __LINE__);
    void* overflow = AllocateWithLabel(0x2000, 16, kMemDefaultTemp, 0, __FILE__, __LINE__);
    ASSERT_NE(inBlock, nullptr);
    ASSERT_NE(overflow, nullptr);
    std::memset(overflow, 0x5a, 0x2000);

    LogCapture log;
    // Each block meets three rejected operations: a free on the plain thread, then a free and a
    // reallocation on the engine thread. That gives the 2 × 3 = 6 log entries counted below, and
    // the reallocation also returns null.
    for (void* block : {inBlock, overflow})
    {
        // A plain thread (default heap for temp labels) and an engine thread (its own stack allocator).
        std::thread([block] { DeallocateWithLabel(block, kMemDefaultTemp); }).join();
        Thread engineThread;
        engineThread.Run(
            [](void* data) -> void*
            {
                DeallocateWithLabel(data, kMemDefaultTemp);
                EXPECT_EQ(ReallocateWithLabel(data, 32, 16, kMemDefaultTemp, 0, __FILE__, __LINE__), nullptr);
                return nullptr;
            },
            block);
        engineThread.WaitForExit();
    }
    EXPECT_TRUE(log.Contains("Temporary memory can only be freed on the thread that allocated it"));
    EXPECT_TRUE(log.Contains("Temporary memory can only be reallocated on the thread that allocated it"));
    EXPECT_EQ(log.Entries().size(), 6u);

    // The owner still has both blocks intact and frees them.
    EXPECT_EQ(static_cast<unsigned char*>(overflow)[0x1fff], 0x5a);
    // UsedBytes counts requested sizes only, 64 + 0x2000. Freeing the newer overflow block first
    // and then the in-block one brings it back to 0.
    EXPECT_EQ(stack->UsedBytes(), 64u + 0x2000u);
    DeallocateWithLabel(overflow, kMemDefaultTemp);
    DeallocateWithLabel(inBlock, kMemDefaultTemp);
    EXPECT_EQ(stack->UsedBytes(), 0u);
}

TEST(MemoryManager, OutOfMemoryReport)
{
    LogCapture log;
    // 2^40 bytes, which the report prints as 1099511627776B.
    size_t huge = size_t(1) << 40;
    // With the return-null option the failure is silent; with options 0 it yields one console
    // print plus one error log entry.
    EXPECT_EQ(AllocateWithLabel(huge, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, "Foo.cpp", 7), nullptr);
    EXPECT_EQ(log.Text(), "");

    EXPECT_EQ(AllocateWithLabel(huge, 16, kMemDefault, 0, "Foo.cpp", 7), nullptr);
    std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u); // the console print, then the log entry
    const std::string& report = entries[0].text;
    // The overview lists every allocator in registration order, starting with the thread temp
    // allocator.
    const std::string head = "Could not allocate memory: System out of memory!\n"
                             "Trying to allocate: 1099511627776B with 16 alignment. MemoryLabel: Default\n"
                             "Allocation happend at: Line:7 in Foo.cpp\n"
                             "Memory overview\n\n"
                             "\n[ ALLOC_TEMP_THREAD ] used: ";
    EXPECT_EQ(report.substr(0, head.size()), head);
    for (const char* name : {"ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"})
        EXPECT_NE(report.find(std::string("\n[ ") + name + " ] used: "), std::string::npos) << name;
    // Only the failed label's allocator gets the size-class heading, and no rows.
    std::string heading = "Size           |  Num Used|  Num Free|\n";
    // The heading must appear after the ALLOC_DEFAULT header and before the IOS new_delete one,
    // and nowhere else.
    size_t at = report.find(heading);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(report.find(heading, at + 1), std::string::npos);
    EXPECT_LT(report.find("[ ALLOC_DEFAULT ]"), at);
    EXPECT_GT(report.find("[ IOS new_delete ]"), at);
    EXPECT_TRUE(log.Contains("Could not allocate memory"));
    EXPECT_EQ(entries[1].type, kLogTypeError);
}
