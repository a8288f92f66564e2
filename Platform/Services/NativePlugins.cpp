/*
 * Implements the C entry points the game calls for device services and for the game service. They
 * answer by sending messages to two named managers through hooks installed with
 * SetNativePluginHooks. Device entries answer at once, from the device-service settings or from
 * stored preferences. Game-service entries forward the call to the GameService supplied by the
 * hooks and send the results as JSON from its callbacks. PluginState, behind its mutex, holds what
 * those callbacks and the main thread share. Text returned to the caller is a malloc'd copy. A
 * failed score report is written to a file and sent again after the next successful
 * authentication.
 */
#include "Platform/Services/NativePlugins.h"
#include "Runtime/Utilities/File.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

#include "Platform/Services/DeviceServiceSettings.h"
#include "Platform/Services/GameService.h"

namespace
{
typedef nlohmann::json Json;

// Null until SetNativePluginHooks is called. Every use checks both this pointer and the member it
// needs, so a missing hook means no message is sent or an empty value is returned.
const NativePluginHooks* s_Hooks = nullptr;

const char* const kDeviceManager = "DeviceServicesManager";
const char* const kSocialManager = "SocialServiceManager";

// What the plug-ins keep while the process runs; the game service's thread and the main thread share it.
struct PluginState
{
    // Guards the three fields below and the file of failed scores.
    std::mutex mutex;
    // The last list loaded after authentication; _socialServiceGetAchievements answers from it.
    std::vector<GameServiceStore::Achievement> achievements;
    // IDs of players whose profile photo file has already been written.
    std::set<std::string> photosWritten;
    // Kept only to decide whether push-service registration is answered.
    std::string pushAppKey;
};

PluginState& State()
{
    // Built on first use; C++ makes that first initialization thread-safe.
    static PluginState state;
    return state;
}

std::string Text(const char* text)
{
    // Turns a null C string into an empty string.
    return text != nullptr ? text : "";
}

char* Copy(const std::string& text)
{
    // Allocates size + 1 bytes so the terminator is copied too. Returns null if malloc fails.
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

void Send(const char* objectName, const char* methodName, const std::string& argument)
{
    // Without a sendMessage hook the message is dropped without notice.
    if (s_Hooks != nullptr && s_Hooks->sendMessage != nullptr)
        s_Hooks->sendMessage(objectName, methodName, argument.c_str());
}

GameService* Service()
{
    return s_Hooks != nullptr && s_Hooks->gameService != nullptr ? s_Hooks->gameService() : nullptr;
}

std::string Hooked(std::string (*hook)())
{
    // An unset hook gives an empty string.
    return hook != nullptr ? hook() : std::string();
}

std::string ReadPreference(const std::string& key)
{
    return s_Hooks != nullptr && s_Hooks->readPreference != nullptr ? s_Hooks->readPreference(key) : std::string();
}

void WritePreference(const std::string& key, const std::string& value)
{
    if (s_Hooks != nullptr && s_Hooks->writePreference != nullptr)
        s_Hooks->writePreference(key, value);
}

// Images are read and written only inside the persistent data path or the temporary cache.
bool IsInsideAllowedFolders(const std::string& path)
{
    // Rejects an empty path, any "..", and the case of no hooks. The path must begin with a
    // non-empty folder followed by '/' and at least one more character. For example, with folder
    // "/data", "/data/a.png" passes, while "/data/" and "/database/x" fail.
    if (path.empty() || path.find("..") != std::string::npos || s_Hooks == nullptr)
        return false;
    for (const std::string& folder : {Hooked(s_Hooks->persistentDataPath), Hooked(s_Hooks->temporaryCachePath)})
        if (!folder.empty() && path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
            path[folder.size()] == '/')
            return true;
    return false;
}

bool ReadPNG(const std::string& path, png_image& image, std::vector<uint8_t>& pixels)
{
    // The libpng simplified API needs a zeroed struct with its version set before reading.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The format is set after the header read and before the pixels are read, so libpng converts
    // any source PNG to 4 bytes per pixel.
    image.format = PNG_FORMAT_RGBA;
    // The size is limited to 1 to 8192 on each side, which caps the buffer at 256 MiB.
    // png_image_free releases what begin_read allocated when the size is refused.
    if (image.width == 0 || image.height == 0 || image.width > 8192 || image.height > 8192)
    {
        png_image_free(&image);
        return false;
    }
    pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows of width * 4 bytes.
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

bool WritePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // Written beside the file, then renamed over it.
    const std::string temporary = path + ".tmp";
    if (!png_image_write_to_file(&image, temporary.c_str(), 0, rgba.data(), 0, nullptr))
        return false;
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::string HexOf(const std::vector<uint8_t>& bytes)
{
    // Two lowercase digits per byte, high nibble first, so {0x0a, 0xff} gives "0aff".
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t byte : bytes)
    {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

std::string RandomIdentifier()
{
    std::random_device device;
    // Seeds the generator with two 32-bit draws from the device.
    std::mt19937_64 random((uint64_t(device()) << 32) ^ device());
    static const char kDigits[] = "0123456789ABCDEF";
    std::string identifier;
    for (int i = 0; i < 32; ++i)
    {
        // 32 uppercase hex digits, with a dash before digits 8, 12, 16 and 20, give groups of
        // 8-4-4-4-12 and 36 characters in all.
        if (i == 8 || i == 12 || i == 16 || i == 20)
            identifier += '-';
        identifier += kDigits[random() & 15];
    }
    return identifier;
}

std::string StoredIdentifier(const char* key)
{
    // Made once and kept in preferences, so later calls return the same value. Without a
    // writePreference hook each call makes a new one.
    std::string identifier = ReadPreference(key);
    if (identifier.empty())
    {
        identifier = RandomIdentifier();
        WritePreference(key, identifier);
    }
    return identifier;
}

std::string ErrorText(const GameServiceError& error)
{
    return error.description;
}

// ---- the game service's answers ----

Json PlayerJson(const GameService::Player& player)
{
    // Key names are the ones the game-side manager reads.
    return {{"alias", player.alias}, {"isFriend", player.isFriend}, {"playerId", player.identifier}};
}

Json ScoreJson(const GameServiceStore::Score& score, uint32_t maxRange)
{
    // formattedValue is the decimal text of the full 64-bit value. maxRange is the same for every
    // row of one answer.
    return {{"category", score.category}, {"date", score.date}, {"formattedValue", std::to_string(score.value)},
            {"playerId", score.playerID}, {"rank", score.rank}, {"value", int32_t(score.value)},
            {"maxRange", maxRange}};
}

Json AchievementJson(const GameServiceStore::Achievement& achievement, const GameServiceDefinitions& definitions)
{
    const GameServiceDefinitions::Achievement* defined = definitions.FindAchievement(achievement.identifier);
    // completed means 100 percent or more. hidden is true only for a defined achievement marked
    // hidden, so an identifier with no definition is never hidden.
    return {{"identifier", achievement.identifier},
            {"completed", achievement.percentComplete >= 100.0},
            {"hidden", defined != nullptr && defined->hidden},
            {"lastReportedDate", achievement.lastReportedDate},
            {"percentComplete", achievement.percentComplete}};
}

// Failed scores wait in a file of their own under the persistent data path, one "category value" per line, for the
// next authentication. Written beside and renamed over, under the state's lock (the service's thread writes it).
std::string FailedScoresPath()
{
    // With no persistent data path the path is empty, and failed scores are neither saved nor
    // resent.
    const std::string folder = s_Hooks != nullptr ? Hooked(s_Hooks->persistentDataPath) : std::string();
    return folder.empty() ? std::string() : folder + "/SocialServiceFailedScores.txt";
}

std::string TakeFailedScores()
{
    // The file is read and deleted under the lock, so each saved score is taken once. A missing
    // file gives empty text.
    const std::string path = FailedScoresPath();
    std::lock_guard<std::mutex> lock(State().mutex);
    std::string text;
    if (path.empty() || !ReadFileIntoString(text, path))
        return std::string();
    std::remove(path.c_str());
    return text;
}

void StoreFailedScore(const std::string& category, int64_t score)
{
    const std::string path = FailedScoresPath();
    // Skips an empty category and any containing a space or a newline, since either would break
    // the "category value" lines that ResendFailedScores parses.
    if (path.empty() || category.empty() || category.find_first_of(" \n") != std::string::npos)
        return;
    std::lock_guard<std::mutex> lock(State().mutex);
    std::string text;
    if (!ReadFileIntoString(text, path))
        text.clear();
    // Appends by rewriting the whole list to the temporary file and renaming it over the old one.
    // If the write fails, the old file is left as it was.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text << category << " " << score << "\n";
        out.flush();
        if (!out)
            return;
    }
    std::rename(temporary.c_str(), path.c_str());
}

void ReportScore(GameService& service, const std::string& category, int64_t score)
{
    // category and score are captured by value because the callback runs later, on the service's
    // thread. A failed score is saved before the failure message is sent.
    service.ReportScore(category, score,
                        [category, score](const GameServiceError* error)
                        {
                            if (error != nullptr)
                                StoreFailedScore(category, score);
                            Send(kSocialManager, error == nullptr ? "reportScoreDidFinish" : "reportScoreDidFail",
                                 category);
                        });
}

void ResendFailedScores(GameService& service)
{
    // Reads "category value" pairs until the first one that does not parse. For example, "hi 5\nhi
    // 7\n" sends two reports, and any that fails again is saved again by ReportScore.
    std::istringstream lines(TakeFailedScores());
    std::string category;
    long long score = 0;
    while (lines >> category >> score)
        ReportScore(service, category, score);
}

void LoadAchievementsAndSend(GameService& service)
{
    // service is captured by reference, so the GameService must outlive the request. The list is
    // cached under the lock before it is sent.
    service.LoadAchievements(
        [&service](const std::vector<GameServiceStore::Achievement>& achievements, const GameServiceError* error)
        {
            if (error != nullptr)
            {
                Send(kSocialManager, "loadAchievementsDidFail", ErrorText(*error));
                return;
            }
            {
                std::lock_guard<std::mutex> lock(State().mutex);
                State().achievements = achievements;
            }
            Json list = Json::array();
            for (const GameServiceStore::Achievement& achievement : achievements)
                list.push_back(AchievementJson(achievement, service.GetDefinitions()));
            Send(kSocialManager, "achievementsDidLoad", list.dump());
        });
}

void SendPlayers(GameService& service, const std::vector<std::string>& ids)
{
    // Sends one message with all the players, or one failure message.
    service.LoadPlayers(ids,
                        [](const std::vector<GameService::Player>& players, const GameServiceError* error)
                        {
                            if (error != nullptr)
                            {
                                Send(kSocialManager, "loadPlayerDataDidFail", ErrorText(*error));
                                return;
                            }
                            Json list = Json::array();
                            for (const GameService::Player& player : players)
                                list.push_back(PlayerJson(player));
                            Send(kSocialManager, "loadPlayerDataDidLoad", list.dump());
                        });
}

// Scores, then the players' data for them (a second request), then one answer.
void RetrieveScores(const GameService::LeaderboardQuery& query, const char* loaded, const char* failed)
{
    // With no service, nothing is sent at all. loaded and failed are captured as pointers, so they
    // must stay valid until the answer comes; the callers pass literals.
    GameService* service = Service();
    if (service == nullptr)
        return;
    service->LoadLeaderboard(
        query,
        [service, loaded, failed](const GameService::LeaderboardAnswer& answer, const GameServiceError* error)
        {
            if (error != nullptr)
            {
                Send(kSocialManager, failed, ErrorText(*error));
                return;
            }
            std::vector<std::string> ids;
            for (const GameServiceStore::Score& score : answer.scores)
                ids.push_back(score.playerID);
            // An error from this second request is ignored: the scores are still sent, just
            // without alias and isFriend.
            service->LoadPlayers(
                ids,
                [answer, loaded](const std::vector<GameService::Player>& players, const GameServiceError*)
                {
                    Json list = Json::array();
                    for (const GameServiceStore::Score& score : answer.scores)
                    {
                        Json item = ScoreJson(score, answer.maxRange);
                        // Matched by identifier; if a player appears more than once, the last
                        // match wins.
                        for (const GameService::Player& player : players)
                            if (player.identifier == score.playerID)
                            {
                                item["alias"] = player.alias;
                                item["isFriend"] = player.isFriend;
                            }
                        list.push_back(item);
                    }
                    Send(kSocialManager, loaded, list.dump());
                });
        });
}

void ShowScreen(int screen)
{
    // The callers below pass 1 for leaderboards and 2 for achievements.
    if (s_Hooks != nullptr && s_Hooks->showGameServiceScreen != nullptr)
        s_Hooks->showGameServiceScreen(screen);
}

std::vector<std::string> SplitIDs(const std::string& text)
{
    std::vector<std::string> ids;
    std::stringstream stream(text);
    std::string id;
    // Empty pieces are dropped, so "a,,b," gives {"a", "b"}.
    while (std::getline(stream, id, ','))
        if (!id.empty())
            ids.push_back(id);
    return ids;
}

const PluginSettings& Settings()
{
    // Read afresh on each call, so changes to the device-service settings take effect at once.
    return GetDeviceServiceSettings().plugins;
}
} // namespace

void SetNativePluginHooks(const NativePluginHooks* hooks)
{
    // Stores the pointer, not a copy, so the hooks must outlive their use. Passing null turns
    // every hook off.
    s_Hooks = hooks;
}

void ResetNativePluginState()
{
    // Clears only the in-memory state; the failed-scores file and the preferences are left alone.
    std::lock_guard<std::mutex> lock(State().mutex);
    State().achievements.clear();
    State().photosWritten.clear();
    State().pushAppKey.clear();
}

extern "C"
{
    // ---- device services ----

    char* _deviceServicesGetCurrentLanguage()
    {
        const std::string language = s_Hooks != nullptr ? Hooked(s_Hooks->currentLanguage) : std::string();
        // An empty or unavailable language falls back to "en".
        return Copy(language.empty() ? "en" : language);
    }

    char* _deviceServicesGetLocalizedString(const char* key, const char* defaultValue)
    {
        const std::string folder = s_Hooks != nullptr ? Hooked(s_Hooks->dataFolder) : std::string();
        std::string text;
        if (!folder.empty() && ReadFileIntoString(text, folder + "/Localizable.json"))
        {
            // Parsed without exceptions, so a malformed file gives a non-object value. That case,
            // an unreadable file, a missing key and a non-text value all return defaultValue.
            const Json table = Json::parse(text, nullptr, false);
            if (table.is_object() && table.contains(Text(key)) && table[Text(key)].is_string())
                return Copy(table[Text(key)].get<std::string>());
        }
        return Copy(Text(defaultValue));
    }

    void _deviceServicesShowAlertWithTitleMessageAndButton(const char*, const char*, const char* buttonTitle)
    {
        // The alert is answered at once, as if its only button had been pressed.
        Send(kDeviceManager, "alertViewClickedButton", Text(buttonTitle));
    }

    void _deviceServicesShowAlertWithTitleMessageAndButtons(const char*, const char*, const char* cancelButtonTitle,
                                                            const char* otherButtonTitle)
    {
        // alertPressesOther in the settings picks which of the two buttons counts as pressed.
        Send(kDeviceManager, "alertViewClickedButton",
             Settings().alertPressesOther ? Text(otherButtonTitle) : Text(cancelButtonTitle));
    }

    void _deviceServicesSetPromptColors(uint32_t, uint32_t, uint32_t) {}

    void _deviceServicesShowPromptWithOneField(const char*, const char*, const char*, bool)
    {
        // Cancels when the settings say so or give no texts; otherwise the first text is the
        // entry.
        if (Settings().promptCancels || Settings().promptTexts.empty())
            Send(kDeviceManager, "alertPromptCancelled", "");
        else
            Send(kDeviceManager, "alertPromptEnteredText", Settings().promptTexts[0]);
    }

    void _deviceServicesShowPromptWithTwoFields(const char*, const char*, const char*, const char*, bool)
    {
        const std::vector<std::string>& texts = Settings().promptTexts;
        if (Settings().promptCancels || texts.empty())
            Send(kDeviceManager, "alertPromptCancelled", "");
        else
            Send(kDeviceManager, "alertPromptEnteredText", texts[0] + "|||" + (texts.size() > 1 ? texts[1] : ""));
    }

    void _deviceServicesShowWebPage(const char* url, bool)
    {
        if (s_Hooks != nullptr && s_Hooks->showWebPage != nullptr)
            s_Hooks->showWebPage(Text(url).c_str());
    }

    bool _deviceServicesIsEmailAvailable()
    {
        // Email and SMS are always reported unavailable, and the composers below answer "Failed"
        // at once.
        return false;
    }

    bool _deviceServicesIsSMSAvailable()
    {
        return false;
    }

    void _deviceServicesShowMailComposer(const char*, const char*, const char*, bool)
    {
        Send(kDeviceManager, "mailComposerFinishedWithResult", "Failed");
    }

    void _deviceServicesShowMailComposerWithAttachment(const char*, const char*, const char*, const char*, const char*,
                                                       const char*, bool)
    {
        Send(kDeviceManager, "mailComposerFinishedWithResult", "Failed");
    }

    void _deviceServicesShowSMSComposer(const char*)
    {
        Send(kDeviceManager, "smsComposerFinishedWithResult", "Failed");
    }

    void _deviceServicesShowActivityView()
    {
        // Only a flag in the plug-in settings; both bezel variants below set it too.
        GetDeviceServiceSettings().plugins.activityViewShown = true;
    }

    void _deviceServicesHideActivityView()
    {
        GetDeviceServiceSettings().plugins.activityViewShown = false;
    }

    void _deviceServicesShowBezelActivityViewWithLabel(const char*)
    {
        GetDeviceServiceSettings().plugins.activityViewShown = true;
    }

    void _deviceServicesShowBezelActivityViewWithImage(const char*, const char*)
    {
        GetDeviceServiceSettings().plugins.activityViewShown = true;
    }

    void _deviceServicesAskForReview(int, int, const char*, const char*, const char*)
    {
        // Each review request only raises a counter in the plug-in settings.
        ++GetDeviceServiceSettings().plugins.reviewPrompts;
    }

    void _deviceServicesAskForReviewImmediately(const char*, const char*, const char*)
    {
        ++GetDeviceServiceSettings().plugins.reviewPrompts;
    }

    void _deviceServicesSetPopoverPoint(float, float) {}

    // The device has no camera and an empty library: the settings pick the photo or cancel. A picked photo is
    // a generated square of the asked size saved under the persistent data path.
    void _deviceServicesPromptForPhoto(float scaledToSize, int)
    {
        const std::string folder = s_Hooks != nullptr ? Hooked(s_Hooks->persistentDataPath) : std::string();
        // Cancels when the settings pick no photo or there is no persistent data path.
        if (!Settings().photoPicked || folder.empty())
        {
            Send(kDeviceManager, "imagePickerDidCancel", "");
            return;
        }
        // Rounded, then clamped to 1 to 2048: 100.4 gives 100, 0 gives 1 and 5000 gives 2048.
        const int size = std::clamp(int(std::lround(scaledToSize)), 1, 2048);
        std::vector<uint8_t> rgba(size_t(size) * size * 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                uint8_t* pixel = &rgba[(size_t(y) * size + x) * 4];
                // Red rises with x and green with y. x * 255 / size stays below 255, so it fits in
                // a byte.
                pixel[0] = uint8_t(x * 255 / size);
                pixel[1] = uint8_t(y * 255 / size);
                pixel[2] = 128;
                pixel[3] = 255;
            }
        // Each picked photo overwrites the same file.
        const std::string path = folder + "/photo.png";
        if (!WritePNG(path, size, size, rgba))
        {
            Send(kDeviceManager, "imagePickerDidCancel", "");
            return;
        }
        Send(kDeviceManager, "imageSavedToDocuments", path);
    }

    void _deviceServicesResizeImageAtPath(const char* filePath, float width, float height)
    {
        const std::string path = Text(filePath);
        png_image image;
        std::vector<uint8_t> pixels;
        const int w = int(std::lround(width)), h = int(std::lround(height));
        // A path outside the allowed folders, a size outside 1 to 8192, or an unreadable PNG makes
        // the call do nothing and send no message.
        if (!IsInsideAllowedFolders(path) || w < 1 || h < 1 || w > 8192 || h > 8192 || !ReadPNG(path, image, pixels))
            return;
        std::vector<uint8_t> resized(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Nearest-neighbour scaling: sx = x * sourceWidth / w, so a source 4 wide scaled
                // to 2 takes columns 0 and 2.
                const size_t sx = size_t(x) * image.width / w, sy = size_t(y) * image.height / h;
                std::memcpy(&resized[(size_t(y) * w + x) * 4], &pixels[(sy * image.width + sx) * 4], 4);
            }
        WritePNG(path, w, h, resized);
    }

    char* _deviceServicesGetImageSize(const char* filePath)
    {
        const std::string path = Text(filePath);
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        // Only the header is read. A refused or unreadable path answers "0,0".
        if (!IsInsideAllowedFolders(path) || !png_image_begin_read_from_file(&image, path.c_str()))
            return Copy("0,0");
        const std::string size = std::to_string(image.width) + "," + std::to_string(image.height);
        png_image_free(&image);
        return Copy(size);
    }

    void _deviceServicesSaveImageToPhotoAlbum(const char*) {}

    void _deviceServicesSetPushServiceCredentials(const char* appKey, const char*, const char*)
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        // Only the app key is kept; the other two arguments are ignored.
        State().pushAppKey = Text(appKey);
    }

    void _deviceServicesRegisterForRemoteNotifications(int types)
    {
        const NotificationSettings& notifications = GetDeviceServiceSettings().notifications;
        // Fails when the settings say so or give no device token, with a default message when no
        // error text is set.
        if (notifications.registrationFails || !notifications.hasDeviceToken)
        {
            Send(kDeviceManager, "remoteRegistrationDidFail",
                 notifications.registrationError.empty() ? "remote notifications are not supported"
                                                         : notifications.registrationError);
            return;
        }
        Send(kDeviceManager, "remoteRegistrationDidSucceed", HexOf(notifications.deviceToken));
        std::string appKey;
        {
            std::lock_guard<std::mutex> lock(State().mutex);
            appKey = State().pushAppKey;
        }
        // The push-service step is answered only when an app key was set and some notification
        // types were asked for.
        if (appKey.empty() || types == 0)
            return;
        if (Settings().pushServiceError.empty())
            Send(kDeviceManager, "pushServiceRegistrationDidSucceed", "");
        else
            Send(kDeviceManager, "pushServiceRegistrationDidFail", Settings().pushServiceError);
    }

    int _deviceServicesGetEnabledRemoteNotificationTypes()
    {
        return Settings().enabledNotificationTypes;
    }

    int _deviceServicesGetBadgeCount()
    {
        // atoi gives 0 for a missing or non-numeric preference.
        return std::atoi(ReadPreference("deviceServices.badgeCount").c_str());
    }

    void _deviceServicesSetBadgeCount(int count)
    {
        WritePreference("deviceServices.badgeCount", std::to_string(count));
    }

    int _deviceServicesGetStatusBarOrientation()
    {
        return 1;
    }

    char* _deviceServicesUniqueDeviceIdentifier()
    {
        // The device identifier and the global one are stored under different keys, so they are
        // made and kept separately.
        return Copy(StoredIdentifier("deviceServices.deviceIdentifier"));
    }

    char* _deviceServicesUniqueGlobalDeviceIdentifier()
    {
        return Copy(StoredIdentifier("deviceServices.globalDeviceIdentifier"));
    }

    // ---- the game service ----

    bool _socialServiceIsServiceAvailable()
    {
        // Needs both a service and the "available" setting.
        return Service() != nullptr && Service()->GetSettings().available;
    }

    void _socialServiceAuthenticateLocalPlayer()
    {
        GameService* service = Service();
        // The availability check comes first, so an unavailable service fails without sending a
        // request.
        if (service == nullptr || !service->GetSettings().available)
        {
            Send(kSocialManager, "playerAuthenticationFailed", "The game service is not available.");
            return;
        }
        service->Authenticate(
            [service](const GameServiceError* error)
            {
                if (error != nullptr)
                {
                    Send(kSocialManager, "playerAuthenticationFailed", ErrorText(*error));
                    return;
                }
                Send(kSocialManager, "playerDidAuthenticate", service->GetSettings().alias);
                // Both are new requests made from inside the callback, so failed scores are resent
                // and achievements loaded only after a successful authentication.
                ResendFailedScores(*service);
                LoadAchievementsAndSend(*service);
            });
    }

    bool _socialServiceIsPlayerAuthenticated()
    {
        return Service() != nullptr && Service()->IsAuthenticated();
    }

    char* _socialServicePlayerAlias()
    {
        // Alias and identifier are empty text when no player is authenticated.
        return Copy(_socialServiceIsPlayerAuthenticated() ? Service()->GetSettings().alias : std::string());
    }

    char* _socialServicePlayerIdentifier()
    {
        return Copy(_socialServiceIsPlayerAuthenticated() ? Service()->GetSettings().playerID : std::string());
    }

    bool _socialServiceIsUnderage()
    {
        return _socialServiceIsPlayerAuthenticated() && Service()->GetSettings().underage;
    }

    void _socialServiceRetrieveFriends(bool)
    {
        GameService* service = Service();
        if (service == nullptr)
            return;
        // Two requests, friends then their player data. A failure loading the friend list is
        // reported as loadPlayerDataDidFail.
        service->LoadFriends(
            [service](const std::vector<std::string>& friends, const GameServiceError* error)
            {
                if (error != nullptr)
                    Send(kSocialManager, "loadPlayerDataDidFail", ErrorText(*error));
                else
                    SendPlayers(*service, friends);
            });
    }

    void _socialServiceLoadPlayerData(const char* playerIds, bool)
    {
        if (GameService* service = Service())
            SendPlayers(*service, SplitIDs(Text(playerIds)));
    }

    // Written once per player under the persistent data path; later requests answer with the file.
    void _socialServiceLoadProfilePhotoForLocalPlayer()
    {
        GameService* service = Service();
        const std::string folder = s_Hooks != nullptr ? Hooked(s_Hooks->persistentDataPath) : std::string();
        if (service == nullptr || folder.empty() || !service->IsAuthenticated())
        {
            Send(kSocialManager, "loadProfilePhotoDidFail", "The local player is not authenticated.");
            return;
        }
        const std::string id = service->GetSettings().playerID;
        // ':' is not used in the file name, so "G:1" is saved as "G_1.png".
        std::string file = id;
        std::replace(file.begin(), file.end(), ':', '_');
        const std::string path = folder + "/" + file + ".png";
        {
            std::lock_guard<std::mutex> lock(State().mutex);
            // Once the file has been written, later requests answer with its path and send no new
            // request.
            if (State().photosWritten.count(id) != 0)
            {
                Send(kSocialManager, "loadProfilePhotoDidLoad", path);
                return;
            }
        }
        service->LoadPhoto(id,
                           [id, path](const std::string& photo, const GameServiceError* error)
                           {
                               if (error != nullptr)
                               {
                                   Send(kSocialManager, "loadProfilePhotoDidFail", ErrorText(*error));
                                   return;
                               }
                               std::ofstream out(path, std::ios::binary | std::ios::trunc);
                               out << photo;
                               // A write failure leaves the ID unmarked, so a later request tries
                               // again.
                               if (!out)
                               {
                                   Send(kSocialManager, "loadProfilePhotoDidFail", "Could not write " + path);
                                   return;
                               }
                               {
                                   std::lock_guard<std::mutex> lock(State().mutex);
                                   State().photosWritten.insert(id);
                               }
                               Send(kSocialManager, "loadProfilePhotoDidLoad", path);
                           });
    }

    void _socialServiceLoadLeaderboardTitles()
    {
        if (GameService* service = Service())
            service->LoadLeaderboards(
                [](const std::vector<GameServiceDefinitions::Leaderboard>& leaderboards, const GameServiceError* error)
                {
                    if (error != nullptr)
                    {
                        Send(kSocialManager, "loadCategoryTitlesDidFail", ErrorText(*error));
                        return;
                    }
                    // Maps each identifier to its title; a repeated identifier keeps the last
                    // title.
                    Json titles = Json::object();
                    for (const GameServiceDefinitions::Leaderboard& leaderboard : leaderboards)
                        titles[leaderboard.identifier] = leaderboard.title;
                    Send(kSocialManager, "categoriesDidLoad", titles.dump());
                });
    }

    void _socialServiceReportScore(int64_t score, const char* leaderboardId)
    {
        // Note the order: score first, then leaderboard, the reverse of the internal ReportScore.
        if (GameService* service = Service())
            ReportScore(*service, Text(leaderboardId), score);
    }

    void _socialServiceShowLeaderboardWithTimeScope(int)
    {
        ShowScreen(1);
    }

    void _socialServiceShowLeaderboardWithTimeScopeAndLeaderboardId(int, const char*)
    {
        ShowScreen(1);
    }

    void _socialServiceRetrieveScores(bool friendsOnly, int timeScope, int rangeStart, int rangeLength)
    {
        // An empty leaderboard ID selects the first defined leaderboard.
        _socialServiceRetrieveScoresForLeaderboard(friendsOnly, timeScope, rangeStart, rangeLength, "");
    }

    // Without a leaderboard: the first one defined.
    void _socialServiceRetrieveScoresForLeaderboard(bool friendsOnly, int, int rangeStart, int rangeLength,
                                                    const char* leaderboardId)
    {
        GameService* service = Service();
        if (service == nullptr)
            return;
        GameService::LeaderboardQuery query;
        query.category = Text(leaderboardId);
        // With no leaderboards defined, the category stays empty.
        if (query.category.empty() && !service->GetDefinitions().leaderboards.empty())
            query.category = service->GetDefinitions().leaderboards.front().identifier;
        query.from = rangeStart;
        query.count = rangeLength;
        query.friendsOnly = friendsOnly;
        RetrieveScores(query, "retrieveScoresDidLoad", "retrieveScoresDidFail");
    }

    void _socialServiceRetrieveScoresForPlayerId(const char* playerId)
    {
        _socialServiceRetrieveScoresForPlayerIdAndLeaderboard(playerId, "");
    }

    void _socialServiceRetrieveScoresForPlayerIdAndLeaderboard(const char* playerId, const char* leaderboardId)
    {
        GameService* service = Service();
        if (service == nullptr)
            return;
        GameService::LeaderboardQuery query;
        query.category = Text(leaderboardId);
        if (query.category.empty() && !service->GetDefinitions().leaderboards.empty())
            query.category = service->GetDefinitions().leaderboards.front().identifier;
        // A player query asks for up to 100 scores; from keeps the query's default.
        query.count = 100;
        query.playerIDs = {Text(playerId)};
        RetrieveScores(query, "retrieveScoresForPlayerIdDidLoad", "retrieveScoresForPlayerIdDidFail");
    }

    void _socialServiceReportAchievement(const char* identifier, float percentComplete)
    {
        GameService* service = Service();
        if (service == nullptr)
            return;
        const std::string id = Text(identifier);
        // The success message carries the achievement's identifier, and the failure message
        // carries the error text.
        service->ReportAchievement(id, percentComplete,
                                   [id](const GameServiceError* error)
                                   {
                                       if (error != nullptr)
                                           Send(kSocialManager, "reportAchievementDidFail", ErrorText(*error));
                                       else
                                           Send(kSocialManager, "reportAchievementDidFinish", id);
                                   });
    }

    // From the achievements loaded after the last authentication.
    void _socialServiceGetAchievements()
    {
        // Sends no request: the answer comes at once from the cached list, which is empty before
        // the first load and after a reset.
        GameService* service = Service();
        if (service == nullptr)
            return;
        Json list = Json::array();
        {
            std::lock_guard<std::mutex> lock(State().mutex);
            for (const GameServiceStore::Achievement& achievement : State().achievements)
                list.push_back(AchievementJson(achievement, service->GetDefinitions()));
        }
        Send(kSocialManager, "achievementsDidLoad", list.dump());
    }

    void _socialServiceResetAchievements()
    {
        // The cached list is cleared only when the reset succeeds.
        if (GameService* service = Service())
            service->ResetAchievements(
                [](const GameServiceError* error)
                {
                    if (error != nullptr)
                        Send(kSocialManager, "resetAchievementsDidFail", ErrorText(*error));
                    else
                    {
                        {
                            std::lock_guard<std::mutex> lock(State().mutex);
                            State().achievements.clear();
                        }
                        Send(kSocialManager, "resetAchievementsDidFinish", "");
                    }
                });
    }

    void _socialServiceShowAchievements()
    {
        ShowScreen(2);
    }

    void _socialServiceRetrieveAchievementMetadata()
    {
        if (GameService* service = Service())
            service->LoadAchievementDescriptions(
                [](const std::vector<GameServiceDefinitions::Achievement>& descriptions, const GameServiceError* error)
                {
                    if (error != nullptr)
                    {
                        Send(kSocialManager, "retrieveAchievementsMetaDataDidFail", ErrorText(*error));
                        return;
                    }
                    Json list = Json::array();
                    for (const GameServiceDefinitions::Achievement& description : descriptions)
                        list.push_back({{"identifier", description.identifier},
                                        {"title", description.title},
                                        {"achievedDescription", description.achievedDescription},
                                        {"unachievedDescription", description.unachievedDescription},
                                        {"maximumPoints", description.points},
                                        {"hidden", description.hidden}});
                    Send(kSocialManager, "achievementMetadataDidLoad", list.dump());
                });
    }

    void _socialServiceShowCompletionBannerForAchievements()
    {
        // Only sets a flag; no banner is shown and no message is sent.
        GetDeviceServiceSettings().plugins.completionBanners = true;
    }
}
