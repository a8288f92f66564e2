#pragma once

#include <set>
#include <string>
#include <vector>

#include "Runtime/Utilities/Types.h"

// Engine core start-up without graphics, and engine shutdown.
bool InitializeEngineCore();
// The start with graphics, as far as the scene needs it: the class initialisers run, then the message-handler
// table is built from the handlers they registered.
bool InitializeEngineGraphics();
// Every object deleted in instance-ID order, then the class clean-ups and the message names (tests and tools
// whose scenes need not be consistent); the player shuts down through ShutdownEngine.
void CleanupEngine();
class AssetBundle;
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
// The same, sparing the game objects whose instance IDs are kept (objects kept across level loads).
void DestroySceneObjects(const std::set<SInt32>& kept);
// The objects in memory that the kept objects reach through any of their references, the kept ones included.
void CollectKeptObjects(const std::set<SInt32>& keptRoots, std::set<SInt32>& kept);
// The level's loaded objects are entered and awoken; the level's stream is closed between the two.
void AwakeLoadedLevelObjects(const std::string& levelFile);
// The main-thread end of a level that replaces the current one: managers installed, objects awoken, unused
// assets unloaded, then the per-level resets.
void IntegrateLoadedLevel(const std::string& levelFile, const std::vector<SInt32>& managerIDs);
// The main-thread end of a level added to the current one; its lightmap settings are merged and destroyed.
void IntegrateAdditiveLevel(const std::string& levelFile, const std::vector<SInt32>* loadedObjectIDs);
// Shutdown: every object destroyed, game objects first, the managers last (from the last context index).
void DestroyAllObjects();
// The player's final shutdown: DestroyAllObjects, then the screen, the class clean-ups and the message names.
void ShutdownEngine();
// The scripting host's full collection of the managed heap, run after a level load; none by default.
void SetManagedHeapCollection(void (*collect)());
// Every object of the file that is in memory is deleted, then the file's mappings are forgotten.
void UnloadFileObjects(const std::string& path);

class AssetBundle;
// Destroys the objects of the bundle's files that are in memory (or, without the flag, leaves them in memory
// cut loose from their files), then the bundle, then closes the files.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects);
