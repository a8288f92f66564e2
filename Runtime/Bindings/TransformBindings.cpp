// Internal calls of VezudEngine.Transform over the engine's transform hierarchy. Value types cross by pointer.
//
// The pose calls are registered in the raw form (they read or write a pose and send the transform-changed
// message, nothing else): they convert `this` without loading, so they never lock. The calls that create or
// look up wrappers, convert strings or reparent stay in the default form.

#include <vector>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
Transform* Self(MonoObject* self)
{
    return RequireLoadedNativeObject<Transform>(self);
}

void Transform_INTERNAL_get_position(MonoObject* self, Vector3f* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetPosition();
}

void Transform_INTERNAL_set_position(MonoObject* self, const Vector3f* value)
{
    if (Transform* transform = Self(self))
        transform->SetPosition(*value);
}

void Transform_INTERNAL_get_localPosition(MonoObject* self, Vector3f* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetLocalPosition();
}

void Transform_INTERNAL_set_localPosition(MonoObject* self, const Vector3f* value)
{
    if (Transform* transform = Self(self))
        transform->SetLocalPosition(*value);
}

// Degrees: the local rotation normalised (the identity when shorter than the epsilon), as Euler angles.
void Transform_INTERNAL_get_localEulerAngles(MonoObject* self, Vector3f* value)
{
    if (Transform* transform = Self(self))
        *value = QuaternionToEuler(QuaternionNormalizeSafe(transform->GetLocalRotation())) * 57.295776F;
}

void Transform_INTERNAL_set_localEulerAngles(MonoObject* self, const Vector3f* value)
{
    if (Transform* transform = Self(self))
        transform->SetLocalEulerAngles(*value);
}

void Transform_INTERNAL_get_rotation(MonoObject* self, Quaternionf* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetRotation();
}

void Transform_INTERNAL_set_rotation(MonoObject* self, const Quaternionf* value)
{
    if (Transform* transform = Self(self))
        transform->SetRotation(*value);
}

void Transform_INTERNAL_get_localRotation(MonoObject* self, Quaternionf* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetLocalRotation();
}

void Transform_INTERNAL_set_localRotation(MonoObject* self, const Quaternionf* value)
{
    if (Transform* transform = Self(self))
        transform->SetLocalRotation(*value);
}

void Transform_INTERNAL_get_localScale(MonoObject* self, Vector3f* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetLocalScale();
}

void Transform_INTERNAL_set_localScale(MonoObject* self, const Vector3f* value)
{
    if (Transform* transform = Self(self))
        transform->SetLocalScale(*value);
}

MonoObject* Transform_get_parent(MonoObject* self)
{
    Transform* transform = RequireNativeObject<Transform>(self);
    return transform != nullptr ? GetOrCreateScriptingWrapper(transform->GetParent()) : nullptr;
}

// A null parent makes the transform a root; the world pose stays.
void Transform_set_parent(MonoObject* self, MonoObject* parent)
{
    if (Transform* transform = RequireNativeObject<Transform>(self))
        transform->SetParent(ScriptingObjectToNative<Transform>(parent), Transform::kWorldPositionStays);
}

void Transform_INTERNAL_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetWorldToLocalMatrix();
}

void Transform_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetLocalToWorldMatrix();
}

// Radians, about a world axis through the transform.
void Transform_INTERNAL_CALL_RotateAround(MonoObject* self, const Vector3f* axis, float angle)
{
    if (Transform* transform = Self(self))
        transform->RotateAround(*axis, angle);
}

// Radians, about an axis of the transform's own space.
void Transform_INTERNAL_CALL_RotateAroundLocal(MonoObject* self, const Vector3f* axis, float angle)
{
    if (Transform* transform = Self(self))
        transform->RotateAroundLocal(*axis, angle);
}

// Turns the forward axis towards the point. Where the look rotation is undefined the forward axis is turned onto
// the direction; a target at the transform's own position changes nothing.
void Transform_INTERNAL_CALL_LookAt(MonoObject* self, const Vector3f* worldPosition, const Vector3f* worldUp)
{
    Transform* transform = Self(self);
    if (transform == nullptr)
        return;
    const Vector3f direction = *worldPosition - transform->GetPosition();
    Quaternionf rotation = Quaternionf::identity();
    if (!LookRotationToQuaternion(direction, *worldUp, &rotation))
    {
        const float length = Magnitude(direction);
        if (!(length > Vector3f::epsilon))
            return;
        rotation = FromToQuaternionSafe(Vector3f(0.0F, 0.0F, 1.0F), direction / length);
    }
    if (Transform* again = Self(self))
        again->SetRotation(rotation);
}

Vector3f Transform_INTERNAL_CALL_TransformDirection(MonoObject* self, const Vector3f* direction)
{
    Transform* transform = Self(self);
    return transform != nullptr ? transform->TransformDirection(*direction) : Vector3f();
}

Vector3f Transform_INTERNAL_CALL_InverseTransformDirection(MonoObject* self, const Vector3f* direction)
{
    Transform* transform = Self(self);
    return transform != nullptr ? transform->InverseTransformDirection(*direction) : Vector3f();
}

Vector3f Transform_INTERNAL_CALL_TransformPoint(MonoObject* self, const Vector3f* position)
{
    Transform* transform = Self(self);
    return transform != nullptr ? transform->TransformPoint(*position) : Vector3f();
}

Vector3f Transform_INTERNAL_CALL_InverseTransformPoint(MonoObject* self, const Vector3f* position)
{
    Transform* transform = Self(self);
    return transform != nullptr ? transform->InverseTransformPoint(*position) : Vector3f();
}

MonoObject* Transform_get_root(MonoObject* self)
{
    Transform* transform = RequireNativeObject<Transform>(self);
    return transform != nullptr ? GetOrCreateScriptingWrapper(transform->GetRoot()) : nullptr;
}

int Transform_get_childCount(MonoObject* self)
{
    Transform* transform = Self(self);
    return transform != nullptr ? transform->GetChildrenCount() : 0;
}

// Each child of the list as it was at the call becomes a root once, keeping its world pose. A child whose parent
// cannot change (its game object is being destroyed) stays; looping until no child is left would not end.
void Transform_DetachChildren(MonoObject* self)
{
    Transform* transform = RequireNativeObject<Transform>(self);
    if (transform == nullptr)
        return;
    std::vector<SInt32> children;
    children.reserve(size_t(transform->GetChildrenCount()));
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            children.push_back(child->GetInstanceID());
    for (SInt32 instanceID : children)
        if (Transform* child = PPtr<Transform>(instanceID).Get())
            if (child->GetParent() == transform)
                child->SetParent(nullptr, Transform::kWorldPositionStays);
}

void Transform_INTERNAL_get_lossyScale(MonoObject* self, Vector3f* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetLossyScale();
}

// True when this transform is the other one or below it.
MonoBoolean Transform_IsChildOf(MonoObject* self, MonoObject* parent)
{
    Transform* transform = Self(self);
    if (transform == nullptr)
        return 0;
    Transform* other = RequireLoadedNativeObject<Transform>(parent);
    return other != nullptr && transform->IsChildOf(other) ? 1 : 0;
}

// A child by name, or a descendant by a path of names separated by '/'; null when there is none.
MonoObject* Transform_Find(MonoObject* self, MonoString* name)
{
    Transform* transform = RequireNativeObject<Transform>(self);
    if (transform == nullptr)
        return nullptr;
    const std::string path = ScriptingStringToCpp(name);
    return GetOrCreateScriptingWrapper(transform->Find(path.c_str()));
}

int Transform_GetChildCount(MonoObject* self)
{
    return Transform_get_childCount(self);
}

MonoObject* Transform_GetChild(MonoObject* self, int index)
{
    Transform* transform = RequireNativeObject<Transform>(self);
    if (transform == nullptr)
        return nullptr;
    if (index < 0 || index >= transform->GetChildrenCount())
    {
        RaiseVezudException("Transform child out of bounds");
        return nullptr;
    }
    return GetOrCreateScriptingWrapper(transform->GetChild(index));
}
} // namespace

void RegisterTransformBindings()
{
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_get_position);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_set_position);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_get_localPosition);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_set_localPosition);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_get_localEulerAngles);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_set_localEulerAngles);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_get_rotation);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_set_rotation);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_get_localRotation);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_set_localRotation);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_get_localScale);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_set_localScale);
    VEZUD_BIND_INTERNAL_CALL(Transform, get_parent);
    VEZUD_BIND_INTERNAL_CALL(Transform, set_parent);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_get_worldToLocalMatrix);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_get_localToWorldMatrix);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_CALL_RotateAround);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_CALL_RotateAroundLocal);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_CALL_LookAt);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_CALL_TransformDirection);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_CALL_InverseTransformDirection);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_CALL_TransformPoint);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_CALL_InverseTransformPoint);
    VEZUD_BIND_INTERNAL_CALL(Transform, get_root);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, get_childCount);
    VEZUD_BIND_INTERNAL_CALL(Transform, DetachChildren);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, INTERNAL_get_lossyScale);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, IsChildOf);
    VEZUD_BIND_INTERNAL_CALL(Transform, Find);
    VEZUD_BIND_RAW_INTERNAL_CALL(Transform, GetChildCount);
    VEZUD_BIND_INTERNAL_CALL(Transform, GetChild);
}
