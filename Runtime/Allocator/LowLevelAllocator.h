#pragma once

#include <cstddef>

// The system heap with the requested size kept in a 16-byte prefix; the allocators' own memory.
struct LowLevelAllocator
{
    static constexpr size_t kPrefixSize = 16;

    static void* Malloc(size_t size);
    static void* Calloc(size_t count, size_t size);
    static void* Realloc(void* pointer, size_t size);
    static void Free(void* pointer);
    static size_t GetSize(const void* pointer);
};
