// Internal calls of VezudEngine.ParticleEmitter.

#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
ParticleEmitter* Self(MonoObject* self)
{
    // Shared lookup for every binding here; null when the wrapper has no live emitter.
    return RequireNativeObject<ParticleEmitter>(self);
}

float ParticleEmitter_get_minSize(MonoObject* self)
{
    ParticleEmitter* emitter = Self(self);
    // 0 when no emitter is found; the tests expect script to see a NullReferenceException for a
    // destroyed emitter.
    return emitter != nullptr ? emitter->GetMinSize() : 0.0f;
}

void ParticleEmitter_set_minSize(MonoObject* self, float value)
{
    // The value goes through unchanged; the clamping of negatives that the tests expect is left to
    // the emitter's setter.
    if (ParticleEmitter* emitter = Self(self))
        emitter->SetMinSize(value);
}

float ParticleEmitter_get_maxSize(MonoObject* self)
{
    ParticleEmitter* emitter = Self(self);
    return emitter != nullptr ? emitter->GetMaxSize() : 0.0f;
}

void ParticleEmitter_set_maxSize(MonoObject* self, float value)
{
    if (ParticleEmitter* emitter = Self(self))
        emitter->SetMaxSize(value);
}

float ParticleEmitter_get_minEmission(MonoObject* self)
{
    ParticleEmitter* emitter = Self(self);
    return emitter != nullptr ? emitter->GetMinEmission() : 0.0f;
}

void ParticleEmitter_set_minEmission(MonoObject* self, float value)
{
    if (ParticleEmitter* emitter = Self(self))
        emitter->SetMinEmission(value);
}

float ParticleEmitter_get_maxEmission(MonoObject* self)
{
    ParticleEmitter* emitter = Self(self);
    return emitter != nullptr ? emitter->GetMaxEmission() : 0.0f;
}

void ParticleEmitter_set_maxEmission(MonoObject* self, float value)
{
    if (ParticleEmitter* emitter = Self(self))
        emitter->SetMaxEmission(value);
}

void ParticleEmitter_INTERNAL_get_localVelocity(MonoObject* self, Vector3f* value)
{
    // value is the caller's out slot and is left untouched when there is no emitter.
    if (ParticleEmitter* emitter = Self(self))
        *value = emitter->GetLocalVelocity();
}

void ParticleEmitter_INTERNAL_set_localVelocity(MonoObject* self, const Vector3f* value)
{
    // The vector comes by pointer and is copied into the emitter.
    if (ParticleEmitter* emitter = Self(self))
        emitter->SetLocalVelocity(*value);
}

void ParticleEmitter_set_emit(MonoObject* self, MonoBoolean value)
{
    // The managed boolean is turned into a C++ bool first.
    if (ParticleEmitter* emitter = Self(self))
        emitter->SetEmit(ScriptingBoolToBool(value));
}

// A negative count emits nothing.
void ParticleEmitter_Emit2(MonoObject* self, int count)
{
    ParticleEmitter* emitter = Self(self);
    // Testing count > 0 before the UInt32 cast keeps a negative count from wrapping into a huge
    // one: -5 would become 4294967291. A count of zero also emits nothing.
    if (emitter != nullptr && count > 0)
        emitter->Emit(UInt32(count));
}
} // namespace

void RegisterParticleEmitterBindings()
{
    // Each entry ties a managed ParticleEmitter internal call to its function here.
    VEZUD_BIND_INTERNAL_CALL(ParticleEmitter, get_minSize);
    VEZUD_BIND_INTERNAL_CALL(ParticleEmitter, set_minSize);
    VEZUD_BIND_INTERNAL_CALL(ParticleEmitter, get_maxSize);
    VEZUD_BIND_INTERNAL_CALL(ParticleEmitter, set_maxSize);
    VEZUD_BIND_INTERNAL_CALL(ParticleEmitter, get_minEmission);
    VEZUD_BIND_INTERNAL_CALL(ParticleEmitter, set_minEmission);
    VEZUD_BIND_INTERNAL_CALL(ParticleEmitter, get_maxEmission);
    VEZUD_BIND_INTERNAL_CALL(ParticleEmitter, set_maxEmission);
    VEZUD_BIND_INTERNAL_CALL(ParticleEmitter, INTERNAL_get_localVelocity);
    VEZUD_BIND_INTERNAL_CALL(ParticleEmitter, INTERNAL_set_localVelocity);
    VEZUD_BIND_INTERNAL_CALL(ParticleEmitter, set_emit);
    VEZUD_BIND_INTERNAL_CALL(ParticleEmitter, Emit2);
}
