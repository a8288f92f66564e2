#pragma once

#include "Runtime/Dynamics/Collider.h"

// A capsule collision shape.
class CapsuleCollider : public Collider
{
    DECLARE_OBJECT_CLASS(CapsuleCollider, Collider, 136, false)
public:
    CapsuleCollider(MemoryLabel label, ObjectCreationMode mode);
};
