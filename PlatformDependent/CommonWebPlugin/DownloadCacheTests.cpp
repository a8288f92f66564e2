/*
 * Tests the download cache against a temporary user cache folder and a fake clock. It covers
 * folder naming from a URL and version, the info file formats, expiry and eviction at start-up and
 * on reservation, and the path from fed stream bytes through WebStreamCacheWriter into a cache
 * folder. The fixture points the user cache folder at a fresh temporary folder and resets the
 * clock before each test. It destroys the cache instance afterwards so that each test builds its
 * own. Downloads are either laid out on disk under the root's Shared folder with MakeDownload or
 * fed as whole streams with FeedCached. Writers work under the root's Temp folder, which several
 * tests expect to be empty once writing ends.
 */
#include "PlatformDependent/CommonWebPlugin/DownloadCache.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamDiskCache.h"
#include "PlatformDependent/CommonWebPlugin/Sha1HexDigest.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamDiskCache.h"
#include "PlatformDependent/CommonWebPlugin/WebStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamCacheWriter.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamHeader.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/UserFolders.h"
#include "Runtime/Utilities/Word.h"
#include "Testing/LogCapture.h"
#include "Testing/TemporaryFolder.h"
#include "Testing/WebStreamFixtures.h"

using namespace WebStreamFixtures;

namespace
{
// The fake clock's current time in seconds. Tests move it, and MakeDownload swaps it briefly so
// that an info file records an older time.
SInt64 s_FakeNow = 2000000000;
SInt64 FakeClock()
{
    return s_FakeNow;
}

// One day in seconds, for ages such as 151 days before now.
const SInt64 kDay = 86400;

// A cache under a temporary library folder, with a fake clock.
class DownloadCacheTest : public ::testing::Test
{
protected:
    // The clock is reset here too because an earlier test may have moved it. The root path must be
    // known before any test lays files under it.
    void SetUp() override
    {
        SetUserFolderOverride(kUserCacheFolder, m_Temporary.Path());
        s_FakeNow = 2000000000;
        SetDownloadCacheClock(&FakeClock);
        m_Root = GetDownloadCacheRoot();
        ASSERT_FALSE(m_Root.empty());
    }
    void TearDown() override
    {
        // Destroying the instance makes the next test's first Cache() call run start-up again on
        // its own folder.
        DestroyDownloadCacheInstance();
        SetDownloadCacheClock(nullptr);
        SetUserFolderOverride(kUserCacheFolder, "");
    }

    DownloadCache& Cache()
    {
        DownloadCache* cache = DownloadCacheInstance().GetActiveCache();
        // Waits for the start-up measuring so that entry counts, used bytes and evictions reflect
        // the files on disk.
        cache->WaitUntilMeasured();
        return *cache;
    }

    // A download folder in the cache with a file of the size, written at the time.
    std::string MakeDownload(const std::string& name, size_t size, SInt64 time)
    {
        // Downloads go under the root's Shared folder, the one that Authorize names and the cache
        // measures.
        std::string folder = JoinPath(JoinPath(m_Root, "Shared"), name);
        std::filesystem::create_directories(folder);
        std::vector<UInt8> bytes(size, 1);
        WriteBytesToFile(bytes.data(), int(bytes.size()), JoinPath(folder, "data"));
        // WriteDownloadInfo stamps the info file with the clock, so the clock is set to the wanted
        // time and then put back. The info file lists the one file "data".
        SInt64 saved = s_FakeNow;
        s_FakeNow = time;
        WriteDownloadInfo(folder, {"data"});
        s_FakeNow = saved;
        return folder;
    }

    // Feeds a whole stream through a disk-cache stream and waits for it.
    std::string FeedCached(const std::vector<UInt8>& bytes, const std::string& url, int version = 0)
    {
        // FeedInChunks hands the bytes over 70000 at a time, so a stream of several hundred
        // thousand bytes arrives in several pieces. WaitAndUpdate waits for decoding to end before
        // the error is read.
        VezudWebStream* stream = new VezudWebStream(url, version);
        FeedInChunks(*stream, bytes, 70000);
        stream->WaitAndUpdate();
        std::string error = stream->GetError();
        stream->Release();
        return error;
    }

    TemporaryFolder m_Temporary{"vezud-download-cache"};
    std::string m_Root;
};

// Collects the last path components of a folder's entries rather than full paths, so expectations
// can be written as plain name sets.
std::set<std::string> Contents(const std::string& folder)
{
    std::set<std::string> contents;
    GetFolderContentsAtPath(folder, contents);
    std::set<std::string> names;
    for (const std::string& path : contents)
        names.insert(GetLastPathNameComponent(path));
    return names;
}
} // namespace

// Each hashed string is what the URL should map to: the last path component with the query
// dropped, plus "@version" when the version is not zero. A URL whose path ends in a slash before
// its query hashes the empty string.
TEST_F(DownloadCacheTest, FolderNamesComeFromTheLastPathComponentAndVersion)
{
    DownloadCache& cache = Cache();
    struct Case
    {
        const char* url;
        int version;
        const char* hashed;
    };
    const Case cases[] = {
        {"http://host/path/bundle.dat?x=1", 0, "bundle.dat"},
        {"http://host/path/bundle.dat?x=1", 3, "bundle.dat@3"},
        {"http://host/a/b/level.vezud", -2, "level.vezud@-2"},
        {"bundle.dat", 0, "bundle.dat"},
        {"http://host/dir/?q=a/b", 0, ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Sha1HexDigest(test.hashed, std::strlen(test.hashed)), CacheFolderName(cache, test.url, test.version))
            << test.url;
}

TEST_F(DownloadCacheTest, InfoFilesRoundTripAndRefuseWhatIsMissing)
{
    TemporaryFolder folder("vezud-info");
    // The written text is -1, the time, the count and one name per line. The returned value is its
    // length: 3 + 8 + 2 + 9 + 2 = 24 bytes.
    s_FakeNow = 1234567;
    EXPECT_EQ(int(std::string("-1\n1234567\n2\na.assets\nb\n").size()),
              WriteDownloadInfo(folder.Path(), {"a.assets", "b"}));
    SInt64 time = 0;
    std::vector<std::string> names;
    ASSERT_TRUE(ReadDownloadInfo(folder.Path(), &time, &names));
    EXPECT_EQ(1234567, time);
    EXPECT_EQ((std::vector<std::string>{"a.assets", "b"}), names);

    struct Case
    {
        const char* text;
        bool withNames;
        bool expected;
    };
    // A missing count fails. A count of zero passes only when no names are asked for. A first line
    // other than -1, fewer names than the count, or a time that is not a number also fails. Blank
    // lines between values are skipped.
    const Case cases[] = {
        {"-1\n5\n", false, false},         {"-1\n5\n0\n", false, true},       {"-1\n5\n0\n", true, false},
        {"1\n5\n1\nx\n", true, false},     {"-1\n5\n3\nx\ny\n", true, false}, {"-1\n\n\n5\n1\n\nx\n", true, true},
        {"-1\nfive\n1\nx\n", true, false},
    };
    for (const Case& test : cases)
    {
        std::vector<std::string> read;
        EXPECT_EQ(test.expected, ParseDownloadInfo(test.text, &time, test.withNames ? &read : nullptr)) << test.text;
    }
    SInt64 expiration = 0;
    // The cache info text holds the expiration time alone; extra lines and empty text are refused.
    EXPECT_TRUE(ParseCacheInfo("77\n", &expiration));
    EXPECT_EQ(77, expiration);
    EXPECT_FALSE(ParseCacheInfo("77\n0\n5\n", &expiration));
    EXPECT_FALSE(ParseCacheInfo("", &expiration));

    // The cache's own info file of an empty cache ends with 0.
    std::filesystem::create_directories(JoinPath(m_Root, "Shared"));
    DownloadCache& cache = Cache();
    std::string text;
    ASSERT_TRUE(ReadFileIntoString(text, JoinPath(cache.GetFolder(), "__info")));
    // The expected expiration is computed from the same fake clock the cache used at start-up,
    // plus kExpirationDelay.
    EXPECT_EQ(Format("%lld\n1\n0\n", (long long)(s_FakeNow + DownloadCache::kExpirationDelay)), text);
}

TEST_F(DownloadCacheTest, ExpiredFoldersGoAndTheOldestAreEvictedFirst)
{
    // The expired download is 151 days old, and the older and newer ones are 20 and 10 days old.
    // The timeless folder gets no info file, so it carries no time.
    std::string expired = MakeDownload("expired", 10, s_FakeNow - 151 * kDay);
    std::string timeless = JoinPath(JoinPath(m_Root, "Shared"), "timeless");
    CreateDirectory(timeless);
    std::vector<UInt8> bytes(100, 2);
    WriteBytesToFile(bytes.data(), int(bytes.size()), JoinPath(timeless, "data"));
    std::string older = MakeDownload("older", 1000, s_FakeNow - 20 * kDay);
    std::string newer = MakeDownload("newer", 2000, s_FakeNow - 10 * kDay);

    // Sets a 4000-byte quota for Shared. Start-up removes the expired folder and counts the other
    // three.
    DownloadCacheInstance().Authorize("Shared", 4000, false);
    DownloadCache& cache = Cache();
    EXPECT_FALSE(DirectoryExists(expired));
    EXPECT_EQ(3u, cache.GetEntryCount());
    const UInt64 used = cache.GetUsedBytes();
    // Used bytes are the 100 + 1000 + 2000 data bytes plus the two info files; the timeless folder
    // has none.
    EXPECT_EQ(UInt64(3100 + GetFileLength(JoinPath(older, "__info")) + GetFileLength(JoinPath(newer, "__info"))), used);

    // A folder another process holds is skipped; the next newer one goes instead.
    File held;
    ASSERT_TRUE(held.Open(JoinPath(timeless, "data"), kReadPermission));
    ASSERT_TRUE(LockFile(held, kFileLockExclusive, false));
    // Asks for 500 bytes more than the quota leaves free. With timeless locked, removing older
    // (1000 data bytes plus its info) frees enough, so newer stays.
    EXPECT_TRUE(cache.ReserveSpace(4000 - used + 500));
    EXPECT_TRUE(DirectoryExists(timeless));
    EXPECT_FALSE(DirectoryExists(older));
    EXPECT_TRUE(DirectoryExists(newer));

    // Everything left is held: the reservation fails and nothing more goes.
    File heldNewer;
    ASSERT_TRUE(heldNewer.Open(JoinPath(newer, "data"), kReadPermission));
    ASSERT_TRUE(LockFile(heldNewer, kFileLockExclusive, false));
    // 3999 bytes would need almost everything removed, but both remaining folders are locked.
    EXPECT_FALSE(cache.ReserveSpace(3999));
    EXPECT_TRUE(DirectoryExists(timeless));
    EXPECT_TRUE(DirectoryExists(newer));
}

TEST_F(DownloadCacheTest, CachedStreamsLandInTheCacheWithTheirFiles)
{
    const std::vector<WebStreamMember> members = {
        {"a.assets", Blob(300000, 1)}, {"b", Blob(5000, 2)}, {"empty", {}}, {"c", Blob(400000, 3)}};
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "compressed" : "raw");
        // Both kinds run in turn. The folder is deleted at the end of each round so the raw round
        // starts without the compressed one's result.
        std::vector<UInt8> bytes = Stream(members, compressed, {1, 3});
        LogCapture log;
        // Twice: the second replaces the first.
        for (int round = 0; round < 2; ++round)
            ASSERT_EQ("", FeedCached(bytes, "http://host/stream.vezud?v=2", 4));
        // A different path and no query give the same folder, since only the last path component
        // and the version name it.
        std::string folder = JoinPath(Cache().GetFolder(), CacheFolderName(Cache(), "http://host/x/stream.vezud", 4));
        EXPECT_TRUE(log.Contains(Format("http://host/stream.vezud?v=2 cached to %s", folder.c_str())));
        EXPECT_EQ((std::set<std::string>{"__info", "a.assets", "b", "c", "empty"}), Contents(folder));
        for (const WebStreamMember& member : members)
        {
            std::vector<UInt8> read(member.bytes.size());
            // Reading is skipped for the empty member; only its length is checked.
            EXPECT_TRUE(member.bytes.empty() ||
                        ReadFromFile(JoinPath(folder, member.name), read.data(), 0, int(read.size())));
            EXPECT_EQ(int(member.bytes.size()), GetFileLength(JoinPath(folder, member.name)));
            EXPECT_TRUE(read == member.bytes) << member.name;
        }
        std::vector<std::string> names;
        ASSERT_TRUE(ReadDownloadInfo(folder, nullptr, &names));
        // The info file keeps directory order, not the sorted order of the folder listing.
        EXPECT_EQ((std::vector<std::string>{"a.assets", "b", "empty", "c"}), names);
        // No working folder and no folder set aside stay behind.
        EXPECT_TRUE(Contents(JoinPath(m_Root, "Temp")).empty());
        std::set<std::string> cached = Contents(Cache().GetFolder());
        cached.erase("__info");
        EXPECT_EQ((std::set<std::string>{GetLastPathNameComponent(folder)}), cached);
        DeleteFileOrDirectory(folder);
    }
}

TEST_F(DownloadCacheTest, RefusalsOfTheCacheStreams)
{
    struct Case
    {
        std::string name;
        std::string error;
    };
    // Empty, absolute, separator-holding, dot and dot-dot names and the __lock name are each
    // refused with the write error; only "fine" passes.
    const Case cases[] = {
        {"", "Couldn't write to cache file!"},       {"/etc/passwd", "Couldn't write to cache file!"},
        {"a/b", "Couldn't write to cache file!"},    {"a\\b", "Couldn't write to cache file!"},
        {".", "Couldn't write to cache file!"},      {"..", "Couldn't write to cache file!"},
        {"__lock", "Couldn't write to cache file!"}, {"fine", ""},
    };
    for (bool compressed : {true, false})
        for (const Case& test : cases)
        {
            SCOPED_TRACE(Format("%s '%s'", compressed ? "compressed" : "raw", test.name.c_str()));
            LogCapture log;
            log.AllowUncheckedErrors();
            std::vector<UInt8> bytes = Stream({{"ok", Blob(1000, 1)}, {test.name, Blob(1000, 2)}}, compressed, {2});
            EXPECT_EQ(test.error, FeedCached(bytes, "http://host/refused"));
            // A refused stream leaves no working folder behind.
            EXPECT_TRUE(Contents(JoinPath(m_Root, "Temp")).empty());
        }

    // A cache too small for the decoded data.
    DownloadCacheInstance().Authorize("Shared", 1000, false);
    std::vector<UInt8> bytes = Stream({{"big", Blob(5000, 3)}}, true, {1});
    EXPECT_EQ("Not enough space in cache to write file.", FeedCached(bytes, "http://host/big"));
    bytes = Stream({{"big", Blob(5000, 3)}}, false, {1});
    EXPECT_EQ("Not enough space in cache to write file.", FeedCached(bytes, "http://host/big"));
}

TEST_F(DownloadCacheTest, FilesAreWrittenOneAtATimeInDirectoryOrder)
{
    Cache();
    std::vector<FileStream::Entry> files(4);
    const char* names[] = {"one", "two", "empty", "three"};
    // Bytes 0 to 100 are left to the directory. "one" and "three" hold 30000 bytes each, "two" 500
    // and "empty" none, so the piece covering 28000 to 35000 crosses three file boundaries.
    const UInt64 bounds[] = {100, 30100, 30600, 30600, 60600};
    for (size_t i = 0; i < files.size(); ++i)
    {
        files[i].name = names[i];
        files[i].start = bounds[i];
        files[i].end = bounds[i + 1];
    }
    std::vector<UInt8> data = Blob(60600, 9);
    // Begin is given the total data size and sets up the working folder that GetWorkingFolder
    // returns.
    WebStreamCacheWriter writer("http://host/order", 0);
    std::string error;
    ASSERT_TRUE(writer.Begin(data.size(), error));
    const std::string working = writer.GetWorkingFolder();
    for (size_t position = 0; position < data.size(); position += 7000)
    {
        size_t count = std::min<size_t>(7000, data.size() - position);
        ASSERT_TRUE(writer.WritePiece(files, position, data.data() + position, count, error)) << error;
        // At most one file open, and a file exists only once every earlier one is complete.
        int open = 0;
        // Counts descriptors whose targets lie in the working folder, leaving out the writer's
        // __lock file. This relies on Linux's /proc/self/fd.
        DIR* directory = opendir("/proc/self/fd");
        while (dirent* entry = readdir(directory))
        {
            char target[4096] = {};
            std::string link = std::string("/proc/self/fd/") + entry->d_name;
            if (readlink(link.c_str(), target, sizeof(target) - 1) > 0 && std::string(target).find(working) == 0 &&
                std::string(target).find("__lock") == std::string::npos)
                ++open;
        }
        closedir(directory);
        EXPECT_LE(open, 1) << "after " << position + count;
        // Whenever a file exists, the one before it must already have its full length, so files
        // are finished in directory order.
        for (size_t i = 1; i < files.size(); ++i)
            if (FileExists(JoinPath(working, files[i].name)))
            {
                EXPECT_EQ(int(files[i - 1].end - files[i - 1].start),
                          GetFileLength(JoinPath(working, files[i - 1].name)))
                    << files[i].name << " after " << position + count;
            }
    }
    for (size_t i = 0; i < files.size(); ++i)
    {
        std::vector<UInt8> read(files[i].end - files[i].start);
        EXPECT_TRUE(read.empty() || ReadFromFile(JoinPath(working, files[i].name), read.data(), 0, int(read.size())));
        EXPECT_TRUE(std::equal(read.begin(), read.end(), data.begin() + files[i].start)) << files[i].name;
    }
    LogCapture log;
    // After Complete the log names a cache folder and the working folder is gone.
    ASSERT_TRUE(writer.Complete(files, error)) << error;
    EXPECT_TRUE(log.Contains("http://host/order cached to"));
    EXPECT_FALSE(DirectoryExists(working));
}

// A writer killed with a file half written leaves its working folder; the next start removes it, keeps the one
// a live writer holds and reads the cache's info file.
TEST_F(DownloadCacheTest, KilledWriterLeavesAFolderTheNextStartCleans)
{
    std::filesystem::create_directories(JoinPath(m_Root, "Shared"));
    // The start-up must replace this expiration: the test later expects the fake now plus the
    // delay instead.
    std::string info = "2100000000\n1\n0\n";
    ASSERT_TRUE(WriteBytesToFile(info.data(), int(info.size()), JoinPath(JoinPath(m_Root, "Shared"), "__info")));
    // A raw stream whose first file is 600000 bytes, so the child's 300000 data bytes stop inside
    // it.
    std::vector<UInt8> bytes = Stream({{"half", Blob(600000, 1)}, {"rest", Blob(1000, 2)}}, false, {2});
    VezudWebStreamHeader header;
    ASSERT_EQ(0, VezudWebStreamHeader::Read(header, bytes.data(), bytes.data() + bytes.size()));

    // The pipe tells the parent that the child has written its piece before it is killed. 'k'
    // means the stream had no error and 'e' means it had one.
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The child: a cached stream that writes half of its first file, then waits to be killed.
        close(ready[0]);
        UncompressedFileStreamDiskCache stream("http://host/killed", 0);
        stream.SetExpectedLength(UInt64(header.completeFileSize) - header.headerSize);
        stream.ProcessData(bytes.data() + header.headerSize, 300000);
        char done = stream.HasError() ? 'e' : 'k';
        if (write(ready[1], &done, 1) != 1)
            _exit(1);
        // The child never returns to the test framework; pause keeps it alive until the signal
        // arrives.
        for (;;)
            pause();
    }
    close(ready[1]);
    char done = 0;
    ASSERT_EQ(1, read(ready[0], &done, 1));
    close(ready[0]);
    EXPECT_EQ('k', done);
    // SIGKILL gives the child no chance to clean up, so its working folder stays as a crash would
    // leave it.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));

    // Only the dead writer's folder is in Temp, holding part of its first file.
    std::set<std::string> left = Contents(JoinPath(m_Root, "Temp"));
    ASSERT_EQ(1u, left.size());
    std::string dead = JoinPath(JoinPath(m_Root, "Temp"), *left.begin());
    EXPECT_GT(GetFileLength(JoinPath(dead, "half")), 0);
    // A live writer's folder.
    std::string live = GetCacheTempFolder();
    File lock;
    ASSERT_TRUE(lock.Open(JoinPath(live, "__lock"), kWritePermission));
    ASSERT_TRUE(LockFile(lock, kFileLockExclusive, false));

    DownloadCache& cache = Cache();
    EXPECT_FALSE(DirectoryExists(dead));
    EXPECT_TRUE(DirectoryExists(live));
    // Start-up renews the info file's expiration and reads it back.
    EXPECT_EQ(s_FakeNow + DownloadCache::kExpirationDelay, cache.GetExpirationTime());
}
