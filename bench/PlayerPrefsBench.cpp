// Player preferences against plain SQLite statements on a table of the same shape: 1,000 integer reads,
// and 1,000 integer writes committed once.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/SystemInfo.h"
#include "bench/BenchRatio.h"

namespace
{
constexpr int kKeys = 1000;

struct Fixture
{
    std::string folder;
    std::vector<std::string> keys;
    // A separate database used only by the plain benchmarks; the player preferences use their own
    // store in the same folder.
    sqlite3* plain = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* insert = nullptr;

    Fixture()
    {
        char pattern[] = "/tmp/vezud-prefs-bench-XXXXXX";
        folder = mkdtemp(pattern);
        // Points the preferences' store at the temporary folder, so runs never touch real user
        // settings.
        SetUserFolderOverride(kUserConfigFolder, folder);
        for (int i = 0; i < kKeys; ++i)
            keys.push_back("progress key " + std::to_string(i));
        // The preferences are filled and synced before timing, so every read finds its key.
        for (int i = 0; i < kKeys; ++i)
            PlayerPrefs::SetInt(keys[i], i);
        PlayerPrefs::Sync();

        sqlite3_open((folder + "/plain.sqlite").c_str(), &plain);
        // Same shape as the preferences' table: a text key, an integer kind and an untyped value,
        // written in WAL mode with full sync.
        sqlite3_exec(plain,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE prefs (key TEXT PRIMARY "
                     "KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(plain, "SELECT kind, value FROM prefs WHERE key = ?1", -1, &select, nullptr);
        // Kind 1 marks an integer value; the read below only accepts rows with that kind.
        sqlite3_prepare_v2(plain, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, 1, ?2)", -1, &insert,
                           nullptr);
        // Fills the plain table with the same values, 0 to 999, before any read.
        WritePlain(0);
    }
    ~Fixture()
    {
        sqlite3_finalize(select);
        sqlite3_finalize(insert);
        sqlite3_close(plain);
        PlayerPrefs::CloseStore();
        std::filesystem::remove_all(folder);
    }

    // Wraps all 1,000 inserts in one transaction, so each call makes a single commit.
    void WritePlain(int offset)
    {
        sqlite3_exec(plain, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < kKeys; ++i)
        {
            // SQLITE_STATIC does not copy; the key strings live in the fixture as long as the
            // statement does.
            sqlite3_bind_text(insert, 1, keys[i].data(), int(keys[i].size()), SQLITE_STATIC);
            sqlite3_bind_int64(insert, 2, i + offset);
            sqlite3_step(insert);
            // Resetting lets the prepared statement run again; the bindings stay until replaced.
            sqlite3_reset(insert);
        }
        sqlite3_exec(plain, "COMMIT", nullptr, nullptr, nullptr);
    }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void PlayerPrefsRead(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
        for (const std::string& key : fixture.keys)
            benchmark::DoNotOptimize(PlayerPrefs::GetInt(key, -1));
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(PlayerPrefsRead);

void PlainSQLiteRead(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
        for (const std::string& key : fixture.keys)
        {
            sqlite3_bind_text(fixture.select, 1, key.data(), int(key.size()), SQLITE_STATIC);
            int value = -1;
            // The value stays -1 when the key is missing or its kind is not 1, the same default
            // GetInt is given.
            if (sqlite3_step(fixture.select) == SQLITE_ROW && sqlite3_column_int(fixture.select, 0) == 1)
                value = sqlite3_column_int(fixture.select, 1);
            // Reset so the statement can be bound and stepped for the next key.
            sqlite3_reset(fixture.select);
            benchmark::DoNotOptimize(value);
        }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(PlainSQLiteRead);

void PlayerPrefsWrite(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    int offset = 0;
    for (auto _ : state)
    {
        // A new offset each iteration makes every write change its value: offset 3 writes i + 3 to
        // key i.
        ++offset;
        for (int i = 0; i < kKeys; ++i)
            PlayerPrefs::SetInt(fixture.keys[i], i + offset);
        // One sync per iteration, matching the plain side's single commit.
        PlayerPrefs::Sync();
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(PlayerPrefsWrite);

void PlainSQLiteWrite(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    int offset = 0;
    for (auto _ : state)
        fixture.WritePlain(++offset);
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(PlainSQLiteWrite);

VEZUD_BENCH_RATIO("player preferences / plain SQLite (1,000 reads)", "PlayerPrefsRead", "PlainSQLiteRead", 1.5, true);
VEZUD_BENCH_RATIO("player preferences / plain SQLite (1,000 writes, one commit)", "PlayerPrefsWrite",
                  "PlainSQLiteWrite", 1.5, true);
} // namespace
