/*
 * Keeps the level's halo records, draws them in one batch, and lets each Halo component own one
 * record. An owner takes a handle from AddHalo, fills its record through UpdateHalo and drops it
 * with DeleteHalo; records stay in handle order because each new handle is one past the last. At
 * draw time Render clamps the list to kMaxHalos and has WriteHalos turn the visible records into
 * one camera-space triangle strip in a dynamic VBO. It then draws that strip with the shared halo
 * material under identity view and world matrices.
 */
#include "Runtime/Camera/HaloManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

IMPLEMENT_OBJECT_CLASS(HaloManager)
IMPLEMENT_OBJECT_CLASS(Halo)
IMPLEMENT_OBJECT_CLASS(HaloLayer)

namespace
{
constexpr int kHideAndDontSave = 13;
constexpr UInt32 kHaloChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

// Shared by every draw; GetHaloMaterial rebuilds it when it is empty or its shader is gone.
PPtr<Vezud::Material> s_HaloMaterial;

std::vector<HaloRecord>::iterator FindHalo(std::vector<HaloRecord>& halos, int handle)
{
    return std::find_if(halos.begin(), halos.end(), [handle](const HaloRecord& r) { return r.handle == handle; });
}

// Scales each channel, alpha included, by k/256 in integer math: k = 128 turns (200, 100, 50, 255)
// into (100, 50, 25, 127), and k = 0 gives transparent black.
ColorRGBA ScaleColor(ColorRGBA c, int k)
{
    return ColorRGBA(UInt8((c.r * k) >> 8), UInt8((c.g * k) >> 8), UInt8((c.b * k) >> 8), UInt8((c.a * k) >> 8));
}

// Example: layer 3 gives mask 8. A null game object counts as layer 0, giving 1; a layer of 32 or
// more gives 0, which no culling mask matches.
int LayerMaskOf(const Vezud::GameObject* gameObject)
{
    const UInt32 layer = gameObject != nullptr ? gameObject->GetLayer() : 0;
    return layer < 32 ? int(1u << layer) : 0;
}
} // namespace

Vezud::Material* GetHaloMaterial()
{
    Vezud::Material* material = s_HaloMaterial;
    // Made again when the built-in resources it came from were unloaded.
    if (material != nullptr && material->GetShaderPPtr().Get() == nullptr)
    {
        DestroyObjectImmediate(material);
        material = nullptr;
    }
    if (material == nullptr)
    {
        // When the shader is missing nothing is cached, so the next call looks it up again.
        Shader* shader = GetBuiltinResource<Shader>("Internal-Halo.shader");
        if (shader == nullptr)
            return nullptr;
        material = Vezud::Material::CreateFromShader(shader, kHideAndDontSave);
        s_HaloMaterial = PPtr<Vezud::Material>(material);
    }
    return material;
}

HaloManager* GetHaloManagerPtr()
{
    return dynamic_cast<HaloManager*>(ManagerAtIndex(ManagerContext::kHaloManager));
}

HaloManager::HaloManager(MemoryLabel label, ObjectCreationMode mode)
    : LevelGameManager(label, mode)
{
}

HaloManager::~HaloManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveRenderable(this);
}

void HaloManager::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // Drops any earlier registration before adding it at kQueue, so after each load it is
    // registered once.
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->RemoveRenderable(this);
        manager->AddRenderable(this, kQueue);
    }
}

int HaloManager::AddHalo()
{
    HaloRecord record;
    // Records are appended in rising handle order, so the next handle is one past the last: with
    // handles 1 and 3 the next is 4, and after 3 and 4 are deleted a new halo reuses 2.
    record.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(record);
    return record.handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, ColorRGBA color, float size, int layerMask)
{
    auto it = FindHalo(m_Halos, handle);
    if (it == m_Halos.end())
        return;
    it->position = position;
    it->color = color;
    it->size = size;
    it->layerMask = layerMask;
}

void HaloManager::DeleteHalo(int handle)
{
    auto it = FindHalo(m_Halos, handle);
    if (it != m_Halos.end())
        m_Halos.erase(it);
}

// out needs room for count * kVerticesPerHalo vertices. A halo is skipped when its centre is less
// than one size in front of the camera (view z above -size, behind included) or when its layer
// mask shares no bit with the culling mask. Written halos are packed with no gaps, so the return
// value, not count, tells how many strips follow.
int HaloManager::WriteHalos(const HaloRecord* halos, int count, const Matrix4x4f& worldToCamera, UInt32 cullingMask,
                            HaloVertex* out)
{
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const HaloRecord& halo = halos[i];
        const Vector3f p = worldToCamera.MultiplyPoint3(halo.position);
        const float s = halo.size;
        if (p.z > -s || (UInt32(halo.layerMask) & cullingMask) == 0)
            continue;
        // Example with size 2 at view z -3: -z/s - 1 = 0.5, so k = floor(127.5 + 0.5) = 128 and
        // the colour is halved. At z -4 or farther the colour is kept whole.
        ColorRGBA color = halo.color;
        // Fades in between one and two sizes in front of the camera.
        if (p.z > -2.0f * s)
            color = ScaleColor(color, int(std::floor(255.0f * (-p.z / s - 1.0f) + 0.5f)));
        // View space looks down -z, so adding a third of the size moves the centre toward the
        // camera while the eight outer points stay at the halo's depth.
        const float zc = p.z + 0.333f * s;
        const HaloVertex c = {Vector3f(p.x, p.y, zc), color, Vector2f(0.5f, 0.5f)};
        const HaloVertex w = {Vector3f(p.x - s, p.y, p.z), color, Vector2f(0.0f, 0.5f)};
        const HaloVertex sw = {Vector3f(p.x - s, p.y - s, p.z), color, Vector2f(0.0f, 0.0f)};
        const HaloVertex so = {Vector3f(p.x, p.y - s, p.z), color, Vector2f(0.5f, 0.0f)};
        const HaloVertex se = {Vector3f(p.x + s, p.y - s, p.z), color, Vector2f(1.0f, 0.0f)};
        const HaloVertex e = {Vector3f(p.x + s, p.y, p.z), color, Vector2f(1.0f, 0.5f)};
        const HaloVertex ne = {Vector3f(p.x + s, p.y + s, p.z), color, Vector2f(1.0f, 1.0f)};
        const HaloVertex n = {Vector3f(p.x, p.y + s, p.z), color, Vector2f(0.5f, 1.0f)};
        const HaloVertex nw = {Vector3f(p.x - s, p.y + s, p.z), color, Vector2f(0.0f, 1.0f)};
        // The leading and trailing centres join consecutive halos with degenerate triangles.
        HaloVertex* v = out + written * kVerticesPerHalo;
        // The centre alternates with the outer points, going round from w back to w, which fans
        // eight triangles about it.
        const HaloVertex strip[kVerticesPerHalo] = {c, c, w, c, sw, c, so, c, se, c, e, c, ne, c, n, c, nw, c, w, c, c};
        std::copy(strip, strip + kVerticesPerHalo, v);
        ++written;
    }
    return written;
}

void HaloManager::Render(int)
{
    if (m_Halos.empty())
        return;
    Vezud::Material* material = GetHaloMaterial();
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    GfxDevice* device = GfxDeviceInstance();
    if (material == nullptr || camera == nullptr || device == nullptr)
        return;
    const int count = std::min(int(m_Halos.size()), kMaxHalos);
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertices = nullptr;
    // The chunk is sized for every halo before culling; if none can be had, nothing is drawn this
    // frame.
    if (!vbo.GetChunk(kHaloChannels, UInt32(count * kVerticesPerHalo), 0, DynamicVBO::kDrawTriangleStrip, &vertices,
                      nullptr))
        return;
    const int written = WriteHalos(m_Halos.data(), count, camera->GetWorldToCameraMatrix(), camera->GetCullingMask(),
                                   static_cast<HaloVertex*>(vertices));
    // Only the vertices actually written are kept.
    vbo.ReleaseChunk(UInt32(written * kVerticesPerHalo), 0);
    // The vertices are already in camera space, so view and world become identity; the projection
    // stays the camera's, and the old matrices are put back afterwards.
    const DeviceMatrices saved = SnapshotDeviceMatrices();
    device->SetViewMatrix(Matrix4x4f::identity);
    device->SetWorldMatrix(Matrix4x4f::identity);
    if (const ChannelAssigns* channels = material->SetPassWithShader(0, material->GetShader(), 0))
        vbo.DrawChunk(*channels, UInt32(written * 19));
    device->SetViewMatrix(saved.view);
    device->SetWorldMatrix(saved.world);
}

Halo::Halo(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_Color(128, 128, 128, 255)
    , m_Size(5.0f)
    , m_Handle(0)
{
}

Halo::~Halo() = default;

// Only colour and size are serialized; the handle is taken from the manager again at run time.
template <class TransferFunction> void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color", kScriptField);
    transfer.Transfer(m_Size, "m_Size", kScriptField);
}
IMPLEMENT_OBJECT_SERIALIZE(Halo)

void Halo::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Color = ColorRGBA(128, 128, 128, 255);
    m_Size = 5.0f;
}

void Halo::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // When bit 0 of mode is clear and a record is held, the loaded colour and size are pushed into
    // it.
    if ((mode & 1) == 0 && m_Handle != 0)
        UpdateRecord();
}

void Halo::AddToManager()
{
    if (HaloManager* manager = GetHaloManagerPtr())
    {
        m_Handle = manager->AddHalo();
        UpdateRecord();
    }
}

void Halo::RemoveFromManager()
{
    if (HaloManager* manager = GetHaloManagerPtr())
        manager->DeleteHalo(m_Handle);
    // Cleared even without a manager, so the component does not keep a handle to a record it
    // cannot reach.
    m_Handle = 0;
}

// Copies the transform's position as it is now; a later move is not seen until this runs again.
// Without a manager or transform the record keeps its old values.
void Halo::UpdateRecord()
{
    HaloManager* manager = GetHaloManagerPtr();
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (manager == nullptr || transform == nullptr)
        return;
    manager->UpdateHalo(m_Handle, transform->GetPosition(), m_Color, m_Size, LayerMaskOf(gameObject));
}

HaloLayer::HaloLayer(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
}
