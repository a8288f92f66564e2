/*
 * Keeps a texture's sampling settings in range, works out the anisotropy the device receives from
 * them and from the anisotropy limits shared by all textures, and sends the result to the current
 * device.
 */
#include "Runtime/Graphics/TextureSettings.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The anisotropy limits shared by every texture's settings; SetAnisoLimits changes them for all.
int g_UserMinAniso = 1;
int g_UserMaxAniso = 16;
} // namespace

void GLTextureSettings::CheckConsistency()
{
    // Out-of-range values are pulled to the nearest end: a filter mode of 5 becomes 2.
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

int GLTextureSettings::EffectiveAnisotropy() const
{
    // Point filtering or a zero level turns anisotropy off. Otherwise the request is raised to the
    // minimum or cut to the maximum: 20 under the default limits gives 16.
    if (m_Aniso == 0 || m_FilterMode == kTexFilterNearest)
        return 1;
    if (m_Aniso < g_UserMinAniso)
        return g_UserMinAniso;
    return std::min(m_Aniso, g_UserMaxAniso);
}

void GLTextureSettings::Apply(int textureID, int dimension, bool hasMipChain, int) const
{
    // The device samples every texture alike whatever its colour space.
    if (GfxDevice* device = GfxDeviceInstance())
        device->SetTextureParams(textureID, dimension, m_FilterMode, m_WrapMode, EffectiveAnisotropy(), hasMipChain);
}

void GLTextureSettings::SetAnisoLimits(int minimum, int maximum)
{
    // The values are stored before the checks, so out-of-range limits are only logged, not
    // refused.
    g_UserMinAniso = minimum;
    g_UserMaxAniso = maximum;
    if (minimum <= 0)
        VEZUD_LOG_AT("gUserMinAniso < 1", LogMode::kAssert, 0);
    if (maximum > 16)
        VEZUD_LOG_AT("gUserMaxAniso > 16", LogMode::kAssert, 0);
}

void GLTextureSettings::GetAnisoLimits(int& minimum, int& maximum)
{
    minimum = g_UserMinAniso;
    maximum = g_UserMaxAniso;
}
