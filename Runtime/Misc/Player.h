// The engine side of the main loop: engine start with and without graphics, the first scene, one frame per
// PlayerLoop call, level files by index or name, level completion, pause and quit.
#pragma once

#include <string>
#include <vector>

class Object;

enum PlayerPauseState
{
    kPlayerRunning = 0,
    kPlayerPausedSilently = 1,
    kPlayerPaused = 2
};

bool PlayerInitEngineNoGraphics(const std::string& dataPath, const std::string& bundlePath);
bool PlayerInitEngineGraphics();
void LoadFirstScene();
bool PlayerLoop(bool batchMode = false, bool performRendering = true);

bool GetLevelFiles(const std::string& levelName, int levelIndex, std::string& levelFile, std::string& sharedAssetsFile,
                   int& outIndex);
// Called when a single (non-additive) level load is integrated.
void PlayerLevelCompleted(int levelIndex, const std::vector<int>& loadedObjects);

void SetPlayerPause(int state);
int GetPlayerPause();
bool PlayerCleanup(bool cleanupEngine, bool forced);
bool PlayerNotifyQuit(bool forced);

int GetTargetFrameRate();
void SetTargetFrameRate(int rate);
int GetFrameWaitRate();

void PlayerDontDestroyOnLoad(Object* object);
void PlayerDontDestroyOnLoadWhilePlaying(Object* object);

int PlayerGetLoadedLevel();
std::string PlayerGetLoadedLevelName();
int PlayerGetLevelCount();
bool PlayerIsLoadingLevel();

bool PlayerGetRunInBackground();
void PlayerSetRunInBackground(bool run);

void PlayerLoadingWait();

// With a path set, every PlayerLoop appends the names of its steps, one per line, to that file (empty: off).
void SetPlayerLoopTraceFile(const std::string& path);

// The shell's hooks the loop reaches: presenting a frame and the display link's interval.
struct PlayerShellHooks
{
    void (*presentFrame)() = nullptr;
    void (*setFrameInterval)(int rate) = nullptr;
};
void SetPlayerShellHooks(const PlayerShellHooks& hooks);
