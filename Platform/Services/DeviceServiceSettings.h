#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Services/CameraCapture.h"
#include "Platform/Services/GameService.h"
#include "Platform/Services/ServiceVariant.h"

// What the local device-service stand-ins answer. Each stand-in has its defaults here; tests change them through
// GetDeviceServiceSettings, the player reads them from a JSON file (LoadDeviceServiceSettings).

struct URLOpeningSettings
{
    std::string launcher = "xdg-open"; // a path, or a name looked up on PATH
    bool headless = false;             // no desktop to open addresses on: only logged
};

// A local notification the device fires after a delay, counted from when the schedule starts.
struct ScheduledLocalNotification
{
    double fireAfterSeconds = 0;
    std::string alertBody;
    std::string alertAction;
    std::string soundName;
    int32_t badgeNumber = 0;
    ServiceVariant userInfo;
};

struct NotificationSettings
{
    std::vector<ScheduledLocalNotification> localNotifications;
    // Remote notifications the application is launched with.
    std::vector<ServiceVariant> remoteNotifications;
    // The token remote registration produces, or the registration's failure (description empty: none given).
    bool hasDeviceToken = false;
    std::vector<uint8_t> deviceToken;
    bool registrationFails = false;
    std::string registrationError;
};

// Advertising banners: where the ad comes from and how the device's ad framework behaves.
struct AdSettings
{
    std::string sourceURL;      // the ad, a PNG over http or https; empty: no source, every load fails
    double timeoutSeconds = 10; // a load gives up after this long
    double actionSeconds = 1;   // a banner's action ends after this long; below 0 only a call ends it
    // The content-size identifiers the system has: 2 the portrait and landscape pair, 1 only the 320x50 and
    // 480x32 pair, 0 none.
    int identifiers = 2;
};

// The dialogs and pickers of the native plug-ins, answered without a user; and what they were asked to show.
struct PluginSettings
{
    bool alertPressesOther = false; // an alert with two buttons: the other button, else the cancel one
    bool promptCancels = false;
    std::vector<std::string> promptTexts{"Player"}; // the texts typed into a prompt's fields
    bool photoPicked = false;                       // the photo prompt saves a photo, else it is cancelled
    std::string pushServiceError;                   // empty: the push service registers the token
    int32_t enabledNotificationTypes = 7;
    // Recorded by the plug-ins.
    bool activityViewShown = false;
    int reviewPrompts = 0;
    bool completionBanners = false;
};

struct DeviceServiceSettings
{
    URLOpeningSettings urlOpening;
    NotificationSettings notifications;
    CameraSettings camera;
    AdSettings ads;
    GameServiceSettings gameService;
    PluginSettings plugins;
};

DeviceServiceSettings& GetDeviceServiceSettings();
// Back to the defaults.
void ResetDeviceServiceSettings();

// Reads a JSON object over the defaults:
//   { "urlOpening": { "launcher": "xdg-open" },
//     "notifications": { "local": [ { "after": 2, "body": "...", "action": "...", "sound": "...", "badge": 1,
//                                     "userInfo": { ... } } ],
//                        "remote": [ { "aps": { "alert": "..." } } ],
//                        "deviceToken": "hex digits", "registrationError": "description" },
//     "camera": { "available": true, "devices": [ { "name": "Camera", "front": false } ],
//                 "presets": [0, 1, 2, 3], "delivers": true, "frameWidth": 0, "frameHeight": 0 } }
//     "ads": { "source": "https://...", "timeout": 10, "actionSeconds": 1, "identifiers": 2 },
//     "gameService": { "authentication": "succeeds" | "refused" | "never", "playerID": "...", "alias": "...",
//                      "underage": false, "latency": 0.1, "available": true, "systemVersion": "5.0",
//                      "fail": { "domain": "...", "code": 1, "description": "..." } },
//     "plugins": { "alertPressesOther": false, "promptCancels": false, "promptTexts": ["a", "b"],
//                  "photoPicked": false, "pushServiceError": "...", "enabledNotificationTypes": 7 } }
// ("presets": the session presets accepted, by entry.)
// Unknown keys and values of the wrong kind are refused: false with the reason, and the settings stay as they were.
bool LoadDeviceServiceSettings(const std::string& json, std::string& error);
bool LoadDeviceServiceSettingsFile(const std::string& path, std::string& error);
