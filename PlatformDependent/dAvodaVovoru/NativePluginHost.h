#pragma once

#include <string>

// What the player hands the native plug-ins: the script message queue, the game service behind the engine's back
// end, the web view, the standard screens, the language, the folders and the preferences.
// The data folder holds the localized strings and the game service's definitions.
void InstallNativePluginHooks(const std::string& dataPath);
// The web view the device-services plug-in opened (null when none); main thread.
class WebViewController;
WebViewController* GetPluginWebView();
