// Internal calls of VezudEngine.AudioSource.

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// The script's delay goes to ScriptDelayToOutputSamples together with the sound system's software
// rate, so the same delay becomes more samples on a faster output; a null source ends the call
// before any rate is read.
void AudioSource_Play(MonoObject* self, UInt64 delay)
{
    AudioSource* source = RequireNativeObject<AudioSource>(self);
    if (source == nullptr)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    // 44100 stays in force when there is no audio manager or no sound system to report a rate.
    int rate = 44100;
    if (manager != nullptr && manager->GetSoundSystem() != nullptr)
        manager->GetSoundSystem()->getSoftwareFormat(&rate, nullptr, nullptr);
    source->Play(AudioSource::ScriptDelayToOutputSamples(delay, rate));
}

void AudioSource_INTERNAL_CALL_Stop(MonoObject* self)
{
    if (AudioSource* source = RequireNativeObject<AudioSource>(self))
        source->Stop();
}

void AudioSource_PlayOneShot(MonoObject* self, MonoObject* clipObject, float volumeScale)
{
    // A missing or destroyed clip plays nothing and raises nothing, whatever the source.
    if (ScriptingObjectToNative<AudioClip>(clipObject) == nullptr)
        return;
    // The source is required only after the clip test above, so a missing clip returns before
    // RequireNativeObject ever looks at the source.
    AudioSource* source = RequireNativeObject<AudioSource>(self);
    if (source == nullptr)
        return;
    // The clip already passed the conversion above; it is required here to get the reference
    // PlayOneShot takes.
    AudioClip* clip = RequireNativeObject<AudioClip>(clipObject);
    if (clip != nullptr)
        source->PlayOneShot(*clip, volumeScale);
}

void AudioSource_set_clip(MonoObject* self, MonoObject* clip)
{
    // ScriptingObjectToNative lets a null clip object through as a null pointer, so a script can
    // leave the source without a clip.
    if (AudioSource* source = RequireNativeObject<AudioSource>(self))
        source->SetAudioClip(ScriptingObjectToNative<AudioClip>(clip));
}

MonoObject* AudioSource_get_clip(MonoObject* self)
{
    AudioSource* source = RequireNativeObject<AudioSource>(self);
    // A missing source reads as null; otherwise the clip goes back through
    // GetOrCreateScriptingWrapper.
    return source != nullptr ? GetOrCreateScriptingWrapper(source->GetAudioClip()) : nullptr;
}

void AudioSource_set_volume(MonoObject* self, float volume)
{
    if (AudioSource* source = RequireNativeObject<AudioSource>(self))
        source->SetVolume(volume);
}

float AudioSource_get_volume(MonoObject* self)
{
    AudioSource* source = RequireNativeObject<AudioSource>(self);
    // A missing source reads as volume 0 rather than failing, and get_pitch falls back to 0 the
    // same way.
    return source != nullptr ? source->GetVolume() : 0.0f;
}

void AudioSource_set_pitch(MonoObject* self, float pitch)
{
    if (AudioSource* source = RequireNativeObject<AudioSource>(self))
        source->SetPitch(pitch);
}

float AudioSource_get_pitch(MonoObject* self)
{
    AudioSource* source = RequireNativeObject<AudioSource>(self);
    return source != nullptr ? source->GetPitch() : 0.0f;
}

void AudioSource_set_loop(MonoObject* self, MonoBoolean loop)
{
    if (AudioSource* source = RequireNativeObject<AudioSource>(self))
        source->SetLoop(ScriptingBoolToBool(loop));
}

void AudioSource_set_playOnAwake(MonoObject* self, MonoBoolean play)
{
    if (AudioSource* source = RequireNativeObject<AudioSource>(self))
        source->SetPlayOnAwake(ScriptingBoolToBool(play));
}

void AudioSource_set_maxDistance(MonoObject* self, float distance)
{
    if (AudioSource* source = RequireNativeObject<AudioSource>(self))
        source->SetMaxDistance(distance);
}

void AudioSource_set_rolloffMode(MonoObject* self, int mode)
{
    // The int goes into AudioRolloffMode as it stands, so the managed enum's values have to match
    // the native ones one for one.
    if (AudioSource* source = RequireNativeObject<AudioSource>(self))
        source->SetRolloffMode(AudioRolloffMode(mode));
}
} // namespace

void RegisterAudioSourceBindings()
{
    // Each entry pairs the managed AudioSource member of that name with the function
    // AudioSource_<name> above.
    VEZUD_BIND_INTERNAL_CALL(AudioSource, get_volume);
    VEZUD_BIND_INTERNAL_CALL(AudioSource, set_volume);
    VEZUD_BIND_INTERNAL_CALL(AudioSource, get_pitch);
    VEZUD_BIND_INTERNAL_CALL(AudioSource, set_pitch);
    VEZUD_BIND_INTERNAL_CALL(AudioSource, get_clip);
    VEZUD_BIND_INTERNAL_CALL(AudioSource, set_clip);
    VEZUD_BIND_INTERNAL_CALL(AudioSource, set_loop);
    VEZUD_BIND_INTERNAL_CALL(AudioSource, set_playOnAwake);
    VEZUD_BIND_INTERNAL_CALL(AudioSource, set_maxDistance);
    VEZUD_BIND_INTERNAL_CALL(AudioSource, set_rolloffMode);
    VEZUD_BIND_INTERNAL_CALL(AudioSource, Play);
    VEZUD_BIND_INTERNAL_CALL(AudioSource, INTERNAL_CALL_Stop);
    VEZUD_BIND_INTERNAL_CALL(AudioSource, PlayOneShot);
}
