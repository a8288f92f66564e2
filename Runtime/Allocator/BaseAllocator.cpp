#include "Runtime/Allocator/BaseAllocator.h"

#include <atomic>

namespace
{
// Allocators are numbered in creation order from 16.
std::atomic<SInt32> s_NextAllocatorIdentifier{16};
} // namespace

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name)
    , m_Identifier(s_NextAllocatorIdentifier.fetch_add(1))
{
}
