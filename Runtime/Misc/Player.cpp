#include "Runtime/Misc/Player.h"

#include <chrono>
#include <thread>

// First cut: the state and the simple queries; the engine start, the loop and the level loads grow here.
namespace
{
int g_PauseState = kPlayerRunning;
int g_TargetFrameRate = -1;
PlayerShellHooks g_ShellHooks;
} // namespace

bool PlayerInitEngineNoGraphics(const std::string&, const std::string&)
{
    return false;
}

bool PlayerInitEngineGraphics()
{
    return false;
}

void LoadFirstScene() {}

bool PlayerLoop(bool, bool)
{
    return true;
}

bool GetLevelFiles(const std::string&, int, std::string& levelFile, std::string& sharedAssetsFile, int& outIndex)
{
    levelFile.clear();
    sharedAssetsFile.clear();
    outIndex = -1;
    return false;
}

void PlayerLevelCompleted(int, const std::vector<int>&) {}

void SetPlayerPause(int state)
{
    g_PauseState = state;
}

int GetPlayerPause()
{
    return g_PauseState;
}

bool PlayerCleanup(bool, bool)
{
    g_PauseState = kPlayerPaused;
    return true;
}

bool PlayerNotifyQuit(bool)
{
    return true;
}

int GetTargetFrameRate()
{
    return g_TargetFrameRate;
}

void SetTargetFrameRate(int rate)
{
    g_TargetFrameRate = rate;
    if (g_ShellHooks.setFrameInterval != nullptr)
        g_ShellHooks.setFrameInterval(rate);
}

int GetFrameWaitRate()
{
    return g_TargetFrameRate <= 0 ? 1000 : (g_TargetFrameRate > 1000 ? 1000 : g_TargetFrameRate);
}

void PlayerDontDestroyOnLoad(Object*) {}
void PlayerDontDestroyOnLoadWhilePlaying(Object*) {}

int PlayerGetLoadedLevel()
{
    return -1;
}

std::string PlayerGetLoadedLevelName()
{
    return std::string();
}

int PlayerGetLevelCount()
{
    return 0;
}

bool PlayerIsLoadingLevel()
{
    return false;
}

bool PlayerGetRunInBackground()
{
    return false;
}

void PlayerSetRunInBackground(bool) {}

void PlayerLoadingWait()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void SetPlayerShellHooks(const PlayerShellHooks& hooks)
{
    g_ShellHooks = hooks;
}

void SetPlayerLoopTraceFile(const std::string&) {}
