/*
 * Declares the block-cached file reader: blocks of the cache size, at most the given count kept
 * unless all are locked, and lock and unlock calls that pin a block while its bytes are in use.
 */
#pragma once

#include <map>
#include <string>

#include "Runtime/Serialize/TransferFunctions/CacheWrap.h"
#include "Runtime/Utilities/File.h"

// A file read through a small cache of blocks; the least recently used unlocked block is dropped
// when the cache is full.
class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const std::string& path, size_t cacheSize, size_t maxCachedBlocks);
    ~FileCacherRead() override;

    bool DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(int block, UInt8** begin, UInt8** end) override;
    void UnlockCacheBlock(int block) override;
    // The block size: block n starts at file byte n times this value.
    size_t GetCacheSize() const override { return m_CacheSize; }
    std::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileSize; }

    size_t GetCachedBlockCount() const { return m_Blocks.size(); }
    bool IsBlockCached(int block) const { return m_Blocks.count(block) != 0; }

private:
    struct CacheBlock
    {
        UInt8* data;
        size_t length; // bytes actually read
        // Above 0 the block is pinned and is never dropped.
        int lockCount;
        // Use-counter value at the block's last lock; the smallest among unlocked blocks is
        // dropped first.
        UInt64 lastUse;
    };
    typedef std::map<int, CacheBlock, std::less<int>, STLAllocator<std::pair<const int, CacheBlock>, kMemFile>>
        BlockMap;

    void DropLeastRecentlyUsed();
    size_t ReadAt(size_t position, void* destination, size_t size);
    size_t BlockLength(int block) const;

    std::string m_Path;
    size_t m_CacheSize;
    size_t m_MaxCachedBlocks;
    size_t m_FileSize;
    File m_File;
    BlockMap m_Blocks;
    UInt64 m_UseCounter = 0;
};
