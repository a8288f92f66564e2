// Internal calls of VezudEngine.Gizmos: accepted, and nothing is drawn in the player.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// Every body is empty, so these calls return at once; the parameters are unnamed because nothing
// reads them.
void Gizmos_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*) {}
void Gizmos_INTERNAL_CALL_DrawSphere(const Vector3f*, float) {}
void Gizmos_INTERNAL_CALL_DrawWireCube(const Vector3f*, const Vector3f*) {}
void Gizmos_INTERNAL_CALL_DrawCube(const Vector3f*, const Vector3f*) {}
void Gizmos_INTERNAL_set_color(const ColorRGBAf*) {}
void Gizmos_INTERNAL_set_matrix(const Matrix4x4f*) {}
} // namespace

void RegisterGizmosBindings()
{
    // Each managed Gizmos call is registered and lands on one of the empty bodies above.
    VEZUD_BIND_INTERNAL_CALL(Gizmos, INTERNAL_CALL_DrawLine);
    VEZUD_BIND_INTERNAL_CALL(Gizmos, INTERNAL_CALL_DrawSphere);
    VEZUD_BIND_INTERNAL_CALL(Gizmos, INTERNAL_CALL_DrawWireCube);
    VEZUD_BIND_INTERNAL_CALL(Gizmos, INTERNAL_CALL_DrawCube);
    VEZUD_BIND_INTERNAL_CALL(Gizmos, INTERNAL_set_color);
    VEZUD_BIND_INTERNAL_CALL(Gizmos, INTERNAL_set_matrix);
}
