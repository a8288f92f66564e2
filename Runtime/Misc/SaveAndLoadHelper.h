#pragma once

// Engine core start-up without graphics, and engine shutdown.
bool InitializeEngineCore();
void CleanupEngine();
