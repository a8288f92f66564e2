#include "Runtime/Dynamics/MeshCollider.h"

IMPLEMENT_OBJECT_CLASS(MeshCollider)

MeshCollider::MeshCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode)
{
}
