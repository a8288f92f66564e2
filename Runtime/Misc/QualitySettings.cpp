/*
 * Keeps the list of quality levels and the index of the current one. It applies the current level
 * to anisotropic filtering, the master texture limit and the LOD settings. Six built-in levels
 * serve as defaults. After loading, every field is clamped into range, a stored player preference
 * may pick the current level, and the choice is applied. The remap pass skips all fields of its
 * own.
 */
#include "Runtime/Misc/QualitySettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Misc/PlayerPrefs.h"

namespace
{
// Every built-in level gets shadow projection 1 and maximum LOD level 0.
QualitySetting MakeLevel(const char* name, int pixelLights, int shadows, int shadowResolution, int cascades,
                         float shadowDistance, int blendWeights, int textureQuality, int aniso, int antiAliasing,
                         int vSync, bool softParticles, bool softVegetation, float lodBias)
{
    QualitySetting level;
    level.name = name;
    level.pixelLightCount = pixelLights;
    level.shadows = shadows;
    level.shadowResolution = shadowResolution;
    level.shadowProjection = 1;
    level.shadowCascades = cascades;
    level.shadowDistance = shadowDistance;
    level.blendWeights = blendWeights;
    level.textureQuality = textureQuality;
    level.anisotropicTextures = aniso;
    level.antiAliasing = antiAliasing;
    level.vSyncCount = vSync;
    level.softParticles = softParticles;
    level.softVegetation = softVegetation;
    level.lodBias = lodBias;
    level.maximumLODLevel = 0;
    return level;
}

std::vector<QualitySetting> DefaultLevels()
{
    // Arguments run: name, pixel lights, shadows, shadow resolution, cascades, shadow distance,
    // blend weights, texture quality, anisotropic, anti-aliasing, vSync, soft particles, soft
    // vegetation, LOD bias. Index 3, Good, is the default current level and the fallback for an
    // empty list.
    return {
        MakeLevel("Fastest", 0, 0, 0, 1, 15, 1, 1, 0, 0, 0, false, false, 0.3f),
        MakeLevel("Fast", 0, 0, 0, 1, 20, 2, 0, 0, 0, 0, false, false, 0.4f),
        MakeLevel("Simple", 1, 1, 0, 1, 20, 2, 0, 1, 0, 0, false, false, 0.7f),
        MakeLevel("Good", 2, 2, 1, 2, 40, 2, 0, 1, 0, 1, false, true, 1.0f),
        MakeLevel("Beautiful", 3, 2, 2, 2, 70, 4, 0, 2, 2, 1, true, true, 1.5f),
        MakeLevel("Fantastic", 4, 2, 2, 4, 150, 4, 0, 2, 2, 1, true, true, 2.0f),
    };
}

// 1, 2 or 4.
int ClampOneTwoFour(int value)
{
    // Example: 0 gives 1, 3 gives 2, 8 gives 4.
    if (value <= 1)
        return 1;
    if (value >= 4)
        return 4;
    return 2;
}
} // namespace

template <class TransferFunction> void QualitySetting::Transfer(TransferFunction& transfer)
{
    // Fields are transferred in this order. The Align after the two bools makes vSyncCount start
    // aligned.
    transfer.SetVersion(2);
    transfer.Transfer(name, "name", kScriptField);
    transfer.Transfer(pixelLightCount, "pixelLightCount", kScriptField);
    transfer.Transfer(shadows, "shadows", kScriptField);
    transfer.Transfer(shadowResolution, "shadowResolution", kScriptField);
    transfer.Transfer(shadowProjection, "shadowProjection", kScriptField);
    transfer.Transfer(shadowCascades, "shadowCascades", kScriptField);
    transfer.Transfer(shadowDistance, "shadowDistance", kScriptField);
    transfer.Transfer(blendWeights, "blendWeights", kScriptField);
    transfer.Transfer(textureQuality, "textureQuality", kScriptField);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kScriptField);
    transfer.Transfer(antiAliasing, "antiAliasing", kScriptField);
    transfer.Transfer(softParticles, "softParticles", kScriptField);
    transfer.Transfer(softVegetation, "softVegetation", kScriptField | kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", kScriptField);
    transfer.Transfer(lodBias, "lodBias", kScriptField);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kScriptField);
    transfer.Align();
}

QualitySettings::QualitySettings(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

template <class TransferFunction> void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    // None of these fields holds an object reference, so a remap pass has nothing to visit past
    // the base class.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kScriptField);
    transfer.Transfer(m_QualitySettings, "m_QualitySettings", kScriptField);
    TRANSFER(m_StrippedMaximumLODLevel);
}
IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)
IMPLEMENT_OBJECT_CLASS(QualitySettings)

void QualitySettings::ResetToDefaults()
{
    m_QualitySettings = DefaultLevels();
    // Index 3 of the defaults, Good.
    m_CurrentQuality = 3;
}

void QualitySettings::CheckConsistency()
{
    // After this refill the list is never empty, so the current-level clamp below has a valid
    // range.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(DefaultLevels()[3]);
    for (QualitySetting& level : m_QualitySettings)
    {
        level.pixelLightCount = std::max(level.pixelLightCount, 0);
        level.shadows = std::clamp(level.shadows, 0, 2);
        level.shadowResolution = std::clamp(level.shadowResolution, 0, 3);
        level.shadowProjection = std::clamp(level.shadowProjection, 0, 1);
        level.shadowCascades = ClampOneTwoFour(level.shadowCascades);
        level.shadowDistance = std::max(level.shadowDistance, 0.0f);
        level.blendWeights = ClampOneTwoFour(level.blendWeights);
        level.textureQuality = std::clamp(level.textureQuality, 0, 3);
        level.anisotropicTextures = std::clamp(level.anisotropicTextures, 0, 3);
        // Rounds down to 0, 2, 4 or 8: 1 becomes 0, 3 becomes 2, 6 becomes 4, 16 becomes 8.
        if (level.antiAliasing <= 1)
            level.antiAliasing = 0;
        else if (level.antiAliasing < 4)
            level.antiAliasing = 2;
        else if (level.antiAliasing < 8)
            level.antiAliasing = 4;
        else
            level.antiAliasing = 8;
        level.vSyncCount = std::clamp(level.vSyncCount, 0, 2);
        // The negated comparison turns NaN as well as negative values into 0.
        if (!(level.lodBias > 0.0f))
            level.lodBias = 0.0f;
        level.maximumLODLevel = std::clamp(level.maximumLODLevel, 0, 7);
    }
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, GetLevelCount() - 1);
}

void QualitySettings::OnAfterLoad(int)
{
    CheckConsistency();
    // A stored preference overrides the loaded current level; it may be out of range, hence the
    // clamp.
    int chosen = PlayerPrefs::GetInt("VezudGraphicsQuality", m_CurrentQuality);
    m_CurrentQuality = std::clamp(chosen, 0, GetLevelCount() - 1);
    ApplySettings();
}

void QualitySettings::ApplySettings()
{
    // Skips applying when the list has no levels.
    if (m_QualitySettings.empty())
        return;
    const QualitySetting& level = GetCurrent();
    Texture::SetAnisotropicFilteringMode(level.anisotropicTextures);
    Texture::SetMasterTextureLimit(level.textureQuality, true);
    // The stripped maximum LOD level acts as a floor: the larger of it and the level's own value
    // wins.
    SetLODSettings(level.lodBias, std::max(level.maximumLODLevel, m_StrippedMaximumLODLevel));
}

void QualitySettings::SetLODSettings(float bias, int maximumLevel)
{
    GetLODGroupManager().SetLODSettings(bias, maximumLevel);
}

QualitySettings* GetQualitySettingsPtr()
{
    return static_cast<QualitySettings*>(ManagerAtIndex(ManagerContext::kQualitySettings));
}

QualitySettings& GetQualitySettings()
{
    // Dereferences without a check, so the quality settings manager must exist.
    return *GetQualitySettingsPtr();
}
