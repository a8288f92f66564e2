/*
 * In-memory block storage for a decoded stream. Allocate makes one zeroed array of block pointers
 * once, and a second call keeps the existing array. Write copies bytes in, allocating each
 * fixed-size block the first time data reaches it. The destructor frees every allocated block,
 * then the array.
 */
#include "PlatformDependent/CommonWebPlugin/WebStreamBlocks.h"

#include <cstring>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

WebStreamBlocks::~WebStreamBlocks()
{
    if (m_Blocks == nullptr)
        return;
    for (size_t i = 0; i < m_BlockCount; ++i)
        if (m_Blocks[i] != nullptr)
            VEZUD_FREE(kMemFile, m_Blocks[i]);
    VEZUD_FREE(kMemFile, m_Blocks);
}

bool WebStreamBlocks::Allocate(UInt64 totalSize)
{
    if (m_Blocks != nullptr)
        return true;
    // One entry more than the full blocks. Example: with blocks of B bytes, a totalSize of 2B
    // gives 3 entries, and 0 gives 1.
    UInt64 count = totalSize / FileStream::kBlockSize + 1;
    void* array = VEZUD_MALLOC(kMemFile, size_t(count) * sizeof(UInt8*));
    if (array == nullptr)
    {
        ConsolePrintf("Could not allocate decompress buffer blocks array (size %d)\n", int(count));
        return false;
    }
    m_Blocks = static_cast<UInt8**>(array);
    std::memset(m_Blocks, 0, size_t(count) * sizeof(UInt8*));
    m_BlockCount = size_t(count);
    m_TotalSize = totalSize;
    return true;
}

bool WebStreamBlocks::Write(UInt64 position, const UInt8* bytes, size_t count)
{
    // Fails before Allocate. Testing position first keeps m_TotalSize - position from wrapping,
    // and a zero count within range returns true.
    if (m_Blocks == nullptr || position > m_TotalSize || count > m_TotalSize - position)
        return false;
    while (count > 0)
    {
        size_t block = size_t(position / FileStream::kBlockSize);
        size_t offset = size_t(position % FileStream::kBlockSize);
        if (m_Blocks[block] == nullptr)
        {
            m_Blocks[block] = static_cast<UInt8*>(VEZUD_MALLOC(kMemFile, FileStream::kBlockSize));
            // A failed block allocation returns false, but blocks already copied keep their bytes.
            if (m_Blocks[block] == nullptr)
            {
                ConsolePrintf("Could not allocate small decompress buffer block (size %d)\n",
                              int(FileStream::kBlockSize));
                return false;
            }
        }
        size_t part = FileStream::kBlockSize - offset;
        if (part > count)
            part = count;
        std::memcpy(m_Blocks[block] + offset, bytes, part);
        bytes += part;
        position += part;
        count -= part;
    }
    return true;
}
