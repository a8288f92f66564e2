// The plain functions through which the shell reaches the engine and the engine reaches the shell: start-up,
// the frame step, pause, quit, input forwarding, orientation and player-setting queries, and the hooks with which
// the graphics device creates the view hierarchy and presents frames. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "Platform/Services/DeviceNotificationCenter.h"
#include "Platform/Services/ServiceVariant.h"
#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"
#include "Runtime/Utilities/Types.h"

// The engine behind the entry points: the real one unless a test installs its own.
struct PlayerEngineHooks
{
    bool (*startScripting)(const std::string& managedPath);
    bool (*initEngineNoGraphics)(const std::string& dataPath, const std::string& bundlePath);
    bool (*initGfxDevice)();
    bool (*initEngineGraphics)();
    void (*initializeInput)();
    void (*loadFirstScene)();
    bool (*playerLoop)();
    bool (*quitRequested)();
    void (*setPause)(int state);
    int (*getPause)();
    bool (*cleanup)(bool cleanupEngine, bool forced);
    void (*syncPreferences)();
    int (*getTargetFrameRate)();
};
PlayerEngineHooks DefaultPlayerEngineHooks();
// Null restores the real engine.
void SetPlayerEngineHooks(const PlayerEngineHooks* hooks);

// Start-up with the folder holding the data folder and the data folder itself: the scripting runtime on
// data/"Managed", the engine without graphics, the screen manager from the player settings, the graphics device,
// the engine with graphics, input. A failing step prints its line ("   engine intialization failed" ...) and
// answers false; the caller ends the process with status 1.
bool PlayerStartup(const std::string& bundlePath, const std::string& dataPath);
// The first scene, the statistics' start time, engine ready.
void PlayerRunLoopPreparation();
bool IsPlayerEngineReady();

enum PlayerFrameResult
{
    kPlayerFrameSkipped = 0, // paused
    kPlayerFrameRan = 1,
    kPlayerFrameQuit = 2 // a script asked to quit: the player is cleaned up; the process ends with status 0
};
PlayerFrameResult PlayerFrameStep();
// Ages the touches of the last frame while running.
void PlayerSampleInput();
// Pause state 2 for true, 0 for false; the preferences are synchronised either way.
void PlayerPause(bool pause);
// Clean-up with a quit scripts cannot cancel.
void PlayerQuit();

void PlayerTouches(const PlatformTouchList& changed, const PlatformTouchList& all);
void PlayerAccelerometer(float x, float y, float z, double timestamp);

// Notifications the device delivers, handed on unchanged (DeviceNotifications).
void PlayerDidReceiveLocalNotification(const LocalNotification& notification);
void PlayerDidReceiveRemoteNotification(const ServiceVariant& notification);
void PlayerDidRegisterForRemoteNotifications(const std::vector<UInt8>& deviceToken);
// Null: the failure has no description.
void PlayerDidFailToRegisterForRemoteNotifications(const std::string* localizedDescription);

// 3 and 4 stay (masks 4 and 8), 2 stays (mask 2), anything else is portrait 1 (mask 1).
int InterfaceOrientationToEngine(int orientation, int* mask);
int PlayerGetRequestedOrientation();
void PlayerSetOrientation(int orientation);
bool PlayerOrientationAllowed(int mask);

int PlayerGetAccelerometerFrequency();
int PlayerGetActivityIndicatorStyle();
bool PlayerGetUseOSAutorotation();
bool PlayerGetUse32BitDisplayBuffer();
int PlayerGetTargetResolution();

// The script's target frame rate for the start-up frame clock: 0 or less gives 30, 60 or more 60.
int StartupTargetFrameRate(int scriptRate);
int GetStartupTargetFrameRate();
// Before the engine is ready the default; then the quality level's antialiasing clamped to 0..4.
int PlayerGetAntialiasingLevel(int defaultLevel);
bool PlayerIsRenderingAPISupported(int api);
void PlayerSetContentScale(float scale);
float PlayerGetContentScale();
void PlayerGLFinish();
bool PlayerHasGLExtension(const char* name);
bool PlayerIsScreenshotPending();
void PlayerCaptureScreenshot();
