// Internal calls of VezudEngine.RaycastHit.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// A null or destroyed collider gives (0, 0).
void RaycastHit_INTERNAL_CALL_CalculateRaycastTexCoord(MonoObject* colliderObject, Vector2f* uv, Vector3f*, int face,
                                                       int textureSet, Vector2f* value)
{
    // The unnamed Vector3f pointer is accepted but never read, and the face index is passed on as
    // an unsigned value.
    Collider* collider = ScriptingObjectToNative<Collider>(colliderObject);
    *value = collider != nullptr ? RaycastHitTextureCoordinate(collider, *uv, UInt32(face), textureSet)
                                 : Vector2f(0.0F, 0.0F);
}
} // namespace

void RegisterRaycastHitBindings()
{
    // The non-raw form is used because RaycastHit is not among the classes the registration
    // self-test allows to use the raw form.
    VEZUD_BIND_INTERNAL_CALL(RaycastHit, INTERNAL_CALL_CalculateRaycastTexCoord);
}
