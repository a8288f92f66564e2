#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/BitField.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class Flare;
class Texture;

enum LightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

enum LightRenderMode
{
    kLightRenderAuto = 0,
    kLightRenderImportant = 1,
    kLightRenderNotImportant = 2,
};

enum LightmappingMode
{
    kLightmappingRealtimeOnly = 0,
    kLightmappingAuto = 1,
    kLightmappingBakedOnly = 2,
};

// Shadow settings as stored; only the type is read when lights are ranked.
struct ShadowSettings
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(ShadowSettings)
    int m_Type = 0;
    int m_Resolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_Softness = 4.0f;
    float m_SoftnessFade = 1.0f;

    void Reset() { *this = ShadowSettings(); }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// What a light hands the device as one fixed-function light.
struct VertexLightData
{
    GfxVertexLight light;
    float range = 0.0f;
    int type = 0;
};

// A scene light: spot, directional, point or (baked only) area. Lit as a fixed-function vertex light chosen per
// renderer by the light manager; while enabled and active it is linked into the light list of the scene's
// render settings. It caches its transform's rigid world-to-local matrix and position, and its vertex-light
// record until a transform, colour or load change. Main thread.
class Light : public Behaviour
{
    DECLARE_OBJECT_CLASS(Light, Behaviour, 108, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    Light(MemoryLabel label, ObjectCreationMode mode);
    ~Light() override;

    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void InitializeClass();
    static void CleanupClass();

    // Final colour, spot values, halo and flare.
    void Precalc();
    // Fills the record when it is stale, then sets it as device light index.
    void SetupVertexLight(int index);
    const VertexLightData& GetVertexLightData();
    int GetLightmappingForRender() const;
    bool IsValidToRender() const;
    float AttenuateApprox(float sqrDistance) const { return 1.0f / (1.0f + sqrDistance * 25.0f / (m_Range * m_Range)); }

    int GetType() const { return m_Type; }
    void SetType(int type);
    float GetRange() const { return m_Range; }
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    float GetIntensity() const { return m_Intensity; }
    void SetIntensity(float intensity);
    UInt32 GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(UInt32 mask) { m_CullingMask.m_Bits = mask; }
    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    int GetLightmapping() const { return m_Lightmapping; }
    void SetLightmapping(int mode) { m_Lightmapping = mode; }
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool lightmapped) { m_ActuallyLightmapped = lightmapped; }
    int GetShadowType() const { return m_Shadows.m_Type; }
    void SetShadowType(int type) { m_Shadows.m_Type = type; }
    const ShadowSettings& GetShadows() const { return m_Shadows; }
    float GetCookieSize() const { return m_CookieSize; }
    PPtr<Texture> GetCookie() const { return m_Cookie; }
    void SetCookie(PPtr<Texture> cookie) { m_Cookie = cookie; }
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool draw);
    PPtr<Flare> GetFlare() const { return m_Flare; }
    void SetFlare(PPtr<Flare> flare);
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocal; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }

    ListNode<Light>& GetListNode() { return m_ListNode; }

private:
    static void OnTransformChanged(Object* receiver, int messageID, MessagePayload& payload);
    void RefreshTransform();
    void ComputeSpotValues();
    void SetupHalo();
    void DeleteHalo();
    void SetupFlare();
    void DeleteFlare();
    void FillVertexLightData();

    ListNode<Light> m_ListNode;
    Matrix4x4f m_WorldToLocal;
    Vector3f m_WorldPosition;
    ShadowSettings m_Shadows;
    ColorRGBAf m_Color;
    ColorRGBAf m_FinalColor;
    PPtr<Flare> m_Flare;
    PPtr<Texture> m_Cookie;
    BitField m_CullingMask;
    float m_Intensity;
    float m_Range;
    float m_SpotAngle;
    float m_CookieSize;
    float m_CotanHalfSpotAngle;
    float m_InvCosHalfSpotAngle;
    int m_RenderMode;
    int m_Lightmapping;
    int m_Type;
    bool m_DrawHalo;
    bool m_ActuallyLightmapped;
    int m_HaloHandle;
    int m_FlareHandle;
    VertexLightData m_VertexLightData;
    bool m_VertexLightDataValid;
};

// The built-in attenuation texture's curve at x (0 to 1 and beyond).
float LightAttenuation(float x);
