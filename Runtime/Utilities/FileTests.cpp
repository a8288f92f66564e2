/*
 * Google tests for the path helpers, File's position bookkeeping, the whole-file helpers, folder
 * listing, deletion, locking and the application folders. Each FileTest gets a fresh temporary
 * folder and restores the process-wide current directory afterwards, because several tests change
 * it. Tests that must log nothing watch the log through LogCapture. Tests that change the retry
 * delay, the bundle path or the user folders set it back within the test.
 */
#include "Runtime/Utilities/File.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Misc/SystemInfo.h"
#include "Testing/LogCapture.h"
#include "Testing/ScopedSwitch.h"
#include "Testing/TemporaryFolder.h"

namespace
{
class FileTest : public ::testing::Test
{
protected:
    // Saves the shared current directory here so that TearDown can restore it even after a failed
    // assertion.
    void SetUp() override { m_PreviousDirectory = GetCurrentDirectory(); }
    void TearDown() override { SetCurrentDirectory(m_PreviousDirectory); }
    // Builds an absolute path inside the temporary folder directly, without PathToAbsolutePath.
    std::string Path(const std::string& name) const { return m_Folder + "/" + name; }
    void WriteText(const std::string& name, const std::string& text) const
    {
        // ASSERT_TRUE inside a helper returns only from the helper; the calling test keeps
        // running.
        ASSERT_TRUE(WriteBytesToFile(text.data(), int(text.size()), Path(name)));
    }

    // Declared before m_Folder, and members are initialised in declaration order, so m_Folder can
    // read the folder's path.
    TemporaryFolder m_Temporary{"vezud-file"};
    std::string m_Folder = m_Temporary.Path();
    std::string m_PreviousDirectory;
};
} // namespace

TEST(PathUtilities, JoinAndComponents)
{
    const struct
    {
        const char* a;
        const char* b;
        const char* joined;
    } joins[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"", "b", "b"}, {"a", "", "a"},
    };
    for (const auto& c : joins)
        EXPECT_EQ(JoinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;

    // The only dot lies before the last slash, so nothing is removed.
    EXPECT_EQ(DeletePathNameExtension("dir.2/file"), "dir.2/file");
    EXPECT_EQ(DeletePathNameExtension("a/b.c"), "a/b");
    EXPECT_EQ(DeletePathNameExtension("b.tar.gz"), "b.tar");
    EXPECT_EQ(AppendExtension("level", "assets"), "level.assets");
    EXPECT_EQ(AppendExtension("level", ""), "level");
    EXPECT_EQ(GetLastPathNameComponent("a/b/c.txt"), "c.txt");
    EXPECT_EQ(GetLastPathNameComponent("c.txt"), "c.txt");
    EXPECT_EQ(DeleteLastPathNameComponent("a/b/c.txt"), "a/b");
    EXPECT_EQ(DeleteLastPathNameComponent("c.txt"), "");
    std::string windows = "a\\b\\c";
    ConvertBackslashesToSlashes(windows);
    EXPECT_EQ(windows, "a/b/c");
    const char text[] = "//x/yy///z/";
    EXPECT_EQ(SplitString(text, std::strlen(text), '/'), (std::vector<std::string>{"x", "yy", "z"}));
}

TEST_F(FileTest, RelativePathsResolveAgainstTheCurrentDirectory)
{
    EXPECT_TRUE(IsAbsolutePath("/x"));
    EXPECT_FALSE(IsAbsolutePath("x"));
    EXPECT_FALSE(IsAbsolutePath(""));
    // From here on, the relative names used in this test resolve inside the temporary folder.
    SetCurrentDirectory(m_Folder);
    EXPECT_EQ(PathToAbsolutePath("sub/x"), m_Folder + "/sub/x");
    EXPECT_EQ(PathToAbsolutePath("/abs"), "/abs");

    // A second call finds the folder already there and still reports success.
    EXPECT_TRUE(CreateDirectory("sub"));
    EXPECT_TRUE(CreateDirectory("sub")); // already there
    EXPECT_TRUE(DirectoryExists(Path("sub")));
    WriteText("sub/x", "12345");
    EXPECT_TRUE(FileExists("sub/x"));
    EXPECT_FALSE(DirectoryExists("sub/x"));
    EXPECT_FALSE(CreateDirectory("sub/x")); // a file is there
    EXPECT_EQ(GetFileLength("sub/x"), 5);
    EXPECT_EQ(GetFileLength("sub/missing"), 0);
    // A folder is not a regular file and gives 0, like a missing path.
    EXPECT_EQ(GetFileLength("sub"), 0); // a folder
}

TEST_F(FileTest, PositionedReadsAndWrites)
{
    LogCapture log;
    WriteText("ten", "0123456789");
    File file;
    ASSERT_TRUE(file.Open(Path("ten"), kAppendPermission));
    EXPECT_EQ(file.GetPosition(), 10);
    // Offset 10 equals the tracked position after opening in append mode, so no seek is made.
    EXPECT_TRUE(file.Write(10, "ab", 2)); // at the tracked position: no seek
    EXPECT_EQ(file.GetPosition(), 12);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.GetPath(), "");

    ASSERT_TRUE(file.Open(Path("ten"), kReadWritePermission));
    char buffer[16] = {};
    // The file is now "0123456789ab", 12 bytes; reading from 8 stops after 4 bytes at the end.
    EXPECT_EQ(file.Read(8, buffer, 10), 4); // past the end: the shorter count
    EXPECT_EQ(std::string(buffer, 4), "89ab");
    EXPECT_EQ(file.GetPosition(), 12);
    EXPECT_TRUE(file.Write(0, "X", 1));
    EXPECT_EQ(file.GetPosition(), 1);
    // A negative offset makes fseek fail, so the tracked position becomes -1.
    EXPECT_EQ(file.Read(-5, buffer, 1), 0); // failed seek
    EXPECT_EQ(file.GetPosition(), -1);
    EXPECT_EQ(file.Read(0, buffer, 3), 3); // the next positioned call seeks again
    EXPECT_EQ(std::string(buffer, 3), "X12");
    // After a failed seek an unpositioned write leaves the position unknown.
    EXPECT_EQ(file.Read(-1, buffer, 1), 0);
    // The stream is still at 3 from the read of "X12", so "Y" replaces the byte at offset 3.
    EXPECT_TRUE(file.Write("Y", 1));
    EXPECT_EQ(file.GetPosition(), -1);
    // The -1 position differs from 0, so Read seeks back to the start before reading.
    EXPECT_EQ(file.Read(0, buffer, 1), 1);
    EXPECT_EQ(buffer[0], 'X');
    file.Close();

    std::string contents;
    ASSERT_TRUE(ReadFileIntoString(contents, Path("ten")));
    // "0123456789ab" after "X" at 0 and "Y" at 3.
    EXPECT_EQ(contents, "X12Y456789ab");
    char part[3] = {};
    EXPECT_TRUE(ReadFromFile(Path("ten"), part, 4, 3));
    EXPECT_EQ(std::string(part, 3), "456");
    // 10 + 3 = 13 bytes are needed, but the file holds 12.
    EXPECT_FALSE(ReadFromFile(Path("ten"), part, 10, 3)); // the file is too short
    EXPECT_FALSE(ReadFileIntoString(contents, Path("missing")));
    EXPECT_EQ(log.Text(), "");
}

TEST_F(FileTest, ErrorsAreReported)
{
    LogCapture log;
    File file;
    char buffer[4];
    EXPECT_EQ(file.Read(0, buffer, 4), 0);
    EXPECT_FALSE(file.Write(0, buffer, 4));
    EXPECT_FALSE(file.Write(buffer, 4));
    EXPECT_TRUE(log.Contains("Reading failed because the file was not opened"));
    EXPECT_TRUE(log.Contains("Writing failed because the file was not opened"));

    // Without kSilentBehaviour the failure is logged with the path as given.
    EXPECT_FALSE(file.Open(Path("missing"), kReadPermission));
    EXPECT_TRUE(log.Contains("Failed to open file at path: " + Path("missing")));
    log.Clear();

    // Silent and retrying: five attempts, no message.
    SetFileOpenRetryDelay(0.002);
    // Five attempts with four pauses of 0.002 s take at least 0.008 s.
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(file.Open(Path("missing"), kReadPermission, kSilentBehaviour | kRetryBehaviour));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Restored straight after the timed call so later opens in the program use the normal pause.
    SetFileOpenRetryDelay(0.2);
    EXPECT_GE(seconds, 0.008);
    EXPECT_EQ(log.Text(), "");

    // A write into a missing folder fails and leaves nothing behind.
    EXPECT_FALSE(WriteBytesToFile("x", 1, Path("nofolder/x")));
    // The failing open is of the temporary file, whose name carries a random GUID, so only the
    // prefix is checked.
    EXPECT_TRUE(log.Contains("Failed to open file at path: "));
}

TEST_F(FileTest, WriteBytesReplacesTheFileWhole)
{
    WriteText("state", "old contents");
    WriteText("state", "new");
    std::string contents;
    ASSERT_TRUE(ReadFileIntoString(contents, Path("state")));
    EXPECT_EQ(contents, "new");
    std::set<std::string> entries;
    ASSERT_TRUE(GetFolderContentsAtPath(m_Folder, entries));
    // Only the target is listed. A temporary file would not show up in this listing anyway, since
    // names ending in ".tmp" are skipped.
    EXPECT_EQ(entries, std::set<std::string>{Path("state")}); // no temporary file left
}

TEST_F(FileTest, FolderContentsSkipIgnoredNames)
{
    // "x.TMP" checks that the ".tmp" match ignores case; each other name exercises one rule of the
    // filter.
    for (const char* name : {"x.TMP", ".hidden", "CVS", "notes~", "y"})
        WriteText(name, "1");
    std::set<std::string> entries;
    ASSERT_TRUE(GetFolderContentsAtPath(m_Folder, entries));
    EXPECT_EQ(entries, std::set<std::string>{JoinPath(m_Folder, "y")});
    // A folder that cannot be opened gives false and leaves the set as it was.
    EXPECT_FALSE(GetFolderContentsAtPath(Path("missing"), entries));
}

TEST_F(FileTest, DeleteIsRecursiveAndDoesNotFollowLinks)
{
    std::filesystem::create_directories(Path("outside"));
    WriteText("outside/keep", "1");
    std::filesystem::create_directories(Path("tree/a/b"));
    WriteText("tree/a/b/f", "1");
    // A link inside the tree that points at a folder outside it.
    std::filesystem::create_directory_symlink(Path("outside"), Path("tree/link"));
    EXPECT_TRUE(DeleteFileOrDirectory(Path("tree")));
    EXPECT_FALSE(DirectoryExists(Path("tree")));
    // The linked folder and its file survive because the link is unlinked, not followed.
    EXPECT_TRUE(FileExists(Path("outside/keep")));
    // The tree is gone, so lstat fails and the delete reports failure.
    EXPECT_FALSE(DeleteFileOrDirectory(Path("tree")));
}

TEST_F(FileTest, LocksShowAFileInUse)
{
    std::filesystem::create_directories(Path("cache/sub"));
    WriteText("cache/sub/data", "1");
    EXPECT_FALSE(IsFileOrDirectoryInUse(Path("cache")));

    File holder;
    ASSERT_TRUE(holder.Open(Path("cache/sub/data"), kReadPermission));
    // flock locks belong to an open file description, so the new descriptor that
    // IsFileOrDirectoryInUse opens conflicts with this one even in the same process.
    ASSERT_TRUE(LockFile(holder, kFileLockExclusive, false));
    EXPECT_TRUE(IsFileOrDirectoryInUse(Path("cache/sub/data")));
    // The lock on the nested file makes the whole folder count as in use.
    EXPECT_TRUE(IsFileOrDirectoryInUse(Path("cache")));
    EXPECT_TRUE(LockFile(holder, kFileLockUnlock, false));
    EXPECT_FALSE(IsFileOrDirectoryInUse(Path("cache")));
    EXPECT_FALSE(IsFileOrDirectoryInUse(Path("missing")));
}

TEST_F(FileTest, ApplicationFolders)
{
    {
        ScopedSwitch bundle(&SetApplicationBundlePath, m_Folder, "");
        EXPECT_EQ(GetDataPath(), m_Folder + "/Data");
        EXPECT_EQ(GetStreamingAssetsPath(), m_Folder + "/Data/Raw");
    }
    // After the block the expected path is the executable's folder, which GetApplicationBundlePath
    // derives whenever the stored path is empty.
    EXPECT_EQ(GetApplicationBundlePath(), std::filesystem::read_symlink("/proc/self/exe").parent_path().string());

    ScopedSwitch<std::string> cache([](const std::string& path) { SetUserFolderOverride(kUserCacheFolder, path); },
                                    Path("xdg-cache"), "");
    ScopedSwitch<std::string> data([](const std::string& path) { SetUserFolderOverride(kUserDataFolder, path); },
                                   Path("xdg-data"), "");
    std::string caches = GetTemporaryCachePath();
    EXPECT_EQ(caches, Path("xdg-cache/") + GetBundleIdentifier());
    // GetTemporaryCachePath created the missing folder and its missing parents.
    EXPECT_TRUE(DirectoryExists(caches)); // created with its parents
    EXPECT_EQ(GetPersistentDataPath(), Path("xdg-data/") + GetBundleIdentifier());

    // A folder that cannot be created gives the empty path.
    WriteText("blocker", "1");
    // The override now points at a regular file, so a folder cannot be created beneath it.
    SetUserFolderOverride(kUserCacheFolder, Path("blocker"));
    EXPECT_EQ(GetTemporaryCachePath(), "");
}
