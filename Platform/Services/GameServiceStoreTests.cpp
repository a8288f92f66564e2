/*
 * Tests GameServiceStore against a real file in a temporary folder: score upserts, ranking and
 * paging, persistence across a reopen, rising-only achievement progress and its reset, and how a
 * store that failed to open behaves.
 */
#include "Platform/Services/GameServiceStore.h"

#include <gtest/gtest.h>

#include "Testing/TemporaryFolder.h"

namespace
{
// Leaves rank at 0; only LoadScores sets ranks.
GameServiceStore::Score Score(const char* category, const char* player, int64_t value, int64_t date)
{
    GameServiceStore::Score score;
    score.category = category;
    score.playerID = player;
    score.value = value;
    score.date = date;
    return score;
}
} // namespace

// Each player keeps their best; ranks run best first, an equal score reached earlier first; all of it survives a
// reopen.
TEST(GameServiceStore, ScoresKeepTheBestRankedAndSurviveAReopen)
{
    TemporaryFolder folder("vezud-gamestore");
    const std::string path = folder.File("game.db");
    std::string error;
    {
        // This store lives in its own block, so its database is closed before the second store
        // opens the same file.
        GameServiceStore store;
        ASSERT_TRUE(store.Open(path, error)) << error;
        // Trace for "hi": G:1 goes 50, then ignores 40, then becomes 2^32+5 at date 13. G:3
        // reaches 70 at date 9, earlier than G:2's 70 at date 11, so G:3 ranks 2 and G:2 ranks 3.
        // The "other" score is not counted in "hi". The value above 32 bits checks that the full
        // 64-bit integer survives.
        for (const auto& score :
             {Score("hi", "G:1", 50, 10), Score("hi", "G:2", 70, 11), Score("hi", "G:1", 40, 12),
              Score("hi", "G:3", 70, 9), Score("hi", "G:1", (int64_t(1) << 32) + 5, 13), Score("other", "G:2", 1, 1)})
            ASSERT_TRUE(store.ReportScore(score, error)) << error;
    }
    GameServiceStore store;
    ASSERT_TRUE(store.Open(path, error)) << error;
    std::vector<GameServiceStore::Score> scores;
    ASSERT_TRUE(store.LoadScores("hi", 1, 10, {}, scores, error));
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(scores[0].playerID, "G:1");
    EXPECT_EQ(scores[0].value, (int64_t(1) << 32) + 5);
    EXPECT_EQ(scores[0].date, 13);
    EXPECT_EQ(scores[1].playerID, "G:3"); // 70 first reached at 9
    EXPECT_EQ(scores[2].rank, 3);
    // From 2 and count 1 returns only the row ranked 2.
    ASSERT_TRUE(store.LoadScores("hi", 2, 1, {}, scores, error));
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].playerID, "G:3");
    // The player filter returns G:2 at its global rank 3, not renumbered from 1.
    ASSERT_TRUE(store.LoadScores("hi", 1, 10, {"G:2"}, scores, error));
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].rank, 3);
    GameServiceStore::Score mine;
    EXPECT_TRUE(store.LoadPlayerScore("other", "G:2", mine));
    EXPECT_EQ(mine.rank, 1);
    // G:1 has a score only in "hi", so none is found in "other".
    EXPECT_FALSE(store.LoadPlayerScore("other", "G:1", mine));
    EXPECT_EQ(store.CountScores("hi"), 3);
    EXPECT_EQ(store.CountScores("none"), 0);
}

TEST(GameServiceStore, AchievementProgressOnlyRisesAndResets)
{
    TemporaryFolder folder("vezud-gamestore");
    GameServiceStore store;
    std::string error;
    ASSERT_TRUE(store.Open(folder.File("game.db"), error)) << error;
    // Trace: "a" goes 50, ignores 40, then becomes 60 at date 4; "b" reaches 100. Loading sorts by
    // identifier, so "a" comes first.
    for (const auto& [id, percent, date] : {std::tuple{"a", 50.0, 1}, {"a", 40.0, 2}, {"b", 100.0, 3}, {"a", 60.0, 4}})
        ASSERT_TRUE(store.ReportAchievement("G:1", {id, percent, date}, error)) << error;
    ASSERT_TRUE(store.ReportAchievement("G:2", {"a", 10.0, 5}, error));
    std::vector<GameServiceStore::Achievement> achievements;
    ASSERT_TRUE(store.LoadAchievements("G:1", achievements, error));
    ASSERT_EQ(achievements.size(), 2u);
    EXPECT_EQ(achievements[0].percentComplete, 60.0);
    EXPECT_EQ(achievements[0].lastReportedDate, 4);
    EXPECT_EQ(achievements[1].percentComplete, 100.0);
    // The reset removes only G:1's rows; G:2's progress is checked to remain.
    ASSERT_TRUE(store.ResetAchievements("G:1", error));
    ASSERT_TRUE(store.LoadAchievements("G:1", achievements, error));
    EXPECT_TRUE(achievements.empty());
    ASSERT_TRUE(store.LoadAchievements("G:2", achievements, error));
    EXPECT_EQ(achievements.size(), 1u);

    // This store never opens, so the later ReportScore fails without a database instead of
    // crashing.
    GameServiceStore closed;
    EXPECT_FALSE(closed.Open(folder.File("missing/folder/game.db"), error));
    EXPECT_NE(error.find("Could not open the game service's store"), std::string::npos);
    EXPECT_FALSE(closed.ReportScore(Score("hi", "G:1", 1, 1), error));
}
