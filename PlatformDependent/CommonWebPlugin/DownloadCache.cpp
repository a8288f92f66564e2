/*
 * Keeps downloads on disk under per-cache folders. DownloadCacheInstance makes the manager on
 * first call, and the manager builds the active DownloadCache. Open reads the expiration time from
 * the cache's "__info" file and starts a thread that measures each subfolder: expired downloads
 * are deleted, and the rest are recorded by write time under the mutex. ReserveSpace evicts
 * records oldest first, skipping folders in use, until the requested bytes fit. Folder names hash
 * the URL's last component, info files are short line-based texts parsed strictly, and the clock
 * can be replaced for tests.
 */
#include "PlatformDependent/CommonWebPlugin/DownloadCache.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <set>

#include "PlatformDependent/CommonWebPlugin/Sha1HexDigest.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/UserFolders.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kInfoFileName = "__info";
const char* const kLockFileName = "__lock";
const char* const kTempFolderName = "Temp";

SInt64 SystemClock()
{
    return SInt64(std::time(nullptr));
}

// Atomic so a test can swap the clock while other threads read it.
std::atomic<DownloadCacheClock> s_Clock{&SystemClock};
// Created by DownloadCacheInstance while it holds its mutex.
DownloadCacheManager* s_Manager = nullptr;

// Lines that hold text, without their ends.
std::vector<std::string> NonEmptyLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= test reads a last line that has no '\n'. Example: "a\r\n\nb" gives "a" and "b"; the
    // empty middle line is dropped.
    while (start <= text.size())
    {
        size_t stop = text.find('\n', start);
        if (stop == std::string::npos)
            stop = text.size();
        std::string line = text.substr(start, stop - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
        // Past the last '\n', stop equals size, so start becomes size + 1 and the loop ends.
        start = stop + 1;
    }
    return lines;
}

// A whole line as a decimal number, with its sign.
bool ParseNumber(const std::string& line, long long* value)
{
    if (line.empty())
        return false;
    // strtoll sets errno only on overflow, so a value left over from earlier calls must be cleared
    // first.
    errno = 0;
    char* end = nullptr;
    long long number = std::strtoll(line.c_str(), &end, 10);
    // Rejects overflow, lines without digits and trailing text such as "12x" or "12 "; strtoll
    // does accept leading spaces.
    if (errno != 0 || end == line.c_str() || *end != '\0')
        return false;
    *value = number;
    return true;
}

// Sum of the lengths of every file below the folder.
UInt64 FolderSize(const std::string& folder)
{
    std::set<std::string> contents;
    // An unreadable folder counts as 0 bytes.
    if (!GetFolderContentsAtPath(folder, contents))
        return 0;
    UInt64 size = 0;
    for (const std::string& entry : contents)
        size += DirectoryExists(entry) ? FolderSize(entry) : UInt64(GetFileLength(entry));
    return size;
}

// Makes the folder and its missing parents; false when a file stands in the way.
bool CreateDirectoryRecursive(const std::string& path)
{
    if (path.empty())
        return false;
    if (DirectoryExists(path))
        return true;
    if (FileExists(path))
        return false;
    std::string parent = DeleteLastPathNameComponent(path);
    // The parent != path test ends the recursion at a root whose parent is itself.
    if (!parent.empty() && parent != path && !DirectoryExists(parent) && !CreateDirectoryRecursive(parent))
        return false;
    // Also succeeds when the folder appeared between the checks and the create.
    return CreateDirectory(path) || DirectoryExists(path);
}
} // namespace

void SetDownloadCacheClock(DownloadCacheClock clock)
{
    // Null restores the system clock.
    s_Clock.store(clock != nullptr ? clock : &SystemClock);
}

SInt64 DownloadCacheNow()
{
    return s_Clock.load()();
}

std::string GetDownloadCacheRoot()
{
    std::string library = GetLibraryDirectoryPath();
    return library.empty() ? std::string() : JoinPath(library, "VezudCache");
}

std::string GetCacheTempFolder()
{
    std::string root = GetDownloadCacheRoot();
    if (root.empty())
        return std::string();
    GUID guid;
    guid.Generate();
    // Gives <root>/Temp/<new GUID>, so each call gets a distinct folder.
    std::string folder = JoinPath(JoinPath(root, kTempFolderName), GUIDToText(guid));
    return CreateDirectoryRecursive(folder) ? folder : std::string();
}

void CleanCacheTempFolders()
{
    std::string root = GetDownloadCacheRoot();
    if (root.empty())
        return;
    std::set<std::string> folders;
    if (!GetFolderContentsAtPath(JoinPath(root, kTempFolderName), folders))
        return;
    for (const std::string& folder : folders)
    {
        std::string lock = JoinPath(folder, kLockFileName);
        // A held lock means a writer is still active; a folder with no lock file is deleted as
        // leftover.
        if (FileExists(lock) && IsFileOrDirectoryInUse(lock))
            continue;
        DeleteFileOrDirectory(folder);
    }
}

std::string CacheFolderName(const DownloadCache& cache, const std::string& url, int version)
{
    std::string name = url;
    size_t query = name.find('?');
    if (query != std::string::npos)
        name.resize(query);
    size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    if (cache.IsPerDomain())
        if (PlayerSettings* settings = GetPlayerSettingsPtr())
            name += settings->absoluteURL;
    if (version != 0)
        name += Format("@%d", version);
    return Sha1HexDigest(name.data(), name.size());
}

bool ParseDownloadInfo(const std::string& text, SInt64* time, std::vector<std::string>* names)
{
    std::vector<std::string> lines = NonEmptyLines(text);
    long long marker = 0;
    long long written = 0;
    long long count = 0;
    // The first line must be negative, which tells a download's info apart from a cache's info,
    // whose first line is a non-negative expiration.
    if (lines.size() < 3 || !ParseNumber(lines[0], &marker) || marker >= 0 || !ParseNumber(lines[1], &written) ||
        !ParseNumber(lines[2], &count) || count < 0)
        return false;
    if (time != nullptr)
        *time = SInt64(written);
    // Callers that want only the time skip the name checks.
    if (names == nullptr)
        return true;
    // The count is outside input: it must match the lines there are.
    if (count == 0 || UInt64(count) > lines.size() - 3)
        return false;
    names->assign(lines.begin() + 3, lines.begin() + 3 + count);
    return true;
}

bool ParseCacheInfo(const std::string& text, SInt64* expirationTime)
{
    std::vector<std::string> lines = NonEmptyLines(text);
    long long expiration = 0;
    if (lines.empty() || !ParseNumber(lines[0], &expiration) || expiration < 0)
        return false;
    long long format = 1;
    // The optional second line is a format number that must be at least 1.
    if (lines.size() >= 2 && (!ParseNumber(lines[1], &format) || format < 1))
        return false;
    *expirationTime = SInt64(expiration);
    return true;
}

int WriteDownloadInfo(const std::string& folder, const std::vector<std::string>& names)
{
    // Example of the text: "-1\n<now>\n2\nx\ny\n".
    std::string text = Format("-1\n%lld\n%d\n", (long long)DownloadCacheNow(), int(names.size()));
    for (const std::string& name : names)
        text += name + "\n";
    if (!WriteBytesToFile(text.data(), int(text.size()), JoinPath(folder, kInfoFileName)))
        return 0;
    return int(text.size());
}

bool ReadDownloadInfo(const std::string& folder, SInt64* time, std::vector<std::string>* names)
{
    std::string text;
    std::string path = JoinPath(folder, kInfoFileName);
    // Info files are a few lines; anything large is not one.
    if (GetFileLength(path) > 1 << 20 || !ReadFileIntoString(text, path))
        return false;
    return ParseDownloadInfo(text, time, names);
}

DownloadCache::DownloadCache(const std::string& root, const std::string& name, UInt64 maximumBytes, bool perDomain)
    : m_PerDomain(perDomain)
    , m_Name(name)
    , m_Folder(root.empty() ? std::string() : JoinPath(root, name))
    , m_MaximumBytes(maximumBytes)
{
    m_Thread.SetName("DownloadCacheMeasure");
}

DownloadCache::~DownloadCache()
{
    m_StopRequested.store(true);
    m_Thread.WaitForExit(true);
}

void DownloadCache::Open()
{
    // This default stays when the info file is missing, over 1 MiB or unparseable, since
    // ParseCacheInfo writes only on success.
    SInt64 expiration = DownloadCacheNow() + kExpirationDelay;
    std::string text;
    std::string infoPath = JoinPath(m_Folder, kInfoFileName);
    if (!m_Folder.empty() && GetFileLength(infoPath) <= 1 << 20 && ReadFileIntoString(text, infoPath))
        ParseCacheInfo(text, &expiration);
    {
        Mutex::AutoLock lock(m_Mutex);
        m_ExpirationTime = expiration;
        m_UsedBytes = 0;
        m_Entries.clear();
    }
    // Cleared before the thread starts, so it stays false until Measure has accounted every
    // folder.
    m_Measured.store(false);
    m_Thread.Run(&DownloadCache::MeasureThread, this);
}

void DownloadCache::WaitUntilMeasured()
{
    m_Thread.WaitForExit(false);
}

void* DownloadCache::MeasureThread(void* cache)
{
    static_cast<DownloadCache*>(cache)->Measure();
    return nullptr;
}

void DownloadCache::Measure()
{
    std::set<std::string> folders;
    if (!m_Folder.empty())
        GetFolderContentsAtPath(m_Folder, folders);
    for (const std::string& folder : folders)
    {
        // The destructor's stop request or a quit signal ends the walk early, leaving the rest
        // unaccounted.
        if (m_StopRequested.load() || m_Thread.IsQuitSignaled())
            break;
        if (DirectoryExists(folder))
            AddFolder(folder, FolderSize(folder));
    }
    Mutex::AutoLock lock(m_Mutex);
    // Written once measuring ends, so the recorded oldest time covers every folder.
    WriteCacheInfo(false);
    m_Measured.store(true);
}

void DownloadCache::AddFolder(const std::string& folder, UInt64 size)
{
    SInt64 time = 0;
    // A missing or unreadable info file leaves time at 0, which never expires and sorts first, so
    // such folders are evicted first.
    ReadDownloadInfo(folder, &time, nullptr);
    // Deleted when last written more than kExpirationDelay seconds before now.
    if (time > 0 && time < DownloadCacheNow() - kExpirationDelay)
    {
        DeleteFileOrDirectory(folder);
        return;
    }
    Record record;
    record.folder = folder;
    record.size = size;
    record.time = time;
    record.version = 0;
    std::string name = GetLastPathNameComponent(folder);
    size_t at = name.rfind('@');
    // Example: a folder named "abc@7" gets version 7.
    if (at != std::string::npos)
        record.version = SInt32(std::atoi(name.c_str() + at + 1));
    Mutex::AutoLock lock(m_Mutex);
    m_UsedBytes += size;
    // Keyed by write time, so ReserveSpace walks oldest first.
    m_Entries.emplace(time, record);
}

UInt64 DownloadCache::FreeBytes() const
{
    // Folders measured into a smaller cache may use more than its maximum.
    return m_UsedBytes >= m_MaximumBytes ? 0 : m_MaximumBytes - m_UsedBytes;
}

bool DownloadCache::ReserveSpace(UInt64 bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    std::multimap<SInt64, Record>::iterator entry = m_Entries.begin();
    while (FreeBytes() < bytes && entry != m_Entries.end())
    {
        // A folder already gone is only dropped from the accounts; one in use stays and is
        // skipped.
        if (!DirectoryExists(entry->second.folder) ||
            (!IsFileOrDirectoryInUse(entry->second.folder) && DeleteFileOrDirectory(entry->second.folder)))
        {
            // Clamped so the used count cannot wrap below zero.
            m_UsedBytes -= entry->second.size < m_UsedBytes ? entry->second.size : m_UsedBytes;
            entry = m_Entries.erase(entry);
        }
        else
            ++entry;
    }
    // Can be false even after every evictable folder is gone.
    return FreeBytes() >= bytes;
}

std::string DownloadCache::GetFolderPath(const std::string& relativePath, bool create)
{
    if (m_Folder.empty())
        return std::string();
    std::string path = relativePath.empty() ? m_Folder : JoinPath(m_Folder, relativePath);
    // Empty also when a file blocks the path.
    if (create && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

bool DownloadCache::WriteCacheInfo(bool updateExpiration)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Folder.empty() || !DirectoryExists(m_Folder))
        return false;
    if (updateExpiration)
        m_ExpirationTime = DownloadCacheNow() + kExpirationDelay;
    // 0 when nothing is recorded.
    SInt64 oldest = m_Entries.empty() ? 0 : m_Entries.begin()->first;
    // Example: "<expiration>\n1\n<oldest>\n"; the 1 is the format line that ParseCacheInfo checks.
    std::string text = Format("%llu\n%d\n%llu\n", (unsigned long long)m_ExpirationTime, 1, (unsigned long long)oldest);
    return WriteBytesToFile(text.data(), int(text.size()), JoinPath(m_Folder, kInfoFileName));
}

UInt64 DownloadCache::GetUsedBytes()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_UsedBytes;
}

SInt64 DownloadCache::GetExpirationTime()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ExpirationTime;
}

size_t DownloadCache::GetEntryCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Entries.size();
}

DownloadCacheManager::DownloadCacheManager()
{
    m_Enabled = true;
    // The largest signed 64-bit value makes the space effectively unlimited.
    Authorize("Shared", UInt64(0x7fffffffffffffffULL), false);
    // Removes working folders left behind by downloads interrupted before this process started.
    CleanCacheTempFolders();
    m_Ready = true;
}

DownloadCacheManager::~DownloadCacheManager() = default;

void DownloadCacheManager::Authorize(const std::string& name, UInt64 maximumBytes, bool perDomain)
{
    // The old cache is destroyed first, stopping and joining its measuring thread before a new one
    // starts.
    m_Cache.reset();
    std::unique_ptr<DownloadCache> cache(new DownloadCache(GetDownloadCacheRoot(), name, maximumBytes, perDomain));
    // An existing folder gets a fresh expiration before Open reads it back.
    if (DirectoryExists(cache->GetFolder()))
        cache->WriteCacheInfo(true);
    cache->Open();
    m_Cache = std::move(cache);
}

DownloadCacheManager& DownloadCacheInstance()
{
    static Mutex s_Mutex;
    Mutex::AutoLock lock(s_Mutex);
    // The mutex keeps two first calls from creating two managers.
    if (s_Manager == nullptr)
        s_Manager = new DownloadCacheManager();
    return *s_Manager;
}

void DestroyDownloadCacheInstance()
{
    delete s_Manager;
    // Reset so the next DownloadCacheInstance call creates a fresh manager.
    s_Manager = nullptr;
}
