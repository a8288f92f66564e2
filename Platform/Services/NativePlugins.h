/*
 * Declares the C-linkage entry points of the device and game-service plug-ins, two X-macro lists
 * that repeat their names, and the hook table through which the player gives them what they need.
 * A user of the lists defines X and expands a list to get one item per entry point. Because of
 * that, a name added to or removed from a list has to match a declaration in the extern "C" block,
 * and the reverse. The entry points reach the player only through the table installed with
 * SetNativePluginHooks. Replies to scripts therefore go out through its sendMessage.
 */
#pragma once

#include <cstdint>
#include <string>

// Only declared here, because the hooks deal in pointers to it, so this header needs no definition
// of the game service.
class GameService;

// The native plug-in services that scripts call by name: dialogs and device services, and the game service. They
// answer scripts through the script message queue, which the player hands them with the rest of what they need of
// the layers above (NativePluginHooks). Strings they return are the caller's to free (malloc'd copies).

// X(name): the 32 device-service entry points, then the 23 game-service entry points, in registration order.
#define VEZUD_DEVICE_SERVICE_ENTRY_POINTS(X)                                                                           \
    X(_deviceServicesGetCurrentLanguage)                                                                               \
    X(_deviceServicesGetLocalizedString)                                                                               \
    X(_deviceServicesShowAlertWithTitleMessageAndButton)                                                               \
    X(_deviceServicesShowAlertWithTitleMessageAndButtons)                                                              \
    X(_deviceServicesSetPromptColors)                                                                                  \
    X(_deviceServicesShowPromptWithOneField)                                                                           \
    X(_deviceServicesShowPromptWithTwoFields)                                                                          \
    X(_deviceServicesShowWebPage)                                                                                      \
    X(_deviceServicesIsEmailAvailable)                                                                                 \
    X(_deviceServicesIsSMSAvailable)                                                                                   \
    X(_deviceServicesShowMailComposer)                                                                                 \
    X(_deviceServicesShowMailComposerWithAttachment)                                                                   \
    X(_deviceServicesShowSMSComposer)                                                                                  \
    X(_deviceServicesShowActivityView)                                                                                 \
    X(_deviceServicesHideActivityView)                                                                                 \
    X(_deviceServicesShowBezelActivityViewWithLabel)                                                                   \
    X(_deviceServicesShowBezelActivityViewWithImage)                                                                   \
    X(_deviceServicesAskForReview)                                                                                     \
    X(_deviceServicesAskForReviewImmediately)                                                                          \
    X(_deviceServicesSetPopoverPoint)                                                                                  \
    X(_deviceServicesPromptForPhoto)                                                                                   \
    X(_deviceServicesResizeImageAtPath)                                                                                \
    X(_deviceServicesGetImageSize)                                                                                     \
    X(_deviceServicesSaveImageToPhotoAlbum)                                                                            \
    X(_deviceServicesSetPushServiceCredentials)                                                                        \
    X(_deviceServicesRegisterForRemoteNotifications)                                                                   \
    X(_deviceServicesGetEnabledRemoteNotificationTypes)                                                                \
    X(_deviceServicesGetBadgeCount)                                                                                    \
    X(_deviceServicesSetBadgeCount)                                                                                    \
    X(_deviceServicesGetStatusBarOrientation)                                                                          \
    X(_deviceServicesUniqueDeviceIdentifier)                                                                           \
    X(_deviceServicesUniqueGlobalDeviceIdentifier)

// A separate list, so the game-service names can be expanded on their own or after the device list
// without changing either order.
#define VEZUD_GAME_SERVICE_ENTRY_POINTS(X)                                                                             \
    X(_socialServiceIsServiceAvailable)                                                                                \
    X(_socialServiceAuthenticateLocalPlayer)                                                                           \
    X(_socialServiceIsPlayerAuthenticated)                                                                             \
    X(_socialServicePlayerAlias)                                                                                       \
    X(_socialServicePlayerIdentifier)                                                                                  \
    X(_socialServiceIsUnderage)                                                                                        \
    X(_socialServiceRetrieveFriends)                                                                                   \
    X(_socialServiceLoadPlayerData)                                                                                    \
    X(_socialServiceLoadProfilePhotoForLocalPlayer)                                                                    \
    X(_socialServiceLoadLeaderboardTitles)                                                                             \
    X(_socialServiceReportScore)                                                                                       \
    X(_socialServiceShowLeaderboardWithTimeScope)                                                                      \
    X(_socialServiceShowLeaderboardWithTimeScopeAndLeaderboardId)                                                      \
    X(_socialServiceRetrieveScores)                                                                                    \
    X(_socialServiceRetrieveScoresForLeaderboard)                                                                      \
    X(_socialServiceRetrieveScoresForPlayerId)                                                                         \
    X(_socialServiceRetrieveScoresForPlayerIdAndLeaderboard)                                                           \
    X(_socialServiceReportAchievement)                                                                                 \
    X(_socialServiceGetAchievements)                                                                                   \
    X(_socialServiceResetAchievements)                                                                                 \
    X(_socialServiceShowAchievements)                                                                                  \
    X(_socialServiceRetrieveAchievementMetadata)                                                                       \
    X(_socialServiceShowCompletionBannerForAchievements)

// C linkage turns off name mangling, so each symbol carries exactly the name spelled in the lists
// above. Parameters still use C++ types such as bool, so anything that binds these by name must
// pass matching types.
extern "C"
{
    char* _deviceServicesGetCurrentLanguage();
    char* _deviceServicesGetLocalizedString(const char* key, const char* defaultValue);
    // The two alert forms differ only by the second button. They return nothing, so a button
    // choice can reach a script only through the message queue.
    void _deviceServicesShowAlertWithTitleMessageAndButton(const char* title, const char* message,
                                                           const char* buttonTitle);
    void _deviceServicesShowAlertWithTitleMessageAndButtons(const char* title, const char* message,
                                                            const char* cancelButtonTitle,
                                                            const char* otherButtonTitle);
    // Each color travels as one 32-bit value, so all of a color's channels are packed into a
    // single argument.
    void _deviceServicesSetPromptColors(uint32_t borderColor, uint32_t gradientStopOne, uint32_t gradientStopTwo);
    // Only opens the prompt and returns nothing. Any text the user enters cannot come back through
    // this call.
    void _deviceServicesShowPromptWithOneField(const char* title, const char* message, const char* placeHolder,
                                               bool autocorrect);
    // Same as the one-field form with a second placeholder. autocorrect is a single flag, so it
    // applies to both fields alike.
    void _deviceServicesShowPromptWithTwoFields(const char* title, const char* message, const char* placeHolder1,
                                                const char* placeHolder2, bool autocorrect);
    // Unlike the showWebPage hook, which takes only the URL, this entry point also carries the
    // showControls flag.
    void _deviceServicesShowWebPage(const char* url, bool showControls);
    bool _deviceServicesIsEmailAvailable();
    bool _deviceServicesIsSMSAvailable();
    // The plain composer takes four arguments; the attachment form below adds filePath, mimeType
    // and attachmentFileName in front of the same four.
    void _deviceServicesShowMailComposer(const char* toAddress, const char* subject, const char* body, bool isHTML);
    void _deviceServicesShowMailComposerWithAttachment(const char* filePath, const char* mimeType,
                                                       const char* attachmentFileName, const char* toAddress,
                                                       const char* subject, const char* body, bool isHTML);
    void _deviceServicesShowSMSComposer(const char* body);
    void _deviceServicesShowActivityView();
    void _deviceServicesHideActivityView();
    void _deviceServicesShowBezelActivityViewWithLabel(const char* label);
    void _deviceServicesShowBezelActivityViewWithImage(const char* label, const char* imagePath);
    // The two ints come before the texts. The Immediately form below takes the same title, message
    // and store URL without them.
    void _deviceServicesAskForReview(int launchCount, int hoursBetweenPrompts, const char* title, const char* message,
                                     const char* storeUrl);
    void _deviceServicesAskForReviewImmediately(const char* title, const char* message, const char* storeUrl);
    // Coordinates are floats, so a point between whole pixels is passed as given, not rounded.
    void _deviceServicesSetPopoverPoint(float x, float y);
    // A single scaledToSize figure, where ResizeImageAtPath takes separate width and height.
    // photoType is passed through as an int.
    void _deviceServicesPromptForPhoto(float scaledToSize, int photoType);
    void _deviceServicesResizeImageAtPath(const char* filePath, float width, float height);
    // The only image call that returns a value, so the size comes back at once as text rather than
    // through a message.
    char* _deviceServicesGetImageSize(const char* filePath);
    void _deviceServicesSaveImageToPhotoAlbum(const char* filePath);
    void _deviceServicesSetPushServiceCredentials(const char* appKey, const char* appSecret, const char* alias);
    // types is a plain int. The call returns nothing, so its outcome cannot be read from this
    // call.
    void _deviceServicesRegisterForRemoteNotifications(int types);
    // Reports enabled types as an int, so a caller can compare the result with the value it passed
    // when registering.
    int _deviceServicesGetEnabledRemoteNotificationTypes();
    // The badge count is among the texts the preference hooks keep across runs, so a count set
    // here can outlive the process.
    int _deviceServicesGetBadgeCount();
    void _deviceServicesSetBadgeCount(int count);
    int _deviceServicesGetStatusBarOrientation();
    // The identifiers are among the texts the preference hooks keep across runs, so later runs can
    // hand back the same value.
    char* _deviceServicesUniqueDeviceIdentifier();
    char* _deviceServicesUniqueGlobalDeviceIdentifier();

    // Game-service entry points. The ones returning bool or char* answer at once. The void ones
    // can report to scripts only through sendMessage.
    bool _socialServiceIsServiceAvailable();
    void _socialServiceAuthenticateLocalPlayer();
    bool _socialServiceIsPlayerAuthenticated();
    char* _socialServicePlayerAlias();
    char* _socialServicePlayerIdentifier();
    bool _socialServiceIsUnderage();
    void _socialServiceRetrieveFriends(bool loadProfileImages);
    // playerIds is one string for possibly several players, so its layout is whatever the
    // implementation parses.
    void _socialServiceLoadPlayerData(const char* playerIds, bool loadProfileImages);
    void _socialServiceLoadProfilePhotoForLocalPlayer();
    void _socialServiceLoadLeaderboardTitles();
    // int64_t keeps scores beyond the 32-bit range intact. Failed scores are among what the
    // preference store keeps across runs.
    void _socialServiceReportScore(int64_t score, const char* leaderboardId);
    void _socialServiceShowLeaderboardWithTimeScope(int timeScope);
    // Adds a leaderboardId to the time-scope form above. timeScope is passed through as an int in
    // both.
    void _socialServiceShowLeaderboardWithTimeScopeAndLeaderboardId(int timeScope, const char* leaderboardId);
    // The ForLeaderboard form adds a leaderboardId to these four arguments. The ForPlayerId forms
    // drop all four and take a player id instead, plus a leaderboardId in the last form.
    void _socialServiceRetrieveScores(bool friendsOnly, int timeScope, int rangeStart, int rangeLength);
    void _socialServiceRetrieveScoresForLeaderboard(bool friendsOnly, int timeScope, int rangeStart, int rangeLength,
                                                    const char* leaderboardId);
    void _socialServiceRetrieveScoresForPlayerId(const char* playerId);
    void _socialServiceRetrieveScoresForPlayerIdAndLeaderboard(const char* playerId, const char* leaderboardId);
    // percentComplete is passed as a float. This declaration sets no range for it.
    void _socialServiceReportAchievement(const char* identifier, float percentComplete);
    // The achievements loaded here are kept in memory, which is what ResetNativePluginState
    // forgets.
    void _socialServiceGetAchievements();
    void _socialServiceResetAchievements();
    void _socialServiceShowAchievements();
    void _socialServiceRetrieveAchievementMetadata();
    void _socialServiceShowCompletionBannerForAchievements();
}

// What the plug-ins need of the player. Without hooks (or a null entry) they answer as a device without the
// service: nothing is sent, queries answer false or empty.
struct NativePluginHooks
{
    // Any thread.
    void (*sendMessage)(const char* objectName, const char* methodName, const char* argument);
    // A function rather than a stored pointer, so the GameService can be fetched when it is needed
    // instead of being fixed when the hooks are installed.
    GameService* (*gameService)();
    void (*showWebPage)(const char* url);
    // The game service's standard screens: 1 leaderboards, 2 achievements.
    void (*showGameServiceScreen)(int screen);
    // Results come back as std::string by value. Text that an entry point returns as char* has to
    // be a separate allocation, because the caller frees it.
    std::string (*currentLanguage)();
    // The localized-strings table (a JSON object of texts) and the folders images may be read and written in.
    std::string (*dataFolder)();
    // Two more folders besides dataFolder, each given as a path in text.
    std::string (*persistentDataPath)();
    std::string (*temporaryCachePath)();
    // A text kept across runs (identifiers, the badge count, failed scores); empty when absent.
    std::string (*readPreference)(const std::string& key);
    // Pairs with readPreference. Because an absent key reads back as empty, storing an empty value
    // cannot be told apart from never storing one.
    void (*writePreference)(const std::string& key, const std::string& value);
};
// Installing the hooks switches the plug-ins from the no-hooks behaviour described above to using
// the player's services.
void SetNativePluginHooks(const NativePluginHooks* hooks);
// Forgets what the plug-ins keep in memory (the loaded achievements, the photo files written); tests.
void ResetNativePluginState();
