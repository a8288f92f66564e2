// Internal calls of VezudEngine.Physics.

#include <cmath>
#include <limits>

#include "Runtime/Bindings/ScriptingRaycastHit.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// The unit direction; false when it is too short to have one.
bool NormalizedDirection(const Vector3f& direction, Vector3f& unit)
{
    // Magnitude decides; a direction of zero length, e.g. (0, 0, 0), has no unit vector and is
    // refused.
    const float length = Magnitude(direction);
    // Written as !(length > 1e-5F) so that a NaN length, for which every comparison is false, is
    // refused along with lengths at or below the limit.
    if (!(length > 1e-5F))
        return false;
    // unit is written only on success: (0, 0, 2) gives (0, 0, 1).
    unit = direction / length;
    return true;
}

void Physics_INTERNAL_set_gravity(Vector3f* value)
{
    // Without a physics manager the new gravity is dropped.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetGravity(*value);
}

void Physics_INTERNAL_get_gravity(Vector3f* value)
{
    // With no manager the caller reads zero gravity.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    *value = manager != nullptr ? manager->GetGravity() : Vector3f(0.0F, 0.0F, 0.0F);
}

MonoBoolean Physics_INTERNAL_CALL_Internal_Raycast(Vector3f* origin, Vector3f* direction, ScriptingRaycastHit* hit,
                                                   float distance, int layerMask)
{
    // Cleared first, so every false return leaves the hit with no collider.
    ClearScriptingRaycastHitCollider(*hit);
    Vector3f unit;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // A missing manager, a too-short direction, or a managed hit layout that does not match the
    // native one each give false with no cast.
    if (manager == nullptr || !NormalizedDirection(*direction, unit) || !ScriptingRaycastHitLayoutMatches())
        return 0;
    RaycastHit found;
    if (!manager->CastRay(Ray(*origin, unit), distance, found, layerMask))
        return 0;
    // The hit is filled only when CastRay found something.
    FillScriptingRaycastHit(found, *hit);
    return 1;
}

MonoArray* Physics_INTERNAL_CALL_RaycastAll(Vector3f* origin, Vector3f* direction, float distance, int layerMask)
{
    ScriptingManager* scripting = GetScriptingManager();
    MonoClass* hitClass = scripting != nullptr ? scripting->GetCommonClasses().raycastHit : nullptr;
    // With no RaycastHit class or a mismatched layout, the result is null rather than an empty
    // array.
    if (hitClass == nullptr || !ScriptingRaycastHitLayoutMatches())
        return nullptr;
    Vector3f unit;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // A missing manager or a too-short direction gives an empty array instead of null.
    if (manager == nullptr || !NormalizedDirection(*direction, unit))
        return mono_array_new(mono_domain_get(), hitClass, 0);
    const std::vector<RaycastHit>& hits = manager->RaycastAll(Ray(*origin, unit), distance, layerMask);
    MonoArray* array = mono_array_new(mono_domain_get(), hitClass, uintptr_t(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
        FillScriptingRaycastHit(hits[i], *mono_array_addr(array, ScriptingRaycastHit, i));
    return array;
}
} // namespace

void RegisterPhysicsBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Physics, INTERNAL_set_gravity);
    VEZUD_BIND_INTERNAL_CALL(Physics, INTERNAL_get_gravity);
    VEZUD_BIND_INTERNAL_CALL(Physics, INTERNAL_CALL_Internal_Raycast);
    VEZUD_BIND_INTERNAL_CALL(Physics, INTERNAL_CALL_RaycastAll);
}
