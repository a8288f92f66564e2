#include "PlatformDependent/CommonWebPlugin/WebStreamCacheWriter.h"

#include "PlatformDependent/CommonWebPlugin/DownloadCache.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kWriteError = "Couldn't write to cache file!";

std::string NewAsideFolder()
{
    std::string temp = GetCacheTempFolder();
    if (temp.empty())
        return std::string();
    // The aside folder holds nothing but the old download: the fresh folder itself is replaced.
    DeleteFileOrDirectory(temp);
    return temp;
}
} // namespace

bool IsSafeCacheFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name == "__info" || name == "__lock")
        return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    return name.find('\0') == std::string::npos;
}

WebStreamCacheWriter::WebStreamCacheWriter(const std::string& url, int version)
    : m_Url(url)
    , m_Version(version)
{
}

WebStreamCacheWriter::~WebStreamCacheWriter()
{
    Abandon();
}

void WebStreamCacheWriter::Abandon()
{
    if (m_Output.IsOpen())
        m_Output.Close();
    if (m_Lock.IsOpen())
        m_Lock.Close();
    if (!m_TempFolder.empty() && DirectoryExists(m_TempFolder))
        DeleteFileOrDirectory(m_TempFolder);
    m_TempFolder.clear();
}

bool WebStreamCacheWriter::Begin(UInt64 totalSize, std::string& error)
{
    DownloadCache* cache = DownloadCacheInstance().GetActiveCache();
    if (cache == nullptr || !cache->ReserveSpace(totalSize))
    {
        error = "Not enough space in cache to write file.";
        return false;
    }
    m_TempFolder = GetCacheTempFolder();
    if (m_TempFolder.empty() || !m_Lock.Open(JoinPath(m_TempFolder, "__lock"), kWritePermission, kSilentBehaviour) ||
        !LockFile(m_Lock, kFileLockExclusive, false))
    {
        error = kWriteError;
        return false;
    }
    return true;
}

bool WebStreamCacheWriter::CheckEntries(const std::vector<FileStream::Entry>& files, std::string& error)
{
    UInt64 previousEnd = 0;
    for (const FileStream::Entry& entry : files)
    {
        if (!IsSafeCacheFileName(entry.name))
        {
            error = kWriteError;
            return false;
        }
        // One file open at a time, in order: entries must not go back into an earlier file's bytes.
        if (entry.start < previousEnd || entry.end < entry.start)
        {
            error = kWebStreamDirectoryError;
            return false;
        }
        previousEnd = entry.end;
    }
    return true;
}

bool WebStreamCacheWriter::WritePiece(const std::vector<FileStream::Entry>& files, UInt64 position, const UInt8* bytes,
                                      size_t count, std::string& error)
{
    UInt64 pieceEnd = position + count;
    while (m_CurrentFile < files.size())
    {
        const FileStream::Entry& entry = files[m_CurrentFile];
        // Not reached yet: a file with bytes starts at the piece's end or later, an empty one after it.
        if (entry.end > entry.start ? entry.start >= pieceEnd : entry.start > pieceEnd)
            break;
        if (!m_Output.IsOpen() &&
            !m_Output.Open(JoinPath(m_TempFolder, entry.name), kWritePermission, kSilentBehaviour))
        {
            error = kWriteError;
            return false;
        }
        UInt64 from = entry.start > position ? entry.start : position;
        UInt64 to = entry.end < pieceEnd ? entry.end : pieceEnd;
        if (to > from)
        {
            if (!m_Output.Write(int(from - entry.start), bytes + (from - position), int(to - from)))
            {
                error = kWriteError;
                return false;
            }
            m_Written += to - from;
        }
        if (entry.end > pieceEnd)
            break; // the file goes on in the next piece
        if (!m_Output.Close())
        {
            error = kWriteError;
            return false;
        }
        ++m_CurrentFile;
    }
    return true;
}

bool WebStreamCacheWriter::Complete(const std::vector<FileStream::Entry>& files, std::string& error)
{
    DownloadCache* cache = DownloadCacheInstance().GetActiveCache();
    if (cache == nullptr || cache->GetFolderPath("", true).empty())
    {
        error = "Couldn't move cache data into place.";
        return false;
    }
    // Files the data never reached (empty ones at the end) still exist.
    if (!WritePiece(files, UInt64(-1) - 1, nullptr, 0, error))
        return false;
    std::vector<std::string> names;
    for (const FileStream::Entry& entry : files)
    {
        if (!IsSafeCacheFileName(entry.name))
        {
            error = kWriteError;
            return false;
        }
        names.push_back(entry.name);
    }
    int infoLength = WriteDownloadInfo(m_TempFolder, names);
    if (infoLength == 0)
    {
        error = "Couldn't write cache header file.";
        return false;
    }
    m_Written += UInt64(infoLength);

    std::string finalFolder = cache->GetFolderPath(CacheFolderName(*cache, m_Url, m_Version), false);
    // An older copy moves aside first, so that a failing delete never leaves half a folder in the cache.
    std::string aside;
    if (DirectoryExists(finalFolder))
    {
        aside = NewAsideFolder();
        if (aside.empty() || std::rename(finalFolder.c_str(), aside.c_str()) != 0)
        {
            error = "Couldn't remove existing cached file.";
            return false;
        }
    }
    // The lock is held over the move: no cleaner takes the working folder for a dead writer's.
    if (std::rename(m_TempFolder.c_str(), finalFolder.c_str()) != 0)
    {
        error = "Couldn't move cache data into place.";
        if (!aside.empty())
            DeleteFileOrDirectory(aside);
        return false;
    }
    m_TempFolder.clear();
    DeleteFileOrDirectory(JoinPath(finalFolder, "__lock"));
    m_Lock.Close();
    if (!aside.empty())
        DeleteFileOrDirectory(aside);
    ConsolePrintf("%s cached to %s\n", m_Url.c_str(), finalFolder.c_str());
    cache->AddFolder(finalFolder, m_Written);
    return true;
}
