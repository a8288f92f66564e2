// Internal calls of VezudEngine.AnimationState, a tracked reference to a state its animation owns.

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Bindings/AnimationStateWrapper.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

// Returns one managed AnimationState per native state. The first call makes a wrapper, points its
// first field at the state and stores a GC handle to it in m_ScriptingHandle; later calls return
// the handle's target. Null comes back for a null state, a missing manager or class, or a failed
// allocation.
MonoObject* GetOrCreateAnimationStateWrapper(AnimationState* state)
{
    if (state == nullptr)
        return nullptr;
    if (state->m_ScriptingHandle != 0)
    {
        // A handle whose target is gone is freed and zeroed, and a fresh wrapper is made below.
        if (MonoObject* target = mono_gchandle_get_target(state->m_ScriptingHandle))
            return target;
        mono_gchandle_free(state->m_ScriptingHandle);
        state->m_ScriptingHandle = 0;
    }
    ScriptingManager* manager = GetScriptingManager();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().animationState : nullptr;
    if (klass == nullptr)
        return nullptr;
    MonoObject* wrapper = mono_object_new(mono_domain_get(), klass);
    if (wrapper == nullptr)
        return nullptr;
    SetFirstFieldPointer(wrapper, state);
    // The handle, made with pinning off, keeps the wrapper alive, so later calls see the same
    // object.
    state->m_ScriptingHandle = mono_gchandle_new(wrapper, false);
    return wrapper;
}

namespace
{
// The native state, or null with NullReferenceException pending once it is gone.
AnimationState* State(MonoObject* self)
{
    AnimationState* state = self != nullptr ? GetTrackedReferenceRecord<AnimationState>(self) : nullptr;
    // Raised with an empty message; every call below then returns 0 or null, or does nothing.
    if (state == nullptr)
        RaiseNullReferenceExceptionFormat("%s", "");
    return state;
}

MonoBoolean AnimationState_get_enabled(MonoObject* self)
{
    AnimationState* state = State(self);
    return state != nullptr && state->IsEnabled() ? 1 : 0;
}

// Weight is only set here; no getter for it is bound.
void AnimationState_set_weight(MonoObject* self, float weight)
{
    if (AnimationState* state = State(self))
        state->SetWeight(weight);
}

float AnimationState_get_time(MonoObject* self)
{
    AnimationState* state = State(self);
    // The state's time is converted to float for the managed property.
    return state != nullptr ? float(state->GetTime()) : 0.0F;
}

float AnimationState_get_normalizedTime(MonoObject* self)
{
    AnimationState* state = State(self);
    return state != nullptr ? state->GetNormalizedTime() : 0.0F;
}

void AnimationState_set_normalizedTime(MonoObject* self, float time)
{
    if (AnimationState* state = State(self))
        state->SetNormalizedTime(time);
}

float AnimationState_get_speed(MonoObject* self)
{
    AnimationState* state = State(self);
    return state != nullptr ? state->GetSpeed() : 0.0F;
}

void AnimationState_set_speed(MonoObject* self, float speed)
{
    if (AnimationState* state = State(self))
        state->SetSpeed(speed);
}

float AnimationState_get_length(MonoObject* self)
{
    AnimationState* state = State(self);
    return state != nullptr ? state->GetLength() : 0.0F;
}

int AnimationState_get_layer(MonoObject* self)
{
    AnimationState* state = State(self);
    return state != nullptr ? state->GetLayer() : 0;
}

void AnimationState_set_layer(MonoObject* self, int layer)
{
    if (AnimationState* state = State(self))
        state->SetLayer(layer);
}

// The blend mode is written only; no getter for it is bound.
void AnimationState_set_blendMode(MonoObject* self, int mode)
{
    if (AnimationState* state = State(self))
        state->SetBlendMode(mode);
}

MonoObject* AnimationState_get_clip(MonoObject* self)
{
    AnimationState* state = State(self);
    // The clip goes through the general object wrapper, while the name below is returned as a new
    // managed string.
    return state != nullptr ? GetOrCreateScriptingWrapper(state->GetClip()) : nullptr;
}

MonoString* AnimationState_get_name(MonoObject* self)
{
    AnimationState* state = State(self);
    return state != nullptr ? CreateScriptingStringFromStdString(state->GetName()) : nullptr;
}

void AnimationState_AddMixingTransform(MonoObject* self, MonoObject* mix, MonoBoolean recursive)
{
    AnimationState* state = State(self);
    if (state == nullptr)
        return;
    // A mix that has no native Transform is skipped, and the state is left unchanged.
    Transform* transform = RequireNativeObject<Transform>(mix);
    if (transform != nullptr)
        state->AddMixingTransform(transform, ScriptingBoolToBool(recursive));
}
} // namespace

// All fourteen AnimationState_ functions above are registered. GetOrCreateAnimationStateWrapper,
// outside the namespace, is also called from the Animation bindings through its header.
void RegisterAnimationStateBindings()
{
    VEZUD_BIND_INTERNAL_CALL(AnimationState, get_enabled);
    VEZUD_BIND_INTERNAL_CALL(AnimationState, set_weight);
    VEZUD_BIND_INTERNAL_CALL(AnimationState, get_time);
    VEZUD_BIND_INTERNAL_CALL(AnimationState, get_normalizedTime);
    VEZUD_BIND_INTERNAL_CALL(AnimationState, set_normalizedTime);
    VEZUD_BIND_INTERNAL_CALL(AnimationState, get_speed);
    VEZUD_BIND_INTERNAL_CALL(AnimationState, set_speed);
    VEZUD_BIND_INTERNAL_CALL(AnimationState, get_length);
    VEZUD_BIND_INTERNAL_CALL(AnimationState, get_layer);
    VEZUD_BIND_INTERNAL_CALL(AnimationState, set_layer);
    VEZUD_BIND_INTERNAL_CALL(AnimationState, set_blendMode);
    VEZUD_BIND_INTERNAL_CALL(AnimationState, get_clip);
    VEZUD_BIND_INTERNAL_CALL(AnimationState, get_name);
    VEZUD_BIND_INTERNAL_CALL(AnimationState, AddMixingTransform);
}
