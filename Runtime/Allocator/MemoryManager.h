/*
 * Routes every allocation and free through a memory label. MemoryManager holds the registered
 * allocators and a per-label table naming the allocator that serves each label, and the free
 * functions below are the entry points the rest of the runtime uses. Temporary labels get an
 * inline fast path through the calling thread's StackAllocator, and they fall back to the
 * out-of-line slow functions whenever that path cannot serve the request. The macros and
 * VezudDelete wrap these entry points with a default 16-byte alignment and the caller's file and
 * line, so a failed allocation can be reported where it happened.
 */
#pragma once

#include <cstddef>
#include <string>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"

// Allocation option bits.
enum AllocateOptions
{
    kAllocateOptionNone = 0,
    // Set this bit to get null back on failure without the out-of-memory report; with options 0
    // the failure is reported and null still comes back.
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

// Maps every label to the allocator that serves it.
class MemoryManager
{
public:
    // Capacity of m_Allocators; m_AllocatorCount gives how many of its slots are filled.
    static constexpr int kMaxAllocators = 16;
    static constexpr size_t kMainThreadTempAllocatorSize = 0x40000;

    MemoryManager();

    void* Allocate(size_t size, int alignment, MemoryLabel label, int options, const char* file, int line);
    void* Reallocate(void* pointer, size_t size, int alignment, MemoryLabel label, int options, const char* file,
                     int line);
    void Deallocate(void* pointer, MemoryLabel label);
    void DeallocateUnknown(void* pointer);

    BaseAllocator* GetAllocatorForLabel(MemoryLabel label);
    BaseAllocator* FindAllocatorOwning(const void* pointer);

    void CreateThreadTempAllocator(size_t size);
    void DestroyThreadTempAllocator();
    void EndOfFrameCheck();

    int GetAllocatorCount() const { return m_AllocatorCount; }
    // There is no bounds check, so index must be below GetAllocatorCount().
    BaseAllocator* GetAllocator(int index) const { return m_Allocators[index]; }
    BaseAllocator* GetAllocatorByName(const char* name) const;

    void PrintMemoryOverview(std::string& text, MemoryLabel label);

private:
    void AddAllocator(BaseAllocator* allocator);

    TLSAllocator<StackAllocator>* m_TempAllocator;
    BaseAllocator* m_Allocators[kMaxAllocators];
    int m_AllocatorCount;
    // Indexed by label, with one entry per label below kMemLabelCount.
    BaseAllocator* m_LabelAllocators[kMemLabelCount];
};

MemoryManager& GetMemoryManager();

void* AllocateWithLabelSlow(size_t size, int alignment, MemoryLabel label, int options, const char* file, int line);
void DeallocateWithLabelSlow(void* pointer, MemoryLabel label);

// Temporary labels on a thread with a stack allocator are served inline.
inline void* AllocateWithLabel(size_t size, int alignment, MemoryLabel label, int options, const char* file, int line)
{
    // Labels from kFirstTempLabel up to kMemLabelCount are temporary. A zero size never takes the
    // inline path. When the thread has no stack allocator, or AllocateInline returns null, the
    // slow path gets the request unchanged.
    if (label >= kFirstTempLabel && label < kMemLabelCount && size != 0)
        if (StackAllocator* stack = TLSAllocator<StackAllocator>::GetCurrent())
            if (void* pointer = stack->AllocateInline(size, alignment))
                return pointer;
    return AllocateWithLabelSlow(size, alignment, label, options, file, line);
}

inline void DeallocateWithLabel(void* pointer, MemoryLabel label)
{
    // Only pointers inside the current thread's own stack block are freed inline. Overflow
    // allocations, blocks from other threads and frees on a stack with no live allocations all go
    // to the slow path.
    if (label >= kFirstTempLabel && label < kMemLabelCount)
        if (StackAllocator* stack = TLSAllocator<StackAllocator>::GetCurrent())
            if (stack->HasLiveAllocations() && stack->InBlock(pointer))
            {
                stack->DeallocateInline(pointer);
                return;
            }
    DeallocateWithLabelSlow(pointer, label);
}

void* AllocateWithLabelAlign16(size_t size, MemoryLabel label, const char* file, int line);
void* ReallocateWithLabel(void* pointer, size_t size, int alignment, MemoryLabel label, int options, const char* file,
                          int line);
void DeallocateWithLabelAt(void* pointer, MemoryLabel label, const char* file, int line);

// Prints the out-of-memory report for a null result and returns the result unchanged.
void* ReportOutOfMemory(void* result, size_t size, int alignment, MemoryLabel label, const char* file, int line);
void PrintMemoryOverview(std::string& text, MemoryLabel label);

// These macros pass options 0, so a failure here produces the out-of-memory report.
#define VEZUD_MALLOC(label, size) AllocateWithLabel((size), 16, (label), 0, __FILE__, __LINE__)
#define VEZUD_MALLOC_ALIGNED(label, size, alignment)                                                                   \
    AllocateWithLabel((size), (alignment), (label), 0, __FILE__, __LINE__)
#define VEZUD_REALLOC(label, pointer, size) ReallocateWithLabel((pointer), (size), 16, (label), 0, __FILE__, __LINE__)
#define VEZUD_FREE(label, pointer) DeallocateWithLabel((pointer), (label))

// Objects on a label: VEZUD_NEW(Type, label)(arguments...), freed with VezudDelete(pointer, label).
#define VEZUD_NEW(type, label) new (AllocateWithLabel(sizeof(type), alignof(type), (label), 0, __FILE__, __LINE__)) type

// Runs the destructor before the memory is returned and treats null as a no-op. Pass the label
// used with VEZUD_NEW, since temporary labels pick the inline stack path by label.
template <class T> void VezudDelete(T* pointer, MemoryLabel label)
{
    if (pointer == nullptr)
        return;
    pointer->~T();
    DeallocateWithLabel(pointer, label);
}
