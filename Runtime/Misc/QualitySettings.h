#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// One graphics quality level.
struct QualitySetting
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(QualitySetting)
    std::string name;
    int pixelLightCount = 0;
    int shadows = 0;
    int shadowResolution = 0;
    int shadowProjection = 1;
    int shadowCascades = 1;
    float shadowDistance = 15.0f;
    int blendWeights = 1;
    int textureQuality = 0;
    int anisotropicTextures = 0;
    int antiAliasing = 0;
    int vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    float lodBias = 1.0f;
    int maximumLODLevel = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The project's quality levels and the current one; validated after loading, the current level applied.
class QualitySettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager, 47, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    QualitySettings(MemoryLabel label, ObjectCreationMode mode);

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void OnAfterLoad(int mode) override;
    // The current level's global switches: anisotropic filtering, texture quality, level-of-detail bias.
    void ApplySettings();
    // The LOD group manager's bias and maximum level.
    static void SetLODSettings(float bias, int maximumLevel);

    const QualitySetting& GetCurrent() const { return m_QualitySettings[size_t(m_CurrentQuality)]; }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    int GetLevelCount() const { return int(m_QualitySettings.size()); }
    const QualitySetting& GetLevel(int index) const { return m_QualitySettings[size_t(index)]; }
    float GetShadowDistance() const { return GetCurrent().shadowDistance; }

    std::vector<QualitySetting> m_QualitySettings;
    int m_StrippedMaximumLODLevel = 0;
    int m_CurrentQuality = 0;
};

QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsPtr();
