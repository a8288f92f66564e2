/*
 * Declares the disk-cache stream, which supplies storage setup and piece handling to the decoding
 * base and exposes its writer read-only.
 */
#pragma once

#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamCacheWriter.h"

// Compressed data decoded straight into the files of a download cache folder.
class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    CompressedFileStreamDiskCache(const std::string& url, int version);

    void AddFile(const std::string& name, UInt64 start, UInt64 end) override;
    void Finish() override;
    int GetType() const override { return kCompressedDiskCache; }

    const WebStreamCacheWriter& GetWriter() const { return m_Writer; }

protected:
    bool PrepareStorage() override;
    void ProcessDecompressedData(size_t count) override;

private:
    WebStreamCacheWriter m_Writer;
    // Set once the first decoded piece parsed as the directory; Finish fails the stream without
    // it.
    bool m_DirectoryRead = false;
};
