#pragma once

#include <map>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/LinkedList.h"

class Camera;
class Renderable;

// Knows every active camera and renders them once per frame, off-screen cameras first; list changes asked
// for while rendering wait until the walk ends. Also holds the renderables of the render queues, the
// "OnRenderObject" receivers and the window rectangle.
class RenderManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(RenderManager, GlobalGameManager, 30, false)
public:
    typedef std::vector<PPtr<Camera>> CameraList;
    typedef ListHead<Behaviour> ReceiverList;

    RenderManager(MemoryLabel label, ObjectCreationMode mode);
    ~RenderManager() override;

    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void RenderOffscreenCameras();
    void RenderOnscreenCameras();

    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }
    const CameraList& GetOnscreenCameras() const { return m_Cameras; }
    const CameraList& GetOffscreenCameras() const { return m_OffscreenCameras; }
    bool IsRendering() const { return m_InsideRenderOrCull != 0; }

    // Stores both rectangles (the first twice without a second) and refreshes implicit camera aspects.
    void SetWindowRect(const Rectf& rect);
    void SetWindowRect(const Rectf& rect, const Rectf& secondRect);
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    const Rectf& GetSecondWindowRect() const { return m_SecondWindowRect; }
    Rectf GetWindowSizeRect() const { return Rectf(0.0f, 0.0f, m_WindowRect.width, m_WindowRect.height); }
    const int* GetCurrentViewport() const { return m_CurrentViewport; }
    void SetCurrentViewport(const int* viewport);

    void AddRenderable(Renderable* renderable, int queue);
    void RemoveRenderable(Renderable* renderable);
    const std::multimap<int, Renderable*>& GetRenderables() const { return m_Renderables; }

    // "OnRenderObject": receivers link their node here; the call goes through the scripting host's hook.
    ReceiverList& GetOnRenderObjectReceivers() { return m_OnRenderObjectReceivers; }
    void InvokeOnRenderObject();
    typedef void (*RenderObjectCall)(Behaviour& receiver);
    static void SetRenderObjectCall(RenderObjectCall call);

private:
    void ApplyPendingCameraChanges();
    void RenderCamera(Camera* camera);

    Camera* m_CurrentCamera;
    CameraList m_Cameras;
    CameraList m_OffscreenCameras;
    CameraList m_CamerasToAdd;
    CameraList m_CamerasToRemove;
    UInt8 m_InsideRenderOrCull;
    Rectf m_WindowRect;
    Rectf m_SecondWindowRect;
    int m_CurrentViewport[4];
    std::multimap<int, Renderable*> m_Renderables;
    ReceiverList m_OnRenderObjectReceivers;
};

// The manager of context index 6; null before the global managers are read.
RenderManager* GetRenderManagerPtr();
