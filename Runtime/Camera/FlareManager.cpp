/*
 * Keeps every placed flare in a slot list and, for each camera with a flare layer, a brightness
 * list indexed by slot, then fades and draws them for the current camera. Components claim slots
 * with AddFlare, fill them with UpdateFlare and free them with DeleteFlare, while cameras add and
 * drop their lists. AddFlare extends every list and AddCamera sizes a list to the slots, so slot i
 * is valid in all of them. RenderFlares runs Update first, then draws each used slot with
 * brightness above 0 with one shared material, created lazily and held at file scope.
 */
#include "Runtime/Camera/FlareManager.h"

#include <algorithm>
#include <cmath>

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Passed as the flags of the created material.
constexpr int kHideAndDontSave = 13;
// Directional flares have no point to stop at, so their rays use this fixed length.
constexpr float kDirectionalRayLength = 10000.0f;

// Shared by every camera. Clear empties it without destroying the material.
PPtr<Vezud::Material> s_FlareMaterial;

Camera* CurrentCamera()
{
    // Null when there is no render manager, and Update and RenderFlares then do nothing.
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCamera() : nullptr;
}

// Whether the camera sees the slot's flare: on screen and, with a physics manager, no collider in between.
bool IsFlareVisible(Camera& camera, const FlareSlot& slot)
{
    const Vector3f eye = camera.GetWorldPosition();
    // A directional slot stores a direction, so the point tested is that vector added to the eye
    // and moves with the camera.
    const Vector3f p = slot.directional ? eye + slot.position : slot.position;
    const Vector3f viewport = camera.WorldToViewportPoint(p);
    // Only point flares are checked against the far plane. The negated comparison also rejects a
    // NaN depth.
    if (!slot.directional && !(viewport.z < camera.GetFar()))
        return false;
    // The bounds are strict, so a flare at viewport x of exactly 0 or 1 counts as off screen.
    if (!(viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f))
        return false;
    GameManager* physics = ManagerAtIndex(ManagerContext::kPhysicsManager);
    if (physics == nullptr)
        return true;
    // Rays hit every layer but the ignored ones; for example, ignoreLayers 6 (layers 1 and 2)
    // gives a mask of ~6.
    const int mask = int(~slot.ignoreLayers);
    if (slot.directional)
        return !physics->RaycastAny(Ray(eye, -slot.position), kDirectionalRayLength, mask);
    const Vector3f toFlare = slot.position - eye;
    const float distance = Magnitude(toFlare);
    // A flare at the eye has no direction to cast along and counts as seen; NaN also lands here.
    if (!(distance > 0.0f))
        return true;
    return !physics->RaycastAny(Ray(eye, toFlare / distance), distance, mask);
}
} // namespace

Vezud::Material* GetFlareMaterial()
{
    Vezud::Material* material = s_FlareMaterial;
    // Made again when the built-in resources it came from were unloaded.
    if (material != nullptr && material->GetShaderPPtr().Get() == nullptr)
    {
        DestroyObjectImmediate(material);
        material = nullptr;
    }
    if (material == nullptr)
    {
        // With no shader, nothing is stored and the next call tries again.
        Shader* shader = GetBuiltinResource<Shader>("Internal-Flare.shader");
        if (shader == nullptr)
            return nullptr;
        material = Vezud::Material::CreateFromShader(shader, kHideAndDontSave);
        s_FlareMaterial = PPtr<Vezud::Material>(material);
    }
    return material;
}

FlareManager& FlareManager::Get()
{
    static FlareManager s_Manager;
    return s_Manager;
}

int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        if (m_Slots[i].used)
            continue;
        // On reuse, each camera's entry is reset so an old flare's fade does not carry over.
        m_Slots[i].used = true;
        for (auto& entry : m_Brightness)
            entry.second[i] = 0.0f;
        return int(i);
    }
    // Every camera's list grows with the slots, so the new index is valid in all of them.
    m_Slots.push_back(FlareSlot());
    for (auto& entry : m_Brightness)
        entry.second.push_back(0.0f);
    return int(m_Slots.size() - 1);
}

void FlareManager::UpdateFlare(int slot, Flare* flare, const Vector3f& position, bool directional, float brightness,
                               const ColorRGBAf& color, UInt32 layerMask, UInt32 ignoreLayers)
{
    if (slot < 0 || size_t(slot) >= m_Slots.size())
        return;
    FlareSlot& record = m_Slots[size_t(slot)];
    // Only the instance ID is kept; RenderFlares resolves it on every draw and skips it when it no
    // longer yields a Flare.
    record.flare = flare != nullptr ? flare->GetInstanceID() : 0;
    record.position = position;
    record.directional = directional;
    record.brightness = brightness;
    record.color = color;
    record.layerMask = layerMask;
    record.ignoreLayers = ignoreLayers;
}

void FlareManager::DeleteFlare(int slot)
{
    if (slot >= 0 && size_t(slot) < m_Slots.size())
        m_Slots[size_t(slot)].used = false;
}

void FlareManager::AddCamera(int cameraID)
{
    m_Brightness[cameraID].assign(m_Slots.size(), 0.0f);
}

void FlareManager::RemoveCamera(int cameraID)
{
    m_Brightness.erase(cameraID);
}

const std::vector<float>* FlareManager::GetBrightness(int cameraID) const
{
    auto it = m_Brightness.find(cameraID);
    return it != m_Brightness.end() ? &it->second : nullptr;
}

void FlareManager::Clear()
{
    m_Brightness.clear();
    m_Slots.clear();
    // The material itself is not destroyed here.
    s_FlareMaterial = PPtr<Vezud::Material>();
}

void FlareManager::Update()
{
    Camera* camera = CurrentCamera();
    if (camera == nullptr)
        return;
    auto it = m_Brightness.find(camera->GetInstanceID());
    if (it == m_Brightness.end())
        return;
    std::vector<float>& brightness = it->second;
    const TimeManager* time = GetTimeManagerPtr();
    // At a 0.125 s frame this is 0.375 in and 0.1875 out. Without a time manager both are 0 and
    // brightnesses freeze.
    const float fadeIn = 3.0f * (time != nullptr ? time->GetDeltaTime() : 0.0f);
    const float fadeOut = 0.5f * fadeIn;
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        const FlareSlot& slot = m_Slots[i];
        // A flare on one of its own ignored layers keeps its brightness.
        if (!slot.used || (slot.layerMask & ~slot.ignoreLayers) == 0)
            continue;
        const float target = IsFlareVisible(*camera, slot) ? 1.0f : 0.0f;
        float& b = brightness[i];
        if (target > b)
            b = std::min(b + fadeIn, 1.0f);
        else if (target < b)
            b = std::max(b - fadeOut, 0.0f);
    }
}

void FlareManager::RenderFlares()
{
    Camera* camera = CurrentCamera();
    GfxDevice* device = GfxDeviceInstance();
    if (camera == nullptr || device == nullptr)
        return;
    // No material is looked for while there is nothing to draw.
    if (std::none_of(m_Slots.begin(), m_Slots.end(), [](const FlareSlot& slot) { return slot.used; }))
        return;
    Vezud::Material* material = GetFlareMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (shader == nullptr)
        return;
    // Directional flares go in view space along the reversed direction scaled by twice the near
    // distance, e.g. near 0.3 scales it by -0.6.
    const float d2 = 2.0f * camera->GetNear();
    // Runs before drawing so this frame's fade is included.
    Update();
    auto it = m_Brightness.find(camera->GetInstanceID());
    if (it == m_Brightness.end())
        return;
    const std::vector<float>& brightness = it->second;

    // Vertices are already in view space, so the view and world matrices are identity during the
    // loop and restored after it.
    const DeviceMatrices saved = SnapshotDeviceMatrices();
    device->SetViewMatrix(Matrix4x4f::identity);
    device->SetWorldMatrix(Matrix4x4f::identity);
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const int textureID = ShaderLab::PropertyNameToID("_FlareTexture");
    Texture* lastTexture = nullptr;
    const ChannelAssigns* channels = nullptr;
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        const FlareSlot& slot = m_Slots[i];
        const float b = brightness[i];
        if (!slot.used || !(b > 0.0f))
            continue;
        Flare* flare = dynamic_cast<Flare*>(PPtr<Object>(slot.flare).Get());
        if (flare == nullptr)
            continue;
        const Vector3f position = slot.directional ? worldToCamera.MultiplyVector3(slot.position * -d2)
                                                   : worldToCamera.MultiplyPoint3(slot.position);
        Texture* texture = flare->GetTexture();
        if (texture == nullptr)
            continue;
        if (texture != lastTexture)
        {
            ShaderLab::GetGlobalProperties()->SetTexture(textureID, texture);
            channels = material->SetPassWithShader(0, shader, 0);
            lastTexture = texture;
        }
        if (channels != nullptr)
            flare->Render(position, b * slot.brightness, slot.color, *channels);
    }
    device->SetViewMatrix(saved.view);
    device->SetWorldMatrix(saved.world);
}
