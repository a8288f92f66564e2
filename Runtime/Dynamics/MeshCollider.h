#pragma once

#include "Runtime/Dynamics/Collider.h"

// A mesh collision shape.
class MeshCollider : public Collider
{
    DECLARE_OBJECT_CLASS(MeshCollider, Collider, 64, false)
public:
    MeshCollider(MemoryLabel label, ObjectCreationMode mode);
};
