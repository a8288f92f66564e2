/*
 * Keeps preferences in an SQLite table of key, kind and value, with one row per key. Open sets up
 * the file, the table and three prepared statements that every Set, Get and Remove reuses. A write
 * opens a transaction on first use and leaves it open, so changes are batched until Synchronize or
 * Close commits them. Get on the same connection already sees the uncommitted changes. Failures
 * return false with the reason in m_LastError.
 */
#include "Platform/Services/UserDefaults.h"

#include <cmath>
#include <sqlite3.h>

UserDefaults::~UserDefaults()
{
    Close();
}

// Called right after a failing SQLite call, so sqlite3_errmsg still describes that failure.
bool UserDefaults::Fail(const char* what)
{
    m_LastError = std::string(what) + ": " + (m_Database ? sqlite3_errmsg(m_Database) : "no store");
    return false;
}

bool UserDefaults::Execute(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_Database, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // The caller owns the message from sqlite3_exec, so it is freed after being copied.
    m_LastError = std::string(sql) + ": " + (message ? message : "failed");
    sqlite3_free(message);
    return false;
}

bool UserDefaults::Prepare(sqlite3_stmt** statement, const char* sql)
{
    // SQLITE_PREPARE_PERSISTENT suits these statements, which are kept until Close.
    if (sqlite3_prepare_v3(m_Database, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) == SQLITE_OK)
        return true;
    return Fail("prepare");
}

bool UserDefaults::Open(const std::string& filePath)
{
    // Reopening closes the previous store first, which commits any pending writes.
    Close();
    m_LastError.clear();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(filePath.c_str(), &m_Database, flags, nullptr) != SQLITE_OK)
    {
        Fail(("open " + filePath).c_str());
        // The handle can be set even when opening fails, so it is closed before being cleared.
        sqlite3_close(m_Database);
        m_Database = nullptr;
        return false;
    }
    // Waits up to 1000 ms for a lock held by another connection before a call fails as busy.
    sqlite3_busy_timeout(m_Database, 1000);
    // A commit in WAL mode with full synchronisation is durable once Synchronize returns.
    bool ready = Execute("PRAGMA journal_mode=WAL") && Execute("PRAGMA synchronous=FULL") &&
                 Execute("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                         "value) WITHOUT ROWID") &&
                 Prepare(&m_Insert, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)") &&
                 Prepare(&m_Select, "SELECT kind, value FROM prefs WHERE key = ?1") &&
                 Prepare(&m_Delete, "DELETE FROM prefs WHERE key = ?1");
    if (!ready)
    {
        // The reason is saved before Close and restored after it, so the caller sees why setup
        // failed.
        std::string error = m_LastError;
        Close();
        m_LastError = error;
        return false;
    }
    return true;
}

void UserDefaults::Close()
{
    if (m_Database == nullptr)
        return;
    // Pending writes are committed before the statements and the connection are released.
    if (m_InTransaction)
        Synchronize();
    sqlite3_finalize(m_Insert);
    sqlite3_finalize(m_Select);
    sqlite3_finalize(m_Delete);
    m_Insert = m_Select = m_Delete = nullptr;
    sqlite3_close(m_Database);
    m_Database = nullptr;
    m_InTransaction = false;
}

bool UserDefaults::BeginIfNeeded()
{
    if (m_Database == nullptr)
        return Fail("write");
    if (m_InTransaction)
        return true;
    if (!Execute("BEGIN"))
        return false;
    m_InTransaction = true;
    return true;
}

bool UserDefaults::Write(sqlite3_stmt* statement)
{
    // Reset and clear bindings come straight after the step. This way the key and value buffers
    // bound with SQLITE_STATIC are not used after the caller's strings are gone.
    int result = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (result != SQLITE_DONE)
        return Fail("write");
    return true;
}

bool UserDefaults::SetInteger(const std::string& key, int64_t value)
{
    if (!BeginIfNeeded())
        return false;
    // INSERT OR REPLACE on the primary key, so setting an existing key replaces both its kind and
    // its value.
    sqlite3_bind_text(m_Insert, 1, key.data(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(m_Insert, 2, kInteger);
    sqlite3_bind_int64(m_Insert, 3, value);
    return Write(m_Insert);
}

bool UserDefaults::SetFloat(const std::string& key, double value)
{
    if (!BeginIfNeeded())
        return false;
    sqlite3_bind_text(m_Insert, 1, key.data(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(m_Insert, 2, kFloat);
    // SQLite keeps no NaN; a float without a value reads back as NaN.
    if (std::isnan(value))
        sqlite3_bind_null(m_Insert, 3);
    else
        sqlite3_bind_double(m_Insert, 3, value);
    return Write(m_Insert);
}

bool UserDefaults::SetString(const std::string& key, const std::string& value)
{
    if (!BeginIfNeeded())
        return false;
    sqlite3_bind_text(m_Insert, 1, key.data(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(m_Insert, 2, kString);
    // A blob keeps every byte of the text as given.
    sqlite3_bind_blob(m_Insert, 3, value.data(), int(value.size()), SQLITE_STATIC);
    return Write(m_Insert);
}

UserDefaults::Kind UserDefaults::Get(const std::string& key, Value& value)
{
    value = Value();
    if (m_Database == nullptr)
        return kMissing;
    // With no row, the kind of a fresh Value is returned. A stored kind this code does not know
    // comes back as kOther.
    sqlite3_bind_text(m_Select, 1, key.data(), int(key.size()), SQLITE_STATIC);
    if (sqlite3_step(m_Select) == SQLITE_ROW)
    {
        int kind = sqlite3_column_int(m_Select, 0);
        switch (kind)
        {
        case kInteger:
            value.kind = kInteger;
            value.integer = sqlite3_column_int64(m_Select, 1);
            break;
        case kFloat:
            value.kind = kFloat;
            value.real =
                sqlite3_column_type(m_Select, 1) == SQLITE_NULL ? std::nan("") : sqlite3_column_double(m_Select, 1);
            break;
        case kString:
        {
            value.kind = kString;
            const void* bytes = sqlite3_column_blob(m_Select, 1);
            int size = sqlite3_column_bytes(m_Select, 1);
            // A zero-length blob can come back as a null pointer, so an empty string stays empty.
            if (bytes != nullptr && size > 0)
                value.text.assign(static_cast<const char*>(bytes), size_t(size));
            break;
        }
        default:
            value.kind = kOther;
            break;
        }
    }
    sqlite3_reset(m_Select);
    sqlite3_clear_bindings(m_Select);
    return value.kind;
}

bool UserDefaults::Has(const std::string& key)
{
    Value value;
    return Get(key, value) != kMissing;
}

bool UserDefaults::Remove(const std::string& key)
{
    if (!BeginIfNeeded())
        return false;
    sqlite3_bind_text(m_Delete, 1, key.data(), int(key.size()), SQLITE_STATIC);
    // Deleting an absent key still succeeds.
    return Write(m_Delete);
}

bool UserDefaults::Synchronize()
{
    if (m_Database == nullptr)
        return Fail("synchronize");
    // Nothing has been written since the last commit, so there is nothing to commit.
    if (!m_InTransaction)
        return true;
    if (!Execute("COMMIT"))
    {
        // The transaction stays open (SQLITE_BUSY) or was rolled back; a later call tries again.
        m_InTransaction = !sqlite3_get_autocommit(m_Database);
        return false;
    }
    m_InTransaction = false;
    return true;
}
