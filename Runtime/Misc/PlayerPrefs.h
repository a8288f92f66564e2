#pragma once

#include <string>

#include "Runtime/Utilities/Types.h"

// The game's persistent key-value store: integers, floats and strings under UTF-8 keys, in the preferences
// folder (GetPreferencesDirectoryPath). A value reads back only through the getter of its own kind; missing
// keys and values of another kind give the caller's default. Main thread only.
class PlayerPrefs
{
public:
    // The setters answer true; a write the store refuses is logged.
    static bool SetInt(const std::string& key, SInt32 value);
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);
    static SInt32 GetInt(const std::string& key, SInt32 defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = std::string());
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Makes every change so far durable; a failure is logged.
    static void Sync();
    // Synchronises and closes the store; the next call opens it again in the preferences folder of that time.
    static void CloseStore();
};

// The store file inside the preferences folder.
extern const char* const kPlayerPrefsFileName;
