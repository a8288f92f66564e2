#pragma once

#include "Runtime/BaseClasses/GameObject.h"

class AnimationClip;

// Samples a clip at a time, wrapped by the wrap mode, into a game object's hierarchy, without an animation
// component: every record of two keys or more is bound anew and written. Main thread only.
void SampleAnimation(Vezud::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);
// The same with the clip's own wrap mode; nothing for an object that is no clip.
void SampleAnimation(Vezud::GameObject& gameObject, Object& clip, float time);
