// Internal calls of VezudEngine.Animation.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Bindings/AnimationStateWrapper.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// Returns 1 only when the managed object has a native Animation and Play reports success; with no
// native Animation, Play is never called and the result is 0.
MonoBoolean Animation_Play(MonoObject* self, MonoString* name, int mode)
{
    Animation* animation = RequireNativeObject<Animation>(self);
    return animation != nullptr && animation->Play(ScriptingStringToCpp(name), mode) ? 1 : 0;
}

// With no native Animation the cross-fade is skipped silently; the name, fade length and mode go
// through unchanged.
void Animation_CrossFade(MonoObject* self, MonoString* name, float fadeLength, int mode)
{
    if (Animation* animation = RequireNativeObject<Animation>(self))
        animation->CrossFade(ScriptingStringToCpp(name), fadeLength, mode);
}

void Animation_Blend(MonoObject* self, MonoString* name, float targetWeight, float fadeLength)
{
    if (Animation* animation = RequireNativeObject<Animation>(self))
        animation->Blend(ScriptingStringToCpp(name), targetWeight, fadeLength);
}

// Returns the managed wrapper of the state CrossFadeQueued hands back, and later calls for that
// state return the same wrapper; a null state or a missing Animation gives null.
MonoObject* Animation_CrossFadeQueued(MonoObject* self, MonoString* name, float fadeLength, int queueMode, int mode)
{
    Animation* animation = RequireNativeObject<Animation>(self);
    if (animation == nullptr)
        return nullptr;
    return GetOrCreateAnimationStateWrapper(
        animation->CrossFadeQueued(ScriptingStringToCpp(name), fadeLength, queueMode, mode));
}

MonoBoolean Animation_PlayDefaultAnimation(MonoObject* self, int mode)
{
    Animation* animation = RequireNativeObject<Animation>(self);
    return animation != nullptr && animation->PlayDefaultAnimation(mode) ? 1 : 0;
}

// The no-argument Stop acts on the whole Animation; Internal_StopByName below passes a name to the
// other overload.
void Animation_INTERNAL_CALL_Stop(MonoObject* self)
{
    if (Animation* animation = RequireNativeObject<Animation>(self))
        animation->Stop();
}

void Animation_Internal_StopByName(MonoObject* self, MonoString* name)
{
    if (Animation* animation = RequireNativeObject<Animation>(self))
        animation->Stop(ScriptingStringToCpp(name));
}

// Asks about one named state, while get_isPlaying below asks about the Animation as a whole; both
// give 0 without a native Animation.
MonoBoolean Animation_IsPlaying(MonoObject* self, MonoString* name)
{
    Animation* animation = RequireNativeObject<Animation>(self);
    return animation != nullptr && animation->IsPlaying(ScriptingStringToCpp(name)) ? 1 : 0;
}

MonoBoolean Animation_get_isPlaying(MonoObject* self)
{
    Animation* animation = RequireNativeObject<Animation>(self);
    return animation != nullptr && animation->IsPlaying() ? 1 : 0;
}

MonoObject* Animation_GetState(MonoObject* self, MonoString* name)
{
    Animation* animation = RequireNativeObject<Animation>(self);
    return animation != nullptr ? GetOrCreateAnimationStateWrapper(animation->GetState(ScriptingStringToCpp(name)))
                                : nullptr;
}

int Animation_GetStateCount(MonoObject* self)
{
    Animation* animation = RequireNativeObject<Animation>(self);
    if (animation == nullptr)
        return 0;
    // This function and GetStateAtIndex both call EnsureStates before reading GetStates, so an
    // index below the count returned here addresses the same list.
    animation->EnsureStates();
    return int(animation->GetStates().size());
}

MonoObject* Animation_GetStateAtIndex(MonoObject* self, int index)
{
    Animation* animation = RequireNativeObject<Animation>(self);
    if (animation == nullptr)
        return nullptr;
    animation->EnsureStates();
    // Only a checked index is cast to size_t: with two states, indices 0 and 1 return wrappers,
    // while -1 or 2 raise the exception and return null.
    if (index < 0 || index >= int(animation->GetStates().size()))
    {
        RaiseVezudException("Animation State out of bounds!");
        return nullptr;
    }
    return GetOrCreateAnimationStateWrapper(animation->GetStates()[size_t(index)]);
}

int Animation_GetClipCount(MonoObject* self)
{
    Animation* animation = RequireNativeObject<Animation>(self);
    return animation != nullptr ? animation->GetClipCount() : 0;
}

void Animation_AddClip(MonoObject* self, MonoObject* clip, MonoString* newName, int firstFrame, int lastFrame,
                       MonoBoolean addLoopFrame)
{
    Animation* animation = RequireNativeObject<Animation>(self);
    if (animation == nullptr)
        return;
    // The clip is resolved after the Animation; if either has no native object, nothing is added.
    AnimationClip* native = RequireNativeObject<AnimationClip>(clip);
    if (native == nullptr)
        return;
    // The frame range and loop-frame flag pass straight to AddClip, with the managed bool
    // converted first.
    animation->AddClip(*native, ScriptingStringToCpp(newName), firstFrame, lastFrame,
                       ScriptingBoolToBool(addLoopFrame));
}

MonoObject* Animation_get_clip(MonoObject* self)
{
    Animation* animation = RequireNativeObject<Animation>(self);
    // The default clip is handed out through the general object wrapper, not the state wrapper
    // used for states.
    return animation != nullptr ? GetOrCreateScriptingWrapper(animation->GetClip()) : nullptr;
}

int Animation_get_wrapMode(MonoObject* self)
{
    Animation* animation = RequireNativeObject<Animation>(self);
    // Returns 0 without a native Animation, which a caller cannot tell apart from a wrap mode of
    // 0.
    return animation != nullptr ? animation->GetWrapMode() : 0;
}
} // namespace

// Each suffix matches a function above named Animation_ plus that suffix, and all sixteen
// functions in the namespace are listed.
void RegisterAnimationBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Animation, INTERNAL_CALL_Stop);
    VEZUD_BIND_INTERNAL_CALL(Animation, Internal_StopByName);
    VEZUD_BIND_INTERNAL_CALL(Animation, Play);
    VEZUD_BIND_INTERNAL_CALL(Animation, CrossFade);
    VEZUD_BIND_INTERNAL_CALL(Animation, Blend);
    VEZUD_BIND_INTERNAL_CALL(Animation, CrossFadeQueued);
    VEZUD_BIND_INTERNAL_CALL(Animation, PlayDefaultAnimation);
    VEZUD_BIND_INTERNAL_CALL(Animation, IsPlaying);
    VEZUD_BIND_INTERNAL_CALL(Animation, get_isPlaying);
    VEZUD_BIND_INTERNAL_CALL(Animation, GetState);
    VEZUD_BIND_INTERNAL_CALL(Animation, GetStateCount);
    VEZUD_BIND_INTERNAL_CALL(Animation, GetStateAtIndex);
    VEZUD_BIND_INTERNAL_CALL(Animation, GetClipCount);
    VEZUD_BIND_INTERNAL_CALL(Animation, AddClip);
    VEZUD_BIND_INTERNAL_CALL(Animation, get_clip);
    VEZUD_BIND_INTERNAL_CALL(Animation, get_wrapMode);
}
