// Internal calls of VezudEngine.AnimationEvent: a managed event owns its native record when its ownership word
// is 1; an event handed to a handler (word 0) may not be changed.

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
struct ManagedAnimationEvent
{
    AnimationEvent* record;
    SInt32 source;
};

ManagedAnimationEvent* Fields(MonoObject* self)
{
    return reinterpret_cast<ManagedAnimationEvent*>(reinterpret_cast<char*>(self) + sizeof(MonoObject));
}

// The record a setter may write, or null with the exception pending.
AnimationEvent* WritableRecord(MonoObject* self)
{
    if (self == nullptr)
    {
        RaiseNullReferenceException(nullptr);
        return nullptr;
    }
    ManagedAnimationEvent* fields = Fields(self);
    if (fields->source != 1)
    {
        RaiseVezudException(
            "AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data");
        return nullptr;
    }
    if (fields->record == nullptr)
    {
        RaiseNullReferenceExceptionFormat("Animation Event is out of scope");
        return nullptr;
    }
    return fields->record;
}

void AnimationEvent_ctor(MonoObject* self)
{
    if (self == nullptr)
        return;
    Fields(self)->record = new AnimationEvent();
    Fields(self)->source = 1;
}

// Runs on the collector's thread from the finalizer: frees this object's own record and nothing else.
void AnimationEvent_Destroy(MonoObject* self)
{
    if (self != nullptr && Fields(self)->record != nullptr)
        delete Fields(self)->record;
}

void AnimationEvent_set_time(MonoObject* self, float time)
{
    if (AnimationEvent* record = WritableRecord(self))
        record->time = time;
}

void AnimationEvent_set_functionName(MonoObject* self, MonoString* name)
{
    if (AnimationEvent* record = WritableRecord(self))
        record->functionName = ScriptingStringToCpp(name);
}
} // namespace

void RegisterAnimationEventBindings()
{
    VEZUD_BIND_CONSTRUCTOR(AnimationEvent);
    VEZUD_BIND_INTERNAL_CALL(AnimationEvent, Destroy);
    VEZUD_BIND_INTERNAL_CALL(AnimationEvent, set_time);
    VEZUD_BIND_INTERNAL_CALL(AnimationEvent, set_functionName);
}
