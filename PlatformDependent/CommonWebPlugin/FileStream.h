#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Utilities/Types.h"

// Turns the data part of a web stream file, handed over piece by piece and in order, into the files its
// directory names: in memory blocks or in the download cache. All processing runs on the stream's decoding
// thread; the main thread reads the processed size and, for the in-memory kinds, the entries.
//
// Decoded data starts with the directory: the file count, then per file its name, offset and size (u32
// big-endian, names ended by a zero byte).
class FileStream
{
public:
    enum Type
    {
        kCompressedMemory = 0,
        kCompressedDiskCache = 1,
        kUncompressedMemory = 2,
        kUncompressedDiskCache = 3,
    };

    struct Entry
    {
        std::string name;
        UInt64 end = 0;
        // The storage blocks holding the file (in-memory kinds), null for the disk cache.
        UInt8** data = nullptr;
        UInt64 start = 0;
    };

    // The bytes each storage block holds.
    static constexpr size_t kBlockSize = 102400;

    virtual ~FileStream() = default;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // An entry of the directory just read; each kind decides what it accepts.
    virtual void AddFile(const std::string& name, UInt64 start, UInt64 end) = 0;
    // The last bytes have been handed over.
    virtual void Finish() {}
    virtual void ProcessData(const UInt8* bytes, size_t length) = 0;
    virtual int GetType() const = 0;
    virtual UInt64 GetTotalSize() const = 0;
    virtual UInt64 GetProcessedSize() const = 0;

    // Reads the directory from the first decoded bytes. A tolerant read that fails leaves the error as it was
    // (the directory is not complete yet). Entries ending past the total size fail the read.
    bool ReadDirectory(const UInt8* bytes, size_t count, bool tolerant);
    // The first storage block of the in-memory kinds (null before any data, and for the disk cache) and the
    // valid bytes in it.
    virtual const UInt8* GetFirstBlock(size_t* validBytes) const;

    const std::vector<Entry>& GetFiles() const { return m_Files; }
    // The error may be set on the decoding thread while the main thread reads it.
    std::string GetError() const
    {
        std::lock_guard<std::mutex> lock(m_ErrorMutex);
        return m_Error;
    }
    bool HasError() const
    {
        std::lock_guard<std::mutex> lock(m_ErrorMutex);
        return !m_Error.empty();
    }

protected:
    FileStream() = default;
    void SetError(const std::string& error)
    {
        std::lock_guard<std::mutex> lock(m_ErrorMutex);
        if (m_Error.empty())
            m_Error = error;
    }

    std::vector<Entry> m_Files;

private:
    mutable std::mutex m_ErrorMutex;
    std::string m_Error;
};

// The largest decoded length a stream may announce (default 1 GiB); a larger one fails its header.
void SetWebStreamDecodedSizeLimit(UInt64 bytes);
UInt64 GetWebStreamDecodedSizeLimit();

extern const char* const kWebStreamHeaderError;
extern const char* const kWebStreamDirectoryError;
