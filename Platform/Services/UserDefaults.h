#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// A small persistent key-value store that keeps every value with its kind, in one SQLite file.
// Writes collect in an open transaction; Synchronize commits them, and a crash at any moment keeps everything
// synchronised before it. Not thread-safe: one thread uses a store at a time.
class UserDefaults
{
public:
    enum Kind
    {
        kMissing = 0,
        kInteger = 1,
        kFloat = 2,
        kString = 3,
        kOther = 4, // a kind this version does not know
    };

    struct Value
    {
        Kind kind = kMissing;
        int64_t integer = 0;
        double real = 0.0;
        std::string text;
    };

    UserDefaults() = default;
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // Opens or creates the store file; on failure the store stays closed and LastError says why.
    bool Open(const std::string& filePath);
    // Commits what is pending, then closes.
    void Close();
    bool IsOpen() const { return m_Database != nullptr; }

    bool SetInteger(const std::string& key, int64_t value);
    bool SetFloat(const std::string& key, double value);
    bool SetString(const std::string& key, const std::string& value);
    // kMissing when there is no such key (or the store is closed).
    Kind Get(const std::string& key, Value& value);
    bool Has(const std::string& key);
    bool Remove(const std::string& key);
    // Commits every write since the last call and makes it durable.
    bool Synchronize();

    const std::string& LastError() const { return m_LastError; }

private:
    bool Execute(const char* sql);
    bool Prepare(sqlite3_stmt** statement, const char* sql);
    bool BeginIfNeeded();
    bool Fail(const char* what);
    bool Write(sqlite3_stmt* statement);

    sqlite3* m_Database = nullptr;
    sqlite3_stmt* m_Insert = nullptr;
    sqlite3_stmt* m_Select = nullptr;
    sqlite3_stmt* m_Delete = nullptr;
    bool m_InTransaction = false;
    std::string m_LastError;
};
