// Internal calls of VezudEngine.Matrix4x4: the general inverse, the transpose and the TRS composition.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// A singular matrix inverts to all zeros.
Matrix4x4f Matrix4x4_INTERNAL_CALL_Inverse(const Matrix4x4f* matrix)
{
    Matrix4x4f result = *matrix;
    InvertMatrix4x4Full(result, result);
    return result;
}

Matrix4x4f Matrix4x4_INTERNAL_CALL_Transpose(const Matrix4x4f* matrix)
{
    Matrix4x4f result = *matrix;
    result.Transpose();
    return result;
}

Matrix4x4f Matrix4x4_INTERNAL_CALL_TRS(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale)
{
    Matrix4x4f result;
    result.SetTRS(*position, *rotation, *scale);
    return result;
}
} // namespace

void RegisterMatrix4x4Bindings()
{
    VEZUD_BIND_RAW_INTERNAL_CALL(Matrix4x4, INTERNAL_CALL_Inverse);
    VEZUD_BIND_RAW_INTERNAL_CALL(Matrix4x4, INTERNAL_CALL_Transpose);
    VEZUD_BIND_RAW_INTERNAL_CALL(Matrix4x4, INTERNAL_CALL_TRS);
}
