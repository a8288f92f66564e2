#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/Types.h"

typedef std::vector<UInt8, STLAllocator<UInt8, kMemSerialization>> SerializeBuffer;

// A source of bytes handed out one fixed-size block at a time.
class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;
    // Copies bytes straight from the source, bypassing the block cache. What could not be read is
    // zero-filled and the answer is false.
    virtual bool DirectRead(void* destination, size_t position, size_t size) = 0;
    // Makes a block available; the last block of a source is short.
    virtual void LockCacheBlock(int block, UInt8** begin, UInt8** end) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    virtual const UInt8* GetAddressOfMemory();
};

// A sink of bytes taken one fixed-size block at a time.
class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;
    virtual bool CompleteWriting(size_t size) = 0;
    virtual bool WriteHeaderAndCloseFile() { return false; }
    virtual void LockCacheBlock(int block, UInt8** begin, UInt8** end) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    virtual UInt8* GetAddressOfMemory();
};

// Copies any range through the source's blocks.
bool ReadFromCacheReader(CacheReaderBase& source, void* destination, size_t position, size_t size);

// Caller-owned memory blocks of one size (the last may be short).
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(UInt8** blocks, size_t totalSize, size_t blockSize);
    bool DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(int block, UInt8** begin, UInt8** end) override;
    void UnlockCacheBlock(int) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "none"; }
    size_t GetFileLength() const override { return m_TotalSize; }
    const UInt8* GetAddressOfMemory() override { return m_Blocks.empty() ? nullptr : m_Blocks[0]; }

private:
    std::vector<UInt8*, STLAllocator<UInt8*, kMemSerialization>> m_Blocks;
    size_t m_TotalSize;
    size_t m_BlockSize;
};

// A byte range held by the caller, in 256-byte blocks.
class MemoryCacheReader : public CacheReaderBase
{
public:
    enum
    {
        kBlockSize = 256
    };
    MemoryCacheReader(const UInt8* data, size_t size)
        : m_Data(data)
        , m_Size(size)
    {
    }
    explicit MemoryCacheReader(const SerializeBuffer& buffer)
        : MemoryCacheReader(buffer.data(), buffer.size())
    {
    }
    bool DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(int block, UInt8** begin, UInt8** end) override;
    void UnlockCacheBlock(int) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Size; }
    const UInt8* GetAddressOfMemory() override { return m_Data; }
    int GetLockCount() const { return m_LockCount; }

private:
    const UInt8* m_Data;
    size_t m_Size;
    int m_LockCount = 0;
};

// Writes into a growable byte buffer held by the caller, in 256-byte blocks.
class MemoryCacheWriter : public CacheWriterBase
{
public:
    enum
    {
        kBlockSize = 256
    };
    explicit MemoryCacheWriter(SerializeBuffer& buffer)
        : m_Buffer(buffer)
    {
    }
    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(int block, UInt8** begin, UInt8** end) override;
    void UnlockCacheBlock(int) override {}
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Buffer.size(); }
    UInt8* GetAddressOfMemory() override { return m_Buffer.data(); }

private:
    SerializeBuffer& m_Buffer;
};

// The read cursor over one object's byte range of a source. Reads inside the current block are an
// inline compare and copy; everything else goes out of line with a range check. A read outside the
// range reports the source as corrupted once and delivers zeros from then on.
class CachedReader
{
public:
    CachedReader() = default;
    ~CachedReader();
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;

    // A reader may be initialized again after EndReading, for the next object of the same source.
    void InitRead(CacheReaderBase& source, size_t position, size_t size);
    // Returns the final absolute position.
    size_t EndReading();

    void SetPosition(size_t position);
    size_t GetPosition() const { return size_t(m_Cursor - m_CacheStart) + size_t(m_Block) * m_CacheSize; }
    size_t GetRangeEnd() const { return m_RangeEnd; }
    // Bytes between the position and the end of the range (0 past it).
    size_t BytesLeft() const
    {
        size_t position = GetPosition();
        return position < m_RangeEnd ? m_RangeEnd - position : 0;
    }

    template <class T> void Read(T& data)
    {
        if (m_Cursor + sizeof(T) <= m_CacheEnd)
        {
            std::memcpy(&data, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            Read(&data, sizeof(T));
    }
    // Any size; crosses blocks.
    void Read(void* destination, size_t size);
    // Large reads: whole blocks go straight from the source into the destination.
    void ReadDirect(void* destination, size_t size)
    {
        if (m_Cursor + size <= m_CacheEnd)
        {
            if (size > 0)
                std::memcpy(destination, m_Cursor, size);
            m_Cursor += size;
        }
        else
            ReadDirectAcrossBlocks(destination, size);
    }
    void Skip(size_t size);
    // To a multiple of 4 from the start of the range read: a file inside a web stream may begin at any offset.
    void Align4()
    {
        const size_t offset = GetPosition() - m_RangeStart;
        m_Cursor += ((offset + 3) & ~size_t(3)) - offset;
    }

    bool HasError() const { return m_Error; }
    // Reports the source as corrupted (once) and makes every later read deliver zeros.
    void MarkCorrupted();
    CacheReaderBase* GetSource() const { return m_Source; }

private:
    void ReadDirectAcrossBlocks(void* destination, size_t size);
    void OutOfBoundsCheck(size_t position, size_t size);
    void LockBlockAt(size_t position);
    void UnlockBlock();

    UInt8* m_Cursor = nullptr;
    UInt8* m_CacheStart = nullptr;
    UInt8* m_CacheEnd = nullptr;
    CacheReaderBase* m_Source = nullptr;
    int m_Block = -1;
    size_t m_CacheSize = 0;
    size_t m_SourceLength = 0;
    size_t m_RangeStart = 0;
    size_t m_RangeEnd = 0;
    bool m_Error = false;
};

// The write cursor over a sink.
class CachedWriter
{
public:
    CachedWriter() = default;
    ~CachedWriter();
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;

    void InitWrite(CacheWriterBase& sink);
    bool CompleteWriting();

    void SetPosition(size_t position);
    size_t GetPosition() const { return size_t(m_Cursor - m_CacheStart) + size_t(m_Block) * m_CacheSize; }

    template <class T> void Write(const T& data)
    {
        if (m_Cursor + sizeof(T) < m_CacheEnd)
        {
            std::memcpy(m_Cursor, &data, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            WriteDirect(&data, sizeof(T));
    }
    void Write(const void* data, size_t size);
    // A piece of at most one block that reaches the block end: split across the boundary.
    void WriteDirect(const void* data, size_t size);
    void Align4();
    CacheWriterBase* GetSink() const { return m_Sink; }

private:
    void LockBlock(int block);

    UInt8* m_Cursor = nullptr;
    UInt8* m_CacheStart = nullptr;
    UInt8* m_CacheEnd = nullptr;
    int m_Block = -1;
    size_t m_CacheSize = 0;
    CacheWriterBase* m_Sink = nullptr;
};
