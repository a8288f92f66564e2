#pragma once

#include "Runtime/BaseClasses/GameObject.h"

// Samples an animation clip (class 74) at a time into a game object's hierarchy. Stand-in until the animation
// clip exists: the animation system installs the sampler; without one nothing is sampled. Main thread only.
typedef void (*AnimationClipSampler)(Vezud::GameObject& gameObject, Object& clip, float time);
void SetAnimationClipSampler(AnimationClipSampler sampler);
void SampleAnimation(Vezud::GameObject& gameObject, Object& clip, float time);
