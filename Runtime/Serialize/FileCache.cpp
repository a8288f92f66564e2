/*
 * Reads a file through fixed-size blocks kept in a map keyed by block number. LockCacheBlock loads
 * a block on first use, stamps it with a rising use counter and returns its bytes.
 * UnlockCacheBlock releases it and may trim the cache, while DirectRead bypasses the blocks. Only
 * unlocked blocks can be dropped, so while all are locked the cache can grow past its limit until
 * an unlock trims it.
 */
#include "Runtime/Serialize/FileCache.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

FileCacherRead::FileCacherRead(const std::string& path, size_t cacheSize, size_t maxCachedBlocks)
    : m_Path(PathToAbsolutePath(path))
    , m_CacheSize(cacheSize)
    , m_MaxCachedBlocks(maxCachedBlocks)
    , m_FileSize(0)
{
    // On failure the file size stays 0, so every block has length 0.
    if (!FileExists(m_Path) || !m_File.Open(m_Path, kReadPermission, kSilentBehaviour))
    {
        ErrorString(Format("Could not open file %s for read", m_Path.c_str()));
        return;
    }
    m_FileSize = size_t(::GetFileLength(m_Path));
}

FileCacherRead::~FileCacherRead()
{
    for (auto& entry : m_Blocks)
        VEZUD_FREE(kMemFile, entry.second.data);
    m_Blocks.clear();
    m_File.Close();
}

size_t FileCacherRead::ReadAt(size_t position, void* destination, size_t size)
{
    // Files are read through int offsets; what lies past that range is not read.
    if (!m_File.IsOpen() || position > size_t(0x7fffffff) || size > size_t(0x7fffffff) - position)
        return 0;
    int count = m_File.Read(int(position), destination, int(size));
    return count > 0 ? size_t(count) : 0;
}

size_t FileCacherRead::BlockLength(int block) const
{
    size_t start = size_t(block) * m_CacheSize;
    // Example: block size 4096 and file size 10000 give block 2 a start of 8192 and a length of
    // 1808; block 3 starts past the end and has length 0.
    return start < m_FileSize ? std::min(m_CacheSize, m_FileSize - start) : 0;
}

void FileCacherRead::DropLeastRecentlyUsed()
{
    BlockMap::iterator oldest = m_Blocks.end();
    for (BlockMap::iterator it = m_Blocks.begin(); it != m_Blocks.end(); ++it)
        if (it->second.lockCount == 0 && (oldest == m_Blocks.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    if (oldest == m_Blocks.end())
        return;
    VEZUD_FREE(kMemFile, oldest->second.data);
    m_Blocks.erase(oldest);
}

void FileCacherRead::LockCacheBlock(int block, UInt8** begin, UInt8** end)
{
    BlockMap::iterator it = m_Blocks.find(block);
    if (it == m_Blocks.end())
    {
        if (m_Blocks.size() >= m_MaxCachedBlocks)
            DropLeastRecentlyUsed();
        CacheBlock entry;
        entry.data = static_cast<UInt8*>(VEZUD_MALLOC(kMemFile, m_CacheSize));
        entry.lockCount = 0;
        entry.lastUse = 0;
        size_t length = BlockLength(block);
        entry.length = 0;
        // If the allocation fails, the block is still entered with length 0, so begin equals end.
        if (length > 0 && entry.data != nullptr)
        {
            // A short read (the file shrank) makes the block short, so readers see the end.
            entry.length = ReadAt(size_t(block) * m_CacheSize, entry.data, length);
            if (entry.length < length)
                std::memset(entry.data + entry.length, 0, length - entry.length);
        }
        it = m_Blocks.emplace(block, entry).first;
    }
    // The counter rises on every lock, whether the block was cached or not, so lastUse orders
    // blocks by their latest lock.
    it->second.lastUse = ++m_UseCounter;
    ++it->second.lockCount;
    *begin = it->second.data;
    *end = it->second.data + it->second.length;
}

void FileCacherRead::UnlockCacheBlock(int block)
{
    BlockMap::iterator it = m_Blocks.find(block);
    if (it == m_Blocks.end())
        return;
    if (--it->second.lockCount == 0 && m_Blocks.size() > m_MaxCachedBlocks)
        DropLeastRecentlyUsed();
}

bool FileCacherRead::DirectRead(void* destination, size_t position, size_t size)
{
    // An out-of-range read is logged but still attempted; a short read is zero-filled and reported
    // as false.
    if (position > m_FileSize || m_FileSize - position < size)
        ErrorString("m_FileSize - position < size");
    size_t done = ReadAt(position, destination, size);
    if (done < size)
        std::memset(static_cast<UInt8*>(destination) + done, 0, size - done);
    return done == size;
}
