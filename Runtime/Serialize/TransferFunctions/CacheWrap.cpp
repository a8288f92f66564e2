/*
 * Moves bytes between memory and fixed-size blocks that sources and sinks lock and unlock.
 * CachedReader keeps one block locked and trims its end to the object's range, so inline reads
 * cannot leave the range. Reads that cross blocks go through a bounds-checked slow path. On error
 * the reader nulls the block end, so every inline path falls through and the slow paths deliver
 * zeros. CachedWriter locks sink blocks the same way, and its CompleteWriting passes the final
 * position to the sink as the size.
 */
#include "Runtime/Serialize/TransferFunctions/CacheWrap.h"

#include <algorithm>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Stands in for the begin of a block that lies outside the source, so cursors are never null.
UInt8 s_EmptyBlock[4];
} // namespace

// This default logs an error and returns null; the memory-backed classes below override it.
const UInt8* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

UInt8* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

// Copies block by block. With 256-byte blocks, position 300 and size 100, it reads block 1 from
// offset 44. If a block yields no bytes, the remaining output is zero-filled and the result is
// false.
bool ReadFromCacheReader(CacheReaderBase& source, void* destination, size_t position, size_t size)
{
    UInt8* out = static_cast<UInt8*>(destination);
    size_t blockSize = source.GetCacheSize();
    while (size > 0)
    {
        int block = int(position / blockSize);
        UInt8* begin;
        UInt8* end;
        source.LockCacheBlock(block, &begin, &end);
        size_t offset = position - size_t(block) * blockSize;
        // An offset past a short last block leaves nothing available.
        size_t available = size_t(end - begin) > offset ? size_t(end - begin) - offset : 0;
        size_t count = std::min(available, size);
        if (count > 0)
            std::memcpy(out, begin + offset, count);
        source.UnlockCacheBlock(block);
        if (count == 0)
        {
            std::memset(out, 0, size);
            return false;
        }
        out += count;
        position += count;
        size -= count;
    }
    return true;
}

// ---- memory sources and sinks ----------------------------------------------------------------

MemoryCacherReadBlocks::MemoryCacherReadBlocks(UInt8** blocks, size_t totalSize, size_t blockSize)
    : m_TotalSize(totalSize)
    , m_BlockSize(blockSize)
{
    // Rounds up: a total of 1000 in 256-byte blocks takes 4 pointers. A block size of 0 takes
    // none.
    size_t count = blockSize != 0 ? (totalSize + blockSize - 1) / blockSize : 0;
    m_Blocks.assign(blocks, blocks + count);
}

void MemoryCacherReadBlocks::LockCacheBlock(int block, UInt8** begin, UInt8** end)
{
    // An out-of-range block gets an empty range at a static array rather than null pointers.
    if (block < 0 || size_t(block) >= m_Blocks.size())
    {
        *begin = *end = s_EmptyBlock;
        return;
    }
    *begin = m_Blocks[block];
    *end = *begin + std::min(m_BlockSize, m_TotalSize - size_t(block) * m_BlockSize);
}

bool MemoryCacherReadBlocks::DirectRead(void* destination, size_t position, size_t size)
{
    return ReadFromCacheReader(*this, destination, position, size);
}

void MemoryCacheReader::LockCacheBlock(int block, UInt8** begin, UInt8** end)
{
    // The count rises even for an out-of-range block, because UnlockCacheBlock always lowers it.
    ++m_LockCount;
    size_t offset = size_t(block) * kBlockSize;
    if (m_Data == nullptr || block < 0 || offset >= m_Size)
    {
        *begin = *end = s_EmptyBlock;
        return;
    }
    *begin = const_cast<UInt8*>(m_Data) + offset;
    *end = *begin + std::min(size_t(kBlockSize), m_Size - offset);
}

bool MemoryCacheReader::DirectRead(void* destination, size_t position, size_t size)
{
    // The check is written as a subtraction so that position + size cannot overflow.
    if (position > m_Size || size > m_Size - position)
    {
        std::memset(destination, 0, size);
        return false;
    }
    if (size > 0)
        std::memcpy(destination, m_Data + position, size);
    return true;
}

void MemoryCacheWriter::LockCacheBlock(int block, UInt8** begin, UInt8** end)
{
    // The buffer grows until the block exists: block 2 needs 768 bytes. Bytes past the written end
    // stay until CompleteWriting trims them.
    size_t needed = (size_t(block) + 1) * kBlockSize;
    if (m_Buffer.size() < needed)
        m_Buffer.resize(needed);
    *begin = m_Buffer.data() + size_t(block) * kBlockSize;
    *end = *begin + kBlockSize;
}

bool MemoryCacheWriter::CompleteWriting(size_t size)
{
    // Trims the buffer to the final write position.
    m_Buffer.resize(size);
    m_Buffer.shrink_to_fit();
    return true;
}

// ---- cached reader ---------------------------------------------------------------------------

CachedReader::~CachedReader()
{
    UnlockBlock();
}

void CachedReader::InitRead(CacheReaderBase& source, size_t position, size_t size)
{
    // Releases the previous object's block before a source switch could change the source the
    // block must be unlocked on.
    UnlockBlock();
    // A reader reused over one source (object after object) asks for its sizes once.
    if (m_Source != &source)
    {
        m_Source = &source;
        m_CacheSize = source.GetCacheSize();
        m_SourceLength = source.GetFileLength();
    }
    m_RangeStart = position;
    m_RangeEnd = position + size;
    m_Error = false;
    LockBlockAt(position);
}

size_t CachedReader::EndReading()
{
    size_t position = GetPosition();
    // A final position outside the range or the source is reported through the zero-size bounds
    // check.
    if (position < m_RangeStart || position > m_RangeEnd || position > m_SourceLength)
        OutOfBoundsCheck(position, 0);
    UnlockBlock();
    return position;
}

void CachedReader::UnlockBlock()
{
    if (m_Source != nullptr && m_Block != -1)
        m_Source->UnlockCacheBlock(m_Block);
    m_Block = -1;
}

void CachedReader::LockBlockAt(size_t position)
{
    size_t length = m_SourceLength;
    // The end of the source belongs to its last block.
    size_t target = (position >= length && length > 0) ? length - 1 : position;
    // Uses a 32-bit division when both operands fit.
    size_t blockIndex =
        (target | m_CacheSize) <= 0xFFFFFFFFu ? size_t(UInt32(target) / UInt32(m_CacheSize)) : target / m_CacheSize;
    int block = int(blockIndex);
    if (block != m_Block)
    {
        UnlockBlock();
        m_Source->LockCacheBlock(block, &m_CacheStart, &m_CacheEnd);
        m_Block = block;
        size_t blockStart = blockIndex * m_CacheSize;
        // Cuts the block at the range end: with a range end of 300, block 1 (from 256) exposes 44
        // bytes.
        size_t inRange = m_RangeEnd > blockStart ? m_RangeEnd - blockStart : 0;
        if (size_t(m_CacheEnd - m_CacheStart) > inRange)
            m_CacheEnd = m_CacheStart + inRange;
    }
    m_Cursor = m_CacheStart + (position - blockIndex * m_CacheSize);
    // After an error the end stays null, so the inline Read and ReadDirect paths never succeed
    // again.
    if (m_Error)
        m_CacheEnd = nullptr;
}

void CachedReader::MarkCorrupted()
{
    // Only the first failure logs; later calls just keep the error state.
    if (!m_Error)
        ErrorString("The file '" + m_Source->GetPathName() +
                    "' is corrupted! Remove it and launch vezud again!\n[Position out of bounds!]");
    m_Error = true;
    m_CacheEnd = nullptr;
}

void CachedReader::OutOfBoundsCheck(size_t position, size_t size)
{
    if (m_Error)
        return;
    size_t length = m_SourceLength;
    bool pastSource = size > length || position > length - size;
    bool pastRange = size > m_RangeEnd || position > m_RangeEnd - size;
    bool beforeRange = position < m_RangeStart;
    // Each violated condition logs one message. The comparisons are arranged so that position +
    // size cannot overflow.
    int failures = int(pastSource) + int(pastRange) + int(beforeRange);
    for (int i = 0; i < failures; ++i)
        ErrorString("The file '" + m_Source->GetPathName() +
                    "' is corrupted! Remove it and launch vezud again!\n[Position out of bounds!]");
    if (failures > 0)
    {
        m_Error = true;
        m_CacheEnd = nullptr;
    }
}

void CachedReader::SetPosition(size_t position)
{
    OutOfBoundsCheck(position, 0);
    if (m_Error)
        return;
    LockBlockAt(position);
}

// Zero-size reads return at once; after an error the destination is zero-filled.
void CachedReader::Read(void* destination, size_t size)
{
    if (size == 0)
        return;
    size_t position = GetPosition();
    OutOfBoundsCheck(position, size);
    UInt8* out = static_cast<UInt8*>(destination);
    if (m_Error)
    {
        std::memset(out, 0, size);
        return;
    }
    while (size > 0)
    {
        LockBlockAt(position);
        size_t available = m_Cursor < m_CacheEnd ? size_t(m_CacheEnd - m_Cursor) : 0;
        if (available == 0)
        {
            // The source handed out less than its length promised.
            MarkCorrupted();
            std::memset(out, 0, size);
            return;
        }
        size_t count = std::min(available, size);
        std::memcpy(out, m_Cursor, count);
        m_Cursor += count;
        out += count;
        position += count;
        size -= count;
    }
}

// Works in three phases: Read up to the next block boundary, DirectRead for whole blocks, then
// Read for the tail. With a cache size of 256, position 100 and size 1000: 156 bytes, then 768
// bytes up to 1024, then 76 bytes.
void CachedReader::ReadDirectAcrossBlocks(void* destination, size_t size)
{
    size_t position = GetPosition();
    OutOfBoundsCheck(position, size);
    UInt8* out = static_cast<UInt8*>(destination);
    if (m_Error)
    {
        std::memset(out, 0, size);
        return;
    }
    size_t end = position + size;
    if (position % m_CacheSize != 0)
    {
        size_t boundary = (position / m_CacheSize + 1) * m_CacheSize;
        size_t count = std::min(boundary, end) - position;
        Read(out, count);
        out += count;
        position += count;
    }
    // Whole blocks are limited to the source length, so a tail past the source reaches Read's
    // bounds check.
    size_t limit = std::min(m_SourceLength, end);
    size_t wholeBlocks = limit > position ? (limit - position) / m_CacheSize : 0;
    if (wholeBlocks > 0 && !m_Error)
    {
        size_t count = wholeBlocks * m_CacheSize;
        if (!m_Source->DirectRead(out, position, count))
            MarkCorrupted();
        out += count;
        position += count;
        // Relocks at the new position, because the direct copy did not move the cursor.
        LockBlockAt(position);
    }
    while (position < end)
    {
        size_t count = std::min(m_CacheSize, end - position);
        Read(out, count);
        out += count;
        position += count;
    }
}

void CachedReader::Skip(size_t size)
{
    // Inside the current block, only the cursor moves. Otherwise SetPosition applies the bounds
    // check.
    if (m_Cursor + size <= m_CacheEnd)
        m_Cursor += size;
    else
        SetPosition(GetPosition() + size);
}

// ---- cached writer ---------------------------------------------------------------------------

CachedWriter::~CachedWriter()
{
    if (m_Sink != nullptr && m_Block != -1)
        m_Sink->UnlockCacheBlock(m_Block);
}

void CachedWriter::InitWrite(CacheWriterBase& sink)
{
    m_Sink = &sink;
    m_CacheSize = sink.GetCacheSize();
    m_Block = -1;
    // Writing always starts at position 0.
    LockBlock(0);
    m_Cursor = m_CacheStart;
}

void CachedWriter::LockBlock(int block)
{
    if (block == m_Block)
        return;
    if (m_Block != -1)
        m_Sink->UnlockCacheBlock(m_Block);
    m_Sink->LockCacheBlock(block, &m_CacheStart, &m_CacheEnd);
    m_Block = block;
}

void CachedWriter::SetPosition(size_t position)
{
    // Same block-and-offset arithmetic as the reader, without any range limit.
    int block = int(position / m_CacheSize);
    LockBlock(block);
    m_Cursor = m_CacheStart + (position - size_t(block) * m_CacheSize);
}

void CachedWriter::WriteDirect(const void* data, size_t size)
{
    const UInt8* in = static_cast<const UInt8*>(data);
    // Fills the current block as far as it goes. The remainder has to fit in the next block, which
    // the one-block piece size in Write provides.
    size_t fit = std::min(size, size_t(m_CacheEnd - m_Cursor));
    if (fit > 0)
        std::memcpy(m_Cursor, in, fit);
    m_Cursor += fit;
    // At the block end, GetPosition is (block + 1) * size, so this locks the next block and puts
    // the cursor at its start.
    if (m_Cursor == m_CacheEnd)
        SetPosition(GetPosition());
    size_t rest = size - fit;
    if (rest > 0)
    {
        std::memcpy(m_Cursor, in + fit, rest);
        m_Cursor += rest;
    }
}

void CachedWriter::Write(const void* data, size_t size)
{
    if (m_Cursor + size < m_CacheEnd)
    {
        if (size > 0)
            std::memcpy(m_Cursor, data, size);
        m_Cursor += size;
        return;
    }
    const UInt8* in = static_cast<const UInt8*>(data);
    while (size > 0)
    {
        // Pieces of at most one block keep WriteDirect's limit of one boundary per call.
        size_t piece = std::min(size, m_CacheSize);
        if (m_Cursor + piece < m_CacheEnd)
        {
            std::memcpy(m_Cursor, in, piece);
            m_Cursor += piece;
        }
        else
            WriteDirect(in, piece);
        in += piece;
        size -= piece;
    }
}

void CachedWriter::Align4()
{
    // The alignment is measured from the block start. This equals the absolute position modulo 4
    // when the cache size is a multiple of 4, as the 256-byte memory blocks are.
    while (size_t(m_Cursor - m_CacheStart) % 4 != 0)
        Write<UInt8>(0);
}

bool CachedWriter::CompleteWriting()
{
    // The position is read before the unlock resets m_Block, which GetPosition depends on.
    size_t position = GetPosition();
    if (m_Block != -1)
        m_Sink->UnlockCacheBlock(m_Block);
    m_Block = -1;
    return m_Sink->CompleteWriting(position);
}
