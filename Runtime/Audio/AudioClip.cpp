/*
 * Loads audio clips into a sound system and plays them. Transfer reads the clip's format, and then
 * either its inline bytes or where those bytes lie in a streamed resource file. The load hooks
 * call LoadSound, which releases older sounds and makes a new one through CreateSound.
 * CalculateSoundMode picks how the data is opened from the clip's source: a download or movie, a
 * script, a resource file, or bytes in memory. FillCreateInfo supplies the matching lengths and
 * callbacks. CreateChannel hands out paused channels and reuses idle stream instances, GetData and
 * SetData convert between a decoded sample's PCM format and floats, script clips pull samples
 * through hooks, and queue-fed clips read from a byte queue guarded by a mutex.
 */
#include "Runtime/Audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/BinaryReadTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kLocation = "Runtime/Audio/AudioClip";
const char* const kConversionLocation = "Runtime/Audio/Utilities/Conversion";
// Script hooks shared by every clip; null until SetAudioClipScriptHooks is called, and each use
// checks both the table and the individual hook.
const AudioClipScriptHooks* s_ScriptHooks = nullptr;

// Logs at the level the caller gives, with the clip's instance ID so the message can be traced to
// the clip.
void ClipError(const std::string& message, const AudioClip& clip, UInt32 mode = LogMode::kError)
{
    LogStringWithLocation(message, 0, kLocation, __LINE__, mode, clip.GetInstanceID(), 0);
}

// Samples of a PCM format as floats; false for a format without a conversion.
bool ConvertToFloat(int format, const UInt8* in, unsigned bytes, float* out)
{
    // Byte counts become sample counts per format, and a trailing partial sample is dropped; out
    // must hold bytes divided by the sample width in floats.
    switch (format)
    {
    case Audio::kFormatPCM8:
        for (unsigned i = 0; i < bytes; ++i)
            out[i] = float(SInt8(in[i])) * (1.0f / 128.0f);
        return true;
    case Audio::kFormatPCM16:
        for (unsigned i = 0; i < bytes / 2; ++i)
        {
            SInt16 value;
            std::memcpy(&value, in + i * 2, 2);
            out[i] = float(value) * (1.0f / 32768.0f);
        }
        return true;
    case Audio::kFormatPCM24:
        for (unsigned i = 0; i < bytes / 3; ++i)
        {
            const UInt8* p = in + i * 3;
            // The three little-endian bytes fill the top 24 bits, and the shift right by 8
            // sign-extends them: bytes 00 00 80 give -8388608, which scales to -1.0.
            const SInt32 value = SInt32(UInt32(p[0]) << 8 | UInt32(p[1]) << 16 | UInt32(p[2]) << 24) >> 8;
            out[i] = float(value) * (1.0f / 8388608.0f);
        }
        return true;
    case Audio::kFormatPCM32:
        for (unsigned i = 0; i < bytes / 4; ++i)
        {
            SInt32 value;
            std::memcpy(&value, in + i * 4, 4);
            // Scaled in double, since a float cannot hold every 32-bit value before scaling.
            out[i] = float(double(value) * (1.0 / 2147483648.0));
        }
        return true;
    case Audio::kFormatPCMFloat:
        // Float data is copied as it is, cut down to whole 4-byte samples.
        std::memcpy(out, in, bytes / 4 * 4);
        return true;
    default:
        LogStringWithLocation("Conversion from this format NOT supported", 0, kConversionLocation, __LINE__,
                              LogMode::kError, 0, 0);
        return false;
    }
}

// Truncated toward zero and saturated: a full-scale 1.0 stays the largest positive sample.
SInt64 Saturate(float value, double scale, SInt64 lowest, SInt64 highest)
{
    // NaN maps to silence.
    if (std::isnan(value))
        return 0;
    // For 16-bit, 1.0 scales to 32768, which reaches highest and gives 32767; 0.5 gives 16384;
    // -1.0 gives -32768.
    const double scaled = std::trunc(double(value) * scale);
    if (scaled <= double(lowest))
        return lowest;
    if (scaled >= double(highest))
        return highest;
    return SInt64(scaled);
}

// Writes samples values at the format's width; out must have room for that many.
void ConvertFromFloat(int format, const float* in, unsigned samples, UInt8* out)
{
    switch (format)
    {
    case Audio::kFormatPCM8:
        for (unsigned i = 0; i < samples; ++i)
            out[i] = UInt8(SInt8(Saturate(in[i], 128.0, -128, 127)));
        break;
    case Audio::kFormatPCM16:
        for (unsigned i = 0; i < samples; ++i)
        {
            const SInt16 value = SInt16(Saturate(in[i], 32768.0, -32768, 32767));
            std::memcpy(out + i * 2, &value, 2);
        }
        break;
    case Audio::kFormatPCM32:
        for (unsigned i = 0; i < samples; ++i)
        {
            const SInt32 value = SInt32(Saturate(in[i], 2147483648.0, -2147483648ll, 2147483647ll));
            std::memcpy(out + i * 4, &value, 4);
        }
        break;
    case Audio::kFormatPCMFloat:
        std::memcpy(out, in, size_t(samples) * 4);
        break;
    default:
        break; // 24-bit and others are left untouched
    }
}

// FillCreateInfo stores the clip as the sound's user data, so callbacks recover their clip here;
// null when there is no sound or the query fails.
AudioClip* ClipOfSound(Audio::Sound* sound)
{
    void* user = nullptr;
    if (sound == nullptr || sound->getUserData(&user) != Audio::kOK)
        return nullptr;
    return static_cast<AudioClip*>(user);
}
} // namespace

// The hook table is held by pointer, so it must outlive every use.
void SetAudioClipScriptHooks(const AudioClipScriptHooks* hooks)
{
    s_ScriptHooks = hooks;
}

IMPLEMENT_OBJECT_CLASS(AudioClip)

AudioClip::AudioClip(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

// Releasing here stops any stream channels before their sounds go away.
AudioClip::~AudioClip()
{
    ReleaseSounds();
}

// Version 4 layout; the stream field is read only after aligning past the two bools.
template <class TransferFunction> void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.TransferWithTypeString(m_Format, "m_Format", "SInt32", 0x10);
    transfer.TransferWithTypeString(m_Type, "m_Type", "SInt32", 0x10);
    transfer.Transfer(m_3D, "m_3D", 0x10);
    transfer.Transfer(m_UseHardware, "m_UseHardware", 0x10);
    transfer.Align();
    transfer.Transfer(m_Stream, "m_Stream", 0x10);
    // Only binary reads can redirect to a resource image; other transfers always carry the data
    // inline.
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        // A stream setting of 2 reads through the streamed resource image.
        if (m_Stream == 2)
            transfer.SetActiveResourceImage(ResourceImage::kStreamedResourceImage);
        if (transfer.HasActiveResourceImage())
        {
            // The bytes stay in the resource file: only where they lie is read.
            UInt32 size = 0, offset = 0;
            transfer.Transfer(size, "ri_size");
            transfer.Transfer(offset, "ri_offset");
            BinaryReadTransfer::StreamedResource resource;
            // Turns the size and offset just read into the resource file's path, size and offset;
            // m_AudioData is left unread, so CreateSound opens the file instead.
            transfer.GetStreamedResourceInfo(offset, size, resource);
            transfer.ClearActiveResourceImage();
            m_ResourceSize = resource.size;
            m_ResourceOffset = resource.offset;
            m_ResourcePath = resource.path;
            return;
        }
    }
    transfer.Transfer(m_AudioData, "m_AudioData");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

void AudioClip::OnAfterLoadThreaded()
{
    // Threaded loads always make the sound.
    LoadSound();
}

void AudioClip::OnAfterLoad(int mode)
{
    // A main-thread load whose mode has the 2 bit set skips making the sound.
    if (!(mode & 2))
        LoadSound();
}

Audio::Mode AudioClip::CalculateSoundMode() const
{
    // Every mode loops, runs in software, uses custom rolloff and is 2D or 3D as the clip says;
    // the checks below add how the data is opened, in priority order.
    Audio::Mode mode = Audio::kLoopNormal | Audio::kSoftware | Audio::kMpegSearch | Audio::k3DCustomRolloff |
                       (m_3D ? Audio::k3D : Audio::k2D);
    // Download or movie sources are always streamed, whatever else the clip holds.
    if (m_ExternallyFed)
        return mode | Audio::kCreateStream;
    // Script clips are opened as user sounds fed by the PCM callbacks, and streamed only when the
    // script asked for it.
    if (m_ScriptCreated)
        return mode | Audio::kOpenUser | (m_ScriptStreaming ? Audio::kCreateStream : 0);
    if (!m_ResourcePath.empty())
        return mode | Audio::kCreateStream;
    // In-memory data with any stream setting but 1 is opened from memory without a stream or
    // compressed flag; with setting 1 the listed types stay compressed in memory and the rest
    // stream from it.
    if (m_Stream != 1)
        return mode | Audio::kOpenMemory;
    switch (m_Type)
    {
    case Audio::kTypeXMA:
    case Audio::kTypeMPEG:
    case Audio::kTypeGCADPCM:
    case Audio::kTypeWAV:
    case Audio::kTypeAIFF:
    case Audio::kTypeIT:
    case Audio::kTypeXM:
    case Audio::kTypeS3M:
    case Audio::kTypeMOD:
        return mode | Audio::kOpenMemory | Audio::kCreateCompressedSample;
    default:
        return mode | Audio::kOpenMemory | Audio::kCreateStream;
    }
}

Audio::CreateSoundExInfo AudioClip::FillCreateInfo() const
{
    // Zero-filled so that unset fields keep their defaults; cbsize gives the struct's size.
    Audio::CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    info.suggestedsoundtype = Audio::SoundType(m_Type);
    info.format = Audio::SoundFormat(m_Format);
    info.length = unsigned(m_AudioData.size());
    info.defaultfrequency = m_Frequency;
    info.numchannels = m_Channels;
    if (m_ScriptCreated)
    {
        // Script clips are float PCM, so length is channels times samples times 4 bytes: 2
        // channels of 44100 samples give 352800.
        info.length = unsigned(m_Channels) * unsigned(m_ScriptSampleCount) * 4u;
        info.pcmreadcallback = ScriptPCMReadCallback;
        info.pcmsetposcallback = ScriptPCMSetPositionCallback;
        // Each read fits the script's reader array.
        const int capacity =
            s_ScriptHooks != nullptr && s_ScriptHooks->readCapacity != nullptr ? s_ScriptHooks->readCapacity() : 4096;
        // A capacity of 4096 floats with 2 channels gives 2048 frames per decode; both terms are
        // clamped to at least 1.
        info.decodebuffersize = unsigned(std::max(1, capacity / std::max(1, m_Channels)));
    }
    if (!m_ResourcePath.empty())
    {
        // For a resource file, length and offset locate the clip's bytes inside it.
        info.length = m_ResourceSize;
        info.fileoffset = m_ResourceOffset;
    }
    // Lets ClipOfSound and the PCM callbacks get back to this clip.
    info.userdata = const_cast<AudioClip*>(this);
    return info;
}

void AudioClip::SetDownload(AudioDownload* download, bool streamWhileDownloading)
{
    // The download is not owned here; passing null turns external feeding off even while a movie
    // source is set.
    m_Download = download;
    m_ExternallyFed = download != nullptr;
    m_StreamsWhileDownloading = streamWhileDownloading;
}

void AudioClip::SetMovieSource(void* movie)
{
    m_MovieSource = movie;
    m_ExternallyFed = movie != nullptr;
}

// Returns null with no audio manager, for an unfinished download that cannot stream, or for empty
// in-memory data; otherwise the new sound also becomes m_Sound.
Audio::Sound* AudioClip::CreateSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    Audio::Sound* sound = nullptr;
    const Audio::Mode mode = CalculateSoundMode();
    if (m_ExternallyFed)
    {
        if (m_Download != nullptr)
        {
            // Without streaming, a download must reach progress 1.0 before a sound is made.
            if (!m_StreamsWhileDownloading && m_Download->GetProgress() != 1.0f)
                return nullptr;
            sound = manager->CreateSoundFromWWW(m_Download, m_3D, m_Type, m_Format, m_Frequency, m_Channels,
                                                m_StreamsWhileDownloading);
        }
        else if (m_MovieSource != nullptr)
        {
            // Movie audio is fixed at 22050 Hz mono and fed from the sample queue.
            m_Frequency = 22050;
            m_Channels = 1;
            sound = manager->CreateSoundFromQueue(this, m_3D);
        }
        else
            return m_Sound;
    }
    else if (m_ScriptCreated)
        sound = manager->CreateSound(GetName().c_str(), FillCreateInfo(), mode, m_UseHardware);
    else if (m_ResourcePath.empty())
    {
        // Empty in-memory data makes no sound and leaves m_Sound as it was.
        if (m_AudioData.empty())
            return nullptr;
        // The data pointer goes in the name's place because the mode opens from memory;
        // FillCreateInfo gives its length.
        sound = manager->CreateSound(reinterpret_cast<const char*>(m_AudioData.data()), FillCreateInfo(), mode,
                                     m_UseHardware);
        m_Sound = sound;
        // Decoded sounds hold their own copy.
        if (sound != nullptr && !(mode & Audio::kCreateStream))
            std::vector<UInt8>().swap(m_AudioData);
    }
    else
        sound = manager->CreateSound(m_ResourcePath.c_str(), FillCreateInfo(), mode, m_UseHardware);
    m_Sound = sound;
    return sound;
}

bool AudioClip::LoadSound()
{
    // Old sounds and stream channels go first, so each load leaves at most the new sound.
    ReleaseSounds();
    if (CreateSound() == nullptr)
        return false;
    // 0 marks the clip loaded; ReadyToPlay treats any other value as needing a load.
    m_LoadState = 0;
    const bool stream = (CalculateSoundMode() & Audio::kCreateStream) != 0;
    // A software stream keeps its sound as the first reusable stream instance, with no channel
    // yet, for CreateChannel to play later.
    if (stream && !m_UseHardware && !m_StreamsWhileDownloading)
        m_StreamInstances.emplace_back(m_Sound, Audio::Channel());
    // The format is read before a hardware stream's sound is released, so channels, frequency and
    // bits stay known.
    ReadFormat();
    if (stream && m_UseHardware)
    {
        // Hardware streams get a fresh sound per channel in CreateChannel, so the one made here
        // serves only to read the format.
        m_Sound->release();
        m_Sound = nullptr;
    }
    return true;
}

void AudioClip::ReleaseSounds()
{
    // When stream instances exist, the list holds the sound LoadSound stored in m_Sound, so only
    // the list is released.
    if (m_StreamInstances.empty())
    {
        if (m_Sound != nullptr)
            m_Sound->release();
    }
    else
    {
        for (auto& instance : m_StreamInstances)
        {
            // Each channel is stopped before its sound is released.
            instance.second.stop();
            instance.first->release();
        }
        m_StreamInstances.clear();
    }
    m_Sound = nullptr;
}

void AudioClip::ReadFormat()
{
    if (m_Sound == nullptr)
        return;
    Audio::SoundType type;
    Audio::SoundFormat format;
    int channels = 0, bits = 0;
    m_Sound->getFormat(&type, &format, &channels, &bits);
    // A type or format of 0 is filled in from the sound and other values are kept, while channels,
    // bits, frequency and 3D always follow the sound.
    if (m_Type == 0)
        m_Type = type;
    if (m_Format == 0)
        m_Format = format;
    m_Channels = channels;
    m_BitsPerSample = bits;
    float frequency = 0;
    m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    m_Frequency = int(frequency);
    Audio::Mode mode = 0;
    m_Sound->getMode(&mode);
    m_3D = (mode & Audio::k3D) != 0;
}

// Channels come back paused so the caller can set them up before playing; a null channel means no
// manager or a failed play.
Audio::Channel AudioClip::CreateChannel()
{
    AudioManager* manager = GetAudioManagerPtr();
    Audio::Channel channel;
    if (manager == nullptr)
        return channel;
    const bool stream = (CalculateSoundMode() & Audio::kCreateStream) != 0;
    // A sound that is not streamed can play on many channels at once.
    if (!stream)
        channel = manager->PlaySound(m_Sound, true);
    else if (m_StreamsWhileDownloading)
    {
        // Each play of a stream fed while downloading makes a new sound and releases the one
        // before.
        if (m_Sound != nullptr)
            m_Sound->release();
        m_Sound = nullptr;
        channel = manager->PlaySound(CreateSound(), true);
    }
    else if (m_UseHardware)
    {
        if (m_Sound != nullptr)
            m_Sound->release();
        // A hardware stream gets a new sound from the resource file or the in-memory bytes for
        // each channel, and the previous one is released.
        m_Sound = manager->CreateSound(m_ResourcePath.empty() ? reinterpret_cast<const char*>(m_AudioData.data())
                                                              : m_ResourcePath.c_str(),
                                       FillCreateInfo(), CalculateSoundMode(), m_UseHardware);
        channel = manager->PlaySound(m_Sound, true);
    }
    else
    {
        // Looks for a stream instance whose channel is neither playing nor paused and plays its
        // sound again on a new channel, so each stream sound plays on one channel at a time.
        for (auto& instance : m_StreamInstances)
        {
            bool playing = false, paused = false;
            if (instance.second.isPlaying(&playing) == Audio::kOK && playing)
                continue;
            if (instance.second.getPaused(&paused) == Audio::kOK && paused)
                continue;
            // Any source still tied to the idle channel is stopped before the channel is replaced.
            if (AudioSource* source = AudioSource::GetFromChannel(instance.second))
                source->Stop();
            Audio::Channel created;
            if (manager->GetSoundSystem()->playSound(Audio::kChannelFree, instance.first, true, &created) == Audio::kOK)
            {
                instance.second = created;
                channel = created;
                break;
            }
        }
        // With no idle instance, a new stream sound is made and kept in the list for reuse.
        if (channel.isNull())
        {
            Audio::Sound* sound = CreateSound();
            channel = manager->PlaySound(sound, true);
            if (!channel.isNull())
                m_StreamInstances.emplace_back(sound, channel);
        }
    }
    if (!channel.isNull())
        channel.setMode(m_3D ? Audio::k3D : Audio::k2D);
    return channel;
}

// Externally fed clips may have no sound yet; each call retries the load and leaves 0 on success
// or 3 on failure in m_LoadState.
bool AudioClip::ReadyToPlay()
{
    if (!m_ExternallyFed || m_LoadState == 0)
        return true;
    LoadSound();
    m_LoadState = m_Sound != nullptr ? 0 : 3;
    return m_LoadState == 0;
}

float AudioClip::GetLengthSec() const
{
    unsigned length = 0;
    // Movie-fed clips and clips with no sound report 0.
    if (m_MovieSource != nullptr || m_Sound == nullptr || m_Sound->getLength(&length, Audio::kTimeUnitMS) != Audio::kOK)
        return 0.0f;
    return float(length) / 1000.0f;
}

// Counted in PCM time units, with the same zero cases as GetLengthSec.
unsigned AudioClip::GetSampleCount() const
{
    unsigned length = 0;
    if (m_MovieSource != nullptr || m_Sound == nullptr ||
        m_Sound->getLength(&length, Audio::kTimeUnitPCM) != Audio::kOK)
        return 0;
    return length;
}

// Turns the clip into a float PCM clip fed by script hooks; setUp runs before the sound is made,
// so the hooks are ready for the first read callback.
void AudioClip::InitScriptClip(const std::string& name, int lengthSamples, int channels, int frequency, bool threeD,
                               bool stream)
{
    ReleaseSounds();
    m_ScriptCreated = true;
    m_ScriptSampleCount = lengthSamples;
    m_ScriptStreaming = stream;
    m_Frequency = frequency;
    m_Format = Audio::kFormatPCMFloat;
    m_BitsPerSample = 32;
    m_Channels = SInt16(channels);
    m_3D = threeD;
    SetName(name.c_str());
    if (s_ScriptHooks != nullptr && s_ScriptHooks->setUp != nullptr)
        s_ScriptHooks->setUp(*this);
    if (CreateSound() != nullptr)
        m_LoadState = 0;
}

void AudioClip::GetData(float* data, int frameCount, int frameOffset)
{
    // Streamed sounds have no lockable sample data, so reading is refused with an error.
    if (CalculateSoundMode() & Audio::kCreateStream)
    {
        ClipError("Cannot get data from streamed sample", *this);
        return;
    }
    // Zero or negative counts and negative offsets do nothing.
    if (m_Sound == nullptr || frameCount <= 0 || frameOffset < 0)
        return;
    // Two channels of 16 bits give 4-byte frames, so frameOffset 100 with frameCount 10 locks 40
    // bytes from byte 400.
    const unsigned frameSize = unsigned(m_Channels) * unsigned(m_BitsPerSample / 8);
    void *first = nullptr, *second = nullptr;
    unsigned firstLength = 0, secondLength = 0;
    const Audio::Result result = m_Sound->lock(unsigned(frameOffset) * frameSize, unsigned(frameCount) * frameSize,
                                               &first, &second, &firstLength, &secondLength);
    // After a failed lock both parts are emptied, so nothing is converted and nothing is unlocked.
    if (result != Audio::kOK)
    {
        ClipError(AudioResultText(result), *this);
        first = second = nullptr;
        firstLength = secondLength = 0;
    }
    const unsigned sampleBytes = unsigned(std::max(1, m_BitsPerSample / 8));
    if (second == nullptr)
        ConvertToFloat(m_Format, static_cast<const UInt8*>(first), firstLength, data);
    else
    {
        const unsigned requested = unsigned(frameCount) * frameSize;
        // When the two parts together exceed the request, nothing is copied and a warning gives
        // the surplus in bytes.
        if (requested < firstLength + secondLength)
            ClipError(
                Format("Array can not hold the number of samples (%d)", int(firstLength + secondLength - requested)),
                *this, LogMode::kWarning);
        else
        {
            ConvertToFloat(m_Format, static_cast<const UInt8*>(first), firstLength, data);
            // The second part continues in data right after the first part's samples.
            ConvertToFloat(m_Format, static_cast<const UInt8*>(second), secondLength, data + firstLength / sampleBytes);
        }
    }
    // Unlocked only after a successful lock.
    if (result == Audio::kOK)
        m_Sound->unlock(first, second, firstLength, secondLength);
}

void AudioClip::SetData(const float* data, int frameCount, int frameOffset)
{
    if (CalculateSoundMode() & Audio::kCreateStream)
    {
        ClipError("Cannot set data on streamed sample", *this);
        return;
    }
    if (m_Sound == nullptr || frameCount <= 0 || frameOffset < 0)
        return;
    const unsigned frameSize = unsigned(m_Channels) * unsigned(m_BitsPerSample / 8);
    void *first = nullptr, *second = nullptr;
    unsigned firstLength = 0, secondLength = 0;
    const Audio::Result result = m_Sound->lock(unsigned(frameOffset) * frameSize, unsigned(frameCount) * frameSize,
                                               &first, &second, &firstLength, &secondLength);
    if (result != Audio::kOK)
    {
        ClipError(AudioResultText(result), *this);
        return;
    }
    const unsigned sampleBytes = unsigned(std::max(1, m_BitsPerSample / 8));
    // data must hold the first part's samples plus the second's; the second part is read right
    // after the first.
    const unsigned firstSamples = firstLength / sampleBytes;
    ConvertFromFloat(m_Format, data, firstSamples, static_cast<UInt8*>(first));
    if (second != nullptr)
        ConvertFromFloat(m_Format, data + firstSamples, secondLength / sampleBytes, static_cast<UInt8*>(second));
    const unsigned requested = unsigned(frameCount) * frameSize;
    // When the lock gives fewer bytes than asked, the remaining input is dropped and counted in a
    // warning.
    if (firstLength + secondLength < requested)
        ClipError(Format("Data too long to fit the audioclip. %i bytes discarded",
                         int(requested - firstLength - secondLength)),
                  *this, LogMode::kWarning);
    m_Sound->unlock(first, second, firstLength, secondLength);
}

// A clip whose bytes were dropped after decoding, with no other source, is read again from its
// file, whose load makes the sound; otherwise the sound is rebuilt from what the clip holds.
void AudioClip::ReloadFromDisk()
{
    PersistentManager* persistent = PersistentManagerInstance();
    // Reading the clip again runs its load, which makes the sound.
    if (m_AudioData.empty() && m_ResourcePath.empty() && !m_ScriptCreated && !m_ExternallyFed &&
        persistent != nullptr && persistent->IsAvailableInFile(GetInstanceID()) && persistent->ReloadFromDisk(this))
        return;
    LoadSound();
}

int AudioClip::GetMemoryFootprint() const
{
    unsigned used = 0;
    if (m_Sound != nullptr)
        m_Sound->getMemoryUsed(&used);
    switch (m_Stream)
    {
    case 1:
        // With stream setting 1, Ogg Vorbis counts its kept bytes plus the sound's memory, XMA and
        // GCADPCM only the kept bytes, and other types only the sound's memory.
        if (m_Type == Audio::kTypeOggVorbis)
            return int(m_AudioData.size() + used);
        if (m_Type == Audio::kTypeXMA || m_Type == Audio::kTypeGCADPCM)
            return int(m_AudioData.size());
        return int(used);
    case 2:
    {
        // Setting 2 counts the system's stream buffer size, 0 with no manager or sound system.
        AudioManager* manager = GetAudioManagerPtr();
        unsigned size = 0;
        if (manager != nullptr && manager->GetSoundSystem() != nullptr)
            manager->GetSoundSystem()->getStreamBufferSize(&size, nullptr);
        return int(size);
    }
    case 0:
        return int(used);
    default:
        return 0;
    }
}

void AudioClip::QueueSamples(const UInt8* data, size_t size)
{
    // Filled and drained from different threads, so both sides hold m_QueueLock.
    std::lock_guard<std::mutex> guard(m_QueueLock);
    m_SampleQueue.insert(m_SampleQueue.end(), data, data + size);
}

bool AudioClip::TakeQueuedSamples(UInt8* out, size_t size)
{
    std::lock_guard<std::mutex> guard(m_QueueLock);
    // A read takes exactly size bytes or nothing: with fewer queued, the queue is left as it is
    // and false is returned.
    if (m_SampleQueue.size() < size)
        return false;
    std::memcpy(out, m_SampleQueue.data(), size);
    m_SampleQueue.erase(m_SampleQueue.begin(), m_SampleQueue.begin() + long(size));
    return true;
}

// Read callback for queue-fed sounds; reports not ready while too few bytes are queued, so no
// partial buffer is handed out.
Audio::Result QueuedPCMReadCallback(Audio::Sound* sound, void* data, unsigned int byteCount)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr)
        return Audio::kErrInvalidParam;
    return clip->TakeQueuedSamples(static_cast<UInt8*>(data), byteCount) ? Audio::kOK : Audio::kErrNotReady;
}

Audio::Result ScriptPCMReadCallback(Audio::Sound* sound, void* data, unsigned int byteCount)
{
    AudioClip* clip = ClipOfSound(sound);
    // Without a clip or a read hook the buffer is left untouched and reported OK.
    if (clip == nullptr || s_ScriptHooks == nullptr || s_ScriptHooks->read == nullptr)
        return Audio::kOK;
    // Never more than the reader array holds at once.
    const int capacity = std::max(1, s_ScriptHooks->readCapacity != nullptr ? s_ScriptHooks->readCapacity() : 4096);
    float* out = static_cast<float*>(data);
    // 40000 bytes are 10000 floats, read with a capacity of 4096 as 4096, 4096 and 1808.
    int left = int(byteCount / 4);
    while (left > 0)
    {
        const int count = std::min(left, capacity);
        s_ScriptHooks->read(*clip, out, count);
        out += count;
        left -= count;
    }
    return Audio::kOK;
}

Audio::Result ScriptPCMSetPositionCallback(Audio::Sound* sound, int, unsigned int position, Audio::TimeUnit)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip != nullptr && s_ScriptHooks != nullptr && s_ScriptHooks->setPosition != nullptr)
        s_ScriptHooks->setPosition(*clip, int(position));
    return Audio::kOK;
}
