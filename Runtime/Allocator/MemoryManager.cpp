/*
 * Routes every labelled allocation to one of a fixed set of allocators created on first use. The
 * manager maps each label to an allocator and sends allocate, reallocate and free calls there. For
 * pointers the label's allocator does not own, it asks each registered allocator and then falls
 * back to the C heap. The manager and its allocators are built in a fixed static arena. Temporary
 * labels use the calling thread's stack allocator, or the default heap when the thread has none,
 * and a failed allocation produces a fatal report with a usage overview.
 */
#include "Runtime/Allocator/MemoryManager.h"

#include <cstdlib>
#include <new>

#include "Runtime/Allocator/DefaultAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/NewDeleteAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The manager and its allocators live here, so the very first allocation of the process needs no heap.
constexpr size_t kBootstrapArenaSize = 8192;
alignas(16) char s_BootstrapArena[kBootstrapArenaSize];
size_t s_BootstrapUsed = 0;

// Bump allocation rounded up to 16 bytes and never freed: a 40-byte request takes 48 of the 8192
// bytes.
void* BootstrapAllocate(size_t size)
{
    size = AlignUp(size, 16);
    if (s_BootstrapUsed + size > kBootstrapArenaSize)
        return nullptr;
    void* result = s_BootstrapArena + s_BootstrapUsed;
    s_BootstrapUsed += size;
    return result;
}

template <class T, class... Arguments> T* BootstrapNew(Arguments... arguments)
{
    void* memory = BootstrapAllocate(sizeof(T));
    // There is no fallback here, so a full arena ends the process.
    if (memory == nullptr)
        std::abort();
    return new (memory) T(arguments...);
}

MemoryManager* CreateMemoryManager()
{
    return BootstrapNew<MemoryManager>();
}
} // namespace

MemoryManager& GetMemoryManager()
{
    // The manager is created on the first call, and later calls return the same one.
    static MemoryManager* s_Manager = CreateMemoryManager();
    return *s_Manager;
}

MemoryManager::MemoryManager()
    : m_AllocatorCount(0)
{
    m_TempAllocator = BootstrapNew<TLSAllocator<StackAllocator>>("ALLOC_TEMP_THREAD");
    BaseAllocator* defaultAllocator = BootstrapNew<DefaultAllocator>("ALLOC_DEFAULT");
    BaseAllocator* newDelete = BootstrapNew<IphoneNewLabelAllocator>();
    BaseAllocator* gameObject = BootstrapNew<DefaultAllocator>("ALLOC_GAMEOBJECT");
    BaseAllocator* gfx = BootstrapNew<DefaultAllocator>("ALLOC_GFX");
    BaseAllocator* profiler = BootstrapNew<DefaultAllocator>("ALLOC_PROFILER");

    // Registration order is the order FindAllocatorOwning and GetAllocatorByName search, and at
    // most kMaxAllocators are kept.
    AddAllocator(m_TempAllocator);
    AddAllocator(defaultAllocator);
    AddAllocator(newDelete);
    AddAllocator(gameObject);
    AddAllocator(gfx);
    AddAllocator(profiler);

    // Every label from the separator up, the temporary ones included, starts on the temp
    // allocator, and every label below it starts on the default heap. The lines after this
    // override selected normal labels.
    for (MemoryLabel label = 0; label < kMemLabelCount; ++label)
        m_LabelAllocators[label] =
            label >= kMemLabelSeparator ? static_cast<BaseAllocator*>(m_TempAllocator) : defaultAllocator;
    m_LabelAllocators[kMemNewDelete] = newDelete;
    m_LabelAllocators[kMemBaseObject] = gameObject;
    for (MemoryLabel label :
         {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry, kMemBatchedGeometry, kMemTexture})
        m_LabelAllocators[label] = gfx;
    for (MemoryLabel label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
        m_LabelAllocators[label] = profiler;
}

void MemoryManager::AddAllocator(BaseAllocator* allocator)
{
    if (m_AllocatorCount < kMaxAllocators)
        m_Allocators[m_AllocatorCount++] = allocator;
}

BaseAllocator* MemoryManager::GetAllocatorByName(const char* name) const
{
    // Names are compared by content, so an allocator's name must be non-null. The first match in
    // registration order wins.
    for (int i = 0; i < m_AllocatorCount; ++i)
        if (std::string(m_Allocators[i]->Name()) == name)
            return m_Allocators[i];
    return nullptr;
}

BaseAllocator* MemoryManager::GetAllocatorForLabel(MemoryLabel label)
{
    if (label < 0 || label >= kMemLabelCount)
        return nullptr;
    BaseAllocator* allocator = m_LabelAllocators[label];
    // Non-temp allocators are returned as mapped. The temp allocator is returned only when this
    // thread has a stack allocator set.
    if (allocator != m_TempAllocator)
        return allocator;
    // Threads without a stack allocator have their temporary labels served by the default heap.
    if (TLSAllocator<StackAllocator>::GetCurrent() != nullptr)
        return allocator;
    return m_LabelAllocators[kMemDefault];
}

void* MemoryManager::Allocate(size_t size, int alignment, MemoryLabel label, int options, const char* file, int line)
{
    // A zero size returns null before any allocator is consulted or any report is made.
    if (size == 0)
        return nullptr;
    BaseAllocator* allocator = GetAllocatorForLabel(label);
    if (allocator == nullptr)
        return nullptr;
    void* result = allocator->Allocate(size, alignment);
    // Callers passing this option get null on failure. All other results go through
    // ReportOutOfMemory, which returns a non-null result unchanged and reports a fatal error
    // otherwise.
    if (result == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory))
        return nullptr;
    return ReportOutOfMemory(result, size, alignment, label, file, line);
}

void* MemoryManager::Reallocate(void* pointer, size_t size, int alignment, MemoryLabel label, int options,
                                const char* file, int line)
{
    BaseAllocator* allocator = GetAllocatorForLabel(label);
    // A pointer the label's allocator does not own goes to whichever registered allocator owns it.
    // A null pointer stays with the label's allocator.
    if (pointer != nullptr && (allocator == nullptr || !allocator->OwnsPointer(pointer)))
    {
        allocator = FindAllocatorOwning(pointer);
        if (allocator == nullptr)
        {
            if (StackAllocator::IsTempPointerOfAnyThread(pointer))
            {
                LogMessageWithLocation("Temporary memory can only be reallocated on the thread that allocated it", 0,
                                       __FILE__, __LINE__, LogMode::kFatal, 0, 0);
                return nullptr;
            }
            // A pointer that no registered allocator or thread stack owns is handed to the C
            // runtime's realloc.
            return std::realloc(pointer, size);
        }
    }
    if (allocator == nullptr)
        return nullptr;
    void* result = allocator->Reallocate(pointer, size, alignment);
    if (result == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory))
        return nullptr;
    return ReportOutOfMemory(result, size, alignment, label, file, line);
}

void MemoryManager::Deallocate(void* pointer, MemoryLabel label)
{
    if (pointer == nullptr)
        return;
    BaseAllocator* allocator = GetAllocatorForLabel(label);
    // This is the fast path when the label's allocator owns the pointer. Otherwise ownership is
    // searched.
    if (allocator != nullptr && allocator->OwnsPointer(pointer))
    {
        allocator->Deallocate(pointer);
        return;
    }
    DeallocateUnknown(pointer);
}

void MemoryManager::DeallocateUnknown(void* pointer)
{
    if (BaseAllocator* allocator = FindAllocatorOwning(pointer))
    {
        allocator->Deallocate(pointer);
        return;
    }
    if (StackAllocator::IsTempPointerOfAnyThread(pointer))
    {
        LogMessageWithLocation("Temporary memory can only be freed on the thread that allocated it", 0, __FILE__,
                               __LINE__, LogMode::kFatal, 0, 0);
        return;
    }
    // A pointer that no allocator claims and that is not temporary memory is released with free.
    std::free(pointer);
}

BaseAllocator* MemoryManager::FindAllocatorOwning(const void* pointer)
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        if (m_Allocators[i]->OwnsPointer(pointer))
            return m_Allocators[i];
    return nullptr;
}

void MemoryManager::CreateThreadTempAllocator(size_t size)
{
    // A thread keeps at most one stack allocator, so a second call keeps the existing one and
    // ignores the size.
    if (TLSAllocator<StackAllocator>::GetCurrent() != nullptr)
        return;
    StackAllocator* stack = new StackAllocator(size, "ALLOC_TEMP_THREAD");
    TLSAllocator<StackAllocator>::SetCurrent(stack);
}

void MemoryManager::DestroyThreadTempAllocator()
{
    StackAllocator* stack = TLSAllocator<StackAllocator>::GetCurrent();
    if (stack == nullptr)
        return;
    // The thread slot is cleared before deletion. Lookups on this thread then stop returning the
    // stack, and temporary labels fall back to the default heap.
    TLSAllocator<StackAllocator>::SetCurrent(nullptr);
    delete stack;
}

void MemoryManager::EndOfFrameCheck()
{
    volatile size_t used = m_TempAllocator->UsedBytes();
    (void)used;
}

void MemoryManager::PrintMemoryOverview(std::string& text, MemoryLabel label)
{
    text += "Memory overview\n\n";
    BaseAllocator* labelAllocator = GetAllocatorForLabel(label);
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        text += Format("\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->Name(),
                       allocator->UsedBytes(), allocator->PeakUsedBytes(), allocator->ReservedBytes());
        // Every allocator gets a summary line, but only the one serving the label also gets the
        // size-class table.
        if (allocator != labelAllocator)
            continue;
        UInt32 used[BaseAllocator::kSizeClassCount] = {};
        UInt32 freed[BaseAllocator::kSizeClassCount] = {};
        allocator->CountUsedBlocks(used);
        allocator->CountFreeBlocks(freed);
        text += Format("%-15s|%10s|%10s|\n", "Size", "Num Used", "Num Free");
        // Row j covers sizes 2^j to 2^(j+1) - 1, so j = 3 prints 8-15. Rows with neither used nor
        // free blocks are skipped, and the last class is never printed.
        for (int j = 0; j < BaseAllocator::kSizeClassCount - 1; ++j)
        {
            if (used[j] == 0 && freed[j] == 0)
                continue;
            text += Format("%7u-%-7u|%10u|%10u|\n", 1u << j, (1u << (j + 1)) - 1, used[j], freed[j]);
        }
    }
}

// ---- entry points ----------------------------------------------------------------------------

void* AllocateWithLabelSlow(size_t size, int alignment, MemoryLabel label, int options, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

void* AllocateWithLabelAlign16(size_t size, MemoryLabel label, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, 16, label, 0, file, line);
}

void* ReallocateWithLabel(void* pointer, size_t size, int alignment, MemoryLabel label, int options, const char* file,
                          int line)
{
    return GetMemoryManager().Reallocate(pointer, size, alignment, label, options, file, line);
}

void DeallocateWithLabelSlow(void* pointer, MemoryLabel label)
{
    GetMemoryManager().Deallocate(pointer, label);
}

void DeallocateWithLabelAt(void* pointer, MemoryLabel label, const char*, int)
{
    GetMemoryManager().Deallocate(pointer, label);
}

void PrintMemoryOverview(std::string& text, MemoryLabel label)
{
    GetMemoryManager().PrintMemoryOverview(text, label);
}

void* ReportOutOfMemory(void* result, size_t size, int alignment, MemoryLabel label, const char* file, int line)
{
    // A successful result passes straight through, so callers can wrap every allocator result in
    // this call.
    if (result != nullptr)
        return result;
    const char* labelName = GetMemoryLabelName(label);
    std::string text;
    // The string is reserved up front so that building the report does not have to keep growing it
    // while memory is short.
    text.reserve(30720);
    text += "Could not allocate memory: System out of memory!\n";
    text += Format("Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size, alignment,
                   labelName != nullptr ? labelName : "");
    text += Format("Allocation happend at: Line:%d in %s\n", line, file != nullptr ? file : "");
    PrintMemoryOverview(text, label);
    ConsolePrintf("%s", text.c_str());
    LogMessageWithLocation(text.c_str(), 0, __FILE__, __LINE__, LogMode::kFatal, 0, 0);
    return nullptr;
}
