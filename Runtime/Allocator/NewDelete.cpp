/*
 * Backs the global new and delete with IphoneNewLabelAllocator, which serves blocks from malloc
 * with a 16-byte header in front of each: the requested size, then a tag formed from the block's
 * address. Ownership is decided by reading the tag word just before a pointer and comparing it
 * with the tag that address should have. Reallocate and Deallocate clear the tag first, so a stale
 * pointer stops matching. Unless VEZUD_RUNTIME_OWNS_GLOBAL_NEW is defined, the replaced operators
 * send every request to kMemNewDelete with 16-byte alignment and turn zero sizes into 4 bytes.
 */
#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/NewDeleteAllocator.h"

namespace
{
constexpr uintptr_t kNewDeleteTag = 0x6e65772064656c21ull; // "new del!"

// Lies directly before the returned pointer. The tag is the last field, so it is the word that
// OwnsPointer reads at the pointer minus sizeof(uintptr_t).
struct NewDeleteHeader
{
    size_t size;
    uintptr_t tag;
};
static_assert(sizeof(NewDeleteHeader) == 16, "keeps the system heap's 16-byte alignment");

NewDeleteHeader* HeaderOf(const void* pointer)
{
    return (NewDeleteHeader*)((char*)pointer - sizeof(NewDeleteHeader));
}

uintptr_t TagFor(const void* pointer)
{
    // XORing in the address makes each block's tag depend on where the block sits, so a tag only
    // matches at the address it was written for.
    return kNewDeleteTag ^ reinterpret_cast<uintptr_t>(pointer);
}

// Null from malloc or realloc passes through. Otherwise the caller's pointer starts right after
// the header, which records the requested size rather than the padded one.
void* Finish(void* block, size_t size)
{
    if (block == nullptr)
        return nullptr;
    char* pointer = static_cast<char*>(block) + sizeof(NewDeleteHeader);
    HeaderOf(pointer)->size = size;
    HeaderOf(pointer)->tag = TagFor(pointer);
    return pointer;
}
} // namespace

void* IphoneNewLabelAllocator::Allocate(size_t size, int /*alignment*/)
{
    // Rejects sizes that would wrap when the header is added. The alignment argument is ignored:
    // blocks get the system heap's alignment, which the 16-byte header preserves.
    if (size > SIZE_MAX - sizeof(NewDeleteHeader))
        return nullptr;
    return Finish(std::malloc(size + sizeof(NewDeleteHeader)), size);
}

void* IphoneNewLabelAllocator::Reallocate(void* pointer, size_t size, int alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (size > SIZE_MAX - sizeof(NewDeleteHeader))
        return nullptr;
    // The tag is cleared before realloc because realloc may release the old block. If realloc
    // fails, the old block stays valid, so its tag is written back.
    HeaderOf(pointer)->tag = 0;
    void* block = std::realloc(HeaderOf(pointer), size + sizeof(NewDeleteHeader));
    if (block == nullptr)
    {
        HeaderOf(pointer)->tag = TagFor(pointer);
        return nullptr;
    }
    return Finish(block, size);
}

void IphoneNewLabelAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    HeaderOf(pointer)->tag = 0;
    std::free(HeaderOf(pointer));
}

// The header of a pointer we did not hand out may lie in another allocation's bytes; reading it is
// harmless on the system heap but not within an instrumented build's guard zones.
__attribute__((no_sanitize("address"))) bool IphoneNewLabelAllocator::OwnsPointer(const void* pointer)
{
    // Every pointer handed out is 16-aligned, so misaligned ones are refused without reading
    // memory. The memcpy reads the tag word free of alignment and aliasing concerns.
    if (pointer == nullptr || (reinterpret_cast<uintptr_t>(pointer) & 15) != 0)
        return false;
    uintptr_t tag;
    std::memcpy(&tag, (const char*)pointer - sizeof(uintptr_t), sizeof(tag));
    return tag == TagFor(pointer);
}

size_t IphoneNewLabelAllocator::BlockSize(const void* pointer) const
{
    return HeaderOf(pointer)->size;
}

// ---- global new and delete -------------------------------------------------------------------

// ThreadSanitizer's runtime defines the global new and delete itself.
#ifndef VEZUD_RUNTIME_OWNS_GLOBAL_NEW

void* operator new(size_t size)
{
    // Size 0 becomes 4 so that new still returns a distinct block. Options 0 means a failure is
    // reported first, and the null result then becomes std::bad_alloc.
    void* pointer = AllocateWithLabel(size == 0 ? 4 : size, 16, kMemNewDelete, 0, "Overloaded New", 0);
    if (pointer == nullptr)
        throw std::bad_alloc();
    return pointer;
}

void* operator new[](size_t size)
{
    void* pointer = AllocateWithLabel(size == 0 ? 4 : size, 16, kMemNewDelete, 0, "Overloaded New[]", 0);
    if (pointer == nullptr)
        throw std::bad_alloc();
    return pointer;
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms set the return-null option, so a failure gives null with no report.
    return AllocateWithLabel(size == 0 ? 4 : size, 16, kMemNewDelete, kAllocateOptionReturnNullIfOutOfMemory,
                             "Overloaded New", 0);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return AllocateWithLabel(size == 0 ? 4 : size, 16, kMemNewDelete, kAllocateOptionReturnNullIfOutOfMemory,
                             "Overloaded New[]", 0);
}

// Every delete form, sized or nothrow, ignores its extra argument and frees under kMemNewDelete.
void operator delete(void* pointer) noexcept
{
    DeallocateWithLabel(pointer, kMemNewDelete);
}

void operator delete[](void* pointer) noexcept
{
    DeallocateWithLabel(pointer, kMemNewDelete);
}

void operator delete(void* pointer, size_t) noexcept
{
    DeallocateWithLabel(pointer, kMemNewDelete);
}

void operator delete[](void* pointer, size_t) noexcept
{
    DeallocateWithLabel(pointer, kMemNewDelete);
}

void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    DeallocateWithLabel(pointer, kMemNewDelete);
}

void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    DeallocateWithLabel(pointer, kMemNewDelete);
}
#endif
