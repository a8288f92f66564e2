// Internal calls of VezudEngine.PhysicMaterial.

#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
void PhysicMaterial_set_dynamicFriction(MonoObject* self, float value)
{
    // Each setter here does nothing without a live material and passes the value through
    // unchanged.
    if (PhysicMaterial* material = RequireNativeObject<PhysicMaterial>(self))
        material->SetDynamicFriction(value);
}

void PhysicMaterial_set_staticFriction(MonoObject* self, float value)
{
    if (PhysicMaterial* material = RequireNativeObject<PhysicMaterial>(self))
        material->SetStaticFriction(value);
}

void PhysicMaterial_set_bounciness(MonoObject* self, float value)
{
    if (PhysicMaterial* material = RequireNativeObject<PhysicMaterial>(self))
        material->SetBounciness(value);
}
} // namespace

void RegisterPhysicMaterialBindings()
{
    VEZUD_BIND_INTERNAL_CALL(PhysicMaterial, set_dynamicFriction);
    VEZUD_BIND_INTERNAL_CALL(PhysicMaterial, set_staticFriction);
    VEZUD_BIND_INTERNAL_CALL(PhysicMaterial, set_bounciness);
}
