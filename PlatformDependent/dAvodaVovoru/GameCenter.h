#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Mono/MonoIncludes.h"

class GameService;

// The engine's back end of the scripts' game-service platform, over the local game service. Data (scores,
// achievements, descriptions, users, images) goes straight into the managed GameCenterPlatform from the thread the
// service answers on, attached to scripting for the call; each request's final callback is queued and handed to
// scripts at the end of a frame, one per frame. Every call here is made on the main thread.
namespace GameCenter
{
void Authenticate();
bool IsAuthenticated();
bool IsUnderage();
std::string GetUserName();
std::string GetUserID();
// The image kept for the player, or a new blank 76x76 one that is kept from then on.
MonoObject* GetUserImage();
void LoadFriends();
void LoadUsers(const std::vector<std::string>& playerIDs);
void ReportScore(int64_t score, const std::string& category);
void ReportProgress(const std::string& identifier, double progress);
// The all-time first rank of a leaderboard, answered to "ScoreLoaderCallbackWrapper".
void LoadScores(const std::string& category);
void LoadAchievements();
void LoadAchievementDescriptions();
void ResetAllAchievements();
void ShowLeaderboardUI();
void ShowAchievementsUI();
void SetShowDefaultAchievementBanner(bool show);

// One leaderboard load of a managed GcLeaderboard, which keeps the record until it disposes of it.
struct LeaderboardRequest;
LeaderboardRequest* LoadScoresOfLeaderboard(MonoObject* owner, const std::string& category, int from, int count,
                                            int playerScope, int timeScope);
LeaderboardRequest* LoadScoresOfLeaderboardWithUsers(MonoObject* owner, const std::string& category, int timeScope,
                                                     const std::vector<std::string>& playerIDs);
bool IsLoading(const LeaderboardRequest* request);
void DisposeLeaderboard(LeaderboardRequest* request);

// The standard screen shown over the frame: 0 none, 1 leaderboards, 2 achievements. A touch or this call closes it.
int GetShownStandardScreen();
void CloseStandardScreen();

// Ends the service (waiting for the request it runs) and forgets all state: the next call starts again from the
// device-service settings. The player calls it before scripting shuts down; tests between cases.
void Shutdown();
// The service the back end answers from (created from the settings on first use); null during shut-down.
GameService* GetService();
} // namespace GameCenter

// Queued callbacks: the static method of GameCenterPlatform by name, with the value (kNoArgument: none).
constexpr int kGameCenterNoArgument = -1000;
void QueueGameCenterCallback(const char* methodName, int value = kGameCenterNoArgument);
// End of every frame, main thread: delivers the oldest queued callback.
void ProcessGameCenterCallbacks();
int GetQueuedGameCenterCallbackCount();
