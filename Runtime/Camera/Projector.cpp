/*
 * A scene component that projects its material onto the renderers inside its own frustum. It
 * registers with the render manager at a queue taken from its material. When Render runs for the
 * current camera, it builds the projector's projection from its transform and settings and culls
 * the scene with that frustum instead of the camera's. For each renderer found, it sets three
 * shader matrices and draws every material pass over the renderer's slots. A ProjectorCull carries
 * the per-call state to the cull callback, and the device's view and world matrices are restored
 * after the cull.
 */
#include "Runtime/Camera/Projector.h"

#include <algorithm>

#include "External/shaderlab/Library/intshader.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/CullingUtility.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/VezudScene.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

IMPLEMENT_OBJECT_CLASS(Projector)

namespace
{
// The queue used when there is no material or when the material sits at kGeometryQueue.
constexpr int kDefaultProjectorQueue = 2501;
constexpr int kGeometryQueue = 2000;

// The product a·b as a value. In the chains below, the rightmost matrix acts on a point first.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4Plain(a.GetPtr(), b.GetPtr(), out.GetPtr());
    return out;
}

Matrix4x4f Scale(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// Copies the third coordinate into the first.
Matrix4x4f DepthToFirst()
{
    // Row 0 becomes (0, 0, 1, 0), so (3, 4, 0.5, 1) maps to (0.5, 4, 0.5, 1).
    Matrix4x4f m;
    m.Get(0, 0) = 0.0f;
    m.Get(0, 2) = 1.0f;
    return m;
}

// Builtin matrix parameter slots for the three projector matrices. A value of −1 means the name
// was not found, and that matrix is then not set.
struct BuiltinMatrixSlots
{
    int projector = -1;
    int distance = -1;
    int clip = -1;
};

const BuiltinMatrixSlots& GetBuiltinMatrixSlots()
{
    // Looked up once, on first use, since C++ runs a function-local static's initialization a
    // single time.
    static const BuiltinMatrixSlots slots = []
    {
        BuiltinMatrixSlots s;
        FindBuiltinMatrixValueParam("_Projector", s.projector);
        FindBuiltinMatrixValueParam("_ProjectorDistance", s.distance);
        FindBuiltinMatrixValueParam("_ProjectorClip", s.clip);
        return s;
    }();
    return slots;
}

// State for one Render call, handed to DrawProjectedRenderer through CullForCamera's context
// pointer. The three matrices take world space into the projector's spaces and are multiplied by
// each renderer's world matrix.
struct ProjectorCull
{
    GfxDevice* device;
    Vezud::Material* material;
    int passCount;
    const CameraCullData* data;
    Matrix4x4f toTexture;
    Matrix4x4f toDistance;
    Matrix4x4f toClip;
};

bool SlotIgnoresProjectors(const BaseRenderer& renderer, int slot)
{
    Vezud::Material* material = PPtr<Vezud::Material>(renderer.GetMaterial(slot).GetInstanceID()).Get();
    // A slot without a material does not opt out of projectors, so it is drawn.
    if (material == nullptr)
        return false;
    Shader* shader = material->GetShader();
    ShaderLab::IntShader* shaderLab = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    return shaderLab != nullptr && shaderLab->GetIgnoreProjector();
}

bool DrawProjectedRenderer(void* context, const SceneRecord& record, const AABB& bounds)
{
    ProjectorCull& cull = *static_cast<ProjectorCull*>(context);
    BaseRenderer* renderer = record.renderer;
    // Records with no renderer, outside the projector's six planes, or beyond their layer's cull
    // distance are skipped.
    if (renderer == nullptr || !IntersectBoundsPlanes(bounds, cull.data->planes, 6) ||
        IsBeyondLayerDistance(record.layer, bounds, *cull.data))
        return true;
    // When the renderer is dirty, GetWorldAABB is called before the transform info is read below,
    // to bring that info up to date. The box it returns is not needed.
    if (renderer->IsTransformOrBoundsDirty())
    {
        AABB refreshed;
        renderer->GetWorldAABB(refreshed);
    }
    const TransformInfo& info = renderer->GetTransformInfo();
    BuiltinShaderParamValues& values = cull.device->GetBuiltinParamValues();
    const BuiltinMatrixSlots& slots = GetBuiltinMatrixSlots();
    if (slots.projector >= 0)
        values.matrices[slots.projector] = Multiply(cull.toTexture, info.worldMatrix);
    if (slots.distance >= 0)
        values.matrices[slots.distance] = Multiply(cull.toDistance, info.worldMatrix);
    if (slots.clip >= 0)
        values.matrices[slots.clip] = Multiply(cull.toClip, info.worldMatrix);
    cull.device->SetWorldMatrixAndType(info.worldMatrix, info.transformType);

    const int slotCount = renderer->GetMaterialCount();
    // Every pass of the projector's material is drawn over every slot that does not ignore
    // projectors, and a pass that SetPass cannot set is skipped. Two passes over three slots give
    // up to six draws.
    for (int pass = 0; pass < cull.passCount; ++pass)
    {
        const ChannelAssigns* channels = cull.material->SetPass(pass);
        if (channels == nullptr)
            continue;
        for (int slot = 0; slot < slotCount; ++slot)
            if (!SlotIgnoresProjectors(*renderer, slot))
                renderer->Render(renderer->GetSubsetIndex(slot), *channels);
    }
    return true;
}
} // namespace

Projector::Projector(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_NearClipPlane(0.1f)
    , m_FarClipPlane(100.0f)
    , m_FieldOfView(60.0f)
    , m_AspectRatio(1.0f)
    , m_Orthographic(false)
    , m_OrthographicSize(10.0f)
{
    // No layers are ignored, so Render's culling mask starts as all ones.
    m_IgnoreLayers.m_Bits = 0;
}

Projector::~Projector() = default;

template <class TransferFunction> void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", kScriptField);
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", kScriptField);
    transfer.Transfer(m_FieldOfView, "m_FieldOfView", kScriptField);
    TRANSFER(m_AspectRatio);
    TRANSFER(m_Orthographic);
    // Aligns after the bool so the float that follows starts aligned in the stream.
    transfer.Align();
    TRANSFER(m_OrthographicSize);
    transfer.Transfer(m_Material, "m_Material", kScriptField);
    TRANSFER(m_IgnoreLayers);
}
IMPLEMENT_OBJECT_SERIALIZE(Projector)

void Projector::RegisterClassAndFieldRenames()
{
    RegisterClass();
    // Data saved under the old names reads into the renamed fields.
    RegisterFieldRename("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterFieldRename("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}

void Projector::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_IgnoreLayers.m_Bits = 0;
}

int Projector::GetRenderQueue() const
{
    Vezud::Material* material = m_Material;
    if (material == nullptr)
        return kDefaultProjectorQueue;
    const int queue = material->GetRenderQueue();
    // A material at the geometry queue is moved to the projector default.
    return queue == kGeometryQueue ? kDefaultProjectorQueue : queue;
}

void Projector::AddToManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        // Removed first so that adding again registers the projector once, at its current queue.
        manager->RemoveRenderable(this);
        manager->AddRenderable(this, GetRenderQueue());
    }
}

void Projector::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveRenderable(this);
}

void Projector::GetNearFar(float& nearPlane, float& farPlane) const
{
    if (m_Orthographic)
    {
        nearPlane = m_NearClipPlane;
        farPlane = m_FarClipPlane;
        return;
    }
    // Perspective needs a positive near plane and a far plane beyond it, so near 0 and far 0
    // become 0.01 and 0.02. Orthographic takes both as set.
    nearPlane = std::max(m_NearClipPlane, 0.01f);
    farPlane = std::max(m_FarClipPlane, nearPlane + 0.01f);
}

Matrix4x4f Projector::GetProjectionMatrix() const
{
    float nearPlane, farPlane;
    GetNearFar(nearPlane, farPlane);
    Matrix4x4f projection;
    if (m_Orthographic)
    {
        // Half height is the orthographic size and half width is that times the aspect. Size 10
        // with aspect 1.5 spans ±15 by ±10.
        const float halfWidth = m_OrthographicSize * m_AspectRatio;
        projection.SetOrtho(-halfWidth, halfWidth, -m_OrthographicSize, m_OrthographicSize, nearPlane, farPlane);
    }
    else
        projection.SetPerspective(m_FieldOfView, m_AspectRatio, nearPlane, farPlane);
    return projection;
}

void Projector::Render(int)
{
    Vezud::Material* material = m_Material;
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    GfxDevice* device = GfxDeviceInstance();
    Vezud::Scene* scene = GetCullingScene();
    // Nothing is drawn without a material, a current camera, a device and a culling scene.
    if (material == nullptr || camera == nullptr || device == nullptr || scene == nullptr)
        return;
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    const UInt32 layer = gameObject->GetLayer();
    // The projector's own layer must be in the camera's mask, and layers 32 and up never are.
    if (layer >= 32 || (camera->GetCullingMask() & (1u << layer)) == 0)
        return;

    float nearPlane, farPlane;
    GetNearFar(nearPlane, farPlane);
    const Matrix4x4f projection = GetProjectionMatrix();
    const Matrix4x4f worldToLocal = transform->GetRigidWorldToLocalMatrix();
    const Matrix4x4f flip = Scale(1.0f, 1.0f, -1.0f);
    const Matrix4x4f flipped = Multiply(flip, worldToLocal);

    ProjectorCull cull;
    cull.device = device;
    cull.material = material;
    cull.passCount = material->GetPassCount();
    // The projected-texture matrix: world to the projector's local space, x and y halved, z
    // flipped, projected, then shifted by 0.5 in x and y.
    cull.toTexture = Multiply(Translation(0.5f, 0.5f, 0.0f),
                              Multiply(projection, Multiply(flip, Multiply(Scale(0.5f, 0.5f, 1.0f), worldToLocal))));
    // Puts local z over far into the first coordinate. With far 100, local z 50 gives 0.5.
    cull.toDistance =
        Multiply(DepthToFirst(), Multiply(Scale(1.0f / farPlane, 1.0f / farPlane, 1.0f / farPlane), worldToLocal));
    // Puts (z − near) / (far − near) into the first coordinate. Near 0.1, far 100.1 and z 50.1
    // give 0.5.
    const float range = 1.0f / (farPlane - nearPlane);
    cull.toClip =
        Multiply(DepthToFirst(), Multiply(Scale(range, range, range),
                                          Multiply(Translation(-nearPlane, -nearPlane, -nearPlane), worldToLocal)));

    // DrawProjectedRenderer changes the device's world matrix for each renderer, so view and world
    // are saved here and restored after the cull.
    const DeviceMatrices saved = SnapshotDeviceMatrices();
    CameraCullData data;
    // Starts from the camera's culling data, then swaps in the projector's frustum planes and
    // view-projection. The culling mask becomes every layer not ignored, and layer cull distances
    // are turned off.
    camera->FillCullingData(data, false);
    PlanesFromViewProjection(Multiply(projection, flipped), data.planes);
    data.planeCount = 6;
    data.cullingMask = ~m_IgnoreLayers.m_Bits;
    data.layerDistanceMode = kLayerDistanceNone;
    data.viewProjection = Multiply(projection, flipped);
    cull.data = &data;
    scene->CullForCamera(data, &DrawProjectedRenderer, &cull, &camera->GetIntermediateRenderers());
    device->SetViewMatrix(saved.view);
    device->SetWorldMatrix(saved.world);
}
