/*
 * Lens flare and flare layer components that hand their state to the process-wide flare manager. A
 * LensFlare takes a slot when added to the manager and pushes its flare asset, position or
 * direction, brightness, colour, own layer bit and ignore mask into it. It gives the slot back on
 * removal, with -1 marking "no slot". A FlareLayer registers its camera's instance ID so flares
 * are tracked for that camera, and removes it by the stored ID.
 */
#include "Runtime/Camera/LensFlare.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"

IMPLEMENT_OBJECT_CLASS(LensFlare)
IMPLEMENT_OBJECT_CLASS(FlareLayer)

namespace
{
// Layers 1 and 2.
constexpr UInt32 kDefaultIgnoreLayers = 6;
} // namespace

LensFlare::LensFlare(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_Color(1.0f, 1.0f, 1.0f, 0.0f)
    , m_Brightness(1.0f)
    , m_Directional(false)
    , m_Handle(-1)
{
    m_IgnoreLayers.m_Bits = kDefaultIgnoreLayers;
}

LensFlare::~LensFlare() = default;

template <class TransferFunction> void LensFlare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare", kScriptField);
    transfer.Transfer(m_Color, "m_Color", kScriptField);
    TRANSFER(m_Brightness);
    TRANSFER(m_IgnoreLayers);
    TRANSFER(m_Directional);
}
IMPLEMENT_OBJECT_SERIALIZE(LensFlare)

void LensFlare::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    m_Brightness = 1.0f;
    m_IgnoreLayers.m_Bits = kDefaultIgnoreLayers;
    m_Directional = false;
}

void LensFlare::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // Settings are pushed only when bit 0 of the mode is clear and a slot is held. A flare without
    // a slot gets its settings when AddToManager runs.
    if ((mode & 1) == 0 && m_Handle != -1)
        UpdateFlare();
}

void LensFlare::AddToManager()
{
    // The slot must exist before UpdateFlare, which addresses the manager by m_Handle.
    m_Handle = FlareManager::Get().AddFlare();
    UpdateFlare();
}

void LensFlare::RemoveFromManager()
{
    FlareManager::Get().DeleteFlare(m_Handle);
    // -1 tells OnAfterLoad there is no slot to refresh.
    m_Handle = -1;
}

void LensFlare::UpdateFlare()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    // Without a game object or transform the slot keeps whatever it was last given.
    if (transform == nullptr)
        return;
    // A directional flare passes its +Z world direction in place of a position.
    const Vector3f position =
        m_Directional ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : transform->GetPosition();
    const UInt32 layer = gameObject->GetLayer();
    // The own-layer bit is built only for layers 0–31; any other layer value yields mask 0, since
    // shifting by 32 or more is undefined.
    FlareManager::Get().UpdateFlare(m_Handle, m_Flare, position, m_Directional, m_Brightness, m_Color,
                                    layer < 32 ? 1u << layer : 0u, m_IgnoreLayers.m_Bits);
}

FlareLayer::FlareLayer(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_CameraID(0)
{
}

FlareLayer::~FlareLayer() = default;

void FlareLayer::CleanupClass()
{
    FlareManager::Get().Clear();
}

void FlareLayer::AddToManager()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Camera* camera = gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
    if (camera == nullptr)
        return;
    // The ID is kept so RemoveFromManager needs no live camera.
    m_CameraID = camera->GetInstanceID();
    FlareManager::Get().AddCamera(m_CameraID);
}

void FlareLayer::RemoveFromManager()
{
    // 0 means AddToManager found no camera and registered nothing.
    if (m_CameraID != 0)
        FlareManager::Get().RemoveCamera(m_CameraID);
    m_CameraID = 0;
}
