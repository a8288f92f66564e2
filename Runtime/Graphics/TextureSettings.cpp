#include "Runtime/Graphics/TextureSettings.h"

namespace
{
int g_AnisoMode = 1;
int g_MipLimit = 0;
float g_LODBias = 1.0f;
int g_LODMaximumLevel = 0;
} // namespace

void SetGlobalAnisoMode(int mode)
{
    g_AnisoMode = mode;
}
int GetGlobalAnisoMode()
{
    return g_AnisoMode;
}
void SetGlobalTextureMipLimit(int limit)
{
    g_MipLimit = limit;
}
int GetGlobalTextureMipLimit()
{
    return g_MipLimit;
}
void SetLODSettings(float bias, int maximumLevel)
{
    g_LODBias = bias;
    g_LODMaximumLevel = maximumLevel;
}
float GetLODBias()
{
    return g_LODBias;
}
int GetLODMaximumLevel()
{
    return g_LODMaximumLevel;
}
