/*
 * Tests the native plug-in entry points against a fake host, with the script side replaced by a
 * Host record. kHooks sends each message into Host's list, keeps preferences in a map and points
 * every folder into a temporary one, reaching the current Host through s_Host. SetUp clears global
 * device settings and plug-in state, installs the hooks and starts a GameService from fixed
 * definitions, and TearDown undoes this in reverse. Each step calls an entry point and hands its
 * result to Answer, which waits for the expected messages and renders them as text. The first
 * test's steps share state and must run in order; the second covers failure texts and calls made
 * with no hooks.
 */
#include "Platform/Services/NativePlugins.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "Platform/Services/DeviceServiceSettings.h"
#include "Platform/Services/GameService.h"
#include "Testing/TemporaryFolder.h"

namespace
{
// One message a plug-in sent to the scripts: the receiving object's name, the method to call and
// the argument text.
struct Message
{
    std::string object, method, argument;
};

// The player's side as the plug-ins see it: messages recorded, preferences in memory, folders in a temporary one.
struct Host
{
    // Both the send hook and WaitFor lock this, so a message arriving from another thread while
    // the test polls does not race with it.
    std::mutex mutex;
    std::vector<Message> messages;
    // The read hook uses operator[], so reading an unknown key inserts it and answers "".
    std::map<std::string, std::string> preferences;
    std::string folder, webPage;
    // The last screen number the show-screen hook received; a step resets it to 0 when it must
    // prove that a later call set it.
    int screen = 0;
    // Owned here; the service hook hands out the raw pointer, which is null once TearDown resets
    // it.
    std::unique_ptr<GameService> service;
};
// The hooks are captureless lambdas, so they reach the running test's Host only through this
// pointer, which SetUp sets and TearDown clears.
Host* s_Host = nullptr;

// Aggregate initialisation is positional, so these lambdas must stay in the order of
// NativePluginHooks' fields. The language hook always answers "de", and the documents and caches
// folders are subfolders of the base folder.
const NativePluginHooks kHooks = {
    [](const char* object, const char* method, const char* argument)
    {
        std::lock_guard<std::mutex> lock(s_Host->mutex);
        s_Host->messages.push_back({object, method, argument});
    },
    []() { return s_Host->service.get(); },
    [](const char* url) { s_Host->webPage = url; },
    [](int screen) { s_Host->screen = screen; },
    []() { return std::string("de"); },
    []() { return s_Host->folder; },
    []() { return s_Host->folder + "/documents"; },
    []() { return s_Host->folder + "/caches"; },
    [](const std::string& key) { return s_Host->preferences[key]; },
    [](const std::string& key, const std::string& value) { s_Host->preferences[key] = value; },
};

// Entry points return a malloc'd string that the caller owns; this copies it and frees it. A null
// result becomes "<null>", so it shows up as a mismatch and is not dereferenced.
std::string Take(char* text)
{
    std::string copy = text != nullptr ? text : "<null>";
    std::free(text);
    return copy;
}

class NativePlugins : public testing::Test
{
protected:
    // State from an earlier test is reset before the hooks go in, and s_Host is set first because
    // the hooks dereference it.
    void SetUp() override
    {
        ResetDeviceServiceSettings();
        ResetNativePluginState();
        s_Host = &m_Host;
        m_Host.folder = m_Folder.Path();
        // The hooks hand out these two paths, so they must exist before any plug-in writes into
        // them.
        std::filesystem::create_directories(m_Folder.File("documents"));
        std::filesystem::create_directories(m_Folder.File("caches"));
        SetNativePluginHooks(&kHooks);
        StartService(GameServiceSettings());
    }
    void TearDown() override
    {
        // The service is destroyed first, while the hooks and s_Host still point at this Host.
        m_Host.service.reset();
        SetNativePluginHooks(nullptr);
        s_Host = nullptr;
        ResetDeviceServiceSettings();
        ResetNativePluginState();
    }

    // The definitions hold two leaderboards, one hidden achievement worth 10 points and one
    // friend, G:2 "Ann", with a run score of 300; the expected answers of the first test rest on
    // these values. A failed ASSERT_TRUE leaves only this helper, with the parse error streamed
    // into the failure message.
    void StartService(GameServiceSettings settings)
    {
        m_Host.service.reset();
        GameServiceDefinitions definitions;
        std::string error;
        ASSERT_TRUE(ParseGameServiceDefinitions(
            R"({ "leaderboards": [ { "id": "run", "title": "Run" }, { "id": "jump", "title": "Jump" } ],
                 "achievements": [ { "id": "first", "title": "First", "points": 10, "hidden": true } ],
                 "players": [ { "id": "G:2", "alias": "Ann", "friend": true, "scores": [ { "category": "run", "value": 300 } ] } ] })",
            "", definitions, error))
            << error;
        // The old service is already reset, so the new one is the only one opened on game.db.
        m_Host.service.reset(new GameService(settings, m_Folder.File("game.db"), definitions));
    }

    // The messages sent until there are `count` of them (up to 5 s), taken.
    std::vector<Message> WaitFor(size_t count)
    {
        // Polls once a millisecond, 5000 times at most, so roughly 5 s. A count of 0 returns at
        // once. On timeout it still takes whatever arrived, so a missing message shows up as a
        // mismatch and does not hang the test.
        for (int i = 0; i < 5000; ++i)
        {
            {
                std::lock_guard<std::mutex> lock(m_Host.mutex);
                if (m_Host.messages.size() >= count)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::lock_guard<std::mutex> lock(m_Host.mutex);
        std::vector<Message> taken;
        // Swapping empties the shared list, so each step sees only its own messages, extra ones
        // included.
        taken.swap(m_Host.messages);
        return taken;
    }

    // What a step answered: its result (if any), then one line per message "object.method(argument)", JSON
    // arguments in their canonical form.
    std::string Answer(const std::string& result, size_t messages)
    {
        // The result, if not empty, is the first line, and each message adds one more line.
        std::string text = result;
        for (const Message& message : WaitFor(messages))
        {
            // Parsing with exceptions off yields a discarded value for text such as "OK" or
            // "0a1b". Arrays and objects are dumped again by nlohmann::json, which sorts object
            // keys, so the key order the plug-ins chose does not matter. Scalars keep their raw
            // text.
            const nlohmann::json json = nlohmann::json::parse(message.argument, nullptr, false);
            const bool structured = !json.is_discarded() && (json.is_array() || json.is_object());
            text += (text.empty() ? "" : "\n") + message.object + "." + message.method + "(" +
                    (structured ? json.dump() : message.argument) + ")";
        }
        return text;
    }

    Host m_Host;
    TemporaryFolder m_Folder{"vezud-plugins"};
};
} // namespace

// Every entry point once, in a run that needs their order: each step's answer as the scripts would get it.
TEST_F(NativePlugins, EachEntryPointAnswersAsTheDeviceWould)
{
    // With "hello" in this table, looking up "hello" gives "Hallo", while "bye" is missing and
    // falls back to the given default "x".
    std::ofstream(m_Folder.File("Localizable.json")) << R"({ "hello": "Hallo" })";
    DeviceServiceSettings& settings = GetDeviceServiceSettings();
    // The simulated prompt fields' texts. A one-field prompt answers with the first, "", and a
    // two-field prompt joins both with "|||", giving "|||second".
    settings.plugins.promptTexts = {"", "second"};
    settings.notifications.hasDeviceToken = true;
    // The registration success message carries these bytes as lowercase hex, "0a1b".
    settings.notifications.deviceToken = {0x0a, 0x1b};
    // Where the picked photo is expected to be saved, and the file later steps measure and resize.
    const std::string photo = m_Folder.File("documents") + "/photo.png";
    const std::string D = "DeviceServicesManager.", S = "SocialServiceManager.";
    // Each step's call returns its result ("" for none), the number of messages to wait for, and
    // the expected answer from Answer. The steps run in array order and build on one another's
    // state.
    const struct
    {
        const char* name;
        std::function<std::string()> call; // the result, "" for none
        size_t messages;
        std::string expected;
    } steps[] = {
        {"language", [] { return Take(_deviceServicesGetCurrentLanguage()); }, 0, "de"},
        {"localized", [] { return Take(_deviceServicesGetLocalizedString("hello", "x")); }, 0, "Hallo"},
        {"localized default", [] { return Take(_deviceServicesGetLocalizedString("bye", "x")); }, 0, "x"},
        {"alert",
         []
         {
             _deviceServicesShowAlertWithTitleMessageAndButton("t", "m", "OK");
             return "";
         },
         1, D + "alertViewClickedButton(OK)"},
        {"alert two",
         []
         {
             // Both alert kinds answer with their first button: "OK" here and "No" for the
             // two-button one.
             _deviceServicesShowAlertWithTitleMessageAndButtons("t", "m", "No", "Yes");
             return "";
         },
         1, D + "alertViewClickedButton(No)"},
        {"prompt colours",
         []
         {
             _deviceServicesSetPromptColors(1, 2, 3);
             return "";
         },
         0, ""},
        {"prompt",
         []
         {
             _deviceServicesShowPromptWithOneField("t", "m", "p", true);
             return "";
         },
         1, D + "alertPromptEnteredText()"},
        {"prompt two",
         []
         {
             _deviceServicesShowPromptWithTwoFields("t", "m", "a", "b", false);
             return "";
         },
         1, D + "alertPromptEnteredText(|||second)"},
        {"web page",
         [this]
         {
             // The web page hook only records the address, so the step returns it to show that it
             // was passed through.
             _deviceServicesShowWebPage("http://127.0.0.1/x", true);
             return m_Host.webPage;
         },
         0, "http://127.0.0.1/x"},
        {"email", [] { return std::to_string(_deviceServicesIsEmailAvailable()); }, 0, "0"},
        {"sms", [] { return std::to_string(_deviceServicesIsSMSAvailable()); }, 0, "0"},
        {"mail",
         []
         {
             // Mail and SMS report as unavailable (0), and each composer then answers "Failed".
             _deviceServicesShowMailComposer("a", "s", "b", false);
             return "";
         },
         1, D + "mailComposerFinishedWithResult(Failed)"},
        {"mail attachment",
         []
         {
             _deviceServicesShowMailComposerWithAttachment("f", "image/png", "a.png", "a", "s", "b", true);
             return "";
         },
         1, D + "mailComposerFinishedWithResult(Failed)"},
        {"sms composer",
         []
         {
             _deviceServicesShowSMSComposer("b");
             return "";
         },
         1, D + "smsComposerFinishedWithResult(Failed)"},
        {"activity",
         [&]
         {
             // activityViewShown follows show, hide and both bezel variants: 1, 0, 1, 1.
             _deviceServicesShowActivityView();
             return std::to_string(settings.plugins.activityViewShown);
         },
         0, "1"},
        {"hide activity",
         [&]
         {
             _deviceServicesHideActivityView();
             return std::to_string(settings.plugins.activityViewShown);
         },
         0, "0"},
        {"bezel",
         [&]
         {
             _deviceServicesShowBezelActivityViewWithLabel("l");
             return std::to_string(settings.plugins.activityViewShown);
         },
         0, "1"},
        {"bezel image",
         [&]
         {
             _deviceServicesShowBezelActivityViewWithImage("l", "i.png");
             return std::to_string(settings.plugins.activityViewShown);
         },
         0, "1"},
        {"review",
         [&]
         {
             // reviewPrompts counts both ways of asking, so it reads 1 here and 2 after the
             // immediate request.
             _deviceServicesAskForReview(3, 24, "t", "m", "u");
             return std::to_string(settings.plugins.reviewPrompts);
         },
         0, "1"},
        {"review now",
         [&]
         {
             _deviceServicesAskForReviewImmediately("t", "m", "u");
             return std::to_string(settings.plugins.reviewPrompts);
         },
         0, "2"},
        {"popover",
         []
         {
             _deviceServicesSetPopoverPoint(1, 2);
             return "";
         },
         0, ""},
        {"photo cancelled",
         []
         {
             // photoPicked starts out false, so the picker cancels; the next step sets it and the
             // photo is saved as photo.png in the documents folder.
             _deviceServicesPromptForPhoto(64, 2);
             return "";
         },
         1, D + "imagePickerDidCancel()"},
        {"photo",
         [&]
         {
             settings.plugins.photoPicked = true;
             _deviceServicesPromptForPhoto(64, 2);
             return "";
         },
         1, D + "imageSavedToDocuments(" + photo + ")"},
        {"image size", [&] { return Take(_deviceServicesGetImageSize(photo.c_str())); }, 0, "64,64"},
        {"resize",
         [&]
         {
             // Resizing to 32 by 16 is visible in the next size query.
             _deviceServicesResizeImageAtPath(photo.c_str(), 32, 16);
             return Take(_deviceServicesGetImageSize(photo.c_str()));
         },
         0, "32,16"},
        {"size outside the folders", [&] { return Take(_deviceServicesGetImageSize(m_Folder.File("x.png").c_str())); },
         0, "0,0"},
        {"album",
         [&]
         {
             _deviceServicesSaveImageToPhotoAlbum(photo.c_str());
             return "";
         },
         0, ""},
        {"push credentials",
         []
         {
             // With credentials set, registration answers two messages in order: the device
             // token's success, then the push service's success.
             _deviceServicesSetPushServiceCredentials("key", "secret", nullptr);
             return "";
         },
         0, ""},
        {"remote registration",
         []
         {
             // The 7 passed here is what the enabled-types query reads back in the next step.
             _deviceServicesRegisterForRemoteNotifications(7);
             return "";
         },
         2, D + "remoteRegistrationDidSucceed(0a1b)\n" + D + "pushServiceRegistrationDidSucceed()"},
        {"notification types", [] { return std::to_string(_deviceServicesGetEnabledRemoteNotificationTypes()); }, 0,
         "7"},
        {"set badge",
         []
         {
             _deviceServicesSetBadgeCount(3);
             return std::to_string(_deviceServicesGetBadgeCount());
         },
         0, "3"},
        {"status bar", [] { return std::to_string(_deviceServicesGetStatusBarOrientation()); }, 0, "1"},
        {"identifiers",
         []
         {
             // Both identifiers must repeat on a second call and differ from each other; the size
             // of the first is reported as 36.
             const std::string a = Take(_deviceServicesUniqueDeviceIdentifier());
             const std::string b = Take(_deviceServicesUniqueGlobalDeviceIdentifier());
             const bool stable = a == Take(_deviceServicesUniqueDeviceIdentifier()) &&
                                 b == Take(_deviceServicesUniqueGlobalDeviceIdentifier());
             return std::to_string(stable && a != b) + " " + std::to_string(a.size());
         },
         0, "1 36"},

        {"available", [] { return std::to_string(_socialServiceIsServiceAvailable()); }, 0, "1"},
        {"not yet authenticated",
         [] { return std::to_string(_socialServiceIsPlayerAuthenticated()) + Take(_socialServicePlayerAlias()); }, 0,
         "0"},
        {"score before authentication",
         []
         {
             // The failed score is not lost: authentication later reports it as finished, and the
             // 500 shows up in the run leaderboard.
             _socialServiceReportScore(500, "run");
             return "";
         },
         1, S + "reportScoreDidFail(run)"},
        {"authenticate",
         []
         {
             // Authentication answers three messages in this order: the alias, the pending run
             // score, then the loaded achievements, still empty.
             _socialServiceAuthenticateLocalPlayer();
             return "";
         },
         3, S + "playerDidAuthenticate(Player)\n" + S + "reportScoreDidFinish(run)\n" + S + "achievementsDidLoad([])"},
        {"alias", [] { return Take(_socialServicePlayerAlias()); }, 0, "Player"},
        {"identifier", [] { return Take(_socialServicePlayerIdentifier()); }, 0, "G:1000000001"},
        {"underage", [] { return std::to_string(_socialServiceIsUnderage()); }, 0, "0"},
        {"friends",
         []
         {
             _socialServiceRetrieveFriends(true);
             return "";
         },
         1, S + R"(loadPlayerDataDidLoad([{"alias":"Ann","isFriend":true,"playerId":"G:2"}]))"},
        {"player data",
         []
         {
             // A comma-separated list of identifiers; the unknown "nobody" is left out of the
             // answer.
             _socialServiceLoadPlayerData("nobody,G:2", false);
             return "";
         },
         1, S + R"(loadPlayerDataDidLoad([{"alias":"Ann","isFriend":true,"playerId":"G:2"}]))"},
        {"photo of a player without one",
         []
         {
             _socialServiceLoadProfilePhotoForLocalPlayer();
             return "";
         },
         1, S + "loadProfilePhotoDidFail(The requested image is not available.)"},
        {"titles",
         []
         {
             _socialServiceLoadLeaderboardTitles();
             // The titles object comes out with sorted keys because Answer dumps it again.
             return "";
         },
         1, S + R"(categoriesDidLoad({"jump":"Jump","run":"Run"}))"},
        {"score",
         []
         {
             _socialServiceReportScore(200, "jump");
             return "";
         },
         1, S + "reportScoreDidFinish(jump)"},
        {"leaderboards",
         [this]
         {
             _socialServiceShowLeaderboardWithTimeScope(2);
             return std::to_string(m_Host.screen);
         },
         0, "1"},
        {"leaderboard",
         [this]
         {
             // Reset first, so a 1 proves that this second call set the screen too.
             m_Host.screen = 0;
             _socialServiceShowLeaderboardWithTimeScopeAndLeaderboardId(2, "run");
             return std::to_string(m_Host.screen);
         },
         0, "1"},
        {"scores",
         []
         {
             // Player's 500 from before authentication ranks first and Ann's 300 from the
             // definitions second. Only the local player's date varies, so the loop below replaces
             // it with DATE.
             _socialServiceRetrieveScores(false, 2, 1, 10);
             return "";
         },
         1,
         S + "retrieveScoresDidLoad([" + R"({"alias":"Player","category":"run","date":)" + "DATE" +
             R"(,"formattedValue":"500","isFriend":false,"maxRange":2,"playerId":"G:1000000001","rank":1,"value":500},)" +
             R"({"alias":"Ann","category":"run","date":0,"formattedValue":"300","isFriend":true,"maxRange":2,"playerId":"G:2","rank":2,"value":300}]))"},
        {"friends' scores",
         []
         {
             // On jump only the local player has a score (200), so maxRange is 1.
             _socialServiceRetrieveScoresForLeaderboard(true, 2, 1, 10, "jump");
             return "";
         },
         1,
         S + R"(retrieveScoresDidLoad([{"alias":"Player","category":"jump","date":DATE,"formattedValue":"200","isFriend":false,"maxRange":1,"playerId":"G:1000000001","rank":1,"value":200}]))"},
        {"a player's scores",
         []
         {
             _socialServiceRetrieveScoresForPlayerId("G:2");
             return "";
         },
         1,
         S + R"(retrieveScoresForPlayerIdDidLoad([{"alias":"Ann","category":"run","date":0,"formattedValue":"300","isFriend":true,"maxRange":2,"playerId":"G:2","rank":2,"value":300}]))"},
        {"a player's scores elsewhere",
         []
         {
             // Ann has no jump score, so the list is empty.
             _socialServiceRetrieveScoresForPlayerIdAndLeaderboard("G:2", "jump");
             return "";
         },
         1, S + "retrieveScoresForPlayerIdDidLoad([])"},
        {"achievement",
         []
         {
             _socialServiceReportAchievement("first", 50);
             return "";
         },
         1, S + "reportAchievementDidFinish(first)"},
        {"achievements as loaded",
         []
         {
             // Still an empty list after reporting 50 for "first".
             _socialServiceGetAchievements();
             return "";
         },
         1, S + "achievementsDidLoad([])"},
        {"reset",
         []
         {
             _socialServiceResetAchievements();
             return "";
         },
         1, S + "resetAchievementsDidFinish()"},
        {"show achievements",
         [this]
         {
             _socialServiceShowAchievements();
             return std::to_string(m_Host.screen);
         },
         0, "2"},
        {"metadata",
         []
         {
             // Comes from the definitions: hidden, 10 points, empty descriptions.
             _socialServiceRetrieveAchievementMetadata();
             return "";
         },
         1,
         S + R"(achievementMetadataDidLoad([{"achievedDescription":"","hidden":true,"identifier":"first","maximumPoints":10,"title":"First","unachievedDescription":""}]))"},
        {"banners",
         [&]
         {
             _socialServiceShowCompletionBannerForAchievements();
             return std::to_string(settings.plugins.completionBanners);
         },
         0, "1"},
    };
    // In array order, so state that earlier steps built is there for later ones.
    for (const auto& step : steps)
    {
        std::string answer = Answer(step.call(), step.messages);
        // The local player's scores carry the time they were reported.
        for (size_t date = answer.find(R"("date":)"); date != std::string::npos;
             date = answer.find(R"("date":)", date + 1))
            if (answer.compare(date + 7, 2, "0,") != 0)
                answer.replace(date + 7, answer.find(',', date) - date - 7, "DATE");
        EXPECT_EQ(answer, step.expected) << step.name;
    }
    // No step may leave extra messages behind; WaitFor(0) returns at once with whatever is left.
    EXPECT_EQ(WaitFor(0).size(), 0u);
}

// The failure cases the game relies on: refused authentication, the registration's error, a push service that fails.
TEST_F(NativePlugins, FailuresAnswerWithTheirTexts)
{
    // A service that refuses authentication answers with the cancellation text, and retrieving
    // scores afterwards fails; only the start of that text is checked.
    GameServiceSettings refused;
    refused.authentication = GameServiceSettings::kAuthenticationRefused;
    StartService(refused);
    _socialServiceAuthenticateLocalPlayer();
    EXPECT_EQ(Answer("", 1),
              "SocialServiceManager.playerAuthenticationFailed(The requested operation has been cancelled.)");
    _socialServiceRetrieveScores(false, 2, 1, 10);
    EXPECT_NE(Answer("", 1).find("SocialServiceManager.retrieveScoresDidFail(The requested operation could not be"),
              std::string::npos);

    // A failing registration forwards the configured error text as its argument.
    GetDeviceServiceSettings().notifications.registrationFails = true;
    GetDeviceServiceSettings().notifications.registrationError = "no network";
    _deviceServicesRegisterForRemoteNotifications(7);
    EXPECT_EQ(Answer("", 1), "DeviceServicesManager.remoteRegistrationDidFail(no network)");

    // Defaults are restored first, so the earlier failure flag does not carry over. Token 0xff is
    // reported as "ff", and the push service error turns the second message into a failure.
    GetDeviceServiceSettings().notifications = NotificationSettings();
    GetDeviceServiceSettings().notifications.hasDeviceToken = true;
    GetDeviceServiceSettings().notifications.deviceToken = {0xff};
    GetDeviceServiceSettings().plugins.pushServiceError = "bad key";
    _deviceServicesSetPushServiceCredentials("key", "secret", "alias");
    _deviceServicesRegisterForRemoteNotifications(7);
    EXPECT_EQ(Answer("", 2), "DeviceServicesManager.remoteRegistrationDidSucceed(ff)\n"
                             "DeviceServicesManager.pushServiceRegistrationDidFail(bad key)");

    // With the hooks removed, the service reads as unavailable, even an existing file measures
    // "0,0", and authentication sends nothing.
    SetNativePluginHooks(nullptr);
    EXPECT_FALSE(_socialServiceIsServiceAvailable());
    EXPECT_EQ(Take(_deviceServicesGetImageSize("/etc/hostname")), "0,0");
    _socialServiceAuthenticateLocalPlayer();
    EXPECT_EQ(WaitFor(0).size(), 0u);
}
