/*
 * Uncompressed file stream whose decoded bytes go to the download cache through its own
 * WebStreamCacheWriter rather than staying in memory. Data collects in m_Staging up to
 * kStagingSize bytes, m_StagedStart holds a stream offset, and WriteStaged hands the staged bytes
 * to the writer.
 */
#pragma once

#include <vector>

#include "PlatformDependent/CommonWebPlugin/UncompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamCacheWriter.h"

// Stored data written into the files of a download cache folder, staged in 256 KiB pieces.
class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    static constexpr size_t kStagingSize = 262144;

    UncompressedFileStreamDiskCache(const std::string& url, int version);

    void AddFile(const std::string& name, UInt64 start, UInt64 end) override;
    void ProcessData(const UInt8* bytes, size_t length) override;
    void Finish() override;
    // UpdateReadyLevels checks this type and publishes levels only once the stream is finished,
    // instead of reading the directory from the first in-memory block.
    int GetType() const override { return kUncompressedDiskCache; }
    // The qualified call binds statically to FileStream's version, bypassing any
    // UncompressedFileStream override.
    const UInt8* GetFirstBlock(size_t* validBytes) const override { return FileStream::GetFirstBlock(validBytes); }

    const WebStreamCacheWriter& GetWriter() const { return m_Writer; }

private:
    void WriteStaged();

    WebStreamCacheWriter m_Writer;
    std::vector<UInt8> m_Staging;
    UInt64 m_StagedStart = 0;
    bool m_DirectoryRead = false;
};
