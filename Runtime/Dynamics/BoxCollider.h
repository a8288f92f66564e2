#pragma once

#include "Runtime/Dynamics/Collider.h"

// A box collision shape.
class BoxCollider : public Collider
{
    DECLARE_OBJECT_CLASS(BoxCollider, Collider, 65, false)
public:
    BoxCollider(MemoryLabel label, ObjectCreationMode mode);
};
