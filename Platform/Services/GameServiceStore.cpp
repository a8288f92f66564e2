/*
 * Keeps each player's best score per leaderboard and each player's achievement progress in one
 * SQLite file. Open must succeed first: it opens or creates the file and its two tables, and on
 * any failure it leaves no database behind. Every other method builds a Statement, binds its
 * parameters by position, steps it, and turns a SQLite failure into a message through Why. Without
 * an open database the Statement stays invalid, so calls fail with "no store" and do not crash.
 * Ranks are not stored; LoadScores works them out by counting the rows of an ordered query.
 */
#include "Platform/Services/GameServiceStore.h"

#include <sqlite3.h>

namespace
{
// A prepared statement, finalized when it goes.
class Statement
{
public:
    // On a null database or a failed prepare, m_Statement is left null. Callers check IsValid
    // before they bind or step.
    Statement(sqlite3* database, const char* sql)
    {
        if (database == nullptr || sqlite3_prepare_v2(database, sql, -1, &m_Statement, nullptr) != SQLITE_OK)
            m_Statement = nullptr;
    }
    // sqlite3_finalize accepts a null statement and does nothing, so an invalid Statement needs no
    // special case here.
    ~Statement() { sqlite3_finalize(m_Statement); }
    // Copying is deleted so that only one object ever finalizes a given statement.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool IsValid() const { return m_Statement != nullptr; }
    void Bind(int index, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so temporaries can be bound. The
        // explicit length means the text does not have to end in a terminator.
        sqlite3_bind_text(m_Statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    void Bind(int index, int64_t value) { sqlite3_bind_int64(m_Statement, index, value); }
    void Bind(int index, double value) { sqlite3_bind_double(m_Statement, index, value); }
    // Returns the raw SQLite code: SQLITE_ROW while rows remain, SQLITE_DONE when a query or a
    // write has finished, and anything else on failure.
    int Step() { return sqlite3_step(m_Statement); }
    std::string Text(int column) const
    {
        const unsigned char* text = sqlite3_column_text(m_Statement, column);
        // A NULL column gives an empty string rather than a null pointer.
        return text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    int64_t Integer(int column) const { return sqlite3_column_int64(m_Statement, column); }
    double Real(int column) const { return sqlite3_column_double(m_Statement, column); }

private:
    sqlite3_stmt* m_Statement = nullptr;
};

// Builds "what: SQLite's message", for example "Could not report the score: no store" when there
// is no database to ask.
std::string Why(sqlite3* database, const char* what)
{
    return std::string(what) + ": " + (database != nullptr ? sqlite3_errmsg(database) : "no store");
}
} // namespace

GameServiceStore::~GameServiceStore()
{
    // sqlite3_close does nothing on a null handle, so a store that never opened can be destroyed.
    sqlite3_close(m_Database);
}

// sqlite3_exec runs every statement in a text with several semicolon-separated statements,
// stopping at the first failure. The message it allocates is released with sqlite3_free, which
// also accepts null.
bool GameServiceStore::Execute(const char* sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec(m_Database, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error = std::string("The game service's store failed: ") + (message != nullptr ? message : "unknown error");
    sqlite3_free(message);
    return false;
}

bool GameServiceStore::Open(const std::string& filePath, std::string& error)
{
    // Any earlier database is closed first, so Open can be called again on the same object.
    sqlite3_close(m_Database);
    m_Database = nullptr;
    // The file is created when it is missing, but its folder is not. The tests rely on a path in a
    // missing folder failing here.
    if (sqlite3_open_v2(filePath.c_str(), &m_Database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
    {
        // SQLite usually returns a handle even when opening fails, so its message is read through
        // Why before that handle is closed.
        error = Why(m_Database, "Could not open the game service's store");
        sqlite3_close(m_Database);
        m_Database = nullptr;
        return false;
    }
    // Another connection holding a lock makes a call wait up to 1000 ms before it fails with a
    // busy error.
    sqlite3_busy_timeout(m_Database, 1000);
    // The tables are created only when missing, so existing data survives a reopen. Their primary
    // keys allow one row per category and player and one per player and identifier; the ON
    // CONFLICT clauses below depend on these keys.
    if (!Execute("PRAGMA journal_mode=WAL;"
                 "CREATE TABLE IF NOT EXISTS scores(category TEXT NOT NULL, player TEXT NOT NULL, value INTEGER NOT "
                 "NULL, date INTEGER NOT NULL, PRIMARY KEY(category, player));"
                 "CREATE TABLE IF NOT EXISTS achievements(player TEXT NOT NULL, identifier TEXT NOT NULL, percent "
                 "REAL NOT NULL, date INTEGER NOT NULL, PRIMARY KEY(player, identifier));",
                 error))
    {
        sqlite3_close(m_Database);
        m_Database = nullptr;
        return false;
    }
    return true;
}

bool GameServiceStore::ReportScore(const Score& score, std::string& error)
{
    // The update happens only when the new value is strictly greater. An equal or lower report
    // keeps both the old value and the old date; for example, 50 at date 10 followed by 40 at date
    // 12 keeps 50 at 10. Keeping the earliest date for a repeated best is what the tie order in
    // LoadScores relies on.
    Statement statement(m_Database, "INSERT INTO scores(category, player, value, date) VALUES(?1, ?2, ?3, ?4) "
                                    "ON CONFLICT(category, player) DO UPDATE SET value = excluded.value, date = "
                                    "excluded.date WHERE excluded.value > scores.value");
    if (!statement.IsValid())
    {
        error = Why(m_Database, "Could not report the score");
        return false;
    }
    statement.Bind(1, score.category);
    statement.Bind(2, score.playerID);
    statement.Bind(3, score.value);
    statement.Bind(4, score.date);
    // A write finishes with SQLITE_DONE even when the WHERE clause left the row unchanged, so a
    // lower score still counts as reported.
    if (statement.Step() != SQLITE_DONE)
    {
        error = Why(m_Database, "Could not report the score");
        return false;
    }
    return true;
}

bool GameServiceStore::LoadScores(const std::string& category, int from, int count,
                                  const std::vector<std::string>& playerIDs, std::vector<Score>& scores,
                                  std::string& error)
{
    // The output is cleared first, so a failure leaves it empty.
    scores.clear();
    Statement statement(m_Database, "SELECT player, value, date FROM scores WHERE category = ?1 "
                                    "ORDER BY value DESC, date ASC, player ASC");
    if (!statement.IsValid())
    {
        error = Why(m_Database, "Could not load the scores");
        return false;
    }
    statement.Bind(1, category);
    // The rank counts every row of the category, before any filtering, so ranks stay global. For
    // example, from 2 and count 1 keep only the row with rank 2.
    int rank = 0;
    while (statement.Step() == SQLITE_ROW)
    {
        ++rank;
        Score score;
        score.category = category;
        score.playerID = statement.Text(0);
        score.value = statement.Integer(1);
        score.date = statement.Integer(2);
        score.rank = rank;
        // With a player list, from and count are ignored and each listed player is kept at its
        // global rank. Otherwise the range is [from, from + count), summed in int64_t so that a
        // large count cannot overflow int.
        if (!playerIDs.empty())
        {
            bool listed = false;
            for (const std::string& id : playerIDs)
                listed = listed || id == score.playerID;
            if (listed)
                scores.push_back(score);
        }
        else if (rank >= from && rank < int64_t(from) + count)
            scores.push_back(score);
    }
    return true;
}

bool GameServiceStore::LoadPlayerScore(const std::string& category, const std::string& playerID, Score& score)
{
    std::vector<Score> scores;
    std::string error;
    // The one-player list makes LoadScores ignore from and count. The error text is dropped, so
    // false means either a failure or no score.
    if (!LoadScores(category, 1, 0, {playerID}, scores, error) || scores.empty())
        return false;
    score = scores.front();
    return true;
}

int GameServiceStore::CountScores(const std::string& category)
{
    // Returns 0 both when there is no store or the query fails and when the category has no
    // scores.
    Statement statement(m_Database, "SELECT COUNT(*) FROM scores WHERE category = ?1");
    if (!statement.IsValid())
        return 0;
    statement.Bind(1, category);
    return statement.Step() == SQLITE_ROW ? int(statement.Integer(0)) : 0;
}

bool GameServiceStore::ReportAchievement(const std::string& playerID, const Achievement& achievement,
                                         std::string& error)
{
    // Same rule as the scores: percent and date change only when the new percent is strictly
    // higher, so progress never falls.
    Statement statement(m_Database, "INSERT INTO achievements(player, identifier, percent, date) "
                                    "VALUES(?1, ?2, ?3, ?4) ON CONFLICT(player, identifier) DO UPDATE SET percent = "
                                    "excluded.percent, date = excluded.date WHERE excluded.percent > "
                                    "achievements.percent");
    if (!statement.IsValid())
    {
        error = Why(m_Database, "Could not report the achievement");
        return false;
    }
    statement.Bind(1, playerID);
    statement.Bind(2, achievement.identifier);
    statement.Bind(3, achievement.percentComplete);
    statement.Bind(4, achievement.lastReportedDate);
    if (statement.Step() != SQLITE_DONE)
    {
        error = Why(m_Database, "Could not report the achievement");
        return false;
    }
    return true;
}

bool GameServiceStore::LoadAchievements(const std::string& playerID, std::vector<Achievement>& achievements,
                                        std::string& error)
{
    achievements.clear();
    // Rows come sorted by identifier; the output was cleared first, so a failure leaves it empty.
    Statement statement(m_Database,
                        "SELECT identifier, percent, date FROM achievements WHERE player = ?1 ORDER BY identifier");
    if (!statement.IsValid())
    {
        error = Why(m_Database, "Could not load the achievements");
        return false;
    }
    statement.Bind(1, playerID);
    while (statement.Step() == SQLITE_ROW)
    {
        Achievement achievement;
        achievement.identifier = statement.Text(0);
        achievement.percentComplete = statement.Real(1);
        achievement.lastReportedDate = statement.Integer(2);
        achievements.push_back(achievement);
    }
    return true;
}

bool GameServiceStore::ResetAchievements(const std::string& playerID, std::string& error)
{
    // Deletes only this player's rows. Deleting nothing still ends in SQLITE_DONE and counts as
    // success.
    Statement statement(m_Database, "DELETE FROM achievements WHERE player = ?1");
    if (!statement.IsValid())
    {
        error = Why(m_Database, "Could not reset the achievements");
        return false;
    }
    statement.Bind(1, playerID);
    if (statement.Step() != SQLITE_DONE)
    {
        error = Why(m_Database, "Could not reset the achievements");
        return false;
    }
    return true;
}
