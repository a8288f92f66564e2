/*
 * Connects the platform shell to the engine. Start-up, the frame step, pause and quit go through a
 * PlayerEngineHooks table that defaults to the real engine and can be replaced. Input,
 * notifications, orientation and setting queries go to engine managers directly. PlayerStartup
 * runs first; PlayerRunLoopPreparation then marks the engine ready, which
 * PlayerGetAntialiasingLevel waits for.
 */
#include "PlatformDependent/dAvodaVovoru/PlayerEntryPoints.h"

#include <algorithm>
#include <vector>

#include "PlatformDependent/dAvodaVovoru/DeviceNotifications.h"
#include "PlatformDependent/dAvodaVovoru/DeviceViews.h"

#include "PlatformDependent/dAvodaVovoru/NativePluginHost.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShellHooks.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Misc/ScriptMessageQueue.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RegisterMonoModules.h"
#include "Runtime/Utilities/Clock.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Held by value; SetPlayerEngineHooks copies into it, so a caller's table need not outlive the
// call.
PlayerEngineHooks s_Engine = DefaultPlayerEngineHooks();
float s_ContentScale = 1.0f;
// False from PlayerStartup until PlayerRunLoopPreparation has loaded the first scene.
bool s_EngineReady = false;
// The platform touches that began on one of the device's views.
std::vector<const void*> s_ViewTouches;

// The frame's script queues: messages posted from any thread, then the coroutine records the runtime's
// finalizer handed back.
void DeliverScriptQueues()
{
    DeliverQueuedScriptMessages();
    ReleaseFinalizedCoroutines();
}

// The runtime on the managed folder alone; the script classes are registered once it runs.
bool StartScripting(const std::string& managedPath)
{
    // The managed folder goes in as the only list entry and as the second argument; a failed start
    // skips installing message delivery and registering classes.
    if (!MonoManager::StartMono({managedPath}, managedPath))
        return false;
    SetPlayerScriptMessageDelivery(&DeliverScriptQueues);
    RegisterScriptClasses();
    return true;
}

bool InputQuitRequested()
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->quitRequested;
}

bool RunPlayerLoop()
{
    return PlayerLoop(false, true);
}

// Called when the graphics device is created. The shell builds the view hierarchy and reports the
// window, pixel size and API. A missing hook or refusal gives null; any API other than 1 also
// gives null, but only after the window and screen size are set.
GfxDevice* CreateDeviceHook()
{
    void* window = nullptr;
    int width = 0, height = 0, api = 0;
    const ShellHooks& shell = GetShellHooks();
    if (shell.createViewHierarchy == nullptr || !shell.createViewHierarchy(&window, &width, &height, &api))
        return nullptr;
    SetMainWindow(window);
    SetScreenSize(width, height);
    if (RenderManager* renderManager = GetRenderManagerPtr())
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, float(width), float(height)));
    return api == 1 ? CreateGfxDeviceGLES() : nullptr;
}

// The autorotation mask and the requested orientation from the player settings.
void SetUpScreenManager()
{
    ScreenManager* screen = GetScreenManagerPtr();
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (screen == nullptr || settings == nullptr)
        return;
    screen->SetAutorotationFlag(ScreenManager::kAutorotateToPortrait, settings->allowedAutorotateToPortrait);
    screen->SetAutorotationFlag(ScreenManager::kAutorotateToPortraitUpsideDown,
                                settings->allowedAutorotateToPortraitUpsideDown);
    screen->SetAutorotationFlag(ScreenManager::kAutorotateToLandscapeRight,
                                settings->allowedAutorotateToLandscapeRight);
    screen->SetAutorotationFlag(ScreenManager::kAutorotateToLandscapeLeft, settings->allowedAutorotateToLandscapeLeft);
    // defaultScreenOrientation 0..4 maps to 1, 2, 4, 3, 5; values outside that range request 0.
    static const int kRequested[] = {1, 2, 4, 3, 5};
    const int orientation = settings->defaultScreenOrientation;
    screen->SetRequestedOrientation(orientation >= 0 && orientation <= 4 ? kRequested[orientation] : 0);
}

// Before the player settings are loaded, their defaults answer.
template <class T> T Setting(T PlayerSettings::*field, T defaultValue)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->*field : defaultValue;
}
} // namespace

PlayerEngineHooks DefaultPlayerEngineHooks()
{
    PlayerEngineHooks calls;
    calls.startScripting = &StartScripting;
    calls.initEngineNoGraphics = &PlayerInitEngineNoGraphics;
    calls.initGfxDevice = []() { return InitializeGfxDevice(GetPlayerStartupColorSpace()); };
    calls.initEngineGraphics = &PlayerInitEngineGraphics;
    calls.initializeInput = &InitializeInput;
    calls.loadFirstScene = &LoadFirstScene;
    calls.playerLoop = &RunPlayerLoop;
    calls.quitRequested = &InputQuitRequested;
    calls.setPause = &SetPlayerPause;
    calls.getPause = &GetPlayerPause;
    calls.cleanup = &PlayerCleanup;
    calls.syncPreferences = &PlayerPrefs::Sync;
    calls.getTargetFrameRate = &GetTargetFrameRate;
    return calls;
}

void SetPlayerEngineHooks(const PlayerEngineHooks* hooks)
{
    // Every member must be set, since the entry points call them without null checks.
    s_Engine = hooks != nullptr ? *hooks : DefaultPlayerEngineHooks();
}

bool PlayerStartup(const std::string& bundlePath, const std::string& dataPath)
{
    const std::string managedPath = JoinPath(dataPath, "Managed");
    // The scripts' data, streaming-assets and file-URL folders follow the bundle the player was started on.
    SetApplicationBundlePath(bundlePath);
    // Hooks go in before the first engine step; clearing s_EngineReady makes a repeated start-up
    // read as not ready until the first scene loads again.
    SetGfxDeviceCreationHook(&CreateDeviceHook);
    InstallNativePluginHooks(dataPath);
    s_EngineReady = false;

    // Each step runs only if the one before succeeded; the first failure prints its line and
    // returns false without undoing earlier steps.
    if (!s_Engine.startScripting(managedPath))
    {
        ConsolePrintf("   mono intialization failed\n");
        return false;
    }
    if (!s_Engine.initEngineNoGraphics(dataPath, bundlePath))
    {
        ConsolePrintf("   engine intialization failed\n");
        return false;
    }
    // Between the two engine steps; it does nothing if the screen manager or player settings do
    // not exist yet.
    SetUpScreenManager();
    if (!s_Engine.initGfxDevice())
    {
        ConsolePrintf("   gfx device intialization failed\n");
        return false;
    }
    if (!s_Engine.initEngineGraphics())
    {
        ConsolePrintf("   gfx intialization failed\n");
        return false;
    }
    s_Engine.initializeInput();
    return true;
}

void PlayerRunLoopPreparation()
{
    s_Engine.loadFirstScene();
    // Frame statistics start timing only after the first scene has loaded.
    if (GfxDevice* device = GfxDeviceInstance())
        device->BeginFrameStats();
    s_EngineReady = true;
}

bool IsPlayerEngineReady()
{
    return s_EngineReady;
}

PlayerFrameResult PlayerFrameStep()
{
    // Any state other than running skips both the loop and the quit check.
    if (s_Engine.getPause() != kPlayerRunning)
        return kPlayerFrameSkipped;
    s_Engine.playerLoop();
    // Quit is checked after the frame runs, so the frame in which a script asks to quit still
    // completes before clean-up.
    if (!s_Engine.quitRequested())
        return kPlayerFrameRan;
    PlayerQuit();
    return kPlayerFrameQuit;
}

void PlayerSampleInput()
{
    // Paused frames leave the last frame's touches unaged until running resumes.
    if (s_Engine.getPause() == kPlayerRunning)
        AdvanceInputFrame();
}

void PlayerPause(bool pause)
{
    s_Engine.setPause(pause ? kPlayerPaused : kPlayerRunning);
    s_Engine.syncPreferences();
}

void PlayerQuit()
{
    s_Engine.cleanup(true, true);
}

void PlayerTouches(const PlatformTouchList& changed, const PlatformTouchList& all)
{
    // A touch that begins on one of the device's views belongs to it until it ends.
    for (const PlatformTouch& touch : changed)
        if (touch.phase == kTouchBegan && DeviceViewsHit(touch.x, touch.y))
            s_ViewTouches.push_back(touch.identity);
    // With no touch owned by a view, both lists pass to the engine unfiltered.
    if (s_ViewTouches.empty())
    {
        ProcessTouches(changed, all);
        return;
    }
    // Matched by identity pointer; a view's touch is left out of both engine lists in every phase,
    // including the one that ends it.
    const auto onView = [](const PlatformTouch& touch)
    { return std::find(s_ViewTouches.begin(), s_ViewTouches.end(), touch.identity) != s_ViewTouches.end(); };
    PlatformTouchList engineChanged, engineAll;
    for (const PlatformTouch& touch : changed)
        if (!onView(touch))
            engineChanged.push_back(touch);
    for (const PlatformTouch& touch : all)
        if (!onView(touch))
            engineAll.push_back(touch);
    for (const PlatformTouch& touch : changed)
        if (onView(touch) && (touch.phase == kTouchEnded || touch.phase == kTouchCanceled))
        {
            // onView just matched this identity, so the find succeeds. A tap reaches the views
            // only when the touch ends, not when it is cancelled, and it uses the end position.
            s_ViewTouches.erase(std::find(s_ViewTouches.begin(), s_ViewTouches.end(), touch.identity));
            if (touch.phase == kTouchEnded)
                DeviceViewsTap(touch.x, touch.y);
        }
    // The engine gets the remaining touches even when filtering leaves the changed list empty.
    ProcessTouches(engineChanged, engineAll);
}

void PlayerAccelerometer(float x, float y, float z, double timestamp)
{
    AddAccelerationSample(x, y, z, timestamp);
}

void PlayerDidReceiveLocalNotification(const LocalNotification& notification)
{
    AddLocalNotification(notification);
}

void PlayerDidReceiveRemoteNotification(const ServiceVariant& notification)
{
    AddRemoteNotification(notification);
}

void PlayerDidRegisterForRemoteNotifications(const std::vector<UInt8>& deviceToken)
{
    SetDeviceToken(deviceToken);
}

void PlayerDidFailToRegisterForRemoteNotifications(const std::string* localizedDescription)
{
    SetRemoteNotificationError(localizedDescription);
}

int InterfaceOrientationToEngine(int orientation, int* mask)
{
    int engine = 1, bit = 1;
    if (orientation == 3 || orientation == 4)
    {
        engine = orientation;
        bit = orientation == 3 ? 4 : 8;
    }
    else if (orientation == 2)
    {
        engine = 2;
        bit = 2;
    }
    // A null mask only skips writing the bit.
    if (mask != nullptr)
        *mask = bit;
    return engine;
}

int PlayerGetRequestedOrientation()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetRequestedOrientation() : 0;
}

void PlayerSetOrientation(int orientation)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetOrientation(orientation);
}

bool PlayerOrientationAllowed(int mask)
{
    ScreenManager* screen = GetScreenManagerPtr();
    // False with no screen manager or a zero mask; otherwise true when any requested bit is in the
    // autorotation mask.
    return screen != nullptr && (screen->GetAutorotationMask() & mask) != 0;
}

int PlayerGetAccelerometerFrequency()
{
    // Each query in this group answers its literal default while the player settings are missing.
    return Setting(&PlayerSettings::accelerometerFrequency, 60);
}

int PlayerGetActivityIndicatorStyle()
{
    return Setting(&PlayerSettings::iosShowActivityIndicatorOnLoading, -1);
}

bool PlayerGetUseOSAutorotation()
{
    return Setting(&PlayerSettings::useOSAutorotation, true);
}

bool PlayerGetUse32BitDisplayBuffer()
{
    return Setting(&PlayerSettings::use32BitDisplayBuffer, false);
}

int PlayerGetTargetResolution()
{
    return Setting(&PlayerSettings::targetResolution, 0);
}

int StartupTargetFrameRate(int scriptRate)
{
    // For example, 45 is kept, 120 gives 60 and -1 gives 30.
    if (scriptRate <= 0)
        return 30;
    return scriptRate >= 60 ? 60 : scriptRate;
}

int GetStartupTargetFrameRate()
{
    return StartupTargetFrameRate(s_Engine.getTargetFrameRate());
}

int PlayerGetAntialiasingLevel(int defaultLevel)
{
    // Quality settings are read only once the engine is ready; a level of 8 answers 4 and -1
    // answers 0.
    if (!s_EngineReady)
        return defaultLevel;
    QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr)
        return defaultLevel;
    const int level = quality->GetCurrent().antiAliasing;
    return level < 0 ? 0 : (level > 4 ? 4 : level);
}

bool PlayerIsRenderingAPISupported(int api)
{
    // Matches CreateDeviceHook, which makes a device only for API 1.
    return api == 1;
}

void PlayerSetContentScale(float scale)
{
    s_ContentScale = scale;
}

float PlayerGetContentScale()
{
    return s_ContentScale;
}

void PlayerGLFinish()
{
    // Does nothing before a graphics device exists.
    if (GfxDevice* device = GfxDeviceInstance())
        device->Finish();
}

bool PlayerHasGLExtension(const char* name)
{
    return HasGLExtension(name);
}

bool PlayerIsScreenshotPending()
{
    return IsScreenshotPending();
}

void PlayerCaptureScreenshot()
{
    CapturePendingScreenshot();
}
