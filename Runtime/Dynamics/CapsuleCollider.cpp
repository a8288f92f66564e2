#include "Runtime/Dynamics/CapsuleCollider.h"

IMPLEMENT_OBJECT_CLASS(CapsuleCollider)

CapsuleCollider::CapsuleCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode)
{
}
