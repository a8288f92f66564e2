/*
 * Serves the physics layer's stream over a single byte buffer. Reads copy from the read position
 * up to the valid size. Stores append at the write size and, once they reach the capacity, move
 * everything into a larger buffer the stream owns.
 */
#include "Runtime/Dynamics/MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

MemoryStream::MemoryStream(UInt8* buffer, UInt32 size)
    : m_OwnsBuffer(buffer == nullptr)
    , m_ReadPosition(0)
    , m_WriteSize(0)
    , m_Capacity(size)
    , m_ValidSize(buffer != nullptr ? size : 0)
    , m_Buffer(buffer)
{
    if (m_OwnsBuffer && size != 0)
        m_Buffer = static_cast<UInt8*>(AllocateWithLabel(size, 16, kMemFile, 0, __FILE__, __LINE__));
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Buffer != nullptr)
        DeallocateWithLabel(m_Buffer, kMemFile);
}

bool MemoryStream::ReadBuffer(void* destination, UInt32 size)
{
    // The read position never passes the valid size, so this subtraction cannot wrap; a failed
    // read leaves the destination and the position unchanged.
    if (size > m_ValidSize - m_ReadPosition)
        return false;
    if (size != 0)
        std::memcpy(destination, m_Buffer + m_ReadPosition, size);
    m_ReadPosition += size;
    return true;
}

Physics::Stream& MemoryStream::StoreBuffer(const void* source, UInt32 size)
{
    // The test is ≥, so an exact fit grows too: 16 bytes into capacity 16 give 16 + 4096 = 4112.
    if (UInt64(m_WriteSize) + size >= m_Capacity)
    {
        // For example, a 5000-byte store into capacity 0 gives 0 + 2 × 5000 = 10000.
        const UInt64 grown = UInt64(m_Capacity) + (size <= 4096 ? 4096u : 2 * UInt64(size));
        const UInt32 capacity = UInt32(std::min<UInt64>(grown, 0xFFFFFFF0u));
        if (UInt64(m_WriteSize) + size > capacity)
        {
            ErrorString("A memory stream cannot grow beyond 4 GB; the bytes were not stored");
            return *this;
        }
        auto* buffer = static_cast<UInt8*>(AllocateWithLabel(capacity, 16, kMemFile, 0, __FILE__, __LINE__));
        if (m_Buffer != nullptr)
            std::memcpy(buffer, m_Buffer, std::max(m_WriteSize, m_ValidSize));
        if (m_OwnsBuffer && m_Buffer != nullptr)
            DeallocateWithLabel(m_Buffer, kMemFile);
        m_Buffer = buffer;
        m_Capacity = capacity;
        m_OwnsBuffer = true;
    }
    if (size != 0)
        std::memcpy(m_Buffer + m_WriteSize, source, size);
    m_WriteSize += size;
    m_ValidSize = std::max(m_ValidSize, m_WriteSize);
    return *this;
}
