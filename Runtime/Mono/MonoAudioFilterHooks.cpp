/*
 * Connects the audio side's custom-filter hooks to script behaviours. The hook table routes unit
 * lookup and creation, cleanup, the current-domain query and per-block reads to the MonoBehaviour
 * that owns the filter. Read copies the mixer's block into a reusable managed float array, calls
 * the script's filter method with that array and the channel count, and then copies the result
 * back.
 */
#include "Runtime/Mono/MonoAudioFilterHooks.h"

#include <cstring>

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/ScriptingSampleBuffers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptException.h"
#include "Runtime/Mono/ScriptingThreadAttach.h"

namespace
{
Audio::DSP* GetDSP(Behaviour& behaviour, bool create)
{
    MonoBehaviour& script = static_cast<MonoBehaviour&>(behaviour);
    return create ? script.GetOrCreateAudioCustomFilterDSP() : script.GetAudioCustomFilterDSP();
}

void Cleanup(Behaviour& behaviour)
{
    static_cast<MonoBehaviour&>(behaviour).CleanupAudioCustomFilter();
}

void* CurrentDomain()
{
    return mono_domain_get();
}

bool Read(AudioCustomFilter& filter, float* samples, unsigned length, int channels)
{
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(filter.GetBehaviour());
    ScriptingThreadScope scope("OnAudioFilterRead");
    AudioManager* manager = GetAudioManagerPtr();
    ScriptingSampleBuffers* buffers = manager != nullptr ? manager->GetScriptingSampleBuffers() : nullptr;
    // The sample count is frames times channels, so 512 frames of stereo give 1024. A block larger
    // than the buffers' single-array capacity, or a thread that could not attach, returns false
    // and leaves the samples untouched.
    const int count = int(length) * channels;
    if (!scope.IsAttached() || buffers == nullptr || count <= 0 || count > buffers->GetCapacity(1))
        return false;
    MonoObject* instance = behaviour.GetInstance();
    MonoMethod* method = behaviour.GetMethod(kAudioFilterReadSlot);
    void* array = buffers->GetArray(1, count);
    if (instance == nullptr || method == nullptr || array == nullptr)
        return false;
    float* data = buffers->GetData(array);
    std::memcpy(data, samples, sizeof(float) * size_t(count));
    void* arguments[2] = {array, &channels};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, instance, arguments, &exception);
    if (exception != nullptr)
    {
        LogScriptException(exception, behaviour.GetInstanceID());
        // On a managed exception nothing is copied back, so the samples keep their input values.
        return false;
    }
    std::memcpy(samples, data, sizeof(float) * size_t(count));
    return true;
}

const AudioCustomFilterHooks kHooks = {GetDSP, Cleanup, CurrentDomain, Read};
} // namespace

void InstallMonoAudioFilterHooks()
{
    SetAudioCustomFilterHooks(&kHooks);
}

void RemoveMonoAudioFilterHooks()
{
    SetAudioCustomFilterHooks(nullptr);
}
