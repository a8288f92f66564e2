#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

// On a camera: after the camera's scene, draws every registered GUI element whose game-object layer the camera's
// culling mask takes, in the camera's pixel rectangle, back to front by the z of the element's local position.
// The element registry is one for the process: changes queue in arrival order and take effect at the next draw
// of any layer. Main thread.
class GUILayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(GUILayer, Behaviour, 92, false)
public:
    GUILayer(MemoryLabel label, ObjectCreationMode mode);

    // The registry lives from here to the clean-up.
    static void InitializeClass();
    static void CleanupClass();

    void AddToManager() override {}
    void RemoveFromManager() override {}

    void Render();

    // An element joins (add) or leaves the registry at the next draw.
    static void QueueElementChange(bool add, SInt32 instanceID);
    // The registered elements, the queued changes applied (for tests).
    static size_t GetRegisteredElementCount();
};
