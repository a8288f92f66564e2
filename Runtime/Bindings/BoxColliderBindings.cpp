// Internal calls of VezudEngine.BoxCollider.

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// The centre travels through an out-pointer; a missing collider writes a zero vector instead of
// leaving *value untouched.
void BoxCollider_INTERNAL_get_center(MonoObject* self, Vector3f* value)
{
    BoxCollider* collider = RequireNativeObject<BoxCollider>(self);
    *value = collider != nullptr ? collider->GetCenter() : Vector3f(0.0F, 0.0F, 0.0F);
}

void BoxCollider_INTERNAL_set_center(MonoObject* self, Vector3f* value)
{
    // The setters read *value only when the collider exists.
    if (BoxCollider* collider = RequireNativeObject<BoxCollider>(self))
        collider->SetCenter(*value);
}

void BoxCollider_INTERNAL_get_size(MonoObject* self, Vector3f* value)
{
    // Size follows the same zero-vector rule as the centre.
    BoxCollider* collider = RequireNativeObject<BoxCollider>(self);
    *value = collider != nullptr ? collider->GetSize() : Vector3f(0.0F, 0.0F, 0.0F);
}

void BoxCollider_INTERNAL_set_size(MonoObject* self, Vector3f* value)
{
    if (BoxCollider* collider = RequireNativeObject<BoxCollider>(self))
        collider->SetSize(*value);
}
} // namespace

void RegisterBoxColliderBindings()
{
    // Each name binds the function BoxCollider_<name> above to the managed member of that name.
    VEZUD_BIND_INTERNAL_CALL(BoxCollider, INTERNAL_get_center);
    VEZUD_BIND_INTERNAL_CALL(BoxCollider, INTERNAL_set_center);
    VEZUD_BIND_INTERNAL_CALL(BoxCollider, INTERNAL_get_size);
    VEZUD_BIND_INTERNAL_CALL(BoxCollider, INTERNAL_set_size);
}
