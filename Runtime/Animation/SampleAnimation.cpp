#include "Runtime/Animation/SampleAnimation.h"

namespace
{
AnimationClipSampler s_Sampler = nullptr;
} // namespace

void SetAnimationClipSampler(AnimationClipSampler sampler)
{
    s_Sampler = sampler;
}

void SampleAnimation(Vezud::GameObject& gameObject, Object& clip, float time)
{
    if (s_Sampler != nullptr)
        s_Sampler(gameObject, clip, time);
}
