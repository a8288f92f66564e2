#pragma once

#include "Runtime/Dynamics/Collider.h"

// A sphere collision shape.
class SphereCollider : public Collider
{
    DECLARE_OBJECT_CLASS(SphereCollider, Collider, 135, false)
public:
    SphereCollider(MemoryLabel label, ObjectCreationMode mode);
};
