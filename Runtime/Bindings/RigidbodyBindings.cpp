// Internal calls of VezudEngine.Rigidbody. The force calls do nothing on a kinematic body (the body's own rule).

#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// Vector getters write through `value` into the caller's storage. When RequireNativeObject yields
// no body they write (0, 0, 0) instead of leaving it untouched.
void Rigidbody_INTERNAL_get_velocity(MonoObject* self, Vector3f* value)
{
    Rigidbody* body = RequireNativeObject<Rigidbody>(self);
    *value = body != nullptr ? body->GetVelocity() : Vector3f(0.0F, 0.0F, 0.0F);
}

// Setters do nothing without a native body; `value` is dereferenced only once a body exists.
void Rigidbody_INTERNAL_set_velocity(MonoObject* self, Vector3f* value)
{
    if (Rigidbody* body = RequireNativeObject<Rigidbody>(self))
        body->SetVelocity(*value);
}

// Same convention as velocity: zero vector without a body.
void Rigidbody_INTERNAL_get_angularVelocity(MonoObject* self, Vector3f* value)
{
    Rigidbody* body = RequireNativeObject<Rigidbody>(self);
    *value = body != nullptr ? body->GetAngularVelocity() : Vector3f(0.0F, 0.0F, 0.0F);
}

// The vector is copied out of the caller's storage before it reaches the body.
void Rigidbody_INTERNAL_set_angularVelocity(MonoObject* self, Vector3f* value)
{
    if (Rigidbody* body = RequireNativeObject<Rigidbody>(self))
        body->SetAngularVelocity(*value);
}

// Float getters in this file return 0 when there is no native body.
float Rigidbody_get_drag(MonoObject* self)
{
    Rigidbody* body = RequireNativeObject<Rigidbody>(self);
    return body != nullptr ? body->GetDrag() : float(0);
}

// The value is forwarded unchanged; any range rule belongs to the body.
void Rigidbody_set_drag(MonoObject* self, float value)
{
    if (Rigidbody* body = RequireNativeObject<Rigidbody>(self))
        body->SetDrag(value);
}

// Zero without a body, like drag.
float Rigidbody_get_angularDrag(MonoObject* self)
{
    Rigidbody* body = RequireNativeObject<Rigidbody>(self);
    return body != nullptr ? body->GetAngularDrag() : float(0);
}

void Rigidbody_set_angularDrag(MonoObject* self, float value)
{
    if (Rigidbody* body = RequireNativeObject<Rigidbody>(self))
        body->SetAngularDrag(value);
}

// Zero mass is also what a missing body reports.
float Rigidbody_get_mass(MonoObject* self)
{
    Rigidbody* body = RequireNativeObject<Rigidbody>(self);
    return body != nullptr ? body->GetMass() : float(0);
}

// The managed boolean is converted with ScriptingBoolToBool before it reaches the body.
void Rigidbody_set_useGravity(MonoObject* self, MonoBoolean value)
{
    if (Rigidbody* body = RequireNativeObject<Rigidbody>(self))
        body->SetUseGravity(ScriptingBoolToBool(value));
}

MonoBoolean Rigidbody_get_isKinematic(MonoObject* self)
{
    Rigidbody* body = RequireNativeObject<Rigidbody>(self);
    // The nested conditional gives 0 without a body, else 1 or 0 from GetIsKinematic.
    return body != nullptr ? body->GetIsKinematic() ? 1 : 0 : MonoBoolean(0);
}

void Rigidbody_set_isKinematic(MonoObject* self, MonoBoolean value)
{
    // Converted like useGravity; nothing happens without a body.
    if (Rigidbody* body = RequireNativeObject<Rigidbody>(self))
        body->SetIsKinematic(ScriptingBoolToBool(value));
}

void Rigidbody_set_freezeRotation(MonoObject* self, MonoBoolean value)
{
    // Converted like useGravity; nothing happens without a body.
    if (Rigidbody* body = RequireNativeObject<Rigidbody>(self))
        body->SetFreezeRotation(ScriptingBoolToBool(value));
}

// Zero vector without a body.
void Rigidbody_INTERNAL_get_position(MonoObject* self, Vector3f* value)
{
    Rigidbody* body = RequireNativeObject<Rigidbody>(self);
    *value = body != nullptr ? body->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
}

// Forwarded to SetPosition; MovePosition below is a separate body call.
void Rigidbody_INTERNAL_set_position(MonoObject* self, Vector3f* value)
{
    if (Rigidbody* body = RequireNativeObject<Rigidbody>(self))
        body->SetPosition(*value);
}

// Zero vector without a body.
void Rigidbody_INTERNAL_get_centerOfMass(MonoObject* self, Vector3f* value)
{
    Rigidbody* body = RequireNativeObject<Rigidbody>(self);
    *value = body != nullptr ? body->GetCenterOfMass() : Vector3f(0.0F, 0.0F, 0.0F);
}

// Copied from the caller's storage only when a body exists.
void Rigidbody_INTERNAL_set_centerOfMass(MonoObject* self, Vector3f* value)
{
    if (Rigidbody* body = RequireNativeObject<Rigidbody>(self))
        body->SetCenterOfMass(*value);
}

// worldPoint is read only when a body exists; otherwise the result is the zero vector.
void Rigidbody_INTERNAL_CALL_GetPointVelocity(MonoObject* self, Vector3f* worldPoint, Vector3f* value)
{
    Rigidbody* body = RequireNativeObject<Rigidbody>(self);
    *value = body != nullptr ? body->GetPointVelocity(*worldPoint) : Vector3f(0.0F, 0.0F, 0.0F);
}

// Forwards to the body's MovePosition, a different call from the position setter.
void Rigidbody_INTERNAL_CALL_MovePosition(MonoObject* self, Vector3f* position)
{
    if (Rigidbody* body = RequireNativeObject<Rigidbody>(self))
        body->MovePosition(*position);
}

// The quaternion is copied from the caller's storage only when a body exists.
void Rigidbody_INTERNAL_CALL_MoveRotation(MonoObject* self, Quaternionf* rotation)
{
    if (Rigidbody* body = RequireNativeObject<Rigidbody>(self))
        body->MoveRotation(*rotation);
}

// Takes no arguments; does nothing without a body.
void Rigidbody_INTERNAL_CALL_WakeUp(MonoObject* self)
{
    if (Rigidbody* body = RequireNativeObject<Rigidbody>(self))
        body->WakeUp();
}

// The mode arrives as a plain int and is passed on unchecked; the body interprets it.
void Rigidbody_INTERNAL_CALL_AddForce(MonoObject* self, Vector3f* force, int mode)
{
    if (Rigidbody* body = RequireNativeObject<Rigidbody>(self))
        body->AddForce(*force, mode);
}

// Same pattern as AddForce: vector by pointer, mode unchecked.
void Rigidbody_INTERNAL_CALL_AddTorque(MonoObject* self, Vector3f* torque, int mode)
{
    if (Rigidbody* body = RequireNativeObject<Rigidbody>(self))
        body->AddTorque(*torque, mode);
}

// Same pattern as AddTorque, forwarded to AddRelativeTorque.
void Rigidbody_INTERNAL_CALL_AddRelativeTorque(MonoObject* self, Vector3f* torque, int mode)
{
    if (Rigidbody* body = RequireNativeObject<Rigidbody>(self))
        body->AddRelativeTorque(*torque, mode);
}

// Both force and position are dereferenced, and only when a body exists.
void Rigidbody_INTERNAL_CALL_AddForceAtPosition(MonoObject* self, Vector3f* force, Vector3f* position, int mode)
{
    if (Rigidbody* body = RequireNativeObject<Rigidbody>(self))
        body->AddForceAtPosition(*force, *position, mode);
}

// Only position is passed by pointer; force, radius and upwardsModifier arrive as plain floats.
void Rigidbody_INTERNAL_CALL_AddExplosionForce(MonoObject* self, float force, Vector3f* position, float radius,
                                               float upwardsModifier, int mode)
{
    if (Rigidbody* body = RequireNativeObject<Rigidbody>(self))
        body->AddExplosionForce(force, *position, radius, upwardsModifier, mode);
}
} // namespace

// Registers all 26 functions defined above.
void RegisterRigidbodyBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, INTERNAL_get_velocity);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, INTERNAL_set_velocity);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, INTERNAL_get_angularVelocity);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, INTERNAL_set_angularVelocity);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, get_drag);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, set_drag);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, get_angularDrag);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, set_angularDrag);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, get_mass);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, set_useGravity);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, get_isKinematic);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, set_isKinematic);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, set_freezeRotation);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, INTERNAL_get_position);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, INTERNAL_set_position);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, INTERNAL_get_centerOfMass);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, INTERNAL_set_centerOfMass);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, INTERNAL_CALL_GetPointVelocity);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, INTERNAL_CALL_MovePosition);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, INTERNAL_CALL_MoveRotation);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, INTERNAL_CALL_WakeUp);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, INTERNAL_CALL_AddForce);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, INTERNAL_CALL_AddTorque);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, INTERNAL_CALL_AddRelativeTorque);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, INTERNAL_CALL_AddForceAtPosition);
    VEZUD_BIND_INTERNAL_CALL(Rigidbody, INTERNAL_CALL_AddExplosionForce);
}
