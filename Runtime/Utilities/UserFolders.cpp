/*
 * Resolves the per-user data, cache and config folders by XDG rules, and the application folders
 * below them. One lazily built PathSettings holds the overrides and the bundle identifier behind a
 * mutex. GetUserFolder prefers a non-empty override, then an absolute XDG variable, then a folder
 * below the home folder. ApplicationFolder appends the bundle identifier, and an unknown home
 * folder yields empty paths all the way up.
 */
#include "Runtime/Utilities/UserFolders.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

#include "Runtime/Utilities/File.h"

namespace
{
struct PathSettings
{
    std::mutex mutex;
    // Indexed by UserFolder value, 0 to 2; an empty entry means no override.
    std::string overrides[3];
    std::string bundleIdentifier = "com.vezud.player";
};

PathSettings& GetPathSettings()
{
    static PathSettings settings;
    return settings;
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    // HOME counts only when it is absolute; otherwise the password database entry for the real
    // user ID is read.
    if (home != nullptr && home[0] == '/')
        return home;
    passwd entry;
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    // With neither source known, callers turn this empty home into empty folder paths.
    return std::string();
}

std::string XDGFolder(const char* variable, const char* homeRelative)
{
    const char* value = std::getenv(variable);
    // Relative values are invalid and ignored.
    if (value != nullptr && value[0] == '/')
        return value;
    std::string home = HomeFolder();
    if (home.empty())
        return std::string();
    return JoinPath(home, homeRelative);
}

std::string ApplicationFolder(UserFolder folder)
{
    std::string base = GetUserFolder(folder);
    if (base.empty())
        return std::string();
    return JoinPath(base, GetBundleIdentifier());
}
} // namespace

void SetUserFolderOverride(UserFolder folder, const std::string& path)
{
    // Out-of-range folders are ignored, which keeps the overrides index in bounds.
    if (folder < kUserDataFolder || folder > kUserConfigFolder)
        return;
    PathSettings& settings = GetPathSettings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    settings.overrides[folder] = path;
}

std::string GetUserFolder(UserFolder folder)
{
    if (folder < kUserDataFolder || folder > kUserConfigFolder)
        return std::string();
    {
        PathSettings& settings = GetPathSettings();
        std::lock_guard<std::mutex> lock(settings.mutex);
        // The lock covers only this read; the XDG lookup below runs unlocked.
        if (!settings.overrides[folder].empty())
            return settings.overrides[folder];
    }
    switch (folder)
    {
    case kUserDataFolder:
        return XDGFolder("XDG_DATA_HOME", ".local/share");
    case kUserCacheFolder:
        return XDGFolder("XDG_CACHE_HOME", ".cache");
    // Only kUserConfigFolder reaches here after the range check.
    default:
        return XDGFolder("XDG_CONFIG_HOME", ".config");
    }
}

void SetBundleIdentifier(const std::string& identifier)
{
    PathSettings& settings = GetPathSettings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    settings.bundleIdentifier = identifier;
}

std::string GetBundleIdentifier()
{
    PathSettings& settings = GetPathSettings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    return settings.bundleIdentifier;
}

std::string GetUserDirectoryPath(int directory)
{
    switch (directory)
    {
    case kCachesDirectory:
        return ApplicationFolder(kUserCacheFolder);
    case kLibraryDirectory:
    {
        std::string caches = ApplicationFolder(kUserCacheFolder);
        // An unknown cache folder stays empty rather than becoming the relative path Library.
        return caches.empty() ? caches : JoinPath(caches, "Library");
    }
    case kDocumentsDirectory:
        return ApplicationFolder(kUserDataFolder);
    // Any other number gives an empty path.
    default:
        return std::string();
    }
}

std::string GetCachesDirectoryPath()
{
    return GetUserDirectoryPath(kCachesDirectory);
}

std::string GetLibraryDirectoryPath()
{
    return GetUserDirectoryPath(kLibraryDirectory);
}

std::string GetDocumentsDirectoryPath()
{
    return GetUserDirectoryPath(kDocumentsDirectory);
}

std::string GetPreferencesDirectoryPath()
{
    return ApplicationFolder(kUserConfigFolder);
}
