/*
 * Light component that caches its transform, final colour and spot values and keeps its halo and
 * flare slots in step with them. Adding it to the manager links it into the render settings' light
 * list and sets up both slots, and removal unlinks it and frees them. Transform messages refresh
 * the cache and rerun Precalc only while the light is in the manager. Setters of type, range,
 * angle, colour and intensity clear m_VertexLightDataValid so GetVertexLightData rebuilds the
 * device record lazily.
 */
#include "Runtime/Camera/Light.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Serialize/TransferFunctions/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_OBJECT_CLASS(Light)

namespace
{
constexpr int kCubemapClassID = 89;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
// Colliders on layers 1 and 2 do not hide a light's flare.
constexpr UInt32 kLightFlareIgnoreLayers = 6;
} // namespace

template <class TransferFunction> void ShadowSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Type, "m_Type", kScriptField);
    TRANSFER(m_Resolution);
    TRANSFER(m_Strength);
    TRANSFER(m_Bias);
    TRANSFER(m_Softness);
    TRANSFER(m_SoftnessFade);
}

Light::Light(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_ListNode(this)
    , m_WorldPosition(0.0f, 0.0f, 0.0f)
    , m_Color(1.0f, 1.0f, 1.0f, 1.0f)
    , m_FinalColor(1.0f, 1.0f, 1.0f, 1.0f)
    , m_Intensity(1.0f)
    , m_Range(10.0f)
    , m_SpotAngle(30.0f)
    , m_CookieSize(10.0f)
    , m_CotanHalfSpotAngle(0.0f)
    , m_InvCosHalfSpotAngle(0.0f)
    , m_RenderMode(kLightRenderAuto)
    , m_Lightmapping(kLightmappingAuto)
    , m_Type(kLightPoint)
    , m_DrawHalo(false)
    , m_ActuallyLightmapped(false)
    , m_HaloHandle(0)
    , m_FlareHandle(-1)
    , m_VertexLightDataValid(false)
{
    // The spot values must match the default 30° angle before any load: half angle 15° gives cot
    // 3.732 and 1/cos 1.035.
    ComputeSpotValues();
}

Light::~Light()
{
    // Unlinking here keeps the light list from holding a node of a destroyed light.
    m_ListNode.RemoveFromList();
}

template <class TransferFunction> void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Fields are transferred in this order, and that order is the stored layout.
    transfer.Transfer(m_Type, "m_Type", kScriptField);
    transfer.Transfer(m_Color, "m_Color", kScriptField);
    TRANSFER(m_Intensity);
    transfer.Transfer(m_Range, "m_Range", kScriptField);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", kScriptField);
    TRANSFER(m_CookieSize);
    TRANSFER(m_Shadows);
    TRANSFER(m_Cookie);
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", kScriptField);
    TRANSFER(m_ActuallyLightmapped);
    transfer.Align();
    TRANSFER(m_Flare);
    TRANSFER(m_RenderMode);
    TRANSFER(m_CullingMask);
    TRANSFER(m_Lightmapping);
}
IMPLEMENT_OBJECT_SERIALIZE(Light)

void Light::InitializeClass()
{
    RegisterMessageHandler(GetClassIDStatic(), kTransformChanged, &Light::OnTransformChanged, kIntMessageParameter);
}

void Light::CleanupClass() {}

void Light::OnTransformChanged(Object* receiver, int, MessagePayload&)
{
    Light& light = *static_cast<Light*>(receiver);
    // A light outside the manager skips the refresh, but its vertex record is still marked stale.
    if (light.IsAddedToManager())
    {
        light.RefreshTransform();
        light.Precalc();
    }
    light.m_VertexLightDataValid = false;
}

void Light::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Shadows.Reset();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_RenderMode = kLightRenderAuto;
    m_Lightmapping = kLightmappingAuto;
    m_Type = kLightPoint;
    m_DrawHalo = false;
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    ComputeSpotValues();
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    if (Texture* cookie = m_Cookie)
    {
        const bool cube = cookie->GetClassID() == kCubemapClassID;
        // Point lights take only cubemap cookies and other types only non-cube ones; a mismatched
        // cookie is dropped without a message.
        if (m_Type == kLightPoint ? !cube : cube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->GetImageWidth() != cookie->GetImageHeight())
        {
            VEZUD_LOG_AT("Spotlight cookies must be square (width and height must be equal)", LogMode::kError,
                         GetInstanceID());
            m_Cookie = PPtr<Texture>();
        }
    }
    m_Range = std::max(m_Range, 0.0f);
    // The angle range keeps the spot values finite: at 1° cot(0.5°) ≈ 114.6, and at 179°
    // 1/cos(89.5°) ≈ 114.6.
    m_SpotAngle = std::clamp(m_SpotAngle, 1.0f, 179.0f);
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_Softness = std::clamp(m_Shadows.m_Softness, 1.0f, 8.0f);
    m_Shadows.m_SoftnessFade = std::clamp(m_Shadows.m_SoftnessFade, 0.1f, 5.0f);
}

void Light::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // Only when bit 0 of the mode is clear and the light is enabled and active is the transform
    // re-read before halo and flare.
    if ((mode & 1) == 0 && GetEnabled() && IsGameObjectActive())
    {
        RefreshTransform();
        SetupHalo();
        SetupFlare();
    }
    m_VertexLightDataValid = false;
    // Precalc runs whatever the mode, and its SetupHalo and SetupFlare free both slots for a
    // disabled or inactive light.
    Precalc();
}

void Light::AddToManager()
{
    // The position is refreshed first because the halo and flare read it.
    RefreshTransform();
    // Without render settings the light joins no light list, yet halo and flare are still set up.
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->GetLightManager().AddLight(*this);
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    m_ListNode.RemoveFromList();
    DeleteHalo();
    DeleteFlare();
}

void Light::RefreshTransform()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    m_WorldToLocal = transform->GetRigidWorldToLocalMatrix();
    m_WorldPosition = transform->GetPosition();
}

void Light::ComputeSpotValues()
{
    // h is the half angle in radians, for example 30° gives h ≈ 0.2618. The setter does not clamp
    // the angle.
    const float h = m_SpotAngle * 0.5f * kDegreesToRadians;
    m_CotanHalfSpotAngle = std::cos(h) / std::sin(h);
    m_InvCosHalfSpotAngle = 1.0f / std::cos(h);
}

void Light::Precalc()
{
    // The colour is converted to the active colour space before scaling by intensity, and alpha is
    // scaled too. White at intensity 2 gives (2, 2, 2, 2) if white converts to 1.
    const ColorRGBAf c = ColorToActiveSpace(m_Color);
    m_FinalColor = ColorRGBAf(c.r * m_Intensity, c.g * m_Intensity, c.b * m_Intensity, c.a * m_Intensity);
    ComputeSpotValues();
    SetupHalo();
    SetupFlare();
}

void Light::SetupHalo()
{
    HaloManager* halos = GetHaloManagerPtr();
    if (!m_DrawHalo || !GetEnabled() || !IsGameObjectActive() || halos == nullptr)
    {
        DeleteHalo();
        return;
    }
    // Handle 0 means no halo.
    if (m_HaloHandle == 0)
        m_HaloHandle = halos->AddHalo();
    // AddHalo may answer 0, meaning no slot was given, so there is nothing to update.
    if (m_HaloHandle == 0)
        return;
    RenderSettings* settings = GetRenderSettingsPtr();
    // Strength falls back to 0.5 without render settings.
    const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.5f;
    const float f = strength * m_Intensity * m_Color.a;
    // The halo uses the raw colour, not m_FinalColor. With strength 0.5, intensity 1 and alpha 1
    // the colour is halved, and the radius at the default range 10 is 5.
    const ColorRGBA color = ColorRGBAToColor32(ColorRGBAf(m_Color.r * f, m_Color.g * f, m_Color.b * f, m_Color.a * f));
    const Vezud::GameObject* gameObject = GetGameObjectPtr();
    const UInt32 layer = gameObject != nullptr ? gameObject->GetLayer() : 0;
    // Layers 32 and above give mask 0, as a shift that large is undefined.
    halos->UpdateHalo(m_HaloHandle, m_WorldPosition, color, strength * m_Range, layer < 32 ? int(1u << layer) : 0);
}

void Light::DeleteHalo()
{
    if (m_HaloHandle == 0)
        return;
    if (HaloManager* halos = GetHaloManagerPtr())
        halos->DeleteHalo(m_HaloHandle);
    m_HaloHandle = 0;
}

void Light::SetupFlare()
{
    Flare* flare = m_Flare;
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    // A missing flare, a disabled or inactive light, or no transform frees the slot.
    if (flare == nullptr || !GetEnabled() || !IsGameObjectActive() || transform == nullptr)
    {
        DeleteFlare();
        return;
    }
    FlareManager& flares = FlareManager::Get();
    // The slot is taken once and reused on later calls.
    if (m_FlareHandle == -1)
        m_FlareHandle = flares.AddFlare();
    const bool directional = m_Type == kLightDirectional;
    const Vector3f position =
        directional ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : transform->GetPosition();
    const RenderSettings* settings = GetRenderSettingsPtr();
    const UInt32 layer = gameObject->GetLayer();
    // Brightness comes from the render settings' flare strength (1 without them), and the colour
    // is the final, intensity-scaled one.
    flares.UpdateFlare(m_FlareHandle, flare, position, directional,
                       settings != nullptr ? settings->GetFlareStrength() : 1.0f, m_FinalColor,
                       layer < 32 ? 1u << layer : 0u, kLightFlareIgnoreLayers);
}

void Light::DeleteFlare()
{
    if (m_FlareHandle == -1)
        return;
    FlareManager::Get().DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    m_VertexLightDataValid = false;
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = intensity;
    m_VertexLightDataValid = false;
    Precalc();
}

void Light::SetType(int type)
{
    // Type and range only mark the record stale; halo radius and flare mode follow at the next
    // Precalc.
    m_Type = type;
    m_VertexLightDataValid = false;
}

void Light::SetRange(float range)
{
    m_Range = range;
    m_VertexLightDataValid = false;
}

void Light::SetSpotAngle(float angle)
{
    m_SpotAngle = angle;
    // The spot values update at once, unclamped, whereas CheckConsistency clamps to 1–179°.
    ComputeSpotValues();
    m_VertexLightDataValid = false;
}

void Light::SetDrawHalo(bool draw)
{
    m_DrawHalo = draw;
    // Enabling or disabling takes or frees the halo slot immediately.
    SetupHalo();
}

void Light::SetFlare(PPtr<Flare> flare)
{
    m_Flare = flare;
    SetupFlare();
}

int Light::GetLightmappingForRender() const
{
    // Area lights are always baked only. Other types use their lightmapping mode only once
    // actually lightmapped, otherwise they are realtime only.
    if (m_Type == kLightArea)
        return kLightmappingBakedOnly;
    return m_ActuallyLightmapped ? m_Lightmapping : kLightmappingRealtimeOnly;
}

bool Light::IsValidToRender() const
{
    switch (m_Type)
    {
    case kLightSpot:
        // Near-zero range is refused, as the attenuation terms divide by range squared.
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    case kLightPoint:
        return m_Range >= 1e-8f;
    case kLightDirectional:
    case kLightArea:
        return true;
    default:
        // A type from data outside the known ones never lights anything.
        return false;
    }
}

void Light::FillVertexLightData()
{
    VertexLightData& data = m_VertexLightData;
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    const Vector3f forward =
        transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : Vector3f(0.0f, 0.0f, 1.0f);
    const Vector3f position = transform != nullptr ? transform->GetPosition() : m_WorldPosition;
    switch (m_Type)
    {
    case kLightSpot:
        data.light.position = Vector4f(position.x, position.y, position.z, 1.0f);
        data.light.spotDirection = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        // 25/range² matches AttenuateApprox: at distance equal to the range, 1/(1 + 25) ≈ 0.038.
        data.light.quadAtten = 25.0f / (m_Range * m_Range);
        data.light.spotAngle = m_SpotAngle;
        break;
    case kLightDirectional:
        // w = 0 makes the position a direction. A spot angle of -1 marks a light that is not a
        // spot.
        data.light.position = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        data.light.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        data.light.quadAtten = 0.0f;
        data.light.spotAngle = -1.0f;
        break;
    case kLightPoint:
        data.light.position = Vector4f(position.x, position.y, position.z, 1.0f);
        data.light.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        data.light.quadAtten = 25.0f / (m_Range * m_Range);
        data.light.spotAngle = -1.0f;
        break;
    case kLightArea:
        // Area lights leave position, direction and attenuation as they were, and only colour,
        // range and type are refreshed.
        break;
    default:
        VEZUD_LOG_AT("Unsupported light type", LogMode::kError, GetInstanceID());
        break;
    }
    data.light.color = m_FinalColor;
    data.range = m_Range;
    data.type = m_Type;
}

const VertexLightData& Light::GetVertexLightData()
{
    // The record is rebuilt only after something marked it stale, so repeated device setups cost
    // no recomputation.
    if (!m_VertexLightDataValid)
    {
        FillVertexLightData();
        m_VertexLightDataValid = true;
    }
    return m_VertexLightData;
}

void Light::SetupVertexLight(int index)
{
    const VertexLightData& data = GetVertexLightData();
    // Without a device the record is still built, but nothing is sent.
    if (GfxDevice* device = GfxDeviceInstance())
        device->SetLight(index, data.light);
}

float LightAttenuation(float x)
{
    // k is where the curve starts ramping to zero, 0.64.
    const float k = 0.8f * 0.8f;
    if (x > 1.0f)
        return 0.0f;
    // Below k this is plain 1/(1 + 25x), for example x = 0.5 gives 1/13.5 ≈ 0.074.
    const float a = 1.0f / (1.0f + 25.0f * x);
    if (x < k)
        return a;
    // From k to 1 a linear factor falls from 1 to 0: at x = 0.82 it is 0.5, giving 0.0465·0.5 ≈
    // 0.023, and at x = 1 exactly 0.
    return a * (1.0f + (x - k) / (k - 1.0f));
}
