/*
 * Checks the system-information lookups: language codes, machine names to generation and density,
 * device profiles, reachability flags, live machine facts, user folders under XDG variables and
 * overrides, and a startup clock shared across threads. Tests that change process-wide state put
 * it back; SavedVariable does this for the environment.
 */
#include "Runtime/Misc/SystemInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Threads/Thread.h"
#include "Testing/ScopedSwitch.h"

TEST(SystemInfo, LanguageCodes)
{
    const struct
    {
        const char* code;
        int language;
    } cases[] = {
        {"en-GB", 10},       {"pt_BR", 28}, {"HR", 31}, {"sr", 31}, {"iw", 17},
        {"in_ID.UTF-8", 20}, {"xx", 40},    {"C", 40},  {"", 40},   {"de_DE@euro", 15},
    };
    // Only the first two letters count: "in_ID.UTF-8" reads "in" as 20, and "de_DE@euro" reads
    // "de" as 15. "C" is too short and "xx" is unknown, so both give 40.
    for (const auto& c : cases)
        EXPECT_EQ(SystemLanguageFromCode(c.code), c.language) << c.code;
    EXPECT_EQ(SystemLanguageFromCode(nullptr), 40);
}

TEST(SystemInfo, MachineNames)
{
    const struct
    {
        const char* machine;
        int generation;
        float dpi; // at scale 2
    } cases[] = {
        {"iPhone3,2", 8, 320.0f}, {"iPad3,4", 12, 260.0f}, {"iPhone5,1", 0, 320.0f},
        {"iPad2,3", 10, 260.0f},  {"iPod4,1", 9, 320.0f},  {"unknown", 0, 320.0f},
    };
    // Density at scale 2 is 260 for names starting with "iPad" and 320 for all others, whether or
    // not the generation table knows the name.
    for (const auto& c : cases)
    {
        EXPECT_EQ(DeviceGenerationFromMachineName(c.machine), c.generation) << c.machine;
        EXPECT_EQ(ScreenDPIForMachine(c.machine, 2.0f), c.dpi) << c.machine;
    }

    const struct
    {
        DeviceProfile profile;
        const char* model;
        int generation;
        int width;
    } devices[] = {
        {kDevicePhone320x480, "iPhone", 3, 320},
        {kDevicePhone640x960, "iPhone", 8, 640},
        {kDeviceTablet768x1024, "iPad", 7, 768},
    };
    // The first value is applied straight away, as the idle-timer check below shows for the same
    // helper; the second is the profile current before the test.
    ScopedSwitch profile(&SetDeviceProfile, GetDeviceProfile(), GetDeviceProfile());
    for (const auto& device : devices)
    {
        SetDeviceProfile(device.profile);
        EXPECT_EQ(GetDeviceModel(), device.model);
        EXPECT_EQ(GetDeviceGeneration(), device.generation);
        EXPECT_EQ(GetDeviceDescription().screenWidth, device.width);
    }
}

TEST(SystemInfo, ReachabilityFlags)
{
    const struct
    {
        UInt32 flags;
        int reachability;
    } cases[] = {
        {0, 0}, {2, 2}, {2 | 4, 0}, {2 | 4 | 0x40000, 1}, {2 | 0x40000, 1}, {4 | 0x40000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InternetReachabilityFromFlags(c.flags), c.reachability) << std::hex << c.flags;
    int reachability = GetInternetReachability();
    // The live answer can only be 0 or 2, since the interface scan sets no carrier bit.
    EXPECT_TRUE(reachability == 0 || reachability == 2);
}

TEST(SystemInfo, MachineFacts)
{
    EXPECT_GE(GetProcessorCount(), 1);
    EXPECT_GT(GetPhysicalMemoryMB(), 0);
    EXPECT_FALSE(GetSystemVersion().empty());
    int language = GetSystemLanguage();
    EXPECT_GE(language, 0);
    EXPECT_LE(language, 40);
    // Expects no earlier test to have left the idle timer off.
    EXPECT_TRUE(IsIdleTimerEnabled());
    ScopedSwitch idle(&SetIdleTimerEnabled, false, IsIdleTimerEnabled());
    EXPECT_FALSE(IsIdleTimerEnabled());
}

namespace
{
// Restores an environment variable when the test ends.
class SavedVariable
{
public:
    explicit SavedVariable(const char* name)
        : m_Name(name)
    {
        const char* value = std::getenv(name);
        // Records whether the variable existed so the destructor can unset it rather than set it
        // to empty.
        m_Had = value != nullptr;
        m_Value = value ? value : "";
    }
    ~SavedVariable()
    {
        if (m_Had)
            setenv(m_Name, m_Value.c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    bool m_Had;
    std::string m_Value;
};
} // namespace

TEST(SystemInfo, UserFoldersFollowXDGUnlessOverridden)
{
    SavedVariable cache("XDG_CACHE_HOME"), config("XDG_CONFIG_HOME"), home("HOME");
    setenv("XDG_CACHE_HOME", "/xdg/cache", 1);
    EXPECT_EQ(GetCachesDirectoryPath(), "/xdg/cache/" + GetBundleIdentifier());
    EXPECT_EQ(GetLibraryDirectoryPath(), "/xdg/cache/" + GetBundleIdentifier() + "/Library");
    // A relative XDG_CACHE_HOME is expected to be ignored in favor of $HOME/.cache.
    setenv("XDG_CACHE_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(GetUserFolder(kUserCacheFolder), "/home/player/.cache");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(GetUserFolder(kUserConfigFolder), "/home/player/.config");

    ScopedSwitch<std::string> dataOverride(
        [](const std::string& path) { SetUserFolderOverride(kUserDataFolder, path); }, "/override/data", "");
    ScopedSwitch bundle(&SetBundleIdentifier, "com.example.test", GetBundleIdentifier());
    // An override replaces the base folder, and the bundle identifier is appended to it.
    EXPECT_EQ(GetDocumentsDirectoryPath(), "/override/data/com.example.test");
    ScopedSwitch<std::string> configOverride(
        [](const std::string& path) { SetUserFolderOverride(kUserConfigFolder, path); }, "/override/config", "");
    EXPECT_EQ(GetPreferencesDirectoryPath(), "/override/config/com.example.test");
    EXPECT_EQ(GetUserDirectoryPath(1), "");
}

TEST(SystemInfo, ClockStartsOnceForAllThreads)
{
    std::vector<double> first(4);
    std::vector<std::thread> threads;
    // Four threads read the clock concurrently; each reading must be non-negative and no later
    // than the main thread's reading after the joins.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&first, i] { first[i] = GetTimeSinceStartup(); });
    for (std::thread& thread : threads)
        thread.join();
    double after = GetTimeSinceStartup();
    for (double t : first)
    {
        EXPECT_GE(t, 0.0);
        EXPECT_LE(t, after);
    }
    Thread::Sleep(0.003);
    double later = GetTimeSinceStartup();
    // A 3 ms sleep must advance the clock by at least that much and by less than a second.
    EXPECT_GE(later - after, 0.003);
    EXPECT_LT(later - after, 1.0);
}
