#pragma once

#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Mono/MonoIncludes.h"

// The managed RaycastHit as the runtime lays it out: the native record's fields, then the collider's wrapper.
struct ScriptingRaycastHit
{
    Vector3f point;
    Vector3f normal;
    UInt32 faceID;
    float distance;
    Vector2f barycentricCoordinate;
    MonoObject* collider;
};

// Whether the managed RaycastHit has this size; checked once, an error logged when it does not.
bool ScriptingRaycastHitLayoutMatches();

// Copies the hit into a managed record (a local, an out argument or an array element); the collider's wrapper is
// stored through the collector's write barrier. The wrapper given replaces the hit's collider when not null.
void FillScriptingRaycastHit(const RaycastHit& hit, ScriptingRaycastHit& out, MonoObject* collider = nullptr);

// Clears the record's collider.
void ClearScriptingRaycastHitCollider(ScriptingRaycastHit& out);
