// Internal calls of VezudEngine.Joint.

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
MonoObject* Joint_get_connectedBody(MonoObject* self)
{
    // When the script object has no native joint, the getter returns null instead of a wrapper.
    Vezud::Joint* joint = RequireNativeObject<Vezud::Joint>(self);
    return joint != nullptr ? GetOrCreateScriptingWrapper(joint->GetConnectedBody()) : nullptr;
}

void Joint_set_connectedBody(MonoObject* self, MonoObject* body)
{
    if (Vezud::Joint* joint = RequireNativeObject<Vezud::Joint>(self))
        joint->SetConnectedBody(PPtr<Rigidbody>(GetInstanceIDFromScriptingObject(body)));
}

void Joint_INTERNAL_get_anchor(MonoObject* self, Vector3f* value)
{
    Vezud::Joint* joint = RequireNativeObject<Vezud::Joint>(self);
    *value = joint != nullptr ? joint->GetAnchor() : Vector3f(0.0F, 0.0F, 0.0F);
}

void Joint_INTERNAL_set_anchor(MonoObject* self, Vector3f* value)
{
    if (Vezud::Joint* joint = RequireNativeObject<Vezud::Joint>(self))
        joint->SetAnchor(*value);
}
} // namespace

// Registers the four Joint internal calls so the managed members can reach them.
void RegisterJointBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Joint, get_connectedBody);
    VEZUD_BIND_INTERNAL_CALL(Joint, set_connectedBody);
    VEZUD_BIND_INTERNAL_CALL(Joint, INTERNAL_get_anchor);
    VEZUD_BIND_INTERNAL_CALL(Joint, INTERNAL_set_anchor);
}
