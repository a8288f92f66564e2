#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

// Container allocator straight over the C heap, for the memory manager's own bookkeeping
// (which must not allocate through the memory manager).
template <class T> struct SystemAllocator
{
    typedef T value_type;

    SystemAllocator() = default;
    template <class U> SystemAllocator(const SystemAllocator<U>&) {}

    T* allocate(size_t count)
    {
        void* memory = std::malloc(count * sizeof(T));
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* pointer, size_t) { std::free(pointer); }

    template <class U> bool operator==(const SystemAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const SystemAllocator<U>&) const { return false; }
};
