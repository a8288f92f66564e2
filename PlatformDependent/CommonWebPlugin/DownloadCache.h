#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Types.h"

// The download cache: one folder per cached web stream download under <library>/VezudCache/<cache name>, each
// with its files and an "__info" file; working folders of downloads in progress under VezudCache/Temp, each
// holding a "__lock" file its writer keeps locked. The cache accounts the space used, expires old downloads
// and evicts the least recently written when space is needed.
class DownloadCache
{
public:
    // 150 days.
    static constexpr SInt64 kExpirationDelay = 12960000;

    DownloadCache(const std::string& root, const std::string& name, UInt64 maximumBytes, bool perDomain);
    // Stops the measuring thread.
    ~DownloadCache();
    DownloadCache(const DownloadCache&) = delete;
    DownloadCache& operator=(const DownloadCache&) = delete;

    // Reads the expiration time and measures the cache's folders on a thread of its own.
    void Open();
    // Until the measuring thread has accounted every folder (tests, shutdown).
    void WaitUntilMeasured();

    // True when the free space covers the bytes, after evicting the oldest downloads not in use.
    bool ReserveSpace(UInt64 bytes);
    // Accounts a download folder; an expired one is deleted instead.
    void AddFolder(const std::string& folder, UInt64 size);
    // A path inside the cache's folder; with create set, the folder and its parents are made.
    std::string GetFolderPath(const std::string& relativePath, bool create);
    // Writes the cache's "__info" file (when the folder exists); false when it could not.
    bool WriteCacheInfo(bool updateExpiration);

    const std::string& GetName() const { return m_Name; }
    const std::string& GetFolder() const { return m_Folder; }
    bool IsPerDomain() const { return m_PerDomain; }
    UInt64 GetUsedBytes();
    UInt64 GetMaximumBytes() const { return m_MaximumBytes; }
    SInt64 GetExpirationTime();
    size_t GetEntryCount();

private:
    struct Record
    {
        std::string folder;
        UInt64 size;
        SInt32 version;
        SInt64 time;
    };
    static void* MeasureThread(void* cache);
    UInt64 FreeBytes() const;
    void Measure();

    bool m_PerDomain;
    std::string m_Name;
    std::string m_Folder;
    SInt64 m_ExpirationTime = 0;
    UInt64 m_UsedBytes = 0;
    UInt64 m_MaximumBytes;
    Thread m_Thread;
    Mutex m_Mutex;
    std::atomic<bool> m_Measured{false};
    std::atomic<bool> m_StopRequested{false};
    // Oldest first; equal times in the order they were added.
    std::multimap<SInt64, Record> m_Entries;
};

// The process's cache manager, created on first use: it opens the "Shared" cache and cleans the working
// folders interrupted downloads left behind.
class DownloadCacheManager
{
public:
    DownloadCacheManager();
    ~DownloadCacheManager();

    // Replaces the active cache.
    void Authorize(const std::string& name, UInt64 maximumBytes, bool perDomain);
    DownloadCache* GetActiveCache() { return m_Cache.get(); }
    bool IsEnabled() const { return m_Enabled; }
    bool IsReady() const { return m_Ready; }

private:
    std::unique_ptr<DownloadCache> m_Cache;
    bool m_Enabled = false;
    bool m_Ready = false;
};

DownloadCacheManager& DownloadCacheInstance();
// Ends the process's manager (tests restart it on other folders).
void DestroyDownloadCacheInstance();

// <library>/VezudCache; empty when the library folder is unknown.
std::string GetDownloadCacheRoot();
// A new working folder under the root's "Temp" folder, created; empty when it could not be made.
std::string GetCacheTempFolder();
// Deletes every working folder whose "__lock" no live writer holds.
void CleanCacheTempFolders();

// The folder name of a URL's download: the SHA-1 of its last path component before any "?", with "@version"
// when the version is not 0 (and the player's URL first when the cache is per domain).
std::string CacheFolderName(const DownloadCache& cache, const std::string& url, int version);

// The folder's "__info" file: "-1", the time written, the file count and the names. The length written, 0 on
// failure.
int WriteDownloadInfo(const std::string& folder, const std::vector<std::string>& names);
bool ReadDownloadInfo(const std::string& folder, SInt64* time, std::vector<std::string>* names);
// The text forms of the two info files.
bool ParseDownloadInfo(const std::string& text, SInt64* time, std::vector<std::string>* names);
bool ParseCacheInfo(const std::string& text, SInt64* expirationTime);

// Seconds since 1970; tests install a clock of their own (null restores the system's).
typedef SInt64 (*DownloadCacheClock)();
void SetDownloadCacheClock(DownloadCacheClock clock);
SInt64 DownloadCacheNow();
