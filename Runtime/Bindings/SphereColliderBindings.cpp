// Internal calls of VezudEngine.SphereCollider.

#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// Writes the center into the caller's storage, or (0, 0, 0) when there is no native collider.
void SphereCollider_INTERNAL_get_center(MonoObject* self, Vector3f* value)
{
    SphereCollider* collider = RequireNativeObject<SphereCollider>(self);
    *value = collider != nullptr ? collider->GetCenter() : Vector3f(0.0F, 0.0F, 0.0F);
}

void SphereCollider_INTERNAL_set_center(MonoObject* self, Vector3f* value)
{
    // `value` is dereferenced only when a collider exists.
    if (SphereCollider* collider = RequireNativeObject<SphereCollider>(self))
        collider->SetCenter(*value);
}

float SphereCollider_get_radius(MonoObject* self)
{
    SphereCollider* collider = RequireNativeObject<SphereCollider>(self);
    // The radius reads as 0 without a native collider.
    return collider != nullptr ? collider->GetRadius() : float(0);
}

void SphereCollider_set_radius(MonoObject* self, float value)
{
    // The radius is forwarded unchanged; any clamping is up to the collider.
    if (SphereCollider* collider = RequireNativeObject<SphereCollider>(self))
        collider->SetRadius(value);
}
} // namespace

// Registers the center accessors and the radius accessors.
void RegisterSphereColliderBindings()
{
    VEZUD_BIND_INTERNAL_CALL(SphereCollider, INTERNAL_get_center);
    VEZUD_BIND_INTERNAL_CALL(SphereCollider, INTERNAL_set_center);
    VEZUD_BIND_INTERNAL_CALL(SphereCollider, get_radius);
    VEZUD_BIND_INTERNAL_CALL(SphereCollider, set_radius);
}
