// The engine side of the main loop: engine start with and without graphics, the first scene, one frame per
// PlayerLoop call, level files by index or name, level completion, pause and quit.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Runtime/Utilities/Types.h"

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
// Called when a single (non-additive) level load is integrated: the previous level goes (objects kept across
// loads stay), the new one is taken over and "OnLevelWasLoaded" is sent.
void PlayerLevelCompleted(int levelIndex, const std::string& levelPath, const std::vector<SInt32>& levelManagers);
// Queues a level load by index (name empty) or by name (index -1); null, with the level error logged, when the
// level is not in the build. The operation carries the caller's reference.
class PreloadLevelOperation;
PreloadLevelOperation* PlayerLoadLevelAsync(const std::string& levelName, int levelIndex, bool additive,
                                            bool mustCompleteNextFrame);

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

// The script message queue's delivery, run once per frame after the skinned meshes; none by default.
void SetPlayerScriptMessageDelivery(void (*deliver)());
// The objects kept across level loads, by instance ID.
const std::set<SInt32>& PlayerGetDontDestroyOnLoadObjects();
// True until the first frame has presented at once and rendered a second time.
bool PlayerIsPresentPending();
