/*
 * Lets standard containers draw memory from a chosen label through AllocateWithLabel with 16-byte
 * alignment, and throws std::bad_alloc when that returns null. The allocator holds no state, so
 * rebinding keeps the label. Any two instances with the same label compare equal, so memory
 * allocated by one may be freed by another.
 */
#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"

// Container allocator that allocates under a memory label.
template <class T, MemoryLabel Label = kMemSTL> class STLAllocator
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
        typedef STLAllocator<U, Label> other;
    };

    STLAllocator() = default;
    template <class U> STLAllocator(const STLAllocator<U, Label>&) {}

    T* allocate(size_t count, const void* = nullptr)
    {
        // Options 0, so a failure is reported before the null result becomes std::bad_alloc.
        void* memory = AllocateWithLabel(count * sizeof(T), 16, Label, 0, __FILE__, __LINE__);
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    // The count is ignored; the label alone routes the free.
    void deallocate(T* pointer, size_t) { DeallocateWithLabel(pointer, Label); }

    size_t max_size() const { return std::numeric_limits<size_t>::max() / sizeof(T); }
    T* address(T& value) const { return &value; }
    const T* address(const T& value) const { return &value; }

    template <class U, class... Arguments> void construct(U* pointer, Arguments&&... arguments)
    {
        new (pointer) U(std::forward<Arguments>(arguments)...);
    }
    template <class U> void destroy(U* pointer) { pointer->~U(); }

    template <class U> bool operator==(const STLAllocator<U, Label>&) const { return true; }
    template <class U> bool operator!=(const STLAllocator<U, Label>&) const { return false; }
};
