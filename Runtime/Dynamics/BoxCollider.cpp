#include "Runtime/Dynamics/BoxCollider.h"

IMPLEMENT_OBJECT_CLASS(BoxCollider)

BoxCollider::BoxCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode)
{
}
