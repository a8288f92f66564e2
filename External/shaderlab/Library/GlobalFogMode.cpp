/*
 * Keeps the global fog mode in one file-local integer, reached only through the two accessors.
 */
#include "External/shaderlab/Library/GlobalFogMode.h"

namespace ShaderLab
{
namespace
{
int g_GlobalFogMode = 0;
}

int GetGlobalFogMode()
{
    return g_GlobalFogMode;
}

void SetGlobalFogMode(int mode)
{
    g_GlobalFogMode = mode;
}
} // namespace ShaderLab
