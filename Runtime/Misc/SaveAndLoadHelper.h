#pragma once

// Engine core start-up without graphics, and engine shutdown.
bool InitializeEngineCore();
// The start with graphics, as far as the scene needs it: the class initialisers run, then the message-handler
// table is built from the handlers they registered.
bool InitializeEngineGraphics();
void CleanupEngine();
