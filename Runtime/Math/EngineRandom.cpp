/*
 * Holds the five shared engine generators and the scripting generator. Each engine generator is
 * seeded with its index plus 1, both at construction and in SeedEngineRandomGenerators.
 */
#include "Runtime/Math/EngineRandom.h"

#include <ctime>

namespace
{
Xorshift128Random s_EngineGenerators[kEngineRandomGeneratorCount] = {
    Xorshift128Random(1), Xorshift128Random(2), Xorshift128Random(3), Xorshift128Random(4), Xorshift128Random(5)};

Xorshift128Random s_ScriptingGenerator(static_cast<UInt32>(std::time(nullptr)));
} // namespace

Xorshift128Random& GetEngineRandomGenerator(int index)
{
    // An out-of-range index falls back to generator 0 instead of reading past the array.
    return s_EngineGenerators[index >= 0 && index < kEngineRandomGeneratorCount ? index : 0];
}

void SeedEngineRandomGenerators()
{
    for (int i = 0; i < kEngineRandomGeneratorCount; ++i)
        s_EngineGenerators[i].Seed(static_cast<UInt32>(i + 1));
}

Xorshift128Random& GetScriptingRandomGenerator()
{
    return s_ScriptingGenerator;
}
