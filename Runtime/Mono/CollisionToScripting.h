#pragma once

#include "Runtime/Dynamics/PhysicsRecords.h"
#include "Runtime/Mono/MonoIncludes.h"

// The managed Collision of a collision message, for the side of the record that receives it: the relative
// velocity, rigidbody and collider of the other side, and one ContactPoint a point with this side's collider first
// and the normal pointing as this side sees it. Engine objects become their wrappers (null stays null). Null, with
// an error logged once, when the managed classes are missing or laid out otherwise.
MonoObject* CollisionToScripting(const ContactRecord& record);
