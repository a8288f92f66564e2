/*
 * Keeps the game's preferences in one store that is opened on first use and held in a
 * function-local static. Every public call goes through OpenStore, which creates the preferences
 * folder, opens the store file there and records a failure so that it is logged only once. Setters
 * and DeleteKey log a write the store refuses but still return true. Getters return the caller's
 * default when the store is unavailable or the stored kind differs. Sync and CloseStore flush
 * pending changes, and CloseStore also clears the failure flag so that the next call tries again.
 */
#include "Runtime/Misc/PlayerPrefs.h"

#include <filesystem>

#include "Platform/Services/UserDefaults.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"

const char* const kPlayerPrefsFileName = "PlayerPrefs.sqlite";

namespace
{
struct PrefsStore
{
    UserDefaults defaults;
    bool openFailed = false; // reported once until the store is closed
};

// A function-local static, so the one store is built on first use and shared by every call in this
// file.
PrefsStore& GetStore()
{
    static PrefsStore store;
    return store;
}

// The open store, opened on first use; null when it cannot be opened.
UserDefaults* OpenStore()
{
    PrefsStore& store = GetStore();
    if (store.defaults.IsOpen())
        return &store.defaults;
    // After one failed open, later calls return null without retrying or logging, until CloseStore
    // clears the flag.
    if (store.openFailed)
        return nullptr;
    std::string folder = GetPreferencesDirectoryPath();
    // The error_code overload of create_directories does not throw; if it fails, Open fails next
    // and that failure is what gets logged.
    std::error_code error;
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    // An empty folder path counts as a failed open, so the message then shows '' as the folder.
    if (folder.empty() || !store.defaults.Open(JoinPath(folder, kPlayerPrefsFileName)))
    {
        store.openFailed = true;
        ErrorString("PlayerPrefs: could not open the preferences in '" + folder + "': " + store.defaults.LastError());
        return nullptr;
    }
    return &store.defaults;
}

void ReportWrite(bool written, UserDefaults* defaults, const std::string& key)
{
    // A null store was already reported by OpenStore, so nothing more is logged here.
    if (!written && defaults != nullptr)
        ErrorString("PlayerPrefs: could not store '" + key + "': " + defaults->LastError());
}
} // namespace

bool PlayerPrefs::SetInt(const std::string& key, SInt32 value)
{
    if (UserDefaults* defaults = OpenStore())
        ReportWrite(defaults->SetInteger(key, value), defaults, key);
    // The result is true even when the store could not be opened or the write was refused.
    return true;
}

bool PlayerPrefs::SetFloat(const std::string& key, float value)
{
    if (UserDefaults* defaults = OpenStore())
        ReportWrite(defaults->SetFloat(key, value), defaults, key);
    return true;
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    if (UserDefaults* defaults = OpenStore())
        ReportWrite(defaults->SetString(key, value), defaults, key);
    return true;
}

// For example, a stored 4294967301 (2^32 + 5) reads as 5 and a stored 4294967295 reads as -1.
SInt32 PlayerPrefs::GetInt(const std::string& key, SInt32 defaultValue)
{
    UserDefaults* defaults = OpenStore();
    UserDefaults::Value value;
    // No conversion between kinds: a key written by SetFloat or SetString gives defaultValue here.
    if (defaults == nullptr || defaults->Get(key, value) != UserDefaults::kInteger)
        return defaultValue;
    // Truncated to 32 bits like an int read of a wider number.
    return SInt32(UInt32(UInt64(value.integer)));
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue)
{
    UserDefaults* defaults = OpenStore();
    UserDefaults::Value value;
    if (defaults == nullptr || defaults->Get(key, value) != UserDefaults::kFloat)
        return defaultValue;
    // The stored real is narrowed to float.
    return float(value.real);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    UserDefaults* defaults = OpenStore();
    UserDefaults::Value value;
    if (defaults == nullptr || defaults->Get(key, value) != UserDefaults::kString)
        return defaultValue;
    return value.text;
}

bool PlayerPrefs::HasKey(const std::string& key)
{
    UserDefaults* defaults = OpenStore();
    // True for a key of any kind, not only integers.
    return defaults != nullptr && defaults->Has(key);
}

void PlayerPrefs::DeleteKey(const std::string& key)
{
    if (UserDefaults* defaults = OpenStore())
        ReportWrite(defaults->Remove(key), defaults, key);
}

void PlayerPrefs::Sync()
{
    UserDefaults* defaults = OpenStore();
    // Without a store nothing is logged here, because OpenStore has already reported the failure.
    if (defaults != nullptr && !defaults->Synchronize())
        ErrorString("PlayerPrefs: could not save the preferences: " + defaults->LastError());
}

void PlayerPrefs::CloseStore()
{
    PrefsStore& store = GetStore();
    if (store.defaults.IsOpen())
    {
        // The store is synchronised before closing so that pending changes reach the file; it is
        // closed even if that fails.
        if (!store.defaults.Synchronize())
            ErrorString("PlayerPrefs: could not save the preferences: " + store.defaults.LastError());
        store.defaults.Close();
    }
    // This is reset even when no store was open, so a failed open is retried on the next call in
    // the folder current at that time.
    store.openFailed = false;
}
