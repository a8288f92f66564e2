/*
 * Writes a raw stream's data into the download cache instead of memory. ProcessData gathers
 * accepted bytes in a staging buffer and writes it when it is full or holds the last expected
 * byte. The first write reads the directory, checks the entries and begins the cache writer; each
 * later write passes the piece at its offset. Finish writes what is still staged and completes the
 * writer.
 */
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamDiskCache.h"

UncompressedFileStreamDiskCache::UncompressedFileStreamDiskCache(const std::string& url, int version)
    : m_Writer(url, version)
{
}

// Every entry is kept here; CheckEntries judges them before writing begins.
void UncompressedFileStreamDiskCache::AddFile(const std::string& name, UInt64 start, UInt64 end)
{
    Entry entry;
    entry.name = name;
    entry.start = start;
    entry.end = end;
    m_Files.push_back(entry);
}

void UncompressedFileStreamDiskCache::ProcessData(const UInt8* bytes, size_t length)
{
    if (HasError())
        return;
    size_t accepted = 0;
    CountReceived(length, &accepted);
    m_Received.fetch_add(length, std::memory_order_release);
    while (accepted > 0 && !HasError())
    {
        if (m_Staging.capacity() < kStagingSize)
            m_Staging.reserve(kStagingSize);
        size_t part = kStagingSize - m_Staging.size();
        if (part > accepted)
            part = accepted;
        m_Staging.insert(m_Staging.end(), bytes, bytes + part);
        bytes += part;
        accepted -= part;
        // Staging is written when it is full or when it reaches the end of the expected data.
        if (m_Staging.size() == kStagingSize || m_StagedStart + m_Staging.size() == m_ExpectedLength)
            WriteStaged();
    }
}

void UncompressedFileStreamDiskCache::WriteStaged()
{
    std::string error;
    if (!m_DirectoryRead)
    {
        // The first piece holds the whole directory (it lies in the first storage block).
        if (!ReadDirectory(m_Staging.data(), m_Staging.size(), false))
            return;
        m_DirectoryRead = true;
        if (!WebStreamCacheWriter::CheckEntries(m_Files, error) || !m_Writer.Begin(GetTotalSize(), error))
        {
            SetError(error);
            return;
        }
    }
    if (!m_Writer.WritePiece(m_Files, m_StagedStart, m_Staging.data(), m_Staging.size(), error))
        SetError(error);
    // The staging buffer is emptied even after an error; HasError then stops further processing.
    m_StagedStart += m_Staging.size();
    m_Staging.clear();
}

void UncompressedFileStreamDiskCache::Finish()
{
    if (HasError())
        return;
    if (!m_Staging.empty())
        WriteStaged();
    if (HasError())
        return;
    std::string error;
    // If no directory was read after all the data, for example because no bytes came at all, the
    // stream fails.
    if (!m_DirectoryRead)
    {
        SetError(kWebStreamDirectoryError);
        return;
    }
    if (!m_Writer.Complete(m_Files, error))
        SetError(error);
}
