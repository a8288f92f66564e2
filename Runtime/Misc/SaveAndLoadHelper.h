#pragma once

#include <string>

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
