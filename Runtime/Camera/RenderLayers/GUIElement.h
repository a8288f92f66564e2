#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

// A screen-space element placed by its transform in viewport units. Every camera's GUI layer draws the
// registered elements its culling mask takes; an element is registered while it is enabled and active.
class GUIElement : public Behaviour
{
    DECLARE_OBJECT_CLASS(GUIElement, Behaviour, 133, true)
public:
    GUIElement(MemoryLabel label, ObjectCreationMode mode);
    ~GUIElement() override;

    void AddToManager() override;
    void RemoveFromManager() override;

    // Draws the element for the camera whose pixel rectangle is given.
    virtual void Render(const Rectf& screenViewportRect) = 0;
    // The element's rectangle in pixels from the screen's lower left.
    virtual Rectf GetScreenRect(const Rectf& screenViewportRect) = 0;

    // Whether the point lies in the screen rectangle, left and bottom edges included, right and top excluded.
    bool HitTest(const Vector2f& point, const Rectf& screenViewportRect);
};
