// Internal calls of VezudEngine.AnimationClip.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
float AnimationClip_get_length(MonoObject* self)
{
    AnimationClip* clip = RequireNativeObject<AnimationClip>(self);
    // The length is the end of the clip's time range, or 0 without a native clip.
    return clip != nullptr ? clip->GetTimeRange().second : 0.0F;
}

int AnimationClip_get_wrapMode(MonoObject* self)
{
    AnimationClip* clip = RequireNativeObject<AnimationClip>(self);
    return clip != nullptr ? clip->GetWrapMode() : 0;
}

void AnimationClip_AddEvent(MonoObject* self, MonoObject* event)
{
    AnimationClip* clip = RequireNativeObject<AnimationClip>(self);
    if (clip == nullptr)
        return;
    // The managed event's first field is read as the pointer to its native record; a null event or
    // a cleared record raises NullReferenceException and inserts nothing.
    AnimationEvent* record = event != nullptr ? static_cast<AnimationEvent*>(GetFirstFieldPointer(event)) : nullptr;
    if (record == nullptr)
    {
        RaiseNullReferenceExceptionFormat("Animation Event is out of scope");
        return;
    }
    clip->InsertEvent(*record);
}
} // namespace

void RegisterAnimationClipBindings()
{
    VEZUD_BIND_INTERNAL_CALL(AnimationClip, get_length);
    VEZUD_BIND_INTERNAL_CALL(AnimationClip, get_wrapMode);
    VEZUD_BIND_INTERNAL_CALL(AnimationClip, AddEvent);
}
