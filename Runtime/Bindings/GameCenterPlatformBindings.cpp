/*
 * Binds the managed GameCenterPlatform calls to the GameCenter back end. Each function converts
 * its managed arguments (strings, a string array, a boolean) to native values and forwards them,
 * and the getters wrap the back end's answers as managed values. The load, report and show
 * requests return nothing; whatever they produce reaches scripts later through the back end, not
 * through these functions. RegisterGameCenterPlatformBindings binds each function under its method
 * name through VEZUD_BIND_GAME_CENTER_CALL.
 */
#include <string>
#include <vector>

#include "PlatformDependent/dAvodaVovoru/GameCenter.h"
#include "Runtime/Bindings/GameCenterBindingsSupport.h"
#include "Runtime/Bindings/RegisterScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

// The game-service platform's requests, forwarded to the back end; its answers come back by method name.
namespace
{
void GameCenterPlatform_Internal_Authenticate()
{
    GameCenter::Authenticate();
}

MonoBoolean GameCenterPlatform_Internal_Authenticated()
{
    // The native bool becomes 1 or 0 for the managed side.
    return GameCenter::IsAuthenticated();
}

MonoBoolean GameCenterPlatform_Internal_Underage()
{
    return GameCenter::IsUnderage();
}

MonoString* GameCenterPlatform_Internal_UserName()
{
    // Made from the back end's std::string; the tests without the service read it as empty.
    return CreateScriptingStringFromStdString(GameCenter::GetUserName());
}

MonoString* GameCenterPlatform_Internal_UserID()
{
    return CreateScriptingStringFromStdString(GameCenter::GetUserID());
}

MonoObject* GameCenterPlatform_Internal_UserImage()
{
    // The back end's managed object is passed on as it is; the tests see the same image object on
    // repeated calls.
    return GameCenter::GetUserImage();
}

void GameCenterPlatform_Internal_LoadFriends()
{
    GameCenter::LoadFriends();
}

void GameCenterPlatform_Internal_LoadUsers(MonoArray* userIDs)
{
    // The IDs are copied into a vector of std::string before the call, and a null array sends an
    // empty list.
    GameCenter::LoadUsers(ScriptingStringArrayToCpp(userIDs));
}

void GameCenterPlatform_Internal_ReportScore(SInt64 score, MonoString* category)
{
    // The 64-bit score passes unchanged; only the category is converted.
    GameCenter::ReportScore(score, ScriptingStringToCpp(category));
}

void GameCenterPlatform_Internal_ReportProgress(MonoString* identifier, double progress)
{
    // The percentage is passed as given; whether it is actually sent is decided in the back end,
    // which the tests show skipping a value no higher than one already reported.
    GameCenter::ReportProgress(ScriptingStringToCpp(identifier), progress);
}

void GameCenterPlatform_Internal_LoadScores(MonoString* category)
{
    GameCenter::LoadScores(ScriptingStringToCpp(category));
}

void GameCenterPlatform_Internal_LoadAchievements()
{
    GameCenter::LoadAchievements();
}

void GameCenterPlatform_Internal_LoadAchievementDescriptions()
{
    GameCenter::LoadAchievementDescriptions();
}

void GameCenterPlatform_Internal_ResetAllAchievements()
{
    GameCenter::ResetAllAchievements();
}

void GameCenterPlatform_Internal_ShowLeaderboardUI()
{
    GameCenter::ShowLeaderboardUI();
}

void GameCenterPlatform_Internal_ShowAchievementsUI()
{
    GameCenter::ShowAchievementsUI();
}

void GameCenterPlatform_Internal_ShowDefaultAchievementBanner(MonoBoolean show)
{
    // ScriptingBoolToBool turns the managed flag into a native bool.
    GameCenter::SetShowDefaultAchievementBanner(ScriptingBoolToBool(show));
}

} // namespace

// The macro prefixes each name with VezudEngine.SocialPlatforms.GameCenter.GameCenterPlatform::,
// so these method names must match the managed declarations.
void RegisterGameCenterPlatformBindings()
{
    VEZUD_BIND_GAME_CENTER_CALL(GameCenterPlatform, Internal_Authenticate);
    VEZUD_BIND_GAME_CENTER_CALL(GameCenterPlatform, Internal_Authenticated);
    VEZUD_BIND_GAME_CENTER_CALL(GameCenterPlatform, Internal_Underage);
    VEZUD_BIND_GAME_CENTER_CALL(GameCenterPlatform, Internal_UserName);
    VEZUD_BIND_GAME_CENTER_CALL(GameCenterPlatform, Internal_UserID);
    VEZUD_BIND_GAME_CENTER_CALL(GameCenterPlatform, Internal_UserImage);
    VEZUD_BIND_GAME_CENTER_CALL(GameCenterPlatform, Internal_LoadFriends);
    VEZUD_BIND_GAME_CENTER_CALL(GameCenterPlatform, Internal_LoadUsers);
    VEZUD_BIND_GAME_CENTER_CALL(GameCenterPlatform, Internal_ReportScore);
    VEZUD_BIND_GAME_CENTER_CALL(GameCenterPlatform, Internal_ReportProgress);
    VEZUD_BIND_GAME_CENTER_CALL(GameCenterPlatform, Internal_LoadScores);
    VEZUD_BIND_GAME_CENTER_CALL(GameCenterPlatform, Internal_LoadAchievements);
    VEZUD_BIND_GAME_CENTER_CALL(GameCenterPlatform, Internal_LoadAchievementDescriptions);
    VEZUD_BIND_GAME_CENTER_CALL(GameCenterPlatform, Internal_ResetAllAchievements);
    VEZUD_BIND_GAME_CENTER_CALL(GameCenterPlatform, Internal_ShowLeaderboardUI);
    VEZUD_BIND_GAME_CENTER_CALL(GameCenterPlatform, Internal_ShowAchievementsUI);
    VEZUD_BIND_GAME_CENTER_CALL(GameCenterPlatform, Internal_ShowDefaultAchievementBanner);
}
