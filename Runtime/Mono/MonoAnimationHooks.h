#pragma once

#include "Runtime/Mono/MonoIncludes.h"

struct AnimationEvent;

// Delivers animation events into the scripts of the animated game object and cuts managed states from their
// native ones; installed with the script behaviours' class.
void InstallMonoAnimationHooks();
void RemoveMonoAnimationHooks();

// A managed AnimationEvent made by the engine around a record it keeps (ownership word 0); null without the
// managed class. Cut it from the record with DetachManagedAnimationEvent.
MonoObject* CreateManagedAnimationEvent(AnimationEvent* event);
void DetachManagedAnimationEvent(MonoObject* managed);
