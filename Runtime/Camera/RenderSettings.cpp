/*
 * Holds the scene's fog, ambient, halo, flare and skybox settings, and serializes them. It pushes
 * them to shader globals and the graphics device. After a load, fog and the halo texture are
 * applied and lights are recalculated, unless bit 0 of the load mode is set. RenderSkybox draws a
 * skybox material as a large cube around the camera with a temporary projection, then restores the
 * device's matrices.
 */
#include "Runtime/Camera/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "External/shaderlab/Library/GlobalFogMode.h"
#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/SubShader.h"
#include "External/shaderlab/Library/intshader.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Serialize/TransferFunctions/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

IMPLEMENT_OBJECT_CLASS(RenderSettings)

namespace
{
// Does nothing without a device, or when the name is not a builtin vector parameter.
void SetBuiltinVector(const char* name, const Vector4f& value)
{
    GfxDevice* device = GfxDeviceInstance();
    int index = -1;
    if (device != nullptr && FindBuiltinVectorParam(name, index))
        device->GetBuiltinParamValues().vectors[index] = value;
}

// The six faces of a sky cube, each drawn by its own pass, corners with (0, 1), (1, 1), (1, 0), (0, 0).
const float kSkyFaces[6][4][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
};
const float kSkyUVs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

// Writes one quad of four vertices, each three position floats and then two UV floats, to match
// the vertex and texcoord0 mask. The face is skipped when the pass or the dynamic buffer chunk
// cannot be set up.
void DrawSkyFace(Vezud::Material& material, int face, int pass)
{
    const ChannelAssigns* channels = material.SetPass(pass);
    if (channels == nullptr)
        return;
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    void* vertices = nullptr;
    if (!vbo.GetChunk(mask, 4, 0, DynamicVBO::kDrawQuads, &vertices, nullptr))
        return;
    float* out = static_cast<float*>(vertices);
    for (int corner = 0; corner < 4; ++corner)
    {
        *out++ = kSkyFaces[face][corner][0];
        *out++ = kSkyFaces[face][corner][1];
        *out++ = kSkyFaces[face][corner][2];
        *out++ = kSkyUVs[corner][0];
        *out++ = kSkyUVs[corner][1];
    }
    vbo.ReleaseChunk(4, 0);
    vbo.DrawChunk(*channels, 2);
}
} // namespace

RenderSettings::RenderSettings(MemoryLabel label, ObjectCreationMode mode)
    : LevelGameManager(label, mode)
    , m_AmbientLight(0.2f, 0.2f, 0.2f, 1.0f)
    , m_HaloStrength(0.5f)
    , m_FlareStrength(1.0f)
    , m_Fog(false)
    , m_FogMode(3)
    , m_FogColor(0.5f, 0.5f, 0.5f, 1.0f)
    , m_LinearFogStart(0.0f)
    , m_LinearFogEnd(300.0f)
    , m_FogDensity(0.01f)
{
}

RenderSettings::~RenderSettings() = default;

template <class TransferFunction> void RenderSettings::Transfer(TransferFunction& transfer)
{
    // Fields are stored in this order, and the Align after the one-byte m_Fog pads before the
    // colour, so reordering changes the stored layout.
    transfer.Transfer(m_Fog, "m_Fog", kScriptField);
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kScriptField);
    transfer.Transfer(m_FogMode, "m_FogMode", kScriptField);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kScriptField);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kScriptField);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kScriptField);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", kScriptField);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kScriptField);
    TRANSFER(m_HaloStrength);
    TRANSFER(m_FlareStrength);
    TRANSFER(m_HaloTexture);
    TRANSFER(m_SpotCookie);
    Super::Transfer(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

void RenderSettings::InitializeClass()
{
    // Data saved under the name m_Ambient loads into m_AmbientLight.
    RegisterFieldRename("RenderSettings", "m_Ambient", "m_AmbientLight");
    CreateBuiltinTextures(&LightAttenuation);
}

void RenderSettings::CleanupClass() {}

void RenderSettings::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_Fog = false;
    m_FogMode = 3;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Values out of range are clamped: a fog density of 2 becomes 1, and a halo strength of -0.5
    // becomes 0.
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
}

void RenderSettings::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    ApplyFog();
    ApplyHaloTexture();
    if (GfxDevice* device = GfxDeviceInstance())
        device->DisableLights(0);
    if ((mode & 1) != 0)
        return;
    // Changed strengths reach the lights' halos and flares.
    std::vector<SInt32> lights;
    Object::FindAllDerivedObjects(Light::GetClassIDStatic(), &lights, false);
    for (SInt32 id : lights)
        if (Light* light = PPtr<Light>(id).Get())
            light->Precalc();
}

void RenderSettings::ApplyFog()
{
    SetBuiltinVector("vezud_FogStart",
                     Vector4f(m_LinearFogStart, m_LinearFogStart, m_LinearFogStart, m_LinearFogStart));
    SetBuiltinVector("vezud_FogEnd", Vector4f(m_LinearFogEnd, m_LinearFogEnd, m_LinearFogEnd, m_LinearFogEnd));
    SetBuiltinVector("vezud_FogDensity", Vector4f(m_FogDensity, m_FogDensity, m_FogDensity, m_FogDensity));
    const ColorRGBAf color = ColorToActiveSpace(m_FogColor);
    SetBuiltinVector("vezud_FogColor", Vector4f(color.r, color.g, color.b, color.a));
    // Mode 0 is sent when fog is off, whatever m_FogMode holds.
    ShaderLab::SetGlobalFogMode(m_Fog ? m_FogMode : 0);
}

void RenderSettings::ApplyHaloTexture()
{
    const int haloFalloff = ShaderLab::PropertyNameToID("_HaloFalloff"); // new with every engine start
    ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties();
    if (global == nullptr)
        return;
    Texture2D* texture = m_HaloTexture;
    // Without its own halo texture, the attenuation texture is used; if neither exists, the global
    // is left unchanged.
    if (texture == nullptr)
        texture = GetAttenuationTexture();
    if (texture != nullptr)
        global->SetTexture(haloFalloff, texture);
}

void RenderSettings::SetupAmbient() const
{
    const ColorRGBAf c = ColorToActiveSpace(m_AmbientLight);
    // The ambient colour is converted to the active colour space and halved, so the default 0.2
    // grey reaches the device as 0.1 per channel with alpha 0.5.
    const float ambient[4] = {c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a * 0.5f};
    if (GfxDevice* device = GfxDeviceInstance())
        device->SetAmbient(ambient);
}

float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // Exponential-squared fog: with density 0.01 at distance 100 the exponent is -1, giving about
    // 0.632. The factor is 0 at distance 0 and approaches 1 far away.
    return 1.0f - std::exp(-(m_FogDensity * m_FogDensity * distance * distance));
}

Vezud::Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial;
}

void RenderSettings::SetSkyboxMaterial(Vezud::Material* material)
{
    m_SkyboxMaterial = material;
}

RenderSettings* GetRenderSettingsPtr()
{
    // The dynamic_cast yields null if the manager at that index is missing or is not a
    // RenderSettings.
    return dynamic_cast<RenderSettings*>(ManagerAtIndex(ManagerContext::kRenderSettings));
}

void RenderSkybox(Vezud::Material* material, Camera& camera)
{
    GfxDevice* devicePtr = GfxDeviceInstance();
    if (material == nullptr || devicePtr == nullptr)
        return;
    GfxDevice& device = *devicePtr;
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();

    // The near plane is 1% of the camera's, so 0.3 becomes 0.003.
    const float nearPlane = camera.GetNear() * 0.01f;
    Matrix4x4f projection;
    if (!camera.GetOrthographic())
        projection.SetPerspective(camera.GetFov(), camera.GetAspect(), nearPlane, camera.GetFar());
    // Three fixed depth entries replace the perspective's, so they use the reduced near plane and
    // not the far plane. They are written for orthographic cameras too, where SetPerspective is
    // not called.
    projection[10] = -0.999999f;
    projection[11] = -1.0f;
    projection[14] = -1.999999f * nearPlane;
    device.SetProjectionMatrix(projection);

    // The cube is centred on the camera and scaled to ten times the far distance, so a far
    // distance of 1000 gives a half-size of 10000.
    const float scale = camera.GetFar() * 10.0f;
    Matrix4x4f world;
    world.SetTranslate(camera.GetWorldPosition());
    world.Scale(Vector3f(scale, scale, scale));

    ShaderLab::IntShader* shader = material->GetShader()->GetShaderLabShader();
    const int passes =
        shader != nullptr && shader->GetSubShaderCount() > 0 ? shader->GetSubShader(0).GetValidPassCount() : 0;
    // A first subshader with six passes draws six faces, with pass i for face i. Otherwise only
    // face 1 is drawn, with pass 0 and an identity view, so it stays fixed relative to the camera.
    if (passes == 6)
    {
        device.SetWorldMatrix(world);
        for (int face = 0; face < 6; ++face)
            DrawSkyFace(*material, face, face);
    }
    else
    {
        Matrix4x4f scaleOnly;
        scaleOnly.SetScale(Vector3f(scale, scale, scale));
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(scaleOnly);
        DrawSkyFace(*material, 1, 0);
    }

    // The saved matrices are restored, so later draws see the device as it was before the skybox.
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
