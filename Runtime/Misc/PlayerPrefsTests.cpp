/*
 * Tests PlayerPrefs against a temporary folder set as the user config override. The fixture closes
 * the store before and after each test, so each test opens a fresh store in its own folder. The
 * tests cover reads that keep kinds apart across a close and reopen, byte-exact keys, a single
 * report for an unusable folder, logging of a commit that fails under a file-size limit, and
 * durability of synchronised values after a forked writer is killed.
 */
#include "Runtime/Misc/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/Misc/SystemInfo.h"
#include "Testing/LogCapture.h"
#include "Testing/TemporaryFolder.h"

namespace
{
class PlayerPrefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Closing before the override is set keeps a store left open elsewhere from being reused;
        // the next call opens in m_Folder.
        PlayerPrefs::CloseStore();
        SetUserFolderOverride(kUserConfigFolder, m_Folder);
    }
    void TearDown() override
    {
        // The store is closed while the override still points here, so its final sync writes into
        // this test's folder.
        PlayerPrefs::CloseStore();
        SetUserFolderOverride(kUserConfigFolder, "");
    }
    TemporaryFolder m_Temporary{"vezud-prefs"};
    // This is initialised from m_Temporary, which works only because m_Temporary is declared
    // first.
    std::string m_Folder = m_Temporary.Path();
};
} // namespace

TEST_F(PlayerPrefsTest, ValuesReadBackOnlyThroughTheirOwnKind)
{
    LogCapture log;
    EXPECT_TRUE(PlayerPrefs::SetInt("int", 7));
    EXPECT_TRUE(PlayerPrefs::SetFloat("float", 1.5f));
    EXPECT_TRUE(PlayerPrefs::SetString("string", "text"));
    EXPECT_TRUE(PlayerPrefs::SetString("empty", ""));
    EXPECT_TRUE(PlayerPrefs::SetInt("deleted", 1));
    PlayerPrefs::DeleteKey("deleted");

    // Each row gives what each getter returns with the defaults used below. For example, the
    // "float" row expects -1 from GetInt because that key holds a float.
    const struct
    {
        const char* key;
        SInt32 asInt;
        float asFloat;
        const char* asString;
        bool has;
    } cases[] = {
        // Defaults: -1, -2.0, "default".
        {"int", 7, -2.0f, "default", true},       {"float", -1, 1.5f, "default", true},
        {"string", -1, -2.0f, "text", true},      {"empty", -1, -2.0f, "", true},
        {"deleted", -1, -2.0f, "default", false}, {"missing", -1, -2.0f, "default", false},
    };
    // The first run reads the open store; the second run reads the file reopened after CloseStore.
    for (int run = 0; run < 2; ++run)
    {
        for (const auto& c : cases)
        {
            EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), c.asInt) << c.key;
            EXPECT_EQ(PlayerPrefs::GetFloat(c.key, -2.0f), c.asFloat) << c.key;
            EXPECT_EQ(PlayerPrefs::GetString(c.key, "default"), c.asString) << c.key;
            EXPECT_EQ(PlayerPrefs::HasKey(c.key), c.has) << c.key;
        }
        // The next run reads what this one stored.
        PlayerPrefs::CloseStore();
    }
    // The override folder gets a subfolder named by the bundle identifier, and the store file is
    // inside it.
    EXPECT_TRUE(std::filesystem::exists(m_Folder + "/" + GetBundleIdentifier() + "/" + kPlayerPrefsFileName));
    // An empty log shows that no open or write error was reported.
    EXPECT_EQ(log.Text(), "");
}

TEST_F(PlayerPrefsTest, KeysAreExactUTF8)
{
    const std::string key = "Spieler \xC3\xBC\xE2\x82\xAC \xF0\x9F\x8F\x85";
    PlayerPrefs::SetString(key, "\xE6\x97\xA5\xE6\x9C\xAC");
    PlayerPrefs::SetInt("Spieler", 3);
    PlayerPrefs::CloseStore();
    EXPECT_EQ(PlayerPrefs::GetString(key), "\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(PlayerPrefs::GetInt("Spieler"), 3);
    // A leading part of a stored key is not found, so lookups match the whole key exactly.
    EXPECT_FALSE(PlayerPrefs::HasKey("Spieler \xC3\xBC"));
}

TEST_F(PlayerPrefsTest, AnUnusableFolderIsReportedOnce)
{
    LogCapture log;
    // A file where the preferences folder should be.
    FILE* blocker = std::fopen((m_Folder + "/" + GetBundleIdentifier()).c_str(), "wb");
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    EXPECT_TRUE(PlayerPrefs::SetInt("k", 1));
    // The store cannot open, so the caller's default 9 comes back.
    EXPECT_EQ(PlayerPrefs::GetInt("k", 9), 9);
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
    PlayerPrefs::Sync();
    EXPECT_TRUE(log.Contains("PlayerPrefs: could not open the preferences in '" + m_Folder + "/" +
                             GetBundleIdentifier() + "'"));
    // Four calls met the failed store, but only the first one logged.
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST_F(PlayerPrefsTest, AFailedCommitIsLogged)
{
    LogCapture log;
    PlayerPrefs::SetInt("small", 1);
    // The small value is committed before the file limit is imposed.
    PlayerPrefs::Sync();
    // The commit of a large value must grow the store's files beyond what the process may write.
    PlayerPrefs::SetString("large", std::string(512 * 1024, 'x'));
    // With SIGXFSZ ignored, going past the size limit makes the write fail with an error instead
    // of killing the test process.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit limit, saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    // A limit of 64 KiB is below the 512 KiB string pending in the store.
    limit.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    PlayerPrefs::Sync();
    // The limit and handler are restored at once, so the later close and reads run without them.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_TRUE(log.Contains("PlayerPrefs: could not save the preferences: "));
    // What was synchronised before is still there.
    PlayerPrefs::CloseStore();
    log.AllowUncheckedErrors();
    // The earlier committed value is still readable after the store is reopened.
    EXPECT_EQ(PlayerPrefs::GetInt("small"), 1);
}

// A process killed at any moment keeps everything it synchronised.
TEST_F(PlayerPrefsTest, SynchronisedValuesSurviveAKill)
{
    // Each round kills the writer only after it has reported at least this many synchronised
    // iterations.
    for (int target : {1, 7, 25})
    {
        // The store is closed before forking, so parent and child do not share a handle opened
        // earlier.
        PlayerPrefs::CloseStore();
        int channel[2];
        ASSERT_EQ(pipe(channel), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(channel[0]);
            for (int i = 0;; ++i)
            {
                PlayerPrefs::SetInt("int " + std::to_string(i), i);
                // The string length cycles with i; for example, i = 3 stores 120 copies of 'd'.
                PlayerPrefs::SetString("string " + std::to_string(i), std::string(size_t(i % 50) * 40, 'a' + i % 26));
                PlayerPrefs::SetFloat("float", float(i));
                // Odd iterations synchronise and then report i, so every key from 0 to i is
                // durable once i is read.
                if (i % 2 == 1)
                {
                    PlayerPrefs::Sync();
                    if (write(channel[1], &i, sizeof(i)) != sizeof(i))
                        _exit(1);
                }
            }
        }
        close(channel[1]);
        int synchronised = -1, reported = 0;
        // Reading stops once the target is reached or the pipe ends; the child may have gone on
        // writing past the last report.
        while (synchronised < target && read(channel[0], &reported, sizeof(reported)) == sizeof(reported))
            synchronised = reported;
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(channel[0]);
        // A signalled status shows that the child died from the kill rather than exiting on its
        // own.
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_GE(synchronised, target);

        LogCapture log;
        for (int i = 0; i <= synchronised; ++i)
        {
            ASSERT_EQ(PlayerPrefs::GetInt("int " + std::to_string(i), -1), i);
            ASSERT_EQ(PlayerPrefs::GetString("string " + std::to_string(i)),
                      std::string(size_t(i % 50) * 40, 'a' + i % 26));
        }
        // The float key may hold a later value than the last reported sync, hence
        // greater-or-equal.
        EXPECT_GE(PlayerPrefs::GetFloat("float", -1.0f), float(synchronised));
        EXPECT_EQ(log.Text(), "");
    }
}
