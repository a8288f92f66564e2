#pragma once

#include <cstddef>

#include "Runtime/Utilities/Types.h"

// The storage of an in-memory web stream: one array of fixed-size blocks for the whole decoded length, each
// block allocated when the data first reaches it. Blocks never move once allocated, so the persistent
// manager reads them while later ones fill.
class WebStreamBlocks
{
public:
    WebStreamBlocks() = default;
    ~WebStreamBlocks();
    WebStreamBlocks(const WebStreamBlocks&) = delete;
    WebStreamBlocks& operator=(const WebStreamBlocks&) = delete;

    // The block array for totalSize bytes; false (with the message printed) when it cannot be allocated.
    bool Allocate(UInt64 totalSize);
    // Copies the bytes to [position, position + count), which must lie within the total size.
    bool Write(UInt64 position, const UInt8* bytes, size_t count);

    bool IsAllocated() const { return m_Blocks != nullptr; }
    UInt8** Get() const { return m_Blocks; }
    size_t GetBlockCount() const { return m_BlockCount; }

private:
    UInt8** m_Blocks = nullptr;
    size_t m_BlockCount = 0;
    UInt64 m_TotalSize = 0;
};
