#pragma once

#include <string>
#include <vector>

#include "Runtime/Utilities/Types.h"

// Engine core start-up without graphics, and engine shutdown.
bool InitializeEngineCore();
// The start with graphics, as far as the scene needs it: the class initialisers run, then the message-handler
// table is built from the handlers they registered.
bool InitializeEngineGraphics();
void CleanupEngine();
class GameManager;

// The start-up managers (player settings, input, build settings, render manager, quality settings) from the
// main data, at path ID = context index + 1; the error text, empty on success.
std::string PreloadGlobalManagers(const char* dataFile);
// Every global manager from the main data; an absent one gets a default manager. The error text, empty on
// success.
std::string PlayerLoadGlobalManagers(const char* dataFile);
// Refills the context from the live managers; lists missing or duplicated global managers.
std::string ValidateManagerContext();
// Produced, reset to defaults, after-load mode 0, named after its class.
GameManager* CreateDefaultManager(int classID);
// Fills the context from the live managers after a load; duplicates are reported, missing ones made.
void RebuildManagerContext(const std::vector<SInt32>& managerIDs);
// The main data's objects are loaded: level managers replaced, the context rebuilt, the loaded objects
// integrated, the stream closed, then the physics, delayed calls and quality level are brought up to date.
void IntegrateMainDataLevel(const char* dataFile, const std::vector<SInt32>& managerIDs);
// Before a new scene replaces the current one: the scene's game objects and the level managers go.
void DestroySceneObjects();
// Every object of the file that is in memory is deleted, then the file's mappings are forgotten.
void UnloadFileObjects(const std::string& path);

class AssetBundle;
// Stops and restarts the loading thread around a bundle unload; the preload manager installs them.
struct PreloadingLockHooks
{
    void (*lock)();
    void (*unlock)();
};
void SetPreloadingLockHooks(const PreloadingLockHooks* hooks);
// Destroys the objects of the bundle's files that are in memory (or, without the flag, leaves them in memory
// cut loose from their files), then the bundle, then closes the files.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects);
