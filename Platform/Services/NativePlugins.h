#pragma once

#include <cstdint>

// The native plug-in services that scripts call by name: dialogs and device services, and the game
// service. These are local stand-ins that answer as unavailable (0, false, null) until the device
// services exist.

// X(name): the 32 device-service entry points, then the 23 game-service entry points, in registration order.
#define VEZUD_DEVICE_SERVICE_ENTRY_POINTS(X)                                                                           \
    X(VezudDevice_CurrentLanguage)                                                                                     \
    X(VezudDevice_LocalizedString)                                                                                     \
    X(VezudDevice_ShowAlert)                                                                                           \
    X(VezudDevice_ShowAlertWithButtons)                                                                                \
    X(VezudDevice_SetPromptColors)                                                                                     \
    X(VezudDevice_ShowPrompt)                                                                                          \
    X(VezudDevice_ShowTwoFieldPrompt)                                                                                  \
    X(VezudDevice_ShowWebPage)                                                                                         \
    X(VezudDevice_IsEmailAvailable)                                                                                    \
    X(VezudDevice_IsSMSAvailable)                                                                                      \
    X(VezudDevice_ShowMailComposer)                                                                                    \
    X(VezudDevice_ShowMailComposerWithAttachment)                                                                      \
    X(VezudDevice_ShowSMSComposer)                                                                                     \
    X(VezudDevice_ShowActivityView)                                                                                    \
    X(VezudDevice_HideActivityView)                                                                                    \
    X(VezudDevice_ShowBezelActivityViewWithLabel)                                                                      \
    X(VezudDevice_ShowBezelActivityViewWithImage)                                                                      \
    X(VezudDevice_AskForReview)                                                                                        \
    X(VezudDevice_AskForReviewNow)                                                                                     \
    X(VezudDevice_SetPopoverAnchorPoint)                                                                               \
    X(VezudDevice_PromptForPhoto)                                                                                      \
    X(VezudDevice_ResizeImageAtPath)                                                                                   \
    X(VezudDevice_GetImageSize)                                                                                        \
    X(VezudDevice_SaveImageToPhotoAlbum)                                                                               \
    X(VezudDevice_SetPushServiceCredentials)                                                                           \
    X(VezudDevice_RegisterForRemoteNotifications)                                                                      \
    X(VezudDevice_GetEnabledRemoteNotificationTypes)                                                                   \
    X(VezudDevice_GetBadgeCount)                                                                                       \
    X(VezudDevice_SetBadgeCount)                                                                                       \
    X(VezudDevice_GetStatusBarOrientation)                                                                             \
    X(VezudDevice_GetDeviceIdentifier)                                                                                 \
    X(VezudDevice_GetGlobalDeviceIdentifier)

#define VEZUD_GAME_SERVICE_ENTRY_POINTS(X)                                                                             \
    X(VezudGameCenter_IsAvailable)                                                                                     \
    X(VezudGameCenter_AuthenticateLocalPlayer)                                                                         \
    X(VezudGameCenter_IsPlayerAuthenticated)                                                                           \
    X(VezudGameCenter_PlayerAlias)                                                                                     \
    X(VezudGameCenter_PlayerIdentifier)                                                                                \
    X(VezudGameCenter_IsUnderage)                                                                                      \
    X(VezudGameCenter_RetrieveFriends)                                                                                 \
    X(VezudGameCenter_LoadPlayerData)                                                                                  \
    X(VezudGameCenter_LoadProfilePhoto)                                                                                \
    X(VezudGameCenter_LoadLeaderboardTitles)                                                                           \
    X(VezudGameCenter_ReportScore)                                                                                     \
    X(VezudGameCenter_ShowLeaderboards)                                                                                \
    X(VezudGameCenter_ShowLeaderboard)                                                                                 \
    X(VezudGameCenter_RetrieveScores)                                                                                  \
    X(VezudGameCenter_RetrieveScoresForLeaderboard)                                                                    \
    X(VezudGameCenter_RetrieveScoresForPlayer)                                                                         \
    X(VezudGameCenter_RetrieveScoresForPlayerAndLeaderboard)                                                           \
    X(VezudGameCenter_ReportAchievement)                                                                               \
    X(VezudGameCenter_GetAchievements)                                                                                 \
    X(VezudGameCenter_ResetAchievements)                                                                               \
    X(VezudGameCenter_ShowAchievements)                                                                                \
    X(VezudGameCenter_RetrieveAchievementMetadata)                                                                     \
    X(VezudGameCenter_ShowCompletionBanners)

extern "C"
{
#define VEZUD_DECLARE_ENTRY_POINT(name) intptr_t name();
    VEZUD_DEVICE_SERVICE_ENTRY_POINTS(VEZUD_DECLARE_ENTRY_POINT)
    VEZUD_GAME_SERVICE_ENTRY_POINTS(VEZUD_DECLARE_ENTRY_POINT)
#undef VEZUD_DECLARE_ENTRY_POINT
}
