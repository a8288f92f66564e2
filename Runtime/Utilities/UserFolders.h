#pragma once

#include <string>

// User folders: the XDG base folders, each overridable (the player's flags, tests); an empty path restores the
// XDG default.
enum UserFolder
{
    kUserDataFolder = 0,   // $XDG_DATA_HOME, default ~/.local/share
    kUserCacheFolder = 1,  // $XDG_CACHE_HOME, default ~/.cache
    kUserConfigFolder = 2, // $XDG_CONFIG_HOME, default ~/.config
};
void SetUserFolderOverride(UserFolder folder, const std::string& path);
std::string GetUserFolder(UserFolder folder);

// The application's folders below the user folders are named after the bundle identifier.
void SetBundleIdentifier(const std::string& identifier);
std::string GetBundleIdentifier();

enum UserDirectory
{
    kLibraryDirectory = 5,
    kDocumentsDirectory = 9,
    kCachesDirectory = 13,
};
// Caches: <cache>/<bundle id>; library: <cache>/<bundle id>/Library; documents: <data>/<bundle id>.
// Empty when the user folder is unknown.
std::string GetUserDirectoryPath(int directory);
std::string GetCachesDirectoryPath();
std::string GetLibraryDirectoryPath();
std::string GetDocumentsDirectoryPath();
// <config>/<bundle id>: the player preferences.
std::string GetPreferencesDirectoryPath();
