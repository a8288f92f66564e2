// Internal calls of VezudEngine.Collider.

#include "Runtime/Bindings/ScriptingRaycastHit.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
MonoBoolean Collider_get_enabled(MonoObject* self)
{
    Collider* collider = RequireNativeObject<Collider>(self);
    // The nested ternary gives 0 for a missing collider and otherwise 1 or 0 from GetEnabled.
    // isTrigger below follows the same pattern.
    return collider != nullptr ? collider->GetEnabled() ? 1 : 0 : MonoBoolean(0);
}

void Collider_set_enabled(MonoObject* self, MonoBoolean value)
{
    if (Collider* collider = RequireNativeObject<Collider>(self))
        collider->SetEnabled(ScriptingBoolToBool(value));
}

MonoBoolean Collider_get_isTrigger(MonoObject* self)
{
    Collider* collider = RequireNativeObject<Collider>(self);
    return collider != nullptr ? collider->GetIsTrigger() ? 1 : 0 : MonoBoolean(0);
}

void Collider_set_isTrigger(MonoObject* self, MonoBoolean value)
{
    if (Collider* collider = RequireNativeObject<Collider>(self))
        collider->SetIsTrigger(ScriptingBoolToBool(value));
}

// Whatever GetAttachedRigidbody returns is passed to GetOrCreateScriptingWrapper.
MonoObject* Collider_get_attachedRigidbody(MonoObject* self)
{
    Collider* collider = RequireNativeObject<Collider>(self);
    return collider != nullptr ? GetOrCreateScriptingWrapper(collider->GetAttachedRigidbody()) : nullptr;
}

// The material is resolved through the instance ID of its scripting object, and the PPtr is built
// from that ID.
void Collider_set_sharedMaterial(MonoObject* self, MonoObject* material)
{
    if (Collider* collider = RequireNativeObject<Collider>(self))
        collider->SetMaterial(PPtr<PhysicMaterial>(GetInstanceIDFromScriptingObject(material)));
}

// Setting material is exactly the same as setting sharedMaterial.
void Collider_set_material(MonoObject* self, MonoObject* material)
{
    Collider_set_sharedMaterial(self, material);
}

// Returns the wrapper of the collider's material; this function creates no copy.
MonoObject* Collider_get_material(MonoObject* self)
{
    Collider* collider = RequireNativeObject<Collider>(self);
    return collider != nullptr ? GetOrCreateScriptingWrapper(collider->GetMaterial()) : nullptr;
}

// Without a collider the script gets a box with zero centre and zero extents.
void Collider_INTERNAL_get_bounds(MonoObject* self, AABB* value)
{
    Collider* collider = RequireNativeObject<Collider>(self);
    *value = collider != nullptr ? collider->GetBounds() : AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
}

MonoBoolean Collider_INTERNAL_CALL_Internal_Raycast(MonoObject* colliderObject, Ray* ray, ScriptingRaycastHit* hit,
                                                    float distance)
{
    // The hit's collider is cleared first, so every path that returns 0 leaves no stale collider
    // in the script's struct.
    ClearScriptingRaycastHitCollider(*hit);
    Collider* collider = RequireNativeObject<Collider>(colliderObject);
    // If the managed hit layout does not match, nothing is written and the call reports no hit.
    if (collider == nullptr || !ScriptingRaycastHitLayoutMatches())
        return 0;
    RaycastHit found;
    if (!collider->Raycast(*ray, distance, found))
        return 0;
    // The hit is filled with colliderObject, the same wrapper the script passed in.
    FillScriptingRaycastHit(found, *hit, colliderObject);
    return 1;
}
} // namespace

void RegisterColliderBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Collider, get_enabled);
    VEZUD_BIND_INTERNAL_CALL(Collider, set_enabled);
    VEZUD_BIND_INTERNAL_CALL(Collider, get_isTrigger);
    VEZUD_BIND_INTERNAL_CALL(Collider, set_isTrigger);
    VEZUD_BIND_INTERNAL_CALL(Collider, get_attachedRigidbody);
    VEZUD_BIND_INTERNAL_CALL(Collider, set_sharedMaterial);
    VEZUD_BIND_INTERNAL_CALL(Collider, set_material);
    VEZUD_BIND_INTERNAL_CALL(Collider, get_material);
    VEZUD_BIND_INTERNAL_CALL(Collider, INTERNAL_get_bounds);
    VEZUD_BIND_INTERNAL_CALL(Collider, INTERNAL_CALL_Internal_Raycast);
}
