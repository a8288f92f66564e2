#pragma once

#include <string>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Runtime/Utilities/File.h"

// Writes a stream's files into a working folder of the download cache and moves the folder into the cache
// when the stream completes. The folder's "__lock" stays locked until then, so a writer that dies leaves a
// folder the next start cleans. Files are written one at a time, in directory order.
class WebStreamCacheWriter
{
public:
    WebStreamCacheWriter(const std::string& url, int version);
    // A folder that never completed is deleted.
    ~WebStreamCacheWriter();
    WebStreamCacheWriter(const WebStreamCacheWriter&) = delete;
    WebStreamCacheWriter& operator=(const WebStreamCacheWriter&) = delete;

    // Reserves the space for the decoded data and makes the working folder; false with the error.
    bool Begin(UInt64 totalSize, std::string& error);
    // The directory's entries must have safe names and follow each other without overlap.
    static bool CheckEntries(const std::vector<FileStream::Entry>& files, std::string& error);
    // The decoded bytes at [position, position + count) into the files they belong to.
    bool WritePiece(const std::vector<FileStream::Entry>& files, UInt64 position, const UInt8* bytes, size_t count,
                    std::string& error);
    // Writes the info file and moves the working folder into the cache.
    bool Complete(const std::vector<FileStream::Entry>& files, std::string& error);

    const std::string& GetWorkingFolder() const { return m_TempFolder; }
    UInt64 GetWrittenBytes() const { return m_Written; }

private:
    void Abandon();

    std::string m_Url;
    int m_Version;
    std::string m_TempFolder;
    File m_Lock;
    File m_Output;
    size_t m_CurrentFile = 0; // the entry written now, or the next one to open
    UInt64 m_Written = 0;
};

// A name that stays inside the folder it is written to.
bool IsSafeCacheFileName(const std::string& name);
