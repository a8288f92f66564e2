// Internal calls of VezudEngine.SpringJoint.

#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// Each setter in this file forwards its value unchanged and does nothing without a native joint.
void SpringJoint_set_spring(MonoObject* self, float value)
{
    if (Vezud::SpringJoint* joint = RequireNativeObject<Vezud::SpringJoint>(self))
        joint->SetSpring(value);
}

// Same pattern as set_spring.
void SpringJoint_set_damper(MonoObject* self, float value)
{
    if (Vezud::SpringJoint* joint = RequireNativeObject<Vezud::SpringJoint>(self))
        joint->SetDamper(value);
}

// Same pattern as set_spring.
void SpringJoint_set_maxDistance(MonoObject* self, float value)
{
    if (Vezud::SpringJoint* joint = RequireNativeObject<Vezud::SpringJoint>(self))
        joint->SetMaxDistance(value);
}
} // namespace

// Only the three setters are registered; no getters are bound.
void RegisterSpringJointBindings()
{
    VEZUD_BIND_INTERNAL_CALL(SpringJoint, set_spring);
    VEZUD_BIND_INTERNAL_CALL(SpringJoint, set_damper);
    VEZUD_BIND_INTERNAL_CALL(SpringJoint, set_maxDistance);
}
