/*
 * Wraps the C heap with a 16-byte prefix before each block that stores the requested size, which
 * GetSize reads back. Every function converts between the user pointer and the real block by that
 * fixed prefix.
 */
#include "Runtime/Allocator/LowLevelAllocator.h"

#include <cstdlib>
#include <cstring>
#include <limits>

void* LowLevelAllocator::Malloc(size_t size)
{
    // Rejects sizes for which adding the prefix would overflow size_t.
    if (size > std::numeric_limits<size_t>::max() - kPrefixSize)
        return nullptr;
    char* block = static_cast<char*>(std::malloc(size + kPrefixSize));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    return block + kPrefixSize;
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    // Checks count * size + prefix for overflow before multiplying. A zero size skips the check
    // and yields a zeroed block holding only the prefix.
    if (size != 0 && count > (std::numeric_limits<size_t>::max() - kPrefixSize) / size)
        return nullptr;
    size_t total = count * size;
    char* block = static_cast<char*>(std::calloc(1, total + kPrefixSize));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<size_t*>(block) = total;
    return block + kPrefixSize;
}

void* LowLevelAllocator::Realloc(void* pointer, size_t size)
{
    if (pointer == nullptr)
        return Malloc(size);
    if (size > std::numeric_limits<size_t>::max() - kPrefixSize)
        return nullptr;
    // The prefix is rewritten because realloc carries over the old size value.
    char* block = static_cast<char*>(std::realloc(static_cast<char*>(pointer) - kPrefixSize, size + kPrefixSize));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    return block + kPrefixSize;
}

void LowLevelAllocator::Free(void* pointer)
{
    if (pointer == nullptr)
        return;
    std::free(static_cast<char*>(pointer) - kPrefixSize);
}

size_t LowLevelAllocator::GetSize(const void* pointer)
{
    return *reinterpret_cast<const size_t*>(static_cast<const char*>(pointer) - kPrefixSize);
}
