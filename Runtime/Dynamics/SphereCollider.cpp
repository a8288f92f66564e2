#include "Runtime/Dynamics/SphereCollider.h"

IMPLEMENT_OBJECT_CLASS(SphereCollider)

SphereCollider::SphereCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode)
{
}
