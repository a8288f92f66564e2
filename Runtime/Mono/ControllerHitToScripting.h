#pragma once

#include "Runtime/Dynamics/PhysicsRecords.h"
#include "Runtime/Mono/MonoIncludes.h"

// The managed ControllerColliderHit of a controller-hit message: the wrappers of the moving controller and the hit
// collider, the point, normal, the move's direction and length, and push 0, filled by field name. Null, with an
// error logged once, when the managed class is missing or lacks a field.
MonoObject* ControllerHitToScripting(const ControllerHitRecord& record);
