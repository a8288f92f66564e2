// Internal calls of VezudEngine.CapsuleCollider.

#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// The centre is written through the out pointer. Without a native collider the script receives the
// zero vector.
void CapsuleCollider_INTERNAL_get_center(MonoObject* self, Vector3f* value)
{
    CapsuleCollider* collider = RequireNativeObject<CapsuleCollider>(self);
    *value = collider != nullptr ? collider->GetCenter() : Vector3f(0.0F, 0.0F, 0.0F);
}

// Each setter here does nothing when the wrapper has no native collider.
void CapsuleCollider_INTERNAL_set_center(MonoObject* self, Vector3f* value)
{
    if (CapsuleCollider* collider = RequireNativeObject<CapsuleCollider>(self))
        collider->SetCenter(*value);
}

// Radius and height read back as 0 when there is no native collider.
float CapsuleCollider_get_radius(MonoObject* self)
{
    CapsuleCollider* collider = RequireNativeObject<CapsuleCollider>(self);
    return collider != nullptr ? collider->GetRadius() : float(0);
}

void CapsuleCollider_set_radius(MonoObject* self, float value)
{
    if (CapsuleCollider* collider = RequireNativeObject<CapsuleCollider>(self))
        collider->SetRadius(value);
}

float CapsuleCollider_get_height(MonoObject* self)
{
    CapsuleCollider* collider = RequireNativeObject<CapsuleCollider>(self);
    return collider != nullptr ? collider->GetHeight() : float(0);
}

void CapsuleCollider_set_height(MonoObject* self, float value)
{
    if (CapsuleCollider* collider = RequireNativeObject<CapsuleCollider>(self))
        collider->SetHeight(value);
}

// The direction is passed through as a plain int, and is 0 without a collider.
int CapsuleCollider_get_direction(MonoObject* self)
{
    CapsuleCollider* collider = RequireNativeObject<CapsuleCollider>(self);
    return collider != nullptr ? collider->GetDirection() : int(0);
}

void CapsuleCollider_set_direction(MonoObject* self, int value)
{
    if (CapsuleCollider* collider = RequireNativeObject<CapsuleCollider>(self))
        collider->SetDirection(value);
}
} // namespace

// Each entry's class and member name match a function above named CapsuleCollider_ followed by the
// member.
void RegisterCapsuleColliderBindings()
{
    VEZUD_BIND_INTERNAL_CALL(CapsuleCollider, INTERNAL_get_center);
    VEZUD_BIND_INTERNAL_CALL(CapsuleCollider, INTERNAL_set_center);
    VEZUD_BIND_INTERNAL_CALL(CapsuleCollider, get_radius);
    VEZUD_BIND_INTERNAL_CALL(CapsuleCollider, set_radius);
    VEZUD_BIND_INTERNAL_CALL(CapsuleCollider, get_height);
    VEZUD_BIND_INTERNAL_CALL(CapsuleCollider, set_height);
    VEZUD_BIND_INTERNAL_CALL(CapsuleCollider, get_direction);
    VEZUD_BIND_INTERNAL_CALL(CapsuleCollider, set_direction);
}
