/*
 * Gives native plugins one table of engine entry points: messaging, the game service, a web view,
 * the game-service screens, the language, the data, persistent and cache paths, and string
 * preferences. The table is installed together with the data path it hands back.
 */
#include "PlatformDependent/dAvodaVovoru/NativePluginHost.h"

#include <memory>

#include "Platform/Services/DeviceServiceSettings.h"
#include "Platform/Services/NativePlugins.h"
#include "PlatformDependent/dAvodaVovoru/GameCenter.h"
#include "PlatformDependent/dAvodaVovoru/WebViewController.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/ScriptMessageQueue.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Utilities/File.h"

namespace
{
std::string s_DataPath;

std::unique_ptr<WebViewController>& WebView()
{
    static std::unique_ptr<WebViewController> view;
    return view;
}

// Aggregate initialization fills NativePluginHooks in field order, so these entries must keep that
// order.
const NativePluginHooks kHooks = {
    &VezudSendMessage,
    &GameCenter::GetService,
    [](const char* url)
    {
        // The first URL creates the web view, and later URLs reuse it.
        if (WebView() == nullptr)
            WebView().reset(new WebViewController);
        WebView()->Load(url);
    },
    [](int screen)
    {
        // Screen 1 opens the leaderboard UI; every other value opens achievements.
        if (screen == 1)
            GameCenter::ShowLeaderboardUI();
        else
            GameCenter::ShowAchievementsUI();
    },
    &GetPreferredLanguageCode,
    []() { return s_DataPath; },
    &GetPersistentDataPath,
    &GetTemporaryCachePath,
    [](const std::string& key) { return PlayerPrefs::GetString(key); },
    [](const std::string& key, const std::string& value) { PlayerPrefs::SetString(key, value); },
};
} // namespace

void InstallNativePluginHooks(const std::string& dataPath)
{
    // The path is stored before the hooks go in, so the data-path hook never returns it empty.
    s_DataPath = dataPath;
    std::string& definitions = GetDeviceServiceSettings().gameService.definitionsPath;
    // A definitions path that is already set wins. The bundled file is used only when it exists.
    if (definitions.empty() && FileExists(dataPath + "/GameService/GameService.json"))
        definitions = dataPath + "/GameService/GameService.json";
    SetNativePluginHooks(&kHooks);
}

WebViewController* GetPluginWebView()
{
    return WebView().get();
}
