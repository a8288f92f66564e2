// Internal calls of VezudEngine.QualitySettings.

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
int QualitySettings_get_anisotropicFiltering()
{
    // Reads a global mode kept on Texture; no object is involved.
    return Texture::GetAnisotropicFilteringMode();
}

void QualitySettings_set_anisotropicFiltering(int mode)
{
    // The mode is passed on without a range check.
    Texture::SetAnisotropicFilteringMode(mode);
}

int QualitySettings_get_activeColorSpace()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    // 0 when no player settings exist.
    return settings != nullptr ? settings->GetActiveColorSpace() : 0;
}
} // namespace

void RegisterQualitySettingsBindings()
{
    VEZUD_BIND_INTERNAL_CALL(QualitySettings, get_anisotropicFiltering);
    VEZUD_BIND_INTERNAL_CALL(QualitySettings, set_anisotropicFiltering);
    VEZUD_BIND_INTERNAL_CALL(QualitySettings, get_activeColorSpace);
}
