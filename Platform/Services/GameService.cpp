/*
 * Runs every request as a closure on one worker thread so completions arrive in request order,
 * away from the caller. Post appends to m_Tasks under m_Mutex and wakes the worker. Run pauses for
 * the latency setting, then runs the front task with the lock released and counts it as answered.
 * The store is opened, and seeded with the defined players' scores, only when the first task runs.
 * Each task asks Refusal whether it may go on, then calls the store or reads the definitions and
 * hands its result and an error pointer, or null, to the completion.
 */
#include "Platform/Services/GameService.h"
#include "Runtime/Utilities/File.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

namespace
{
// Shared by the photo and achievement-image requests for an empty path, an unreadable file or a
// zero-byte file; at namespace scope, the pointer handed to a completion stays valid after the
// task returns.
const GameServiceError kNoImage{"GKErrorDomain", 3, "The requested image is not available."};
}

GameService::GameService(const GameServiceSettings& settings, const std::string& storePath,
                         const GameServiceDefinitions& definitions)
    : m_Settings(settings)
    , m_Definitions(definitions)
    , m_StorePath(storePath)
{
    // Kept as a member so Refusal can return its address for as long as the service lives.
    m_NotAuthenticated = {"GKErrorDomain", 6,
                          "The requested operation could not be completed because local player "
                          "has not been authenticated."};
    // The worker starts here, after every member it reads has been initialised.
    m_Thread = std::thread([this] { Run(); });
}

GameService::~GameService()
{
    {
        // Clearing under the lock means waiting requests never run and their completions are never
        // called; a task already running finishes first, because the worker checks m_Stop only
        // after retaking the lock.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
        m_Tasks.clear();
    }
    // Wakes the worker from either its idle wait or its latency pause.
    m_Wake.notify_all();
    m_Thread.join();
}

// Whole seconds of the system clock since its epoch; the date stamped on reported scores and
// achievements.
int64_t GameService::Now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool GameService::IsAuthenticated() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Authenticated;
}

uint64_t GameService::GetAnsweredCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Answered;
}

// May be called from any thread; the notify comes after the lock is released.
void GameService::Post(Task task)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Tasks.push_back(std::move(task));
    }
    m_Wake.notify_all();
}

// On the worker, before its first request: nothing is written until someone asks.
void GameService::OpenStore()
{
    // If the store cannot open, m_StoreError keeps its reason with code 1, and because the store
    // stays closed Refusal returns it for every later request.
    std::string error;
    if (!m_Store.Open(m_StorePath, error))
    {
        m_StoreError = {"GKErrorDomain", 1, error};
        return;
    }
    // Seeded scores carry date 0, unlike those from ReportScore, which carry Now().
    for (const GameServiceDefinitions::Player& player : m_Definitions.players)
        for (const GameServiceDefinitions::PlayerScore& standing : player.scores)
        {
            GameServiceStore::Score score;
            score.category = standing.category;
            score.playerID = player.identifier;
            score.value = standing.value;
            score.date = 0;
            // A failed seed write records its reason but leaves the store open, so Refusal does
            // not return it.
            if (!m_Store.ReportScore(score, error))
                m_StoreError = {"GKErrorDomain", 1, error};
        }
}

void GameService::Run()
{
    // Zero or negative latency means no pause; 0.25 means a quarter-second pause before each task.
    const auto latency = std::chrono::duration<double>(m_Settings.latencySeconds > 0 ? m_Settings.latencySeconds : 0);
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (true)
    {
        m_Wake.wait(lock, [this] { return m_Stop || !m_Tasks.empty(); });
        if (m_Stop)
            return;
        // The predicate wait returns true only if m_Stop was set during the pause, so destruction
        // cuts it short; a Post during the pause wakes the wait, but the predicate sends it back
        // to waiting.
        if (latency.count() > 0 && m_Wake.wait_for(lock, latency, [this] { return m_Stop; }))
            return;
        Task task = std::move(m_Tasks.front());
        m_Tasks.pop_front();
        // The task runs unlocked so other threads are not blocked while it runs, and so tasks that
        // take m_Mutex themselves (Authenticate, Refusal through IsAuthenticated) do not deadlock.
        lock.unlock();
        // m_StoreOpened is touched only on the worker, so it needs no lock; nothing is opened or
        // written if no request ever runs.
        if (!m_StoreOpened)
        {
            m_StoreOpened = true;
            OpenStore();
        }
        task();
        lock.lock();
        // Counted after the completion has returned, so a test that sees the count rise also sees
        // the completion's effects.
        ++m_Answered;
    }
}

const GameServiceError* GameService::Refusal(bool needsPlayer)
{
    // Checked in this order: with failRequests set and no authenticated player, the configured
    // failure is returned, not code 6.
    if (m_Settings.failRequests)
        return &m_Settings.failure;
    if (!m_Store.IsOpen())
        return &m_StoreError;
    if (needsPlayer && !IsAuthenticated())
        return &m_NotAuthenticated;
    return nullptr;
}

void GameService::Authenticate(Completion completion)
{
    // Nothing is posted: the completion never runs, m_Authenticated keeps its value and the
    // answered count does not rise.
    if (m_Settings.authentication == GameServiceSettings::kAuthenticationNeverAnswers)
        return;
    Post(
        [this, completion]
        {
            static const GameServiceError kRefused{"GKErrorDomain", 2, "The requested operation has been cancelled."};
            // Refusal is not used here, so a store that failed to open does not block
            // authentication.
            const GameServiceError* error = m_Settings.failRequests ? &m_Settings.failure : nullptr;
            if (error == nullptr && m_Settings.authentication == GameServiceSettings::kAuthenticationRefused)
                error = &kRefused;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // A refusal or forced failure also clears an earlier successful authentication.
                m_Authenticated = error == nullptr;
            }
            if (completion)
                completion(error);
        });
}

void GameService::ReportScore(const std::string& category, int64_t value, Completion completion)
{
    Post(
        [this, category, value, completion]
        {
            const GameServiceError* error = Refusal(true);
            // A store failure is copied into this local, so its pointer is valid only during the
            // completion call.
            GameServiceError storeError;
            std::string why;
            GameServiceStore::Score score;
            score.category = category;
            score.playerID = m_Settings.playerID;
            score.value = value;
            // Reported under the settings' player identifier, stamped with the current second.
            score.date = Now();
            if (error == nullptr && !m_Store.ReportScore(score, why))
            {
                storeError = {"GKErrorDomain", 1, why};
                error = &storeError;
            }
            if (completion)
                completion(error);
        });
}

void GameService::LoadScores(const std::string& category, int from, int count,
                             const std::vector<std::string>& playerIDs, ScoresCompletion completion)
{
    Post(
        [this, category, from, count, playerIDs, completion]
        {
            std::vector<GameServiceStore::Score> scores;
            const GameServiceError* error = Refusal(true);
            GameServiceError storeError;
            std::string why;
            // On any refusal the completion gets an empty score list.
            if (error == nullptr && !m_Store.LoadScores(category, from, count, playerIDs, scores, why))
            {
                storeError = {"GKErrorDomain", 1, why};
                error = &storeError;
            }
            if (completion)
                completion(scores, error);
        });
}

void GameService::ReportAchievement(const std::string& identifier, double percentComplete, Completion completion)
{
    Post(
        [this, identifier, percentComplete, completion]
        {
            const GameServiceError* error = Refusal(true);
            GameServiceError storeError;
            std::string why;
            // The achievement is stored as identifier, percentage and the current second, under
            // the settings' player.
            if (error == nullptr &&
                !m_Store.ReportAchievement(m_Settings.playerID, {identifier, percentComplete, Now()}, why))
            {
                storeError = {"GKErrorDomain", 1, why};
                error = &storeError;
            }
            if (completion)
                completion(error);
        });
}

void GameService::LoadAchievements(AchievementsCompletion completion)
{
    Post(
        [this, completion]
        {
            std::vector<GameServiceStore::Achievement> achievements;
            const GameServiceError* error = Refusal(true);
            GameServiceError storeError;
            std::string why;
            if (error == nullptr && !m_Store.LoadAchievements(m_Settings.playerID, achievements, why))
            {
                storeError = {"GKErrorDomain", 1, why};
                error = &storeError;
            }
            if (completion)
                completion(achievements, error);
        });
}

void GameService::ResetAchievements(Completion completion)
{
    Post(
        [this, completion]
        {
            const GameServiceError* error = Refusal(true);
            GameServiceError storeError;
            std::string why;
            if (error == nullptr && !m_Store.ResetAchievements(m_Settings.playerID, why))
            {
                storeError = {"GKErrorDomain", 1, why};
                error = &storeError;
            }
            if (completion)
                completion(error);
        });
}

void GameService::LoadFriends(IdentifiersCompletion completion)
{
    Post(
        [this, completion]
        {
            std::vector<std::string> friends;
            const GameServiceError* error = Refusal(true);
            // The local player's own identifier is left out even if the definitions mark it as a
            // friend.
            if (error == nullptr)
                for (const GameServiceDefinitions::Player& player : m_Definitions.players)
                    if (player.isFriend && player.identifier != m_Settings.playerID)
                        friends.push_back(player.identifier);
            if (completion)
                completion(friends, error);
        });
}

void GameService::LoadPlayers(const std::vector<std::string>& playerIDs, PlayersCompletion completion)
{
    Post(
        [this, playerIDs, completion]
        {
            std::vector<Player> players;
            const GameServiceError* error = Refusal(true);
            // Results follow the order of playerIDs; unknown identifiers are skipped and repeated
            // ones repeat. The local player always comes from the settings, never as a friend.
            for (size_t i = 0; error == nullptr && i < playerIDs.size(); ++i)
            {
                if (playerIDs[i] == m_Settings.playerID)
                    players.push_back({m_Settings.playerID, m_Settings.alias, false});
                else if (const GameServiceDefinitions::Player* player = m_Definitions.FindPlayer(playerIDs[i]))
                    players.push_back({player->identifier, player->alias, player->isFriend});
            }
            if (completion)
                completion(players, error);
        });
}

void GameService::LoadImageFile(const std::string& path, ImageCompletion completion)
{
    Post(
        [this, path, completion]
        {
            std::string bytes;
            // Images need no authenticated player, only an open store and no forced failure.
            const GameServiceError* error = Refusal(false);
            if (error == nullptr)
            {
                if (path.empty() || !ReadFileIntoString(bytes, path) || bytes.empty())
                    error = &kNoImage;
            }
            if (completion)
                completion(bytes, error);
        });
}

void GameService::LoadPhoto(const std::string& playerID, ImageCompletion completion)
{
    // The lookup runs on the caller's thread; an unknown player becomes an empty path, which the
    // task answers with kNoImage.
    const GameServiceDefinitions::Player* player = m_Definitions.FindPlayer(playerID);
    LoadImageFile(player != nullptr ? player->photoPath : std::string(), std::move(completion));
}

void GameService::LoadAchievementDescriptions(DescriptionsCompletion completion)
{
    Post(
        [this, completion]
        {
            const GameServiceError* error = Refusal(true);
            // Descriptions come from the definitions, not the store; a static empty list keeps the
            // reference valid when the request is refused.
            static const std::vector<GameServiceDefinitions::Achievement> kNone;
            if (completion)
                completion(error == nullptr ? m_Definitions.achievements : kNone, error);
        });
}

void GameService::LoadAchievementImage(const std::string& identifier, ImageCompletion completion)
{
    // An unknown identifier or one without an image gives an empty path and so kNoImage.
    const GameServiceDefinitions::Achievement* achievement = m_Definitions.FindAchievement(identifier);
    LoadImageFile(achievement != nullptr ? achievement->imagePath : std::string(), std::move(completion));
}

void GameService::LoadLeaderboards(LeaderboardsCompletion completion)
{
    Post(
        [this, completion]
        {
            const GameServiceError* error = Refusal(true);
            // Same pattern as the descriptions: the definitions' list on success, a static empty
            // list on refusal.
            static const std::vector<GameServiceDefinitions::Leaderboard> kNone;
            if (completion)
                completion(error == nullptr ? m_Definitions.leaderboards : kNone, error);
        });
}

void GameService::LoadLeaderboard(const LeaderboardQuery& query, LeaderboardCompletion completion)
{
    Post(
        [this, query, completion]
        {
            LeaderboardAnswer answer;
            const GameServiceError* error = Refusal(true);
            GameServiceError storeError;
            std::string why;
            std::vector<std::string> players = query.playerIDs;
            // Explicit playerIDs win; friendsOnly without them becomes the local player plus every
            // defined friend.
            if (players.empty() && query.friendsOnly)
            {
                players.push_back(m_Settings.playerID);
                for (const GameServiceDefinitions::Player& player : m_Definitions.players)
                    if (player.isFriend)
                        players.push_back(player.identifier);
            }
            // The range is clamped before the store sees it: from 0, count -5 becomes from 1,
            // count 0.
            if (error == nullptr && !m_Store.LoadScores(query.category, std::max(query.from, 1),
                                                        std::max(query.count, 0), players, answer.scores, why))
            {
                storeError = {"GKErrorDomain", 1, why};
                error = &storeError;
            }
            // The local score, entry count and title are filled only on success, and the title
            // stays empty when no leaderboard with this category is defined; on failure the scores
            // are cleared so no partial list is handed over.
            if (error == nullptr)
            {
                answer.hasLocalPlayerScore =
                    m_Store.LoadPlayerScore(query.category, m_Settings.playerID, answer.localPlayerScore);
                answer.maxRange = uint32_t(m_Store.CountScores(query.category));
                if (const GameServiceDefinitions::Leaderboard* leaderboard =
                        m_Definitions.FindLeaderboard(query.category))
                    answer.title = leaderboard->title;
            }
            else
                answer.scores.clear();
            if (completion)
                completion(answer, error);
        });
}
