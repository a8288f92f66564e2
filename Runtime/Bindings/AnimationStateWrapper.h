#pragma once

#include "Runtime/Mono/MonoIncludes.h"

class AnimationState;

// The managed AnimationState of a native state, made on first hand-out and kept through the state's GC handle;
// null for a null state.
MonoObject* GetOrCreateAnimationStateWrapper(AnimationState* state);
