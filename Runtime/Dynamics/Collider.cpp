#include "Runtime/Dynamics/Collider.h"

IMPLEMENT_OBJECT_CLASS(Collider)

Collider::Collider(MemoryLabel label, ObjectCreationMode mode)
    : Vezud::Component(label, mode)
{
}
