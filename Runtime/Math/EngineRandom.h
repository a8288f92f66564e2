#pragma once

#include "Runtime/Math/Xorshift128Random.h"

// The engine's shared generators: index 0 is the process-wide one, 1 to 4 belong to the particle code. Each is
// seeded with its index plus 1 when the program starts and again when a level completes loading.
constexpr int kEngineRandomGeneratorCount = 5;
Xorshift128Random& GetEngineRandomGenerator(int index);
void SeedEngineRandomGenerators();

// The generator behind the scripting Random calls: seeded from the wall clock (seconds) when the program starts,
// or with a fixed seed by the player's command line so that runs repeat. Main thread only.
Xorshift128Random& GetScriptingRandomGenerator();
