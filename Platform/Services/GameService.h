#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Services/GameServiceStore.h"

// The device's game service as a local stand-in: one local player whose scores and achievement progress live in a
// store file. Requests return at once; their completion handlers run on the service's worker thread after the
// latency setting, in the order the requests came. A setting refuses the authentication, leaves it unanswered, or
// fails every request with one error.

struct GameServiceError
{
    std::string domain;
    int code = 0;
    std::string description;
};

struct GameServiceSettings
{
    enum Authentication
    {
        kAuthenticationSucceeds,
        kAuthenticationRefused,
        kAuthenticationNeverAnswers,
    };
    Authentication authentication = kAuthenticationSucceeds;
    std::string playerID = "G:1000000001";
    std::string alias = "Player";
    bool underage = false;
    double latencySeconds = 0;
    // Every request fails with the failure below.
    bool failRequests = false;
    GameServiceError failure{"GKErrorDomain", 3, "The requested operation could not be completed."};
};

class GameService
{
public:
    typedef std::function<void(const GameServiceError*)> Completion;
    typedef std::function<void(const std::vector<GameServiceStore::Score>&, const GameServiceError*)> ScoresCompletion;
    typedef std::function<void(const std::vector<GameServiceStore::Achievement>&, const GameServiceError*)>
        AchievementsCompletion;

    // A store that cannot be opened makes every request fail with its reason.
    GameService(const GameServiceSettings& settings, const std::string& storePath);
    // Waits for the request running, drops the ones still waiting.
    ~GameService();
    GameService(const GameService&) = delete;
    GameService& operator=(const GameService&) = delete;

    const GameServiceSettings& GetSettings() const { return m_Settings; }
    bool IsAuthenticated() const;

    void Authenticate(Completion completion);
    void ReportScore(const std::string& category, int64_t value, Completion completion);
    // Ranks from..from+count-1 of the leaderboard, or only the listed players.
    void LoadScores(const std::string& category, int from, int count, const std::vector<std::string>& playerIDs,
                    ScoresCompletion completion);
    // The local player's progress; needs an authenticated player.
    void ReportAchievement(const std::string& identifier, double percentComplete, Completion completion);
    void LoadAchievements(AchievementsCompletion completion);
    void ResetAchievements(Completion completion);

    // Requests answered so far (tests wait on it).
    uint64_t GetAnsweredCount() const;

private:
    typedef std::function<void()> Task;
    void Post(Task task);
    void Run();
    // Null when the request may go on, else the error it fails with.
    const GameServiceError* Refusal(bool needsPlayer);
    static int64_t Now();

    GameServiceSettings m_Settings;
    GameServiceStore m_Store;
    GameServiceError m_StoreError;
    GameServiceError m_NotAuthenticated;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<Task> m_Tasks;
    bool m_Stop = false;
    bool m_Authenticated = false;
    uint64_t m_Answered = 0;
    std::thread m_Thread;
};
