/*
 * Drives the game-service bindings end to end through a managed probe class, GameCenterProbe, run
 * by MonoTestHost against a back end configured by the device service settings. Each test starts
 * from a shut-down back end, a fresh store path and a definitions file with one leaderboard, two
 * achievements and two other players. The probe writes one line per answer it receives.
 * RunFramesUntil pumps ProcessGameCenterCallbacks until enough lines arrive, and the tests compare
 * that text exactly, while LogCapture checks the engine's own messages.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "Platform/Services/DeviceServiceSettings.h"
#include "Platform/Services/GameService.h"
#include "PlatformDependent/dAvodaVovoru/GameCenter.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/TemporaryFolder.h"

namespace
{
// Counts overlapping matches, since each search resumes one character after the last hit: "aa" in
// "aaa" gives 2.
int Count(const LogCapture& log, const std::string& fragment)
{
    const std::string text = log.Text();
    int count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

class GameCenterBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        // The back end is shut down before the settings are reset, so no state from an earlier
        // test survives into this one.
        GameCenter::Shutdown();
        ResetDeviceServiceSettings();
        GameServiceSettings& settings = GetDeviceServiceSettings().gameService;
        settings.storePath = m_Folder.File("game.db");
        settings.definitionsPath = m_Folder.File("definitions.json");
        // The test that needs the service unavailable lowers this to 4.0 before its first call.
        settings.systemVersion = "5.0";
        // Ann (G:2) is the only friend; the run scores 300 and 100 are what the leaderboard tests
        // expect, in that order.
        std::ofstream(settings.definitionsPath) << R"({ "leaderboards": [ { "id": "run", "title": "Fastest run" } ],
                    "achievements": [ { "id": "first", "title": "First", "points": 10 },
                                      { "id": "second", "title": "Second", "points": 20, "hidden": true } ],
                    "players": [ { "id": "G:2", "alias": "Ann", "friend": true, "scores": [ { "category": "run", "value": 300 } ] },
                                 { "id": "G:3", "alias": "Bob", "scores": [ { "category": "run", "value": 100 } ] } ] })";
        // Drops any lines the probe logged before the test, so each test's log starts empty.
        TakeLog();
    }

    void TearDown() override
    {
        GameCenter::Shutdown();
        // The probe log is drained after shutdown as well, so nothing carries into the next test.
        TakeLog();
        ResetDeviceServiceSettings();
    }

    static void Call(const char* method, const char* a = nullptr, const char* b = nullptr)
    {
        // A missing argument is passed as a null string, so a probe method sees null rather than
        // an empty string.
        void* arguments[2] = {a != nullptr ? mono_string_new(mono_domain_get(), a) : nullptr,
                              b != nullptr ? mono_string_new(mono_domain_get(), b) : nullptr};
        MonoTestHost::CallTestMethod("GameCenterProbe", method, arguments);
    }

    static std::string TakeLog() { return MonoTestHost::CallTestMethodForString("GameCenterProbe", "TakeLog"); }

    // Frames until the scripts' log has `lines` lines (up to 5 s); the log taken.
    static std::string RunFramesUntil(int lines)
    {
        std::string log;
        // 5000 tries with a 1 ms sleep give at least five seconds before it stops and returns the
        // lines it has.
        for (int i = 0; i < 5000; ++i)
        {
            // One frame: the queued answers are delivered before the log is read.
            ProcessGameCenterCallbacks();
            log += TakeLog();
            // Lines are counted by newline across everything taken so far, not per frame.
            if (std::count(log.begin(), log.end(), '\n') >= lines)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return log;
    }

    static void WaitForQueued(int count)
    {
        // Polls without delivering, so the answers stay queued for the test to release one frame
        // at a time.
        for (int i = 0; i < 5000 && GetQueuedGameCenterCallbackCount() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(GetQueuedGameCenterCallbackCount(), count);
    }

    void Authenticate()
    {
        Call("Authenticate");
        // Each test that needs a signed-in player goes through this, which also waits for its
        // single answer line.
        ASSERT_EQ(RunFramesUntil(1), "authenticated True\n");
    }

    // A fresh temporary folder per test, holding the store and the definitions file.
    TemporaryFolder m_Folder{"vezud-gamecenter"};
};
} // namespace

// No service: answered at once with 0, empty names, the warning once.
TEST_F(GameCenterBindings, WithoutTheServiceEverythingAnswersAtOnce)
{
    // With this system version the service is treated as unsupported, so every answer below comes
    // at once.
    GetDeviceServiceSettings().gameService.systemVersion = "4.0";
    LogCapture log;
    Call("Authenticate");
    EXPECT_EQ(TakeLog(), "authenticated False\n");
    Call("Authenticate");
    EXPECT_EQ(TakeLog(), "authenticated False\n");
    // The probe answers name and ID joined by '|', so a lone '|' means both are empty.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GameCenterProbe", "UserName"), "|");
    // Two Authenticate calls, but the warning is logged once.
    EXPECT_EQ(Count(log, "Warning, GameCenter is not supported on this device"), 1);
    Call("LoadFriends");
    EXPECT_EQ(TakeLog(), "friends False 0\n");
    EXPECT_TRUE(log.Contains("Must authenticate first"));
}

TEST_F(GameCenterBindings, AuthenticatedAnswersAtOnceAndNamesThePlayer)
{
    Authenticate();
    // The local player comes from the back end, not from the definitions file.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GameCenterProbe", "UserName"), "Player|G:1000000001");
    Call("Authenticate");
    EXPECT_EQ(TakeLog(), "authenticated True\n");
    // The photo-less player's image: a blank 76x76, the same each time.
    MonoObject* first = MonoTestHost::CallTestMethod("GameCenterProbe", "UserImage");
    MonoObject* second = MonoTestHost::CallTestMethod("GameCenterProbe", "UserImage");
    Texture2D* texture = ScriptingObjectToNative<Texture2D>(first);
    ASSERT_NE(texture, nullptr);
    // The same managed object, not a new texture per call.
    EXPECT_EQ(first, second);
    EXPECT_EQ(texture->GetImageWidth(), 76);
    EXPECT_EQ(texture->GetImageHeight(), 76);
}

TEST_F(GameCenterBindings, QueuedAnswersReachScriptsOnePerFrameInArrivalOrder)
{
    Authenticate();
    // Both requests are made before any frame runs, so both answers wait in the queue.
    Call("ReportScore", "run");
    Call("ReportHalf", "first");
    WaitForQueued(2);
    // Each frame delivers one answer, in the order the requests were made; the third frame finds
    // the queue empty.
    ProcessGameCenterCallbacks();
    EXPECT_EQ(TakeLog(), "score True\n");
    ProcessGameCenterCallbacks();
    EXPECT_EQ(TakeLog(), "progress True\n");
    ProcessGameCenterCallbacks();
    EXPECT_EQ(TakeLog(), "");
}

// The first report loads the cache; then 50 at 50 and anything at 100 are already reported, 60 at 50 is sent.
TEST_F(GameCenterBindings, ProgressIsSentOnlyWhenItGrows)
{
    Authenticate();
    LogCapture log;
    const struct
    {
        const char* identifier;
        double percent;
        const char* answer;
    } cases[] = {
        {"first", 50, "progress True\n"},   {"first", 50, "progress False\n"},   {"first", 60, "progress True\n"},
        {"second", 100, "progress True\n"}, {"second", 100, "progress False\n"},
    };
    for (const auto& test : cases)
    {
        // The double is passed by pointer, as the host takes value-type arguments.
        void* arguments[2] = {mono_string_new(mono_domain_get(), test.identifier), const_cast<double*>(&test.percent)};
        MonoTestHost::CallTestMethod("GameCenterProbe", "ReportProgress", arguments);
        // Each answer is read before the next report, so the cases run strictly in turn.
        EXPECT_EQ(RunFramesUntil(1), test.answer) << test.identifier << " " << test.percent;
    }
    EXPECT_TRUE(log.Contains("Looking for first, cache count is 0"));
    // One hit each: only the repeated 50 for first and the repeated 100 for second are skipped.
    EXPECT_EQ(Count(log, "Already reported first"), 1);
    EXPECT_EQ(Count(log, "Already reported second"), 1);
    Call("LoadAchievements");
    // The stored percentages are the highest sent: 60 for first, 100 for second.
    EXPECT_EQ(RunFramesUntil(1), "achievements 2 first=60 second=100!\n");
}

// A first report whose cache cannot be filled answers false (instead of never).
TEST_F(GameCenterBindings, AFailingCacheLoadAnswersTheProgressWithFalse)
{
    Authenticate();
    // Shutting the back end down empties its cache while the managed side stays signed in, so the
    // next report must fill the cache again and meets the failing requests.
    GameCenter::Shutdown();
    GetDeviceServiceSettings().gameService.failRequests = true;
    LogCapture log;
    Call("ReportHalf", "first");
    EXPECT_EQ(RunFramesUntil(1), "progress False\n");
    EXPECT_TRUE(log.Contains("Failed to populate achievement cache"));
}

TEST_F(GameCenterBindings, DescriptionsUsersAndFriends)
{
    Authenticate();
    Call("LoadDescriptions");
    EXPECT_EQ(RunFramesUntil(1), "descriptions 2 first:First:10 second:Second:20\n");
    // An empty ID list still answers, with zero users.
    Call("LoadUsers", "");
    EXPECT_EQ(RunFramesUntil(1), "users 0\n");
    // The unknown ID is dropped, and the others come back in the requested order.
    Call("LoadUsers", "G:3,nobody,G:2");
    EXPECT_EQ(RunFramesUntil(1), "users 2 Bob Ann\n");
    Call("LoadFriends");
    // Only Ann is marked as a friend in the definitions.
    EXPECT_EQ(RunFramesUntil(1), "friends True 1 Ann*:image\n");
}

TEST_F(GameCenterBindings, ZeroDescriptionsTriggerOnce)
{
    // An empty definitions object has no achievements to describe.
    std::ofstream(GetDeviceServiceSettings().gameService.definitionsPath) << "{}";
    Authenticate();
    LogCapture log;
    Call("LoadDescriptions");
    EXPECT_EQ(RunFramesUntil(1), "descriptions 0\n");
    EXPECT_TRUE(log.Contains("Achievement description loading was successful but none were returned"));
    // Nothing else is left queued after the one answer delivered.
    EXPECT_EQ(GetQueuedGameCenterCallbackCount(), 0);
}

TEST_F(GameCenterBindings, LeaderboardsWithTitleRangeAndLocalScore)
{
    Authenticate();
    LogCapture log;
    Call("LoadBoard", "run", "");
    // No local score exists yet, so the local entry is 0 and the engine logs that none was found.
    EXPECT_EQ(RunFramesUntil(1), "board True 'Fastest run' 2 2 G:2=300#1 G:3=100#2 local 0 \n");
    EXPECT_TRUE(log.Contains("No local player score found"));
    Call("ReportScore", "run");
    EXPECT_EQ(RunFramesUntil(1), "score True\n");
    // Filtered to G:3 after the local report: the board now holds the local score too, and G:3
    // ranks third.
    Call("LoadBoard", "run", "G:3");
    EXPECT_EQ(RunFramesUntil(1), "board True 'Fastest run' 3 1 G:3=100#3 local 4294967301 4294967301\n");
    Call("LoadScores", "run");
    EXPECT_EQ(RunFramesUntil(1), "scores 1 G:1000000001=4294967301#1\n");
    // After the answers, no board is left loading.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GameCenterProbe", "BoardLoading"), "False");
}

// A board loaded again counts as loading until the new answer, and the loads that answered are let go.
TEST_F(GameCenterBindings, ABoardLoadedAgainIsLoadingAndKeepsOneRecord)
{
    // Answers come late enough that a load just asked for is still running.
    GetDeviceServiceSettings().gameService.latencySeconds = 0.5;
    Authenticate();
    Call("LoadBoard", "run", "");
    EXPECT_EQ(RunFramesUntil(1), "board True 'Fastest run' 2 2 G:2=300#1 G:3=100#2 local 0 \n");
    for (int load = 0; load < 2; ++load)
    {
        // Each reload is accepted; with 0.5 s latency its answer takes many frames, which
        // RunFramesUntil waits out.
        EXPECT_EQ(MonoTestHost::CallTestMethodForString("GameCenterProbe", "ReloadBoard"), "True") << load;
        EXPECT_EQ(RunFramesUntil(1), "reloaded True\n") << load;
        EXPECT_EQ(MonoTestHost::CallTestMethodForString("GameCenterProbe", "BoardLoading"), "False") << load;
    }
    // Three loads of one board leave a single record.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GameCenterProbe", "BoardRecords"), "1");
}

TEST_F(GameCenterBindings, AFailedScoreLoadAnswersOnBothPaths)
{
    Authenticate();
    GameCenter::Shutdown();
    GetDeviceServiceSettings().gameService.failRequests = true;
    // Still authenticated on the managed side: the requests reach the failing service.
    LogCapture log;
    Call("LoadScores", "run");
    EXPECT_EQ(RunFramesUntil(1), "scores 0\n");
    Call("LoadBoard", "run", "");
    EXPECT_EQ(RunFramesUntil(1), "board False 'unknown' 0 0 local 0 \n");
    // The scores path and the board path each log the failure once.
    EXPECT_EQ(Count(log, "Failed to load scores"), 2);
}

TEST_F(GameCenterBindings, DisposeTwiceAndLoadingAfterIt)
{
    Authenticate();
    // The disposals and the loading after them run inside the probe; only its summary string is
    // checked.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GameCenterProbe", "DisposeTwice"), "False False");
}

// A service that never answers leaves the frames running.
TEST_F(GameCenterBindings, AServiceThatNeverAnswersLeavesFramesRunning)
{
    // The back end is set never to answer sign-in.
    GetDeviceServiceSettings().gameService.authentication = GameServiceSettings::kAuthenticationNeverAnswers;
    Call("Authenticate");
    for (int i = 0; i < 10; ++i)
        ProcessGameCenterCallbacks();
    // Ten frames pass with no line in the log: no answer is made up in place of the missing one.
    EXPECT_EQ(TakeLog(), "");
}
