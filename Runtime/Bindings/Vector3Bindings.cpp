// Internal calls of VezudEngine.Vector3: turning one direction towards another and making a pair orthonormal.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
Vector3f Vector3_INTERNAL_CALL_RotateTowards(const Vector3f* current, const Vector3f* target, float maxRadiansDelta,
                                             float maxMagnitudeDelta)
{
    return RotateTowards(*current, *target, maxRadiansDelta, maxMagnitudeDelta);
}

void Vector3_INTERNAL_CALL_Internal_OrthoNormalize2(Vector3f* normal, Vector3f* tangent)
{
    OrthoNormalize(normal, tangent);
}
} // namespace

void RegisterVector3Bindings()
{
    VEZUD_BIND_RAW_INTERNAL_CALL(Vector3, INTERNAL_CALL_RotateTowards);
    VEZUD_BIND_RAW_INTERNAL_CALL(Vector3, INTERNAL_CALL_Internal_OrthoNormalize2);
}
