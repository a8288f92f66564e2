/*
 * Ties GUI elements to the GUI layer's registry: joining the manager queues an add, and leaving it
 * or being destroyed while added queues a removal. Hit tests go through the subclass's screen
 * rectangle.
 */
#include "Runtime/Camera/RenderLayers/GUIElement.h"

#include "Runtime/Camera/RenderLayers/GUILayer.h"

// Abstract: registered without a factory.
void GUIElement::RegisterClass()
{
    // The parent's class record is made first when it is missing, so this registration can name it
    // as the parent.
    if (ClassIDToClassRecord(Super::GetClassIDStatic()) == nullptr)
        Super::RegisterClass();
    RegisterObjectClass(GetClassIDStatic(), Super::GetClassIDStatic(), "GUIElement", sizeof(GUIElement), nullptr, true);
}

GUIElement::GUIElement(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
}

// A destroyed element leaves the registry on its way out.
GUIElement::~GUIElement()
{
    if (IsAddedToManager())
        GUILayer::QueueElementChange(false, GetInstanceID());
}

void GUIElement::AddToManager()
{
    GUILayer::QueueElementChange(true, GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    GUILayer::QueueElementChange(false, GetInstanceID());
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& screenViewportRect)
{
    const Rectf r = GetScreenRect(screenViewportRect);
    return point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height;
}
