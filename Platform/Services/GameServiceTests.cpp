/*
 * Tests GameService through its asynchronous API. Each test waits for the answered counter before
 * checking what the callbacks recorded. The tests cover authentication as the settings direct, the
 * order of answers, data that persists across two services on one file, a service that never
 * answers, and a store that could not be opened.
 */
#include "Platform/Services/GameService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Testing/TemporaryFolder.h"

namespace
{
// Waits until the service answered `count` requests (up to 5 s).
void WaitForAnswers(const GameService& service, uint64_t count)
{
    // Polls every 10 ms, up to 500 times, which is about 5 s. ASSERT_GE returns only from this
    // helper, so after a timeout the test still runs its own checks.
    for (int i = 0; i < 500 && service.GetAnsweredCount() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(service.GetAnsweredCount(), count);
}
} // namespace

TEST(GameService, AuthenticationAsTheSettingsSay)
{
    TemporaryFolder folder("vezud-gameservice");
    // Each case gives the expected error code, or -1 for success. A refusal gives code 2, and
    // failing requests report the 7 from settings.failure.
    const struct
    {
        GameServiceSettings::Authentication authentication;
        bool failRequests;
        int code; // -1: no error
    } cases[] = {
        {GameServiceSettings::kAuthenticationSucceeds, false, -1},
        {GameServiceSettings::kAuthenticationRefused, false, 2},
        {GameServiceSettings::kAuthenticationSucceeds, true, 7},
    };
    for (const auto& test : cases)
    {
        GameServiceSettings settings;
        settings.authentication = test.authentication;
        settings.failRequests = test.failRequests;
        settings.failure = {"TestDomain", 7, "failed on purpose"};
        GameService service(settings, folder.File("game.db"));
        // Stays at -2 if the callback never ran, which the expectations would catch.
        int code = -2;
        service.Authenticate([&code](const GameServiceError* error) { code = error != nullptr ? error->code : -1; });
        WaitForAnswers(service, 1);
        EXPECT_EQ(code, test.code);
        EXPECT_EQ(service.IsAuthenticated(), test.code == -1);
    }
}

// Completions come on the worker thread in the order of the requests; the scores and progress stay in the store.
TEST(GameService, RequestsAnswerInOrderAndTheirDataStays)
{
    TemporaryFolder folder("vezud-gameservice");
    GameServiceSettings settings;
    settings.latencySeconds = 0.01;
    std::vector<std::string> order;
    std::mutex mutex;
    // The mutex guards order, because the callbacks run on the service's worker thread while the
    // test thread reads the list later.
    const auto note = [&](const std::string& what)
    {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back(what);
    };
    {
        GameService service(settings, folder.File("game.db"));
        // This score is reported before Authenticate, so the test expects it to be refused. The
        // later requests must still be answered in the order they were made.
        service.ReportScore("hi", 5, [&](const GameServiceError* error) { note(error ? "refused" : "reported"); });
        service.Authenticate([&](const GameServiceError*) { note("authenticated"); });
        service.ReportScore("hi", (int64_t(1) << 32) + 5,
                            [&](const GameServiceError* error) { note(error ? "refused" : "reported"); });
        service.ReportAchievement("first", 50, [&](const GameServiceError*) { note("progress"); });
        // The service is destroyed at the end of this block, before order is compared.
        WaitForAnswers(service, 4);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"refused", "authenticated", "reported", "progress"}));

    GameService again(settings, folder.File("game.db"));
    // A null callback is accepted and still counts as one answer, so three answers are awaited
    // below.
    again.Authenticate(nullptr);
    std::vector<GameServiceStore::Score> scores;
    std::vector<GameServiceStore::Achievement> achievements;
    again.LoadScores("hi", 1, 10, {},
                     [&](const std::vector<GameServiceStore::Score>& s, const GameServiceError*) { scores = s; });
    again.LoadAchievements([&](const std::vector<GameServiceStore::Achievement>& a, const GameServiceError*)
                           { achievements = a; });
    WaitForAnswers(again, 3);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].value, (int64_t(1) << 32) + 5);
    // Scores are stored under the player ID from the settings.
    EXPECT_EQ(scores[0].playerID, settings.playerID);
    ASSERT_EQ(achievements.size(), 1u);
    EXPECT_EQ(achievements[0].percentComplete, 50.0);
}

// A service that never answers: requests return at once and the service goes without waiting for them.
TEST(GameService, AServiceThatNeverAnswersLeavesTheCallerRunning)
{
    TemporaryFolder folder("vezud-gameservice");
    GameServiceSettings settings;
    settings.authentication = GameServiceSettings::kAuthenticationNeverAnswers;
    // The 30 s latency, against the 2 s limit below, shows that destroying the service does not
    // wait for pending requests.
    settings.latencySeconds = 30;
    const auto start = std::chrono::steady_clock::now();
    bool answered = false;
    {
        GameService service(settings, folder.File("game.db"));
        service.Authenticate([&](const GameServiceError*) { answered = true; });
        service.ReportScore("hi", 1, [&](const GameServiceError*) { answered = true; });
    }
    EXPECT_FALSE(answered);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    // The store's folder does not exist, so opening it fails. Requests are still answered, and the
    // error description carries the store's open message.
    GameService broken(GameServiceSettings(), folder.File("missing/game.db"));
    std::string description;
    broken.Authenticate(nullptr);
    broken.ReportScore("hi", 1, [&](const GameServiceError* error) { description = error ? error->description : ""; });
    WaitForAnswers(broken, 2);
    EXPECT_NE(description.find("Could not open the game service's store"), std::string::npos);
}
