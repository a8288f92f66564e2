/*
 * Binds the managed GcLeaderboard calls to the Game Center back end. Both load calls start a
 * request and store the record it returns in the managed object. Loading asks the back end about
 * that stored record, and Dispose hands the record back and clears the field.
 */
#include "PlatformDependent/dAvodaVovoru/GameCenter.h"
#include "Runtime/Bindings/GameCenterBindingsSupport.h"
#include "Runtime/Bindings/RegisterScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

// One leaderboard load: the back end's request record sits in the managed object's first field until Dispose.
namespace
{
void GcLeaderboard_Internal_LoadScores(MonoObject* self, MonoString* category, int from, int count, int playerScope,
                                       int timeScope)
{
    // A null self raises before any request is started.
    if (self == nullptr)
        return RaiseNullReferenceException(self);
    SetFirstFieldPointer(self, GameCenter::LoadScoresOfLeaderboard(self, ScriptingStringToCpp(category), from, count,
                                                                   playerScope, timeScope));
}

void GcLeaderboard_Internal_LoadScoresWithUsers(MonoObject* self, MonoString* category, int timeScope,
                                                MonoArray* userIDs)
{
    if (self == nullptr)
        return RaiseNullReferenceException(self);
    // The managed user-ID array is converted to C++ strings before the request is made.
    SetFirstFieldPointer(self,
                         GameCenter::LoadScoresOfLeaderboardWithUsers(self, ScriptingStringToCpp(category), timeScope,
                                                                      ScriptingStringArrayToCpp(userIDs)));
}

// False without a request (never loaded, or disposed).
MonoBoolean GcLeaderboard_Loading(MonoObject* self)
{
    return self != nullptr && GameCenter::IsLoading(GetTrackedReferenceRecord<GameCenter::LeaderboardRequest>(self));
}

void GcLeaderboard_Dispose(MonoObject* self)
{
    if (self == nullptr)
        return;
    // The record is handed back before the field is cleared; clearing it is what makes a later
    // Loading answer false.
    GameCenter::DisposeLeaderboard(GetTrackedReferenceRecord<GameCenter::LeaderboardRequest>(self));
    SetFirstFieldPointer(self, nullptr);
}
} // namespace

void RegisterGcLeaderboardBindings()
{
    // Each managed GcLeaderboard call is registered through the Game Center binding macro.
    VEZUD_BIND_GAME_CENTER_CALL(GcLeaderboard, Internal_LoadScores);
    VEZUD_BIND_GAME_CENTER_CALL(GcLeaderboard, Internal_LoadScoresWithUsers);
    VEZUD_BIND_GAME_CENTER_CALL(GcLeaderboard, Loading);
    VEZUD_BIND_GAME_CENTER_CALL(GcLeaderboard, Dispose);
}
