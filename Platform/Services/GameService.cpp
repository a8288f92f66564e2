#include "Platform/Services/GameService.h"

#include <chrono>

GameService::GameService(const GameServiceSettings& settings, const std::string& storePath)
    : m_Settings(settings)
{
    std::string error;
    if (!m_Store.Open(storePath, error))
        m_StoreError = {"GKErrorDomain", 1, error};
    m_NotAuthenticated = {"GKErrorDomain", 6,
                          "The requested operation could not be completed because local player "
                          "has not been authenticated."};
    m_Thread = std::thread([this] { Run(); });
}

GameService::~GameService()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
        m_Tasks.clear();
    }
    m_Wake.notify_all();
    m_Thread.join();
}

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

void GameService::Post(Task task)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Tasks.push_back(std::move(task));
    }
    m_Wake.notify_all();
}

void GameService::Run()
{
    const auto latency = std::chrono::duration<double>(m_Settings.latencySeconds > 0 ? m_Settings.latencySeconds : 0);
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (true)
    {
        m_Wake.wait(lock, [this] { return m_Stop || !m_Tasks.empty(); });
        if (m_Stop)
            return;
        if (latency.count() > 0 && m_Wake.wait_for(lock, latency, [this] { return m_Stop; }))
            return;
        Task task = std::move(m_Tasks.front());
        m_Tasks.pop_front();
        lock.unlock();
        task();
        lock.lock();
        ++m_Answered;
    }
}

const GameServiceError* GameService::Refusal(bool needsPlayer)
{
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
    if (m_Settings.authentication == GameServiceSettings::kAuthenticationNeverAnswers)
        return;
    Post(
        [this, completion]
        {
            static const GameServiceError kRefused{"GKErrorDomain", 2, "The requested operation has been cancelled."};
            const GameServiceError* error = m_Settings.failRequests ? &m_Settings.failure : nullptr;
            if (error == nullptr && m_Settings.authentication == GameServiceSettings::kAuthenticationRefused)
                error = &kRefused;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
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
            GameServiceError storeError;
            std::string why;
            GameServiceStore::Score score;
            score.category = category;
            score.playerID = m_Settings.playerID;
            score.value = value;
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
