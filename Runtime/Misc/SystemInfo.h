#pragma once

#include <string>

#include "Runtime/Utilities/Clock.h"
#include "Runtime/Utilities/Machine.h"
#include "Runtime/Utilities/Types.h"
#include "Runtime/Utilities/UserFolders.h"

// Platform queries over process-wide cached values. Everything runs on the main thread except
// GetTimeSinceStartup, which any thread may call.
//
// From the machine: the language (the locale's environment), the system version (uname), reachability (the
// network interfaces); the processor count, the memory, the clock and the user folders are the foundation's.
// Fixed answers where this system has no counterpart: model, machine name and screen come from the device
// profile; the idle timer is a flag nothing else reads; the carrier network is never reported; the no-backup
// attribute sets nothing.

// The device the player pretends to be. Its model, machine name and screen come from here; the rest of the
// device information comes from the machine.
enum DeviceProfile
{
    kDevicePhone320x480 = 0,   // "iPhone", machine "iPhone2,1", 320 x 480, scale 1
    kDevicePhone640x960 = 1,   // "iPhone", machine "iPhone3,1", 640 x 960, scale 2
    kDeviceTablet768x1024 = 2, // "iPad", machine "iPad1,1", 768 x 1024, scale 1
};

struct DeviceDescription
{
    const char* model;
    const char* machineName;
    int screenWidth; // pixels, portrait
    int screenHeight;
    float screenScale;
};

void SetDeviceProfile(DeviceProfile profile);
DeviceProfile GetDeviceProfile();
const DeviceDescription& GetDeviceDescription();

// 0 to 39 by the two-letter code of the preferred language (from the locale), 40 unknown; computed once.
int GetSystemLanguage();
int SystemLanguageFromCode(const char* code);
// The locale's language code ("de" of "de_DE.UTF-8"); empty for the C locale or none.
std::string GetPreferredLanguageCode();
std::string GetDeviceModel();
int GetDeviceGeneration();
int DeviceGenerationFromMachineName(const char* machineName);
// The kernel release.
std::string GetSystemVersion();
float GetScreenDPI();
float ScreenDPIForMachine(const char* machineName, float scale);

bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);

// 0 not reachable, 1 through the carrier network, 2 through the local network: 2 when an interface other than
// loopback is up and running with an address.
int GetInternetReachability();
// The reachability answer for the flag bits 2 reachable, 4 connection required, 0x40000 carrier network.
int InternetReachabilityFromFlags(UInt32 flags);

// Backups on this system read no such marker; kept for its callers.
void SetNoBackupAttribute(const char* path);

// The drawing surface size, stored in the screen manager; called by graphics start-up.
void SetScreenSize(int width, int height);
void SetMainWindow(void* window);
