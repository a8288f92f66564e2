#include "Runtime/Graphics/TextureSettings.h"

namespace
{
int g_AnisoMode = 1;
int g_MipLimit = 0;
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
