/*
 * Keeps a history of the object's world positions, newest at the front, each with the time it was
 * recorded. RefreshSceneRegistration drops points older than m_Time, adds a point when the
 * transform moved far enough, grows the bounds and shows or hides the renderer. A
 * transform-changed message sets m_Moved, which makes the next refresh sample a position. Render
 * turns the points into a camera-space triangle strip in the device's dynamic VBO, and
 * BuildTrailStrip replaces m_TrailBounds with the strip's measured extent, which
 * UpdateTransformInfo then reports.
 */
#include "Runtime/Filters/Misc/TrailRenderer.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/SceneUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Input/TimeManager.h"

IMPLEMENT_OBJECT_CLASS(TrailRenderer)

namespace
{
// Five gradient keys, all opaque white except the last, which has zero alpha.
const TrailGradient kDefaultColors = {{ColorRGBA(255, 255, 255, 255), ColorRGBA(255, 255, 255, 255),
                                       ColorRGBA(255, 255, 255, 255), ColorRGBA(255, 255, 255, 255),
                                       ColorRGBA(255, 255, 255, 0)}};

// Points the draw copies on the stack below this many bytes.
constexpr size_t kStackBytes = 2000;
} // namespace

TrailRenderer::TrailRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererTrail)
    , m_Colors(kDefaultColors)
{
    // Stays hidden until RefreshSceneRegistration holds more than two points.
    SetSceneVisible(false);
}

TrailRenderer::~TrailRenderer() = default;

template <class TransferFunction> void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time", kScriptField);
    transfer.Transfer(m_StripParams.startWidth, "m_StartWidth", kScriptField);
    transfer.Transfer(m_StripParams.endWidth, "m_EndWidth", kScriptField);
    transfer.Transfer(m_Colors, "m_Colors", kScriptField);
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    // m_Autodestruct is an int that the refresh can set to 2; it is written as a plain bool, and
    // reading goes through SetAutodestruct.
    bool autodestruct = m_Autodestruct != 0;
    transfer.Transfer(autodestruct, "m_Autodestruct");
    if (transfer.IsReading())
        SetAutodestruct(autodestruct);
}
IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)

void TrailRenderer::InitializeClass()
{
    RegisterMessageHandler(GetClassIDStatic(), kTransformChanged, &TrailRenderer::OnTransformChanged,
                           kIntMessageParameter);
}

void TrailRenderer::OnTransformChanged(Object* receiver, int, MessagePayload&)
{
    TrailRenderer* trail = static_cast<TrailRenderer*>(receiver);
    // Without this flag the next refresh samples no new position for the trail.
    trail->m_Moved = true;
    trail->MarkTransformDirty();
}

void TrailRenderer::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Colors = kDefaultColors;
    m_Time = 5.0f;
    m_Moved = true;
    m_MinVertexDistance = 0.1f;
    m_Positions.clear();
    m_TimeStamps.clear();
}

Vector3f TrailRenderer::CurrentPosition()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

void TrailRenderer::RefreshSceneRegistration()
{
    Renderer::RefreshSceneRegistration();
    TimeManager* time = GetTimeManagerPtr();
    const float now = time != nullptr ? float(time->GetCurTime()) : 0.0f;
    // Points are removed from the back, where the oldest are: with m_Time 5 and now 12, a stamp of
    // 6.5 gives 11.5 < 12 and is dropped.
    while (!m_TimeStamps.empty() && m_TimeStamps.back() + m_Time < now)
    {
        m_TimeStamps.pop_back();
        m_Positions.pop_back();
    }
    if (m_Moved)
    {
        const Vector3f position = CurrentPosition();
        // Distances are compared squared: a minimum of 0.1 means a move of more than 0.01 in
        // squared length.
        if (m_Positions.empty() ||
            SqrMagnitude(m_Positions.front() - position) > m_MinVertexDistance * m_MinVertexDistance)
        {
            m_Positions.push_front(position);
            m_TimeStamps.push_front(now);
        }
        // Here the bounds only grow; the next BuildTrailStrip replaces them with the strip's real
        // extent.
        MinMaxBounds bounds(m_TrailBounds.GetMin(), m_TrailBounds.GetMax());
        EncapsulatePoint(bounds, m_Positions.front());
        m_TrailBounds = bounds.ToAABB();
    }
    MarkBoundsDirty();
    // Autodestruct is armed (2) only after the trail has been shown, so a trail that never got
    // past two points is not destroyed; once armed, shrinking back to two or fewer points destroys
    // the game object.
    if (m_Positions.size() > 2)
    {
        SetSceneVisible(true);
        if (m_Autodestruct != 0)
            m_Autodestruct = 2;
    }
    else
    {
        if (m_Autodestruct == 2)
            DestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
        SetSceneVisible(false);
    }
    SetPendingSceneUpdate(true);
    m_Moved = false;
}

void TrailRenderer::UpdateTransformInfo()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    m_TransformInfo.invScale = 1.0f;
    if (transform != nullptr)
    {
        m_TransformInfo.transformType = transform->ComputeLocalToWorldAndScaleKind(m_TransformInfo.worldMatrix);
        m_TransformInfo.localAABB =
            InverseTransformAABB(m_TrailBounds, transform->GetPosition(), transform->GetRotation());
    }
    else
    {
        m_TransformInfo.worldMatrix.SetIdentity();
        m_TransformInfo.transformType = 0;
        m_TransformInfo.localAABB = m_TrailBounds;
    }
    m_TransformInfo.worldAABB = m_TrailBounds;
}

bool TrailRenderer::BuildTrailStrip(const Matrix4x4f& worldToCamera, StripVertex* out)
{
    const size_t count = m_Positions.size();
    if (count < 2)
        return false;
    // A count of 165 needs 1980 + 15 = 1995 bytes and fits on the stack; a count of 166 needs 2007
    // bytes and goes to the heap.
    alignas(16) unsigned char stack[kStackBytes];
    Vector3f* points = reinterpret_cast<Vector3f*>(stack);
    std::vector<Vector3f, STLAllocator<Vector3f, kMemRenderer>> heap;
    if (count * sizeof(Vector3f) + 15 >= kStackBytes)
    {
        heap.resize(count);
        points = heap.data();
    }
    for (size_t i = 0; i < count; ++i)
        points[i] = m_Positions[i];
    // The head of the strip follows the live position even when the newest sample lies a little
    // behind it.
    points[0] = CurrentPosition();

    MinMaxBounds bounds = EmptyMinMaxBounds();
    StripParams params = m_StripParams;
    params.output = out;
    params.bounds = &bounds;
    params.gradient = m_Colors.colors;
    params.matrix = worldToCamera;
    BuildStrip(params, points, int(count));

    // The measured bounds are padded on each axis by the larger of the two widths.
    const float grow = std::max(m_StripParams.startWidth, m_StripParams.endWidth);
    m_TrailBounds = AABB(bounds.GetCenter(), bounds.GetExtent() + Vector3f(grow, grow, grow));
    return true;
}

void TrailRenderer::Render(int /*subsetIndex*/, const ChannelAssigns& channels)
{
    const size_t count = m_Positions.size();
    if (count < 2)
        return;
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    GfxDevice* device = GfxDeviceInstance();
    if (camera == nullptr || device == nullptr)
        return;
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertices = nullptr;
    // The chunk holds two vertices per point, and a strip of them has count * 2 - 2 triangles: 3
    // points give 6 vertices and 4 triangles.
    if (!vbo.GetChunk(kStripChannelMask, UInt32(count * 2), 0, DynamicVBO::kDrawTriangleStrip, &vertices, nullptr))
        return;
    BuildTrailStrip(camera->GetWorldToCameraMatrix(), static_cast<StripVertex*>(vertices));
    vbo.ReleaseChunk(UInt32(count * 2), 0);
    const Matrix4x4f view = device->GetViewMatrix();
    // The vertices are already in camera space, so the view matrix is swapped out for the draw and
    // restored afterwards.
    device->SetViewMatrix(Matrix4x4f());
    vbo.DrawChunk(channels, UInt32(count * 2 - 2));
    device->SetViewMatrix(view);
}
