/*
 * Keeps one process-wide set of GUI element instance IDs, fed by a queue of add and remove changes
 * that each layer draw, or the count query, replays in order before use. The camera hook installed
 * at class setup calls Render on a camera's layer. Render resolves the IDs to live elements, sorts
 * them by local z, and draws those on the camera's culling-mask layers into the camera's pixel
 * rectangle.
 */
#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Utilities/MemoryPool.h"

IMPLEMENT_OBJECT_CLASS(GUILayer)

namespace
{
struct ElementChange
{
    bool add;
    SInt32 instanceID;
};

struct ElementRegistry
{
    // An ordered set, so a duplicate add leaves one entry. Iteration runs by instance ID, which is
    // why Render sorts by z afterwards.
    std::set<SInt32, std::less<SInt32>, MemoryPoolAllocator<SInt32>> elements;
    std::vector<ElementChange, STLAllocator<ElementChange, kMemRenderer>> pending;

    // Replaying in arrival order makes the last change win: an add then a remove before a draw
    // leaves the ID out, and a remove then an add keeps it.
    void ApplyPending()
    {
        for (const ElementChange& change : pending)
            if (change.add)
                elements.insert(change.instanceID);
            else
                elements.erase(change.instanceID);
        pending.clear();
    }
};

ElementRegistry* s_Registry = nullptr;

void DrawCameraGUILayer(Vezud::Component& layer, Camera&)
{
    static_cast<GUILayer&>(layer).Render();
}

struct SortedElement
{
    GUIElement* element;
    float z; // NaN sorts first, so the order stays strict
};
} // namespace

GUILayer::GUILayer(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
}

void GUILayer::InitializeClass()
{
    if (s_Registry == nullptr)
        s_Registry = new ElementRegistry();
    Camera::SetGUILayerDrawCall(&DrawCameraGUILayer);
}

void GUILayer::CleanupClass()
{
    Camera::SetGUILayerDrawCall(nullptr);
    delete s_Registry;
    s_Registry = nullptr;
}

void GUILayer::QueueElementChange(bool add, SInt32 instanceID)
{
    // Before InitializeClass and after CleanupClass, changes are dropped.
    if (s_Registry != nullptr)
        s_Registry->pending.push_back({add, instanceID});
}

size_t GUILayer::GetRegisteredElementCount()
{
    if (s_Registry == nullptr)
        return 0;
    s_Registry->ApplyPending();
    return s_Registry->elements.size();
}

void GUILayer::Render()
{
    if (s_Registry == nullptr)
        return;
    s_Registry->ApplyPending();
    if (s_Registry->elements.empty())
        return;

    Vezud::GameObject* own = GetGameObjectPtr();
    Camera* camera = own != nullptr ? own->QueryComponent<Camera>() : nullptr;
    if (camera == nullptr)
        return;

    std::vector<SortedElement, STLAllocator<SortedElement, kMemRendererTemp>> sorted;
    sorted.reserve(s_Registry->elements.size());
    for (SInt32 id : s_Registry->elements)
    {
        // An ID that no longer resolves is skipped, as is an element without a transform.
        GUIElement* element = dynamic_cast<GUIElement*>(PPtr<Object>(id).Get());
        Vezud::GameObject* gameObject = element != nullptr ? element->GetGameObjectPtr() : nullptr;
        Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
        if (transform == nullptr)
            continue;
        const float z = transform->GetLocalPosition().z;
        // Mapping NaN to minus infinity keeps the comparator a strict weak order and draws such
        // elements first, beneath the rest.
        sorted.push_back({element, std::isnan(z) ? -std::numeric_limits<float>::infinity() : z});
    }
    std::sort(sorted.begin(), sorted.end(), [](const SortedElement& a, const SortedElement& b) { return a.z < b.z; });

    const UInt32 mask = camera->GetCullingMask();
    const Rectf rect = camera->GetScreenViewportRect();
    for (const SortedElement& entry : sorted)
    {
        const UInt32 layer = entry.element->GetGameObjectPtr()->GetLayer();
        // Layers outside 0 to 31 have no bit in the 32-bit mask and are never drawn; this also
        // avoids an out-of-range shift.
        if (layer < 32 && ((mask >> layer) & 1u) != 0)
            entry.element->Render(rect);
    }
}
