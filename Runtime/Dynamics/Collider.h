#pragma once

#include "Runtime/BaseClasses/GameObject.h"

// The abstract base of the collision shapes; the shapes carry no simulation yet.
class Collider : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(Collider, Vezud::Component, 56, true)
public:
    Collider(MemoryLabel label, ObjectCreationMode mode);
};
