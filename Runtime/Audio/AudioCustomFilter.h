#pragma once

#include "Platform/Audio/Audio.h"

class AudioSource;
class Behaviour;
class AudioCustomFilter;

// What the audio side asks of script filters; the scripting host installs these. Without them no behaviour
// has a script filter.
struct AudioCustomFilterHooks
{
    // The behaviour's script-filter unit; create makes it for an active behaviour whose script reads audio.
    Audio::DSP* (*getDSP)(Behaviour& behaviour, bool create);
    // Releases the behaviour's unit (before the sound system closes).
    void (*cleanup)(Behaviour& behaviour);
    // The scripting domain a new unit's reads attach to.
    void* (*currentDomain)();
    // One block through the behaviour's script, on the mixer thread: length frames of channels interleaved
    // floats in place; false leaves them as they came (no instance, no free attach slot, an exception).
    bool (*read)(AudioCustomFilter& filter, float* samples, unsigned length, int channels);
};

// Null removes them.
void SetAudioCustomFilterHooks(const AudioCustomFilterHooks* hooks);
const AudioCustomFilterHooks* GetAudioCustomFilterHooks();

// A script filter: the custom unit of one behaviour whose script reads audio. Its user data is this record,
// which is how it is told from a built-in unit; a source without a clip may play it as its generator.
class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(Behaviour& behaviour);
    ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Makes the unit (bypassed until its behaviour registers) or, when it exists, notes the current domain.
    void CreateDSP();
    Audio::DSP* GetDSP() const { return m_DSP; }
    Audio::DSP* GetOrCreateDSP();
    // Stops the source playing it, then releases the unit.
    void Cleanup();

    Behaviour& GetBehaviour() const { return m_Behaviour; }
    void* GetScriptingDomain() const { return m_ScriptingDomain; }
    AudioSource* GetGeneratorSource() const { return m_GeneratorSource; }
    void SetGeneratorSource(AudioSource* source) { m_GeneratorSource = source; }

    static Audio::Result ReadCallback(Audio::DSPState* state, float* in, float* out, unsigned length, int inChannels,
                                      int outChannels);

private:
    void* m_ScriptingDomain = nullptr;
    Audio::DSP* m_DSP = nullptr;
    Behaviour& m_Behaviour;
    AudioSource* m_GeneratorSource = nullptr;
};
