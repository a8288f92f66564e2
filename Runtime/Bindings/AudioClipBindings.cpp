// Internal calls of VezudEngine.AudioClip, the managed reader callbacks of script-created clips and the pinned
// sample arrays they read through.

#include <cstring>
#include <map>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/ScriptingSampleBuffers.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptException.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Mono/ScriptingThreadAttach.h"

namespace
{
// Float arrays pinned for their lifetime, one per buffer and length: a managed array's length is never rewritten.
class MonoSampleBuffers : public ScriptingSampleBuffers
{
public:
    // Only the capacities are recorded here; the arrays are made on first request in GetArray.
    MonoSampleBuffers(int firstLength, int secondLength)
    {
        m_Capacity[0] = firstLength;
        m_Capacity[1] = secondLength;
    }
    // Frees every pinning handle, so the collector can reclaim the arrays.
    ~MonoSampleBuffers() override
    {
        for (auto& buffer : m_Arrays)
            for (auto& entry : buffer)
                mono_gchandle_free(entry.second.handle);
    }
    // Returns the cached array for the buffer and length, or creates and pins one on first use.
    // The buffer must be 0 or 1 and the length positive, else null. For example, two requests for
    // buffer 0 with length 1024 return the same array, and a request for length 512 adds a second
    // one. The lock lets several threads share the maps.
    void* GetArray(int buffer, int length) override
    {
        if (buffer < 0 || buffer > 1 || length <= 0)
            return nullptr;
        std::lock_guard<std::mutex> guard(m_Mutex);
        auto found = m_Arrays[buffer].find(length);
        if (found != m_Arrays[buffer].end())
            return found->second.array;
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_single_class(), uintptr_t(length));
        if (array == nullptr)
            return nullptr;
        // The handle is created pinned, so the array cannot move and the element address from
        // GetData stays valid for native copies.
        m_Arrays[buffer][length] = {array, mono_gchandle_new(reinterpret_cast<MonoObject*>(array), 1)};
        return array;
    }
    // Address of element 0; the argument must be a float array from GetArray.
    float* GetData(void* array) override { return mono_array_addr(static_cast<MonoArray*>(array), float, 0); }
    // A buffer other than 0 or 1 has capacity 0.
    int GetCapacity(int buffer) const override { return buffer == 0 || buffer == 1 ? m_Capacity[buffer] : 0; }

private:
    struct Pinned
    {
        MonoArray* array;
        uint32_t handle;
    };
    std::mutex m_Mutex;
    // One map per buffer, keyed by array length.
    std::map<int, Pinned> m_Arrays[2];
    int m_Capacity[2];
};

// The factory given to ScriptingSampleBuffers::SetFactory at registration.
std::unique_ptr<ScriptingSampleBuffers> MakeSampleBuffers(int firstLength, int secondLength)
{
    return std::make_unique<MonoSampleBuffers>(firstLength, secondLength);
}

// Null when no audio manager exists.
ScriptingSampleBuffers* SampleBuffers()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetScriptingSampleBuffers() : nullptr;
}

// Records the current domain and looks up the wrapper's one-argument reader and set-position
// methods by name. If no wrapper can be made, the method fields are left as they were.
void SetUpScriptClip(AudioClip& clip)
{
    clip.m_ScriptingDomain = mono_domain_get();
    MonoObject* wrapper = GetOrCreateScriptingWrapper(&clip);
    if (wrapper == nullptr)
        return;
    MonoClass* klass = mono_object_get_class(wrapper);
    clip.m_ReaderMethod = mono_class_get_method_from_name(klass, "InvokePCMReaderCallback_Internal", 1);
    clip.m_SetPositionMethod = mono_class_get_method_from_name(klass, "InvokePCMSetPositionCallback_Internal", 1);
}

// Returns false for a missing wrapper or method, or when the script throws, in which case the
// exception is logged with the clip's instance ID.
bool Invoke(AudioClip& clip, void* method, void* argument)
{
    MonoObject* wrapper = GetOrCreateScriptingWrapper(&clip);
    if (wrapper == nullptr || method == nullptr)
        return false;
    void* arguments[1] = {argument};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(static_cast<MonoMethod*>(method), wrapper, arguments, &exception);
    if (exception != nullptr)
    {
        LogScriptException(exception, clip.GetInstanceID());
        return false;
    }
    return true;
}

bool ReadThroughScript(AudioClip& clip, float* data, int count)
{
    // Attaches the calling thread to the scripting runtime for the duration of the call.
    ScriptingThreadScope scope("AudioClip PCM reader");
    ScriptingSampleBuffers* buffers = SampleBuffers();
    if (!scope.IsAttached() || buffers == nullptr)
        return false;
    // The script's reader fills a pooled array of exactly count floats, which is then copied into
    // data. On any failure the function returns false and data is left untouched.
    void* array = buffers->GetArray(0, count);
    if (array == nullptr || !Invoke(clip, clip.m_ReaderMethod, array))
        return false;
    std::memcpy(data, buffers->GetData(array), size_t(count) * sizeof(float));
    return true;
}

// The position is passed by address as the single argument; nothing happens if the thread cannot
// attach.
void SetPositionThroughScript(AudioClip& clip, int position)
{
    ScriptingThreadScope scope("AudioClip PCM set position");
    if (scope.IsAttached())
        Invoke(clip, clip.m_SetPositionMethod, &position);
}

int ReaderCapacity()
{
    ScriptingSampleBuffers* buffers = SampleBuffers();
    // 4096 when there is no audio manager.
    return buffers != nullptr ? buffers->GetCapacity(0) : 4096;
}

// The hooks the audio clip code calls for script-created clips; RegisterAudioClipBindings installs
// them.
const AudioClipScriptHooks kScriptHooks = {SetUpScriptClip, ReadThroughScript, SetPositionThroughScript,
                                           ReaderCapacity};

float AudioClip_get_length(MonoObject* self)
{
    // This getter and those below return 0, or false, when the script object has no native clip.
    AudioClip* clip = RequireNativeObject<AudioClip>(self);
    return clip != nullptr ? clip->GetLengthSec() : 0.0f;
}

int AudioClip_get_samples(MonoObject* self)
{
    AudioClip* clip = RequireNativeObject<AudioClip>(self);
    return clip != nullptr ? int(clip->GetSampleCount()) : 0;
}

int AudioClip_get_channels(MonoObject* self)
{
    AudioClip* clip = RequireNativeObject<AudioClip>(self);
    return clip != nullptr ? int(clip->GetChannelCount()) : 0;
}

int AudioClip_get_frequency(MonoObject* self)
{
    AudioClip* clip = RequireNativeObject<AudioClip>(self);
    return clip != nullptr ? int(clip->GetFrequency()) : 0;
}

MonoBoolean AudioClip_get_isReadyToPlay(MonoObject* self)
{
    AudioClip* clip = RequireNativeObject<AudioClip>(self);
    return clip != nullptr && clip->ReadyToPlay() ? 1 : 0;
}

void AudioClip_GetData(MonoObject* self, MonoArray* data, int offsetSamples)
{
    AudioClip* clip = RequireNativeObject<AudioClip>(self);
    if (clip == nullptr)
        return;
    if (data == nullptr)
    {
        RaiseNullReferenceException(nullptr);
        return;
    }
    const int channels = int(clip->GetChannelCount());
    if (channels <= 0)
        return;
    // The array length divided by the channel count gives samples per channel. A 1000-float array
    // on a stereo clip reads 500, starting at offsetSamples; a clip with no channels leaves the
    // array as it is.
    clip->GetData(mono_array_addr(data, float, 0), int(mono_array_length(data)) / channels, offsetSamples);
}

void AudioClip_SetData(MonoObject* self, MonoArray* data, int offsetSamples)
{
    AudioClip* clip = RequireNativeObject<AudioClip>(self);
    if (clip == nullptr)
        return;
    if (data == nullptr)
    {
        RaiseNullReferenceException(nullptr);
        return;
    }
    const int channels = int(clip->GetChannelCount());
    if (channels <= 0)
        return;
    // Same split as GetData: the array length over the channel count is how many samples per
    // channel are written from offsetSamples on.
    clip->SetData(mono_array_addr(data, float, 0), int(mono_array_length(data)) / channels, offsetSamples);
}

MonoObject* AudioClip_Construct_Internal()
{
    // Only makes the native clip and its wrapper; Init_Internal gives it its format.
    AudioClip* clip = ProduceObject<AudioClip>();
    return GetOrCreateScriptingWrapper(clip);
}

void AudioClip_Init_Internal(MonoObject* self, MonoString* name, int lengthSamples, int channels, int frequency,
                             MonoBoolean threeD, MonoBoolean stream)
{
    AudioClip* clip = RequireNativeObject<AudioClip>(self);
    if (clip == nullptr)
        return;
    // Rejects a non-positive length or frequency, or a channel count outside 1 to 8, before
    // anything is initialized. For example, 44100 samples of 2 channels at 44100 Hz passes, while
    // 9 channels raises.
    if (lengthSamples <= 0 || channels <= 0 || channels > 8 || frequency <= 0)
    {
        RaiseVezudException("AudioClip.Create: a clip has samples, 1 to 8 channels and a frequency (got %d, %d, %d)",
                            lengthSamples, channels, frequency);
        return;
    }
    clip->InitScriptClip(ScriptingStringToCpp(name), lengthSamples, channels, frequency, ScriptingBoolToBool(threeD),
                         ScriptingBoolToBool(stream));
    PlayerDontDestroyOnLoadWhilePlaying(clip);
}
} // namespace

void RegisterAudioClipBindings()
{
    // The script hooks and the sample-buffer factory are installed before the internal calls are
    // bound.
    SetAudioClipScriptHooks(&kScriptHooks);
    ScriptingSampleBuffers::SetFactory(MakeSampleBuffers);
    VEZUD_BIND_INTERNAL_CALL(AudioClip, get_length);
    VEZUD_BIND_INTERNAL_CALL(AudioClip, get_samples);
    VEZUD_BIND_INTERNAL_CALL(AudioClip, get_channels);
    VEZUD_BIND_INTERNAL_CALL(AudioClip, get_frequency);
    VEZUD_BIND_INTERNAL_CALL(AudioClip, get_isReadyToPlay);
    VEZUD_BIND_INTERNAL_CALL(AudioClip, GetData);
    VEZUD_BIND_INTERNAL_CALL(AudioClip, SetData);
    VEZUD_BIND_INTERNAL_CALL(AudioClip, Construct_Internal);
    VEZUD_BIND_INTERNAL_CALL(AudioClip, Init_Internal);
}
