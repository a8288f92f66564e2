/*
 * Decodes a compressed stream into a cache folder through WebStreamCacheWriter. PrepareStorage
 * opens the writer for the decoded length. The first decoded piece is parsed as the directory, and
 * the entries gathered by AddFile are checked. After that, every piece is written at its decoded
 * offset. Finish fails the stream if no directory was read and otherwise completes the writer.
 */
#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamDiskCache.h"

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const std::string& url, int version)
    : m_Writer(url, version)
{
}

bool CompressedFileStreamDiskCache::PrepareStorage()
{
    std::string error;
    if (!m_Writer.Begin(GetTotalSize(), error))
    {
        SetError(error);
        return false;
    }
    return true;
}

void CompressedFileStreamDiskCache::AddFile(const std::string& name, UInt64 start, UInt64 end)
{
    Entry entry;
    entry.name = name;
    entry.start = start;
    entry.end = end;
    m_Files.push_back(entry);
}

void CompressedFileStreamDiskCache::ProcessDecompressedData(size_t count)
{
    if (HasError())
        return;
    std::string error;
    if (!m_DirectoryRead)
    {
        // On failure this piece is not written and the next piece is read as the directory
        // instead.
        if (!ReadDirectory(GetOutput(), count, false))
            return;
        m_DirectoryRead = true;
        if (!WebStreamCacheWriter::CheckEntries(m_Files, error))
        {
            SetError(error);
            return;
        }
    }
    if (!m_Writer.WritePiece(m_Files, GetProcessedSize(), GetOutput(), count, error))
        SetError(error);
}

void CompressedFileStreamDiskCache::Finish()
{
    // The base releases the decoder first, so it is freed even when completing fails.
    CompressedFileStream::Finish();
    if (HasError())
        return;
    std::string error;
    if (!m_DirectoryRead)
    {
        SetError(kWebStreamDirectoryError);
        return;
    }
    if (!m_Writer.Complete(m_Files, error))
        SetError(error);
}
