#pragma once

#include "Runtime/Allocator/BaseAllocator.h"

// Serves the global new and delete from the system heap. Its blocks carry a 16-byte header with a
// tag derived from their address, so ownership is told without asking the system heap.
class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    IphoneNewLabelAllocator()
        : BaseAllocator("IOS new_delete")
    {
    }

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* pointer, size_t size, int alignment) override;
    void Deallocate(void* pointer) override;
    bool OwnsPointer(const void* pointer) override;
    size_t BlockSize(const void* pointer) const override;
    const void* BlockHeader(const void*) const override { return nullptr; }
};
