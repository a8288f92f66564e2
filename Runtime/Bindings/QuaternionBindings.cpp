// Internal calls of VezudEngine.Quaternion over the engine's rotation math, with the binding's clamps and
// fallbacks.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The conjugate: no division by the length.
Quaternionf Quaternion_INTERNAL_CALL_Inverse(const Quaternionf* rotation)
{
    return Conjugate(*rotation);
}

// Turned about z, then x, then y.
Quaternionf Quaternion_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler)
{
    return EulerToQuaternion(*euler);
}

// A rotation shorter than the vector epsilon counts as the identity.
Vector3f Quaternion_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* rotation)
{
    return QuaternionToEuler(QuaternionNormalizeSafe(*rotation));
}

Quaternionf Quaternion_INTERNAL_CALL_Slerp(const Quaternionf* from, const Quaternionf* to, float t)
{
    return Slerp(*from, *to, Clamp01(t));
}

Quaternionf Quaternion_INTERNAL_CALL_Lerp(const Quaternionf* from, const Quaternionf* to, float t)
{
    return Lerp(*from, *to, Clamp01(t));
}

Quaternionf Quaternion_INTERNAL_CALL_FromToRotation(const Vector3f* from, const Vector3f* to)
{
    return FromToQuaternionSafe(*from, *to);
}

// Degrees; an axis not longer than 1e-6 gives the identity whatever the angle.
Quaternionf Quaternion_INTERNAL_CALL_AngleAxis(float angle, const Vector3f* axis)
{
    return AxisAngleToQuaternionSafe(*axis, Deg2Rad(angle));
}

// When the look rotation is undefined: the turn of the forward axis onto the view, or for a zero view the
// identity and one log entry.
Quaternionf Quaternion_INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* upwards)
{
    Quaternionf result = Quaternionf::identity();
    if (LookRotationToQuaternion(*forward, *upwards, &result))
        return result;
    const float length = Magnitude(*forward);
    if (length > Vector3f::epsilon)
        return FromToQuaternion(Vector3f::zAxis, *forward / length);
    LogString("Look rotation viewing vector is zero");
    return result;
}
} // namespace

void RegisterQuaternionBindings()
{
    VEZUD_BIND_RAW_INTERNAL_CALL(Quaternion, INTERNAL_CALL_AngleAxis);
    VEZUD_BIND_RAW_INTERNAL_CALL(Quaternion, INTERNAL_CALL_FromToRotation);
    VEZUD_BIND_INTERNAL_CALL(Quaternion, INTERNAL_CALL_LookRotation);
    VEZUD_BIND_RAW_INTERNAL_CALL(Quaternion, INTERNAL_CALL_Slerp);
    VEZUD_BIND_RAW_INTERNAL_CALL(Quaternion, INTERNAL_CALL_Lerp);
    VEZUD_BIND_RAW_INTERNAL_CALL(Quaternion, INTERNAL_CALL_Inverse);
    VEZUD_BIND_RAW_INTERNAL_CALL(Quaternion, INTERNAL_CALL_Internal_ToEulerRad);
    VEZUD_BIND_RAW_INTERNAL_CALL(Quaternion, INTERNAL_CALL_Internal_FromEulerRad);
}
