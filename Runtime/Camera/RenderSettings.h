#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Math/Color.h"

class Camera;
class Texture2D;
namespace Vezud
{
class Material;
}

// The scene-wide look of one level: fog, ambient light, the skybox material, halo and flare strength and the
// halo falloff texture; it owns the level's light manager. Fog and the halo texture reach the device when the
// settings load; the render loop sets the ambient before each draw. Main thread.
class RenderSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager, 104, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    RenderSettings(MemoryLabel label, ObjectCreationMode mode);
    ~RenderSettings() override;

    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;

    // The field rename, then the device's built-in textures.
    static void InitializeClass();
    static void CleanupClass();

    // The fog values into the device's built-in vectors and the scene fog mode (0 while fog is off).
    void ApplyFog();
    // "_HaloFalloff": the halo texture, or the built-in default.
    void ApplyHaloTexture();
    // The device's ambient: the ambient light in the active colour space, halved.
    void SetupAmbient() const;
    // 1 - exp(-(density * distance)^2) while fog is on, else 0.
    float CalcFogFactor(float distance) const;

    LightManager& GetLightManager() { return m_LightManager; }
    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    void SetAmbientLight(const ColorRGBAf& color) { m_AmbientLight = color; }
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    void SetFlareStrength(float strength) { m_FlareStrength = strength; }
    bool GetFog() const { return m_Fog; }
    void SetFog(bool fog) { m_Fog = fog; }
    int GetFogMode() const { return m_FogMode; }
    void SetFogMode(int mode) { m_FogMode = mode; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    void SetFogColor(const ColorRGBAf& color) { m_FogColor = color; }
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float density) { m_FogDensity = density; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    void SetLinearFog(float start, float end)
    {
        m_LinearFogStart = start;
        m_LinearFogEnd = end;
    }
    Vezud::Material* GetSkyboxMaterial() const;
    void SetSkyboxMaterial(Vezud::Material* material);
    void SetHaloStrength(float strength) { m_HaloStrength = strength; }

private:
    LightManager m_LightManager;
    ColorRGBAf m_AmbientLight;
    float m_HaloStrength;
    float m_FlareStrength;
    bool m_Fog;
    int m_FogMode;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    float m_FogDensity;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Vezud::Material> m_SkyboxMaterial;
};

// The render settings of the current level (manager index 19); null when the level has none.
RenderSettings* GetRenderSettingsPtr();

// Draws the sky of a camera with material: six quads for a six-pass shader, else the front quad with pass 0;
// far plane at infinity, the device's matrices restored afterwards.
void RenderSkybox(Vezud::Material* material, Camera& camera);
