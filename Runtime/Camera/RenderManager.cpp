/*
 * Keeps the on-screen and off-screen camera lists ordered by depth and renders each list in turn.
 * While a list is walked, RenderingScope sets m_InsideRenderOrCull, so AddCamera and RemoveCamera
 * only queue their change. Each render call ends by applying queued removals and then additions.
 * Renderables sit in a multimap keyed by queue, and OnRenderObject receivers are called through
 * one process-wide hook.
 */
#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/VezudScene.h"

IMPLEMENT_OBJECT_CLASS(RenderManager)

namespace
{
RenderManager::RenderObjectCall g_RenderObjectCall = nullptr;

// The flag that turns camera list changes into pending ones while a list is walked.
class RenderingScope
{
public:
    explicit RenderingScope(UInt8& flag)
        : m_Flag(flag)
    {
        m_Flag = 1;
    }
    ~RenderingScope() { m_Flag = 0; }
    RenderingScope(const RenderingScope&) = delete;
    RenderingScope& operator=(const RenderingScope&) = delete;

private:
    UInt8& m_Flag;
};

// Removes every entry with this instance ID, resolved or not, so duplicates go too.
void EraseKey(RenderManager::CameraList& list, SInt32 key)
{
    list.erase(
        std::remove_if(list.begin(), list.end(), [key](const PPtr<Camera>& c) { return c.GetInstanceID() == key; }),
        list.end());
}

// Example: for listed depths 0, 1, 1, 2, a camera of depth 1 is inserted before the depth-2
// camera, at index 3.
void InsertByDepth(RenderManager::CameraList& list, Camera* camera)
{
    // After every camera of equal depth already listed; unresolved entries are passed over.
    auto position = std::find_if(list.begin(), list.end(),
                                 [camera](const PPtr<Camera>& entry)
                                 {
                                     Camera* listed = entry.Get();
                                     return listed != nullptr && listed->GetDepth() > camera->GetDepth();
                                 });
    list.insert(position, PPtr<Camera>(camera));
}
} // namespace

RenderManager::RenderManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_CurrentCamera(nullptr)
    , m_InsideRenderOrCull(0)
    , m_WindowRect(0.0f, 0.0f, 128.0f, 128.0f)
    , m_SecondWindowRect(0.0f, 0.0f, 128.0f, 128.0f)
    , m_CurrentViewport{0, 0, 128, 128}
{
}

RenderManager::~RenderManager()
{
    m_OnRenderObjectReceivers.Clear();
}

void RenderManager::AddCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const SInt32 key = camera->GetInstanceID();
    // Each request erases the other kind's pending entry, so only the last request made while
    // rendering counts. Repeated pending adds collapse, because the add below erases the camera
    // before inserting it.
    if (m_InsideRenderOrCull)
    {
        EraseKey(m_CamerasToRemove, key);
        m_CamerasToAdd.push_back(PPtr<Camera>(camera));
        return;
    }
    EraseKey(m_CamerasToAdd, key);
    EraseKey(m_CamerasToRemove, key);
    EraseKey(m_Cameras, key);
    EraseKey(m_OffscreenCameras, key);
    // Cameras with a target texture go to the off-screen list, the others to the on-screen list.
    InsertByDepth(camera->GetTargetTexture().Get() != nullptr ? m_OffscreenCameras : m_Cameras, camera);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    // A null camera is looked up as key 0.
    const SInt32 key = camera != nullptr ? camera->GetInstanceID() : 0;
    EraseKey(m_CamerasToAdd, key);
    EraseKey(m_CamerasToRemove, key);
    if (m_InsideRenderOrCull)
        m_CamerasToRemove.push_back(PPtr<Camera>(key));
    else
    {
        EraseKey(m_Cameras, key);
        EraseKey(m_OffscreenCameras, key);
    }
    // If the removed camera was current, the first on-screen camera becomes current, or null if
    // there is none or it no longer resolves.
    if (camera != nullptr && m_CurrentCamera == camera)
        m_CurrentCamera = m_Cameras.empty() ? nullptr : m_Cameras.front().Get();
}

void RenderManager::ApplyPendingCameraChanges()
{
    // The pending lists are swapped out before they are walked, since RemoveCamera and AddCamera
    // erase from them.
    CameraList removals;
    removals.swap(m_CamerasToRemove);
    for (const PPtr<Camera>& entry : removals)
    {
        Camera* camera = entry.Get();
        if (camera != nullptr)
            RemoveCamera(camera);
        else
        {
            // A camera that no longer exists: its entries go by key.
            EraseKey(m_Cameras, entry.GetInstanceID());
            EraseKey(m_OffscreenCameras, entry.GetInstanceID());
        }
    }
    CameraList additions;
    additions.swap(m_CamerasToAdd);
    for (const PPtr<Camera>& entry : additions)
        if (Camera* camera = entry.Get())
            AddCamera(camera);
}

void RenderManager::RenderCamera(Camera* camera)
{
    m_CurrentCamera = camera;
    if (camera == nullptr || !camera->GetEnabled())
        return;
    // The camera is looked up again through this reference after culling, and is rendered only if
    // it still resolves and is enabled.
    const PPtr<Camera> reference(camera);
    camera->CullView(false, camera->GetOcclusionCulling());
    // A script may disable (or destroy) the camera while it culls.
    camera = reference.Get();
    if (camera != nullptr && camera->GetEnabled())
        camera->RenderView(2);
}

void RenderManager::RenderOffscreenCameras()
{
    {
        RenderingScope scope(m_InsideRenderOrCull);
        int viewport[4];
        // The viewport is saved and restored, so off-screen rendering leaves m_CurrentViewport as
        // it found it.
        std::copy(m_CurrentViewport, m_CurrentViewport + 4, viewport);
        // The list may not change under the walk (changes are pending), so a copy is not needed.
        for (size_t i = 0; i < m_OffscreenCameras.size(); ++i)
            RenderCamera(m_OffscreenCameras[i].Get());
        std::copy(viewport, viewport + 4, m_CurrentViewport);
    }
    ApplyPendingCameraChanges();
}

void RenderManager::RenderOnscreenCameras()
{
    {
        RenderingScope scope(m_InsideRenderOrCull);
        for (size_t i = 0; i < m_Cameras.size(); ++i)
        {
            Camera* camera = m_Cameras[i].Get();
            // The culling scene is fetched again around each camera, and each render is bracketed
            // by BeginCameraPass and ApplyDeferredRemovals.
            Vezud::Scene* scene = GetCullingScene();
            if (scene != nullptr)
                scene->BeginCameraPass();
            RenderCamera(camera);
            scene = GetCullingScene();
            if (scene != nullptr)
                scene->ApplyDeferredRemovals();
        }
    }
    ApplyPendingCameraChanges();
}

void RenderManager::SetWindowRect(const Rectf& rect)
{
    SetWindowRect(rect, rect);
}

void RenderManager::SetWindowRect(const Rectf& rect, const Rectf& secondRect)
{
    m_WindowRect = rect;
    m_SecondWindowRect = secondRect;
    for (const PPtr<Camera>& entry : m_Cameras)
        if (Camera* camera = entry.Get())
            camera->RefreshAspectIfImplicit();
}

void RenderManager::SetCurrentViewport(const int* viewport)
{
    std::copy(viewport, viewport + 4, m_CurrentViewport);
}

void RenderManager::AddRenderable(Renderable* renderable, int queue)
{
    // Duplicate pairs are allowed; RemoveRenderable drops every entry for the pointer in any
    // queue.
    m_Renderables.insert(std::make_pair(queue, renderable));
}

void RenderManager::RemoveRenderable(Renderable* renderable)
{
    for (auto it = m_Renderables.begin(); it != m_Renderables.end();)
        it = it->second == renderable ? m_Renderables.erase(it) : std::next(it);
}

void RenderManager::SetRenderObjectCall(RenderObjectCall call)
{
    g_RenderObjectCall = call;
}

void RenderManager::InvokeOnRenderObject()
{
    // Returns at once if there are no receivers or no hook is set. The loop ends when
    // MoveFirstToBackOf returns null, each node being moved back just before its call.
    if (m_OnRenderObjectReceivers.IsEmpty() || g_RenderObjectCall == nullptr)
        return;
    // Receivers may add or remove receivers during their call without disturbing the walk.
    ReceiverList pending;
    pending.AppendAll(m_OnRenderObjectReceivers);
    while (ReceiverList::Node* node = pending.MoveFirstToBackOf(m_OnRenderObjectReceivers))
        g_RenderObjectCall(*node->GetData());
}

RenderManager* GetRenderManagerPtr()
{
    return static_cast<RenderManager*>(ManagerAtIndex(ManagerContext::kRenderManager));
}
