/*
 * Forwards every allocator call to the allocator stored for the calling thread in a thread_local
 * pointer, which SetCurrent sets. TLSAllocator holds no memory of its own and does not own the
 * allocator it points to. When a thread has none set, allocation and reallocation return null,
 * Deallocate does nothing, and each query returns zero, null or false.
 */
#pragma once

#include "Runtime/Allocator/BaseAllocator.h"

// Forwards to the calling thread's own allocator; threads without one get null.
template <class Allocator> class TLSAllocator : public BaseAllocator
{
public:
    explicit TLSAllocator(const char* name)
        : BaseAllocator(name)
    {
    }

    static Allocator* GetCurrent() { return t_Current; }
    static void SetCurrent(Allocator* allocator) { t_Current = allocator; }

    void* Allocate(size_t size, int alignment) override
    {
        return t_Current ? t_Current->Allocate(size, alignment) : nullptr;
    }
    void* Reallocate(void* pointer, size_t size, int alignment) override
    {
        return t_Current ? t_Current->Reallocate(pointer, size, alignment) : nullptr;
    }
    // The pointer goes to whichever allocator the calling thread has set, not necessarily the one
    // that produced it.
    void Deallocate(void* pointer) override
    {
        if (t_Current)
            t_Current->Deallocate(pointer);
    }
    bool OwnsPointer(const void* pointer) override { return t_Current && t_Current->OwnsPointer(pointer); }
    size_t UsedBytes() const override { return t_Current ? t_Current->UsedBytes() : 0; }
    size_t UsedBytesWithOverhead() const override { return t_Current ? t_Current->UsedBytesWithOverhead() : 0; }
    size_t ReservedBytes() const override { return t_Current ? t_Current->ReservedBytes() : 0; }
    size_t BlockSize(const void* pointer) const override { return t_Current ? t_Current->BlockSize(pointer) : 0; }
    const void* BlockHeader(const void* pointer) const override
    {
        return t_Current ? t_Current->BlockHeader(pointer) : nullptr;
    }

private:
    static inline thread_local Allocator* t_Current = nullptr;
};
