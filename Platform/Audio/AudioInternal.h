#pragma once

// The sound system's own records, shared by its sources; nothing outside Platform/Audio includes this.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Audio/Audio.h"

namespace Audio
{
// Reads a sound's frames in order as interleaved floats: a libsndfile decoder or the user's PCM callback.
class FrameSource
{
public:
    virtual ~FrameSource() = default;
    // Frames read; fewer at the end (or while user data is not ready).
    virtual long Read(float* frames, long count) = 0;
    virtual bool Seek(uint64_t frame) = 0;
};

struct Sound::Data
{
    System* system = nullptr;
    Mode mode = 0;
    SoundType type = kTypeUnknown;
    SoundFormat format = kFormatNone;
    int channels = 0;
    int bits = 0;
    float frequency = 0;
    float volume = 1.0f;
    float pan = 0.0f;
    int priority = 128;
    void* userData = nullptr;
    uint64_t lengthFrames = 0;
    bool stream = false;
    // Samples: the whole sound in its format.
    std::vector<uint8_t> samples;
    // Streams: the decoder, and the decoded window the mixer reads (frames from windowStart on, in play order
    // with loops unrolled).
    std::unique_ptr<FrameSource> source;
    std::vector<float> window;
    uint64_t windowStart = 0;
    uint64_t windowFrames = 0;
    uint64_t sourceFrame = 0; // the frame of the sound the source delivers next
    bool sourceLoops = false;
    unsigned int decodeFrames = 1024;
    unsigned int encodedBytes = 0;
    int playingSlot = -1; // a stream plays on one channel at a time
    bool locked = false;
};

struct ChannelSlot
{
    uint32_t generation = 1;
    bool active = false;
    Sound* sound = nullptr;
    bool paused = false;
    bool mute = false;
    float volume = 1.0f;
    float pan = 0.0f;
    float frequency = 0;
    int priority = 128;
    Mode mode = 0;
    double position = 0; // frames; streams count in play order
    uint64_t startClock = 0;
    uint64_t endClock = 0;
    void* userData = nullptr;
    ChannelGroup* group = nullptr;
    uint64_t order = 0; // when it started, for stealing between equals
    float minDistance = 1.0f, maxDistance = 10000.0f, doppler = 1.0f;
    float coneInside = 360.0f, coneOutside = 360.0f, coneOutsideVolume = 1.0f;
    Vector position3D{0, 0, 0}, velocity3D{0, 0, 0};
    float panLevel = 1.0f, spread = 0.0f;
    DSP* generator = nullptr; // playDSP: the unit whose output this channel plays
    // Worked out by update() for 3D channels: the distance gain, the 3D pan (-1 .. 1) and the Doppler pitch.
    float gain3D = 1.0f, pan3D = 0.0f, dopplerPitch = 1.0f;
};

// Freeverb-style reverberation of one stereo block: parallel combs into serial all-passes, tuned by a reverb
// properties record. wet receives the reverb only.
class ReverbUnit
{
public:
    void Configure(int sampleRate, float decayTime, float decayHFRatio, float diffusion, float density);
    void Process(const float* in, float* wet, int frames);

private:
    struct Line
    {
        std::vector<float> buffer;
        size_t at = 0;
        float store = 0.0f;
    };
    Line m_Combs[2][4];
    Line m_AllPasses[2][2];
    float m_Feedback[4]{};
    float m_Damping = 0.2f;
    float m_AllPassGain = 0.5f;
    int m_Rate = 0;
};

// Millibels to a linear gain.
float MillibelsToGain(float millibels);

struct DSP::Data
{
    System* system = nullptr;
    DSPType type = kDSPTypeUnknown;
    DSPReadCallback read = nullptr;
    void* userData = nullptr;
    bool bypass = false;
    float parameters[kSfxReverbParameterCount]{};
    ChannelGroup* group = nullptr; // the chain it sits in
    int generatorSlot = -1;        // the channel it plays as
    ReverbUnit reverb;
    bool configured = false;
    std::vector<float> wet;
};

struct System::Data
{
    System* self = nullptr;
    mutable std::recursive_mutex lock;
    std::atomic<std::thread::id> lockOwner{};
    int lockDepth = 0;

    OutputType output = kOutputAutoDetect;
    std::string wavPath;
    uint64_t clock = 0;
    bool initialized = false;
    int driver = 0;
    int speakerMode = kSpeakerModeStereo;
    unsigned int blockLength = kDefaultBlockLength;
    int blockCount = kDefaultBlockCount;
    int sampleRate = kDefaultSampleRate;
    int maxInputChannels = 6;
    unsigned int streamBufferSize = 16384;
    TimeUnit streamBufferUnit = kTimeUnitRawBytes;
    SystemCallback callback = nullptr;
    RolloffCallback rolloffCallback = nullptr;
    float dopplerScale = 1, distanceFactor = 1, rolloffScale = 1;
    Vector listener[4]{}; // position, velocity, forward, up
    std::string extraDriverData;
    std::vector<DSP*> dsps;
    std::vector<Reverb*> reverbs;
    std::vector<float> sendBuffer, sendWet, scratch;
    ReverbUnit sendReverb;
    ReverbProperties sendProperties{};
    float sendLevel = 0.0f;

    int maxChannels = 0;
    ChannelSlot slots[kMaxChannels];
    uint64_t playOrder = 0;
    ChannelGroup* master = nullptr;
    std::vector<ChannelGroup*> groups;
    std::vector<Sound*> sounds;
    std::vector<float> mixBuffer;

    // Output state (AudioOutput.cpp).
    bool sdlAudio = false;
    uint32_t sdlDevice = 0;
    int lastDeviceCount = -1;
    void* wavFile = nullptr;
    std::thread thread;
    std::mutex threadMutex;
    std::condition_variable threadWake, threadDone;
    bool threadStop = false;
    uint64_t pendingBlocks = 0;
    double advancedSeconds = 0;
    uint64_t advancedBlocks = 0;
    std::vector<float> carry; // SDL: mixed frames not yet handed over
    size_t carryRead = 0;
};

struct Internal
{
    static System* NewSystem();
    static System::Data& Of(const System* system) { return *system->m_Data; }
    static Sound::Data& Of(const Sound* sound) { return *sound->m_Data; }
    static Channel MakeChannel(System* system, uint32_t handle) { return Channel(system, handle); }
    static ChannelSlot* Slot(const Channel& channel);
    static System* SystemOf(const Channel& channel) { return channel.m_System; }
    static Sound* NewSound(System* system);
    static void DeleteSound(Sound* sound) { delete sound; }
    static ChannelGroup* NewGroup(System* system, const char* name);
    static void DeleteGroup(ChannelGroup* group) { delete group; }
    static ChannelGroup*& Parent(ChannelGroup* group) { return group->m_Parent; }
    static System*& SystemOf(ChannelGroup* group) { return group->m_System; }
    static float Volume(const ChannelGroup* group) { return group->m_Volume; }
    static bool Mute(const ChannelGroup* group) { return group->m_Mute; }
    static bool Paused(const ChannelGroup* group) { return group->m_Paused; }
    static std::vector<DSP*>& DSPs(ChannelGroup* group) { return group->m_DSPs; }
    static std::vector<float>& Buffer(ChannelGroup* group) { return group->m_Buffer; }
    static DSP::Data& Of(const DSP* dsp) { return *dsp->m_Data; }
    static DSP* NewDSP(System* system);
    static void DeleteDSP(DSP* dsp) { delete dsp; }
    static Reverb* NewReverb(System* system);
    static void DeleteReverb(Reverb* reverb) { delete reverb; }
    static const Reverb& Read(const Reverb* reverb) { return *reverb; }
};

// AudioSystem.cpp: one block of blockLength stereo frames into out, under the mixer mutex.
void MixBlock(System::Data& system, float* out);
void FreeSlot(System::Data& system, int slot);
// The 3D channels' gains, panning and Doppler pitch against the listener.
void Update3D(System::Data& system);

// AudioDSP.cpp, under the mixer mutex: a unit over one stereo block in place; the reverb send into out.
void RunDSP(System::Data& system, DSP& dsp, float* block, int frames);
void MixReverbSend(System::Data& system, float* out, int frames);
// Takes a unit out of its chain and its generator channel.
void DetachDSP(System::Data& system, DSP& dsp);

// AudioSound.cpp
Result CreateSoundData(System::Data& system, const char* name, Mode mode, const CreateSoundExInfo* exinfo,
                       Sound* sound);
// Play-order frames [first, first + count) of a stream as interleaved floats (zeros past a non-looping end).
const float* StreamFrames(Sound::Data& sound, int64_t first, int count);
void ResetStream(Sound::Data& sound, uint64_t frame);

// AudioOutput.cpp
int CountDrivers(System::Data& system);
std::string DriverName(System::Data& system, int driver);
Result StartOutput(System::Data& system);
void StopOutput(System::Data& system);
Result AdvanceOutput(System::Data& system, double seconds);
void PollDevices(System::Data& system);
bool IsSteppedOutput(OutputType output);
} // namespace Audio
