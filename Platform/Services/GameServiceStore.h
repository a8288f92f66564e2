#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

// What the local game service keeps for its players, in one SQLite file: the best score of each player on each
// leaderboard and each player's achievement progress. Every change is one transaction: it is all there after a
// crash, or not at all. One thread uses a store at a time.
class GameServiceStore
{
public:
    struct Score
    {
        std::string category;
        std::string playerID;
        int64_t value = 0;
        int64_t date = 0; // seconds since 1970
        int rank = 0;     // 1 for the best
    };
    struct Achievement
    {
        std::string identifier;
        double percentComplete = 0;
        int64_t lastReportedDate = 0;
    };

    GameServiceStore() = default;
    ~GameServiceStore();
    GameServiceStore(const GameServiceStore&) = delete;
    GameServiceStore& operator=(const GameServiceStore&) = delete;

    bool Open(const std::string& filePath, std::string& error);
    bool IsOpen() const { return m_Database != nullptr; }

    // Keeps the higher of the stored and the new value (the new date with it).
    bool ReportScore(const Score& score, std::string& error);
    // The scores of a leaderboard ranked best first (ties: the earlier first), ranks from 1; from counts from 1.
    bool LoadScores(const std::string& category, int from, int count, const std::vector<std::string>& playerIDs,
                    std::vector<Score>& scores, std::string& error);
    // The player's ranked score; false without one.
    bool LoadPlayerScore(const std::string& category, const std::string& playerID, Score& score);
    int CountScores(const std::string& category);

    // Keeps the higher of the stored and the new progress.
    bool ReportAchievement(const std::string& playerID, const Achievement& achievement, std::string& error);
    bool LoadAchievements(const std::string& playerID, std::vector<Achievement>& achievements, std::string& error);
    bool ResetAchievements(const std::string& playerID, std::string& error);

private:
    bool Execute(const char* sql, std::string& error);

    sqlite3* m_Database = nullptr;
};
