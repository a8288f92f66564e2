/*
 * Answers device and platform queries from a few process-wide atomics: a device profile indexing a
 * fixed table of model, machine name and screen, an idle-timer flag, and a cached system language.
 * Language comes from locale environment variables, the system version from uname, and
 * reachability from the network interfaces. Generation and density are derived from the profile's
 * machine name through pure functions that tests call directly.
 */
#include "Runtime/Misc/SystemInfo.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Indexed by DeviceProfile, so the order must match the enum's 0, 1, 2.
const DeviceDescription kDevices[] = {
    {"iPhone", "iPhone2,1", 320, 480, 1.0f},
    {"iPhone", "iPhone3,1", 640, 960, 2.0f},
    {"iPad", "iPad1,1", 768, 1024, 1.0f},
};

std::atomic<int> g_DeviceProfile{kDevicePhone320x480};
std::atomic<bool> g_IdleTimerEnabled{true};
// -1 means not yet computed.
std::atomic<int> g_SystemLanguage{-1};
void* g_MainWindow = nullptr;

// Matched on the first two letters only. The aliases "iw" and "in" share values with "he" and
// "id", and "hr" shares 31 with "sr".
const struct
{
    const char* code;
    int value;
} kLanguages[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31}, {"cs", 7},
    {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
    {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23},
    {"lv", 24}, {"lt", 25}, {"no", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32},
    {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};
constexpr int kUnknownLanguage = 40;

// The preferred language of the locale: the first entry of LANGUAGE, else LC_ALL, LC_MESSAGES, LANG.
std::string PreferredLanguageCode()
{
    const char* language = std::getenv("LANGUAGE");
    // LANGUAGE may list several codes separated by colons; only the first counts, so "de:en" gives
    // "de".
    if (language != nullptr && language[0] != 0)
    {
        const char* colon = std::strchr(language, ':');
        return colon ? std::string(language, colon) : std::string(language);
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != 0)
            return value;
    }
    return std::string();
}
} // namespace

std::string GetPreferredLanguageCode()
{
    std::string code = PreferredLanguageCode();
    // Example: "de_DE.UTF-8" is cut at the underscore to "de"; "C.UTF-8" is cut to "C" and then
    // returned empty.
    const size_t end = code.find_first_of("_.@");
    if (end != std::string::npos)
        code.resize(end);
    return code == "C" || code == "POSIX" ? std::string() : code;
}

void SetDeviceProfile(DeviceProfile profile)
{
    // Out-of-range profiles are ignored, which keeps the kDevices index in bounds.
    if (profile >= kDevicePhone320x480 && profile <= kDeviceTablet768x1024)
        g_DeviceProfile.store(profile);
}

DeviceProfile GetDeviceProfile()
{
    return DeviceProfile(g_DeviceProfile.load());
}

const DeviceDescription& GetDeviceDescription()
{
    return kDevices[g_DeviceProfile.load()];
}

int SystemLanguageFromCode(const char* code)
{
    // Codes shorter than two characters are unknown. Both letters are lowercased before
    // comparison, so "HR" gives 31.
    if (code == nullptr || code[0] == 0 || code[1] == 0)
        return kUnknownLanguage;
    for (const auto& language : kLanguages)
        if (ToLower(code[0]) == language.code[0] && ToLower(code[1]) == language.code[1])
            return language.value;
    return kUnknownLanguage;
}

int GetSystemLanguage()
{
    // Threads racing past the -1 check compute and store the same value.
    int language = g_SystemLanguage.load();
    if (language == -1)
    {
        language = SystemLanguageFromCode(PreferredLanguageCode().c_str());
        g_SystemLanguage.store(language);
    }
    return language;
}

std::string GetDeviceModel()
{
    return GetDeviceDescription().model;
}

int DeviceGenerationFromMachineName(const char* machineName)
{
    const struct
    {
        const char* name;
        int generation;
    } kMachines[] = {
        {"iPhone1,1", 1}, {"iPhone1,2", 2}, {"iPhone2,1", 3}, {"iPod1,1", 4},    {"iPod2,1", 5},
        {"iPod3,1", 6},   {"iPad1,1", 7},   {"iPhone3,1", 8}, {"iPhone3,2", 8},  {"iPod4,1", 9},
        {"iPad2,1", 10},  {"iPad2,2", 10},  {"iPad2,3", 10},  {"iPhone4,1", 11},
    };
    if (machineName == nullptr)
        return 0;
    for (const auto& machine : kMachines)
        if (std::strcmp(machineName, machine.name) == 0)
            return machine.generation;
    // Any "iPad3," variant counts as generation 12; other names give 0.
    if (std::strncmp(machineName, "iPad3,", 6) == 0)
        return 12;
    return 0;
}

int GetDeviceGeneration()
{
    return DeviceGenerationFromMachineName(GetDeviceDescription().machineName);
}

std::string GetSystemVersion()
{
    utsname name;
    if (uname(&name) != 0)
        return std::string();
    return name.release;
}

float ScreenDPIForMachine(const char* machineName, float scale)
{
    // A nullptr name counts as a phone. Example: "iPad1,1" at scale 1 gives 130, and "iPhone3,1"
    // at scale 2 gives 320.
    bool tablet = machineName != nullptr && std::strncmp(machineName, "iPad", 4) == 0;
    return (tablet ? 130.0f : 160.0f) * scale;
}

float GetScreenDPI()
{
    const DeviceDescription& device = GetDeviceDescription();
    return ScreenDPIForMachine(device.machineName, device.screenScale);
}

bool IsIdleTimerEnabled()
{
    return g_IdleTimerEnabled.load();
}

void SetIdleTimerEnabled(bool enabled)
{
    g_IdleTimerEnabled.store(enabled);
}

int InternetReachabilityFromFlags(UInt32 flags)
{
    const UInt32 kReachable = 2, kConnectionRequired = 4, kCarrierNetwork = 0x40000;
    bool reachable = (flags & kReachable) != 0;
    bool needsConnection = (flags & kConnectionRequired) != 0;
    bool carrier = (flags & kCarrierNetwork) != 0;
    // Reachable with no connection needed, or through the carrier: 2 | 0x40000 gives 1, 2 | 4
    // gives 0, and 4 | 0x40000 gives 0.
    if (reachable && (!needsConnection || carrier))
        return carrier ? 1 : 2;
    return 0;
}

int GetInternetReachability()
{
    // Reachable through the local network when some interface other than loopback is up with an address.
    ifaddrs* interfaces = nullptr;
    // A failure to list interfaces reads as not reachable.
    if (getifaddrs(&interfaces) != 0)
        return 0;
    UInt32 flags = 0;
    for (ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        // Only bit 2 is ever set here, so the result is 0 or 2, never the carrier answer.
        if ((entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING) &&
            (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6))
            flags |= 2;
    }
    freeifaddrs(interfaces);
    return InternetReachabilityFromFlags(flags);
}

void SetNoBackupAttribute(const char*) {}

void SetScreenSize(int width, int height)
{
    // Does nothing before a screen manager exists.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetWidthAndHeight(width, height);
}

void SetMainWindow(void* window)
{
    g_MainWindow = window;
}
