/*
 * Copies native raycast hits into the managed RaycastHit record and checks, only once, that the
 * managed record's byte size equals the native struct's. The size check caches its verdict, so a
 * mismatch or a missing class is logged a single time and later calls just return false. Filling
 * stores the collider wrapper through the collector's write barrier, and the clear function stores
 * null the same way.
 */
#include "Runtime/Bindings/ScriptingRaycastHit.h"

#include <string>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"

bool ScriptingRaycastHitLayoutMatches()
{
    // 0 means not yet checked, 1 means the sizes match and -1 means a mismatch or a missing class.
    static int checked = 0;
    if (checked != 0)
        return checked > 0;
    ScriptingManager* manager = GetScriptingManager();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().raycastHit : nullptr;
    if (klass == nullptr)
    {
        ErrorString("RaycastHit: the managed class is missing; no hit is written");
        checked = -1;
        return false;
    }
    // mono_class_value_size gives the unboxed size of the value type, which is comparable with
    // sizeof.
    const int size = mono_class_value_size(klass, nullptr);
    checked = size == int(sizeof(ScriptingRaycastHit)) ? 1 : -1;
    if (checked < 0)
        ErrorString("RaycastHit: the managed record has " + std::to_string(size) + " bytes, the engine writes " +
                    std::to_string(sizeof(ScriptingRaycastHit)) + "; no hit is written");
    return checked > 0;
}

void FillScriptingRaycastHit(const RaycastHit& hit, ScriptingRaycastHit& out, MonoObject* collider)
{
    out.point = hit.point;
    out.normal = hit.normal;
    out.faceID = hit.faceID;
    out.distance = hit.distance;
    out.barycentricCoordinate = hit.barycentricCoordinate;
    // A supplied wrapper is used as is; only when it is null is the hit's collider wrapped.
    MonoObject* wrapper = collider != nullptr ? collider : GetOrCreateScriptingWrapper(hit.collider);
    mono_gc_wbarrier_generic_store(&out.collider, wrapper);
}

void ClearScriptingRaycastHitCollider(ScriptingRaycastHit& out)
{
    mono_gc_wbarrier_generic_store(&out.collider, nullptr);
}
