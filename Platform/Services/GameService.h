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

#include "Platform/Services/GameServiceDefinitions.h"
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
    // Whether the device has the service at all, and the system version its clients test (empty: the system's).
    bool available = true;
    std::string systemVersion;
    // The definitions file (empty: the data folder's, when there is one) and the store (empty: under the
    // persistent data path).
    std::string definitionsPath;
    std::string storePath;
};

class GameService
{
public:
    typedef std::function<void(const GameServiceError*)> Completion;
    typedef std::function<void(const std::vector<GameServiceStore::Score>&, const GameServiceError*)> ScoresCompletion;
    typedef std::function<void(const std::vector<GameServiceStore::Achievement>&, const GameServiceError*)>
        AchievementsCompletion;
    struct Player
    {
        std::string identifier;
        std::string alias;
        bool isFriend = false;
    };
    typedef std::function<void(const std::vector<std::string>&, const GameServiceError*)> IdentifiersCompletion;
    typedef std::function<void(const std::vector<Player>&, const GameServiceError*)> PlayersCompletion;
    // PNG bytes.
    typedef std::function<void(const std::string&, const GameServiceError*)> ImageCompletion;
    typedef std::function<void(const std::vector<GameServiceDefinitions::Achievement>&, const GameServiceError*)>
        DescriptionsCompletion;
    typedef std::function<void(const std::vector<GameServiceDefinitions::Leaderboard>&, const GameServiceError*)>
        LeaderboardsCompletion;
    struct LeaderboardQuery
    {
        std::string category;
        int from = 1;
        int count = 10;
        bool friendsOnly = false;
        std::vector<std::string> playerIDs; // not empty: only these players
    };
    struct LeaderboardAnswer
    {
        std::vector<GameServiceStore::Score> scores;
        bool hasLocalPlayerScore = false;
        GameServiceStore::Score localPlayerScore;
        uint32_t maxRange = 0;
        std::string title;
    };
    typedef std::function<void(const LeaderboardAnswer&, const GameServiceError*)> LeaderboardCompletion;

    // A store that cannot be opened makes every request fail with its reason.
    // The defined players' standing scores go into the store first.
    GameService(const GameServiceSettings& settings, const std::string& storePath,
                const GameServiceDefinitions& definitions = GameServiceDefinitions());
    // Waits for the request running, drops the ones still waiting.
    ~GameService();
    GameService(const GameService&) = delete;
    GameService& operator=(const GameService&) = delete;

    const GameServiceSettings& GetSettings() const { return m_Settings; }
    const GameServiceDefinitions& GetDefinitions() const { return m_Definitions; }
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

    // The local player's friends by identifier; the players asked for that the service knows (the local player too).
    void LoadFriends(IdentifiersCompletion completion);
    void LoadPlayers(const std::vector<std::string>& playerIDs, PlayersCompletion completion);
    // A player's photo; a player without one fails with code 3 of the service's domain.
    void LoadPhoto(const std::string& playerID, ImageCompletion completion);
    void LoadAchievementDescriptions(DescriptionsCompletion completion);
    // An achievement's image; none fails like a missing photo.
    void LoadAchievementImage(const std::string& identifier, ImageCompletion completion);
    void LoadLeaderboards(LeaderboardsCompletion completion);
    // Scores with the leaderboard's title, its number of entries and the local player's own score.
    void LoadLeaderboard(const LeaderboardQuery& query, LeaderboardCompletion completion);

    // Requests answered so far (tests wait on it).
    uint64_t GetAnsweredCount() const;

private:
    typedef std::function<void()> Task;
    void Post(Task task);
    void Run();
    // Null when the request may go on, else the error it fails with.
    const GameServiceError* Refusal(bool needsPlayer);
    static int64_t Now();

    void LoadImageFile(const std::string& path, ImageCompletion completion);
    void OpenStore();

    GameServiceSettings m_Settings;
    GameServiceDefinitions m_Definitions;
    std::string m_StorePath;
    bool m_StoreOpened = false; // the worker's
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
