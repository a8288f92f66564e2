#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Our own sound system: a software mixer of up to 100 channels into stereo float, heard through SDL2 or written
// to a null or WAV-file output, with sounds decoded through libsndfile. Every call answers a Result; values out
// are written only on success. The mixer thread does sample work only (mixing, stream decoding, user PCM reads);
// every other call runs on the caller's thread. Channel handles are values: a channel that ended or was stolen
// answers kErrInvalidHandle.
namespace Audio
{
enum Result : int
{
    kOK = 0,
    kErrBadCommand = 2,
    kErrChannelAlloc = 10,
    kErrFileBad = 19,
    kErrFileCouldNotSeek = 20,
    kErrFileEOF = 22,
    kErrFileNotFound = 23,
    kErrFormat = 25,
    kErrInitialization = 31,
    kErrInitialized = 32,
    kErrInvalidFloat = 35,
    kErrInvalidHandle = 36,
    kErrInvalidParam = 37,
    kErrMemory = 43,
    kErrNotReady = 54,
    kErrOutputInit = 60,
    kErrPluginMissing = 66,
    kErrUninitialized = 79,
    kErrUnsupported = 80,
};

typedef uint32_t Mode;
constexpr Mode kLoopOff = 0x1;
constexpr Mode kLoopNormal = 0x2;
constexpr Mode k2D = 0x8;
constexpr Mode k3D = 0x10;
constexpr Mode kSoftware = 0x40;
constexpr Mode kCreateStream = 0x80;
constexpr Mode kCreateSample = 0x100;
constexpr Mode kCreateCompressedSample = 0x200;
constexpr Mode kOpenUser = 0x400;
constexpr Mode kOpenMemory = 0x800;
constexpr Mode kOpenRaw = 0x1000;
constexpr Mode kMpegSearch = 0x8000;
constexpr Mode kIgnoreTags = 0x2000000;
constexpr Mode k3DCustomRolloff = 0x4000000;

enum SoundType : int
{
    kTypeUnknown = 0,
    kTypeAIFF = 2,
    kTypeFLAC = 7,
    kTypeGCADPCM = 9,
    kTypeIT = 10,
    kTypeMOD = 12,
    kTypeMPEG = 13,
    kTypeOggVorbis = 14,
    kTypeRaw = 16,
    kTypeS3M = 17,
    kTypeUser = 19,
    kTypeWAV = 20,
    kTypeXM = 21,
    kTypeXMA = 22,
    kTypeAudioQueue = 24, // the same decoder as kTypeMPEG
};

enum SoundFormat : int
{
    kFormatNone = 0,
    kFormatPCM8 = 1,
    kFormatPCM16 = 2,
    kFormatPCM24 = 3,
    kFormatPCM32 = 4,
    kFormatPCMFloat = 5,
};

enum OutputType : int
{
    kOutputAutoDetect = 0,  // SDL2's audio devices
    kOutputNoSound = 2,     // no driver; mixes in real time into nothing
    kOutputWavWriter = 3,   // one driver, a WAV file, mixed in real time
    kOutputNoSoundNRT = 4,  // no driver; mixes only when the caller advances the output
    kOutputWavWriterNRT = 5 // a WAV file mixed only when the caller advances the output
};

enum TimeUnit : unsigned
{
    kTimeUnitMS = 1,
    kTimeUnitPCM = 2,
    kTimeUnitPCMBytes = 4,
    kTimeUnitRawBytes = 8,
};

enum DelayType : int
{
    kDelayEndMS = 0,
    kDelayDSPClockStart = 1,
    kDelayDSPClockEnd = 2,
};

enum SystemCallbackType : int
{
    kSystemCallbackDeviceListChanged = 0,
};

constexpr int kChannelFree = -1;
constexpr int kMaxChannels = 100;
constexpr int kDefaultBlockLength = 1024;
constexpr int kDefaultBlockCount = 4;
constexpr int kDefaultSampleRate = 44100;
constexpr int kSpeakerModeStereo = 2;

struct Vector
{
    float x, y, z;
};

// Units per second sound travels at, for the Doppler shift (times the distance factor).
constexpr float kSpeedOfSound = 340.0f;

class System;
class Sound;
class ChannelGroup;
class DSP;
class Reverb;
struct Internal; // the mixer's side of the classes below

typedef Result (*SystemCallback)(System* system, SystemCallbackType type, void* data1, void* data2);
typedef float (*RolloffCallback)(void* channelUserData, float distance);
typedef Result (*PCMReadCallback)(Sound* sound, void* data, unsigned int byteCount);
typedef Result (*PCMSetPositionCallback)(Sound* sound, int subsound, unsigned int position, TimeUnit unit);
typedef Result (*FileOpenCallback)(const char* name, int unicode, unsigned int* fileSize, void** handle,
                                   void** userData);
typedef Result (*FileCloseCallback)(void* handle, void* userData);
typedef Result (*FileReadCallback)(void* handle, void* buffer, unsigned int byteCount, unsigned int* bytesRead,
                                   void* userData);
typedef Result (*FileSeekCallback)(void* handle, unsigned int position, void* userData);

// Built-in DSP types; kDSPTypeNone stands for "no unit".
enum DSPType : int
{
    kDSPTypeUnknown = 0,
    kDSPTypeSfxReverb = 17,
    kDSPTypeNone = 0x10000,
};

// The SFX reverb's parameters, in the unit's order: levels in millibels, times in seconds, frequencies in Hz,
// diffusion and density in percent.
enum SfxReverbParameter : int
{
    kSfxReverbDryLevel = 0,
    kSfxReverbRoom,
    kSfxReverbRoomHF,
    kSfxReverbDecayTime,
    kSfxReverbDecayHFRatio,
    kSfxReverbReflectionsLevel,
    kSfxReverbReflectionsDelay,
    kSfxReverbReverbLevel,
    kSfxReverbReverbDelay,
    kSfxReverbDiffusion,
    kSfxReverbDensity,
    kSfxReverbHFReference,
    kSfxReverbRoomLF,
    kSfxReverbLFReference,
    kSfxReverbParameterCount
};

struct DSPState
{
    DSP* instance;
    void* plugindata;
};

// A custom unit's block: length frames of inChannels interleaved floats in, the same count out (the output
// starts as a copy of the input, so a callback that writes nothing passes the sound on). Runs on the mixer
// thread, under the mixer mutex, at most one block at a time.
typedef Result (*DSPReadCallback)(DSPState* state, float* in, float* out, unsigned int length, int inChannels,
                                  int outChannels);

// A custom unit: zeroed, then the fields a caller needs. channels 0 takes any count.
struct DSPDescription
{
    char name[32];
    unsigned int version;
    int channels;
    DSPReadCallback read;
    void* userdata;
};

// A reverb object's properties: levels in millibels, times in seconds, frequencies in Hz.
struct ReverbProperties
{
    int instance;
    int environment;
    float environmentDiffusion;
    int room;
    int roomHF;
    int roomLF;
    float decayTime;
    float decayHFRatio;
    float decayLFRatio;
    int reflections;
    float reflectionsDelay;
    int reverb;
    float reverbDelay;
    float modulationTime;
    float modulationDepth;
    float hfReference;
    float lfReference;
    float diffusion;
    float density;
    unsigned int flags;
};
static_assert(sizeof(ReverbProperties) == 80, "the reverb record is 80 bytes");

// The creation record: zeroed, cbsize = sizeof(CreateSoundExInfo), then the fields a caller needs.
struct CreateSoundExInfo
{
    int cbsize;
    unsigned int length;     // bytes of memory data or of the file range; user sounds: bytes of PCM
    unsigned int fileoffset; // start of the file range
    int numchannels;
    int defaultfrequency;
    SoundFormat format;              // raw and user sounds
    unsigned int decodebuffersize;   // frames per stream decode or user read; 0: 1024
    SoundType suggestedsoundtype;    // 0 detects the type; trackers, GCADPCM and XMA answer kErrFormat
    PCMReadCallback pcmreadcallback; // kOpenUser
    PCMSetPositionCallback pcmsetposcallback;
    FileOpenCallback useropen; // the name goes to useropen; the file is read through these
    FileCloseCallback userclose;
    FileReadCallback userread;
    FileSeekCallback userseek;
    void* userdata;
    int audioqueuepolicy; // kept for the caller; one decoder serves every policy
};

// The process-wide choice every new System starts with: the player sets it from its options, tests per case.
struct OutputConfig
{
    OutputType output = kOutputNoSoundNRT; // the player picks SDL2 when it has a window
    std::string wavPath;                   // the WAV writers' file
    uint64_t clockStart = 0;               // the mixer clock's first reading
};
void SetDefaultOutputConfig(const OutputConfig& config);
OutputConfig GetDefaultOutputConfig();

Result System_Create(System** system);

class Channel
{
public:
    Channel() = default;
    bool isNull() const { return m_System == nullptr; }
    explicit operator bool() const { return m_System != nullptr; }
    bool operator==(const Channel& other) const { return m_System == other.m_System && m_Handle == other.m_Handle; }
    bool operator!=(const Channel& other) const { return !(*this == other); }

    Result stop();
    Result isPlaying(bool* playing) const;
    Result setPaused(bool paused);
    Result getPaused(bool* paused) const;
    Result setVolume(float volume);
    Result getVolume(float* volume) const;
    Result setMute(bool mute);
    Result getMute(bool* mute) const;
    Result setPan(float pan); // -1 left .. 1 right
    Result getPan(float* pan) const;
    Result setFrequency(float frequency); // Hz; the sound's rate plays at pitch 1; negative plays backwards
    Result getFrequency(float* frequency) const;
    Result setPriority(int priority); // 0 most important .. 256 least
    Result getPriority(int* priority) const;
    Result setMode(Mode mode); // loop and 2D/3D bits
    Result getMode(Mode* mode) const;
    Result setPosition(unsigned int position, TimeUnit unit);
    Result getPosition(unsigned int* position, TimeUnit unit) const;
    // kDelayDSPClockStart: the channel sounds from that mixer clock reading on.
    Result setDelay(DelayType type, unsigned int high, unsigned int low);
    Result getDelay(DelayType type, unsigned int* high, unsigned int* low) const;
    Result setUserData(void* userData);
    Result getUserData(void** userData) const;
    Result setChannelGroup(ChannelGroup* group);
    Result getChannelGroup(ChannelGroup** group) const;
    Result getCurrentSound(Sound** sound) const;
    // 3D channels (mode k3D) are heard from their position against the listener: the distance gain from the
    // system's rolloff callback (else min / distance), panning from the listener's right, a Doppler shift from
    // both velocities. The pan level blends the 2D pan (0) with the 3D panning (1); the spread (degrees, 0 to
    // 360) narrows the 3D panning towards the centre. The system works them out in update().
    Result set3DAttributes(const Vector* position, const Vector* velocity);
    Result get3DAttributes(Vector* position, Vector* velocity) const;
    Result set3DPanLevel(float level);
    Result get3DPanLevel(float* level) const;
    Result set3DSpread(float angle);
    Result get3DSpread(float* angle) const;
    Result set3DMinMaxDistance(float minDistance, float maxDistance);
    Result get3DMinMaxDistance(float* minDistance, float* maxDistance) const;
    Result set3DDopplerLevel(float level);
    Result get3DDopplerLevel(float* level) const;
    Result set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    Result get3DConeSettings(float* insideAngle, float* outsideAngle, float* outsideVolume) const;
    Result getIndex(int* index) const;

private:
    friend struct Internal;
    Channel(System* system, uint32_t handle)
        : m_System(system)
        , m_Handle(handle)
    {
    }
    System* m_System = nullptr;
    uint32_t m_Handle = 0; // slot in the low byte, generation above
};

class ChannelGroup
{
public:
    Result release(); // its channels and children move to the master group; the master group cannot be released
    Result setVolume(float volume);
    Result getVolume(float* volume) const;
    Result setMute(bool mute);
    Result getMute(bool* mute) const;
    Result setPaused(bool paused);
    Result getPaused(bool* paused) const;
    Result addGroup(ChannelGroup* group);
    Result getParentGroup(ChannelGroup** group) const;
    Result getNumChannels(int* count) const;
    Result getName(std::string* name) const;
    Result stop();
    // The group's chain: a unit added processes after those added before it; a unit sits in one chain at a
    // time, so adding moves it here.
    Result addDSP(DSP* dsp, void* connection = nullptr);
    Result getNumDSPs(int* count) const;
    Result getDSP(int index, DSP** dsp) const;

private:
    friend struct Internal;
    ChannelGroup() = default;
    ~ChannelGroup() = default;
    std::vector<DSP*> m_DSPs;
    std::vector<float> m_Buffer;
    System* m_System = nullptr;
    ChannelGroup* m_Parent = nullptr;
    std::string m_Name;
    float m_Volume = 1.0f;
    bool m_Mute = false;
    bool m_Paused = false;
};

// A processing unit: a built-in type or a custom read callback. It sits in at most one group's chain or plays
// as one channel's generator. Releasing and removing take the mixer mutex, so no read runs on a unit afterwards.
class DSP
{
public:
    Result release();
    Result remove(); // out of its chain or its generator channel (which stops)
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass) const;
    Result setParameter(int index, float value);
    Result getParameter(int index, float* value) const;
    Result setUserData(void* userData);
    Result getUserData(void** userData) const;
    Result getType(DSPType* type) const;

    struct Data;

private:
    friend struct Internal;
    DSP() = default;
    ~DSP();
    Data* m_Data = nullptr;
};

// A 3D reverb object: within its min distance of the listener it is heard fully, fading out towards its max
// distance. The strongest active one shapes the reverb send that every 3D channel feeds.
class Reverb
{
public:
    Result release();
    Result set3DAttributes(const Vector* position, float minDistance, float maxDistance);
    Result get3DAttributes(Vector* position, float* minDistance, float* maxDistance) const;
    Result setProperties(const ReverbProperties* properties);
    Result getProperties(ReverbProperties* properties) const;
    Result setActive(bool active);
    Result getActive(bool* active) const;

private:
    friend struct Internal;
    Reverb() = default;
    ~Reverb() = default;
    System* m_System = nullptr;
    Vector m_Position{0, 0, 0};
    float m_MinDistance = 0, m_MaxDistance = 0;
    ReverbProperties m_Properties{};
    bool m_Active = false;
};

class Sound
{
public:
    Result release();
    Result getLength(unsigned int* length, TimeUnit unit) const;
    Result getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits) const;
    Result getDefaults(float* frequency, float* volume, float* pan, int* priority) const;
    Result setDefaults(float frequency, float volume, float pan, int priority);
    Result getMode(Mode* mode) const;
    Result setMode(Mode mode); // loop bits
    Result setUserData(void* userData);
    Result getUserData(void** userData) const;
    Result getMemoryUsed(unsigned int* bytes) const;
    // Samples only: one region, or two when the range runs past the end and wraps to the start; a range that
    // starts outside the sound or is longer than it answers kErrInvalidParam, a stream kErrBadCommand.
    Result lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                unsigned int* len2);
    Result unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);
    Result getSystemObject(System** system) const;

    struct Data;

private:
    friend struct Internal;
    Sound() = default;
    ~Sound();
    Data* m_Data = nullptr;
};

class System
{
public:
    Result release();
    Result setOutput(OutputType output); // before init
    Result getOutput(OutputType* output) const;
    Result getNumDrivers(int* count);
    Result getDriver(int* driver) const;
    Result setDriver(int driver);
    Result getDriverName(int driver, std::string* name);
    Result getDriverCaps(int driver, unsigned int* caps, int* controlPanelRate, int* speakerMode);
    Result setSpeakerMode(int speakerMode); // before init; the output stays stereo
    Result getSpeakerMode(int* speakerMode) const;
    Result setDSPBufferSize(unsigned int blockLength, int blockCount); // before init
    Result getDSPBufferSize(unsigned int* blockLength, int* blockCount) const;
    Result setSoftwareFormat(int sampleRate, int maxInputChannels); // before init
    Result getSoftwareFormat(int* sampleRate, int* outputChannels, int* maxInputChannels) const;
    Result setStreamBufferSize(unsigned int size, TimeUnit unit);
    Result getStreamBufferSize(unsigned int* size, TimeUnit* unit) const;
    Result setCallback(SystemCallback callback);
    Result set3DRolloffCallback(RolloffCallback callback);
    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) const;
    Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity, const Vector* forward,
                                   const Vector* up);
    Result get3DListenerAttributes(int listener, Vector* position, Vector* velocity, Vector* forward, Vector* up) const;
    // maxChannels at most kMaxChannels; extraDriverData is kept and readable for the caller's platform record.
    Result init(int maxChannels, unsigned int flags, const void* extraDriverData, size_t extraDriverDataSize = 0);
    Result close();
    // The caller's per-frame call: works out the 3D channels' gains, panning and Doppler shift (calling the
    // rolloff callback here, on the caller's thread) and reports a changed device list through the system
    // callback.
    Result update();
    // The non-real-time outputs: mixes, on the mixer thread, the blocks that bring the output to the time the
    // calls so far add up to, and waits for them. Not while this thread holds lockDSP.
    Result advance(double seconds);
    Result getMasterChannelGroup(ChannelGroup** group);
    Result createChannelGroup(const char* name, ChannelGroup** group);
    // name: a path (a range of it with exinfo's fileoffset and length), memory with kOpenMemory, handed to
    // exinfo's useropen with user file callbacks, ignored with kOpenUser.
    Result createSound(const char* name, Mode mode, const CreateSoundExInfo* exinfo, Sound** sound);
    Result playSound(int channelIndex, Sound* sound, bool paused, Channel* channel);
    Result createDSP(const DSPDescription* description, DSP** dsp);
    Result createDSPByType(DSPType type, DSP** dsp);
    // A channel whose sound is the unit's output over silence (stereo, at the output rate).
    Result playDSP(int channelIndex, DSP* dsp, bool paused, Channel* channel);
    Result createReverb(Reverb** reverb);
    Result getChannel(int index, Channel* channel);
    Result getChannelsPlaying(int* count) const;
    // The mixer mutex: the mixer takes it for every block, so what is set between the two calls reaches the
    // same block.
    Result lockDSP();
    Result unlockDSP();
    // Output frames mixed so far.
    Result getDSPClock(unsigned int* high, unsigned int* low) const;
    Result getExtraDriverData(std::string* data) const;

    struct Data;

private:
    friend struct Internal;
    System() = default;
    ~System();
    Data* m_Data = nullptr;
};
} // namespace Audio
