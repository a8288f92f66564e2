#pragma once

// What the player hands the native plug-ins: the script message queue, the game service behind the engine's back
// end, the web view, the standard screens, the language, the folders and the preferences.
void InstallNativePluginHooks();
// The web view the device-services plug-in opened (null when none); main thread.
class WebViewController;
WebViewController* GetPluginWebView();
