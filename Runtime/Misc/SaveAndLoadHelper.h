#pragma once

// Engine core start-up without graphics, and engine shutdown.
bool InitializeEngineCore();
// The start with graphics, as far as the scene needs it: the class initialisers run, then the message-handler
// table is built from the handlers they registered.
bool InitializeEngineGraphics();
void CleanupEngine();
// Reads the global managers from the main data file at path IDs context index + 1; a missing optional manager
// gets a default-initialised one. False, with the message logged, when a manager cannot be read.
bool PlayerLoadGlobalManagers(const char* mainDataPath);
