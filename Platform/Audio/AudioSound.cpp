// Sounds: decoding through libsndfile from memory, a file range or user file callbacks, raw PCM and user PCM
// callbacks; whole samples and per-sound streams.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/Audio/AudioInternal.h"

namespace Audio
{
namespace
{
// Builds a sound's data from one of several byte sources and serves its frames to the mixer.
// CreateSoundData picks a ByteSource (the caller's file callbacks, a memory block or a file
// range), then either copies raw PCM or opens it with libsndfile through virtual I/O. Non-streamed
// sounds are decoded whole into samples, in their own sample format; streamed ones keep a
// FrameSource (SndfileFrames, or UserFrames for user PCM callbacks). StreamFrames keeps a sliding
// float window over that source, refilling one decode buffer at a time and looping or going silent
// at the end, and ResetStream restarts it on a jump. Sound's methods read and set the per-sound
// fields.
typedef std::lock_guard<std::recursive_mutex> DSPLock;

// Ceiling on decoded or copied PCM: 512 << 20 bytes, that is 512 MiB.
constexpr size_t kMaxDecodedBytes = size_t(512) << 20;
constexpr int kMaxSoundChannels = 8;

// Bytes per sample; 0 marks an unsupported format, which makes ValidPCM fail.
int BytesOf(SoundFormat format)
{
    switch (format)
    {
    case kFormatPCM8:
        return 1;
    case kFormatPCM16:
        return 2;
    case kFormatPCM24:
        return 3;
    case kFormatPCM32:
    case kFormatPCMFloat:
        return 4;
    default:
        return 0;
    }
}

// Bytes from somewhere, with a position: what libsndfile's virtual I/O reads.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual sf_count_t Length() = 0;
    virtual sf_count_t Read(void* buffer, sf_count_t count) = 0;
    // False when the position is refused.
    virtual bool SeekTo(sf_count_t position) = 0;
    // Each subclass keeps m_Position itself; libsndfile's tell and relative seeks read it through
    // here.
    sf_count_t Tell() const { return m_Position; }

protected:
    sf_count_t m_Position = 0;
};

class MemoryBytes : public ByteSource
{
public:
    // With copy, the bytes live in m_Copy and do not depend on the caller's buffer; without it,
    // the caller's memory is read in place for as long as this object is used.
    MemoryBytes(const uint8_t* data, size_t size, bool copy)
    {
        if (copy)
        {
            m_Copy.assign(data, data + size);
            data = m_Copy.data();
        }
        m_Data = data;
        m_Size = size;
    }
    sf_count_t Length() override { return sf_count_t(m_Size); }
    sf_count_t Read(void* buffer, sf_count_t count) override
    {
        // Clamped to what remains; a position at or past the end reads 0 bytes.
        const sf_count_t n = std::max<sf_count_t>(0, std::min<sf_count_t>(count, sf_count_t(m_Size) - m_Position));
        if (n > 0)
            std::memcpy(buffer, m_Data + m_Position, size_t(n));
        m_Position += n;
        return n;
    }
    bool SeekTo(sf_count_t position) override
    {
        // Seeking to exactly the end is allowed; any position past it is refused.
        if (position < 0 || position > sf_count_t(m_Size))
            return false;
        m_Position = position;
        return true;
    }

private:
    std::vector<uint8_t> m_Copy;
    const uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
};

class FileRangeBytes : public ByteSource
{
public:
    ~FileRangeBytes() override
    {
        if (m_File != nullptr)
            std::fclose(m_File);
    }
    // A length of 0 means the rest of the file, and a length past the end is shortened. For a
    // 1000-byte file at offset 200, both 0 and 900 give 800.
    Result Open(const char* path, unsigned int offset, unsigned int length)
    {
        m_File = std::fopen(path, "rb");
        if (m_File == nullptr)
            return kErrFileNotFound;
        // An error return leaves m_File open; the destructor closes it.
        if (std::fseek(m_File, 0, SEEK_END) != 0)
            return kErrFileBad;
        const long size = std::ftell(m_File);
        if (size < 0 || sf_count_t(offset) > size)
            return kErrFileBad;
        m_Offset = offset;
        m_Length = length == 0 ? size - sf_count_t(offset) : std::min<sf_count_t>(length, size - sf_count_t(offset));
        return kOK;
    }
    sf_count_t Length() override { return m_Length; }
    sf_count_t Read(void* buffer, sf_count_t count) override
    {
        const sf_count_t n = std::max<sf_count_t>(0, std::min(count, m_Length - m_Position));
        // Seeks before every read: the range starts at m_Offset, and m_Position, not the FILE's
        // position, is the reference.
        if (n == 0 || std::fseek(m_File, long(m_Offset + m_Position), SEEK_SET) != 0)
            return 0;
        const sf_count_t got = sf_count_t(std::fread(buffer, 1, size_t(n), m_File));
        m_Position += got;
        return got;
    }
    bool SeekTo(sf_count_t position) override
    {
        if (position < 0 || position > m_Length)
            return false;
        m_Position = position;
        return true;
    }

private:
    std::FILE* m_File = nullptr;
    sf_count_t m_Offset = 0;
    sf_count_t m_Length = 0;
};

// The caller's file callbacks (a download that may still be arriving).
class CallbackBytes : public ByteSource
{
public:
    ~CallbackBytes() override
    {
        if (m_Open && m_Info.userclose != nullptr)
            m_Info.userclose(m_Handle, m_UserData);
    }
    Result Open(const char* name, const CreateSoundExInfo& info)
    {
        // The info is copied, so the read, seek and close callbacks stay reachable after the
        // caller's struct is gone; the size useropen reports becomes Length.
        m_Info = info;
        unsigned int size = 0;
        const Result result = info.useropen(name, 0, &size, &m_Handle, &m_UserData);
        if (result != kOK)
            return result;
        // Set only after useropen succeeds, so the destructor calls userclose only for a handle
        // that was opened.
        m_Open = true;
        m_Length = size;
        return kOK;
    }
    sf_count_t Length() override { return m_Length; }
    sf_count_t Read(void* buffer, sf_count_t count) override
    {
        if (m_Info.userread == nullptr || count <= 0)
            return 0;
        unsigned int got = 0;
        const Result result =
            m_Info.userread(m_Handle, buffer, unsigned(std::min<sf_count_t>(count, 1 << 30)), &got, m_UserData);
        // kErrFileEOF still returns what was read; any other error reads as 0 bytes.
        if (result != kOK && result != kErrFileEOF)
            return 0;
        // A callback that reports more than was asked for is clamped to the request.
        got = std::min<unsigned int>(got, unsigned(std::min<sf_count_t>(count, 1 << 30)));
        m_Position += got;
        return got;
    }
    bool SeekTo(sf_count_t position) override
    {
        // Positions beyond 32 bits are refused, since userseek takes an unsigned int.
        if (position < 0 || position > 0xFFFFFFFFll)
            return false;
        // Without userseek, only the position counter moves.
        if (m_Info.userseek != nullptr && m_Info.userseek(m_Handle, unsigned(position), m_UserData) != kOK)
            return false;
        m_Position = position;
        return true;
    }

private:
    CreateSoundExInfo m_Info{};
    void* m_Handle = nullptr;
    void* m_UserData = nullptr;
    bool m_Open = false;
    sf_count_t m_Length = 0;
};

sf_count_t VirtualLength(void* user)
{
    return static_cast<ByteSource*>(user)->Length();
}

// Turns libsndfile's whence into an absolute position (SEEK_SET takes offset as it is), returning
// -1 when the source refuses it and the new position otherwise.
sf_count_t VirtualSeek(sf_count_t offset, int whence, void* user)
{
    ByteSource* bytes = static_cast<ByteSource*>(user);
    sf_count_t target = offset;
    if (whence == SEEK_CUR)
        target = bytes->Tell() + offset;
    else if (whence == SEEK_END)
        target = bytes->Length() + offset;
    if (!bytes->SeekTo(target))
        return -1;
    return bytes->Tell();
}

sf_count_t VirtualRead(void* buffer, sf_count_t count, void* user)
{
    return static_cast<ByteSource*>(user)->Read(buffer, count);
}

// Sources are read only: every write reports 0 bytes.
sf_count_t VirtualWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t VirtualTell(void* user)
{
    return static_cast<ByteSource*>(user)->Tell();
}

// Member order follows SF_VIRTUAL_IO: length, seek, read, write, tell.
SF_VIRTUAL_IO s_VirtualIO = {VirtualLength, VirtualSeek, VirtualRead, VirtualWrite, VirtualTell};

// WAVEX and RF64 count as WAV; any container not listed is Unknown, which CreateDecodedSound
// rejects.
SoundType TypeOf(int sndfileFormat)
{
    switch (sndfileFormat & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
        return kTypeWAV;
    case SF_FORMAT_AIFF:
        return kTypeAIFF;
    case SF_FORMAT_OGG:
        return kTypeOggVorbis;
    case SF_FORMAT_MPEG:
        return kTypeMPEG;
    case SF_FORMAT_FLAC:
        return kTypeFLAC;
    case SF_FORMAT_RAW:
        return kTypeRaw;
    default:
        return kTypeUnknown;
    }
}

// PCM files keep their format; everything compressed decodes to 16 bits.
SoundFormat FormatOf(int sndfileFormat)
{
    switch (sndfileFormat & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return kFormatPCM8;
    case SF_FORMAT_PCM_16:
        return kFormatPCM16;
    case SF_FORMAT_PCM_24:
        return kFormatPCM24;
    case SF_FORMAT_PCM_32:
        return kFormatPCM32;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        return kFormatPCMFloat;
    default:
        return kFormatPCM16;
    }
}

// One stored sample as a float in about -1..1; 8-bit data is read as signed, the way DecodeWhole
// stores it.
float LoadSample(SoundFormat format, const uint8_t* in)
{
    switch (format)
    {
    case kFormatPCM8:
        return float(int8_t(in[0])) / 128.0f;
    case kFormatPCM16:
    {
        int16_t v;
        std::memcpy(&v, in, 2);
        return float(v) / 32768.0f;
    }
    case kFormatPCM24:
        // Little-endian 24-bit: the three bytes go to the top of 32 bits, and the shift back down
        // by 8 carries the sign. Bytes 00 00 80 give 0x80000000 >> 8 = -8388608, which is -1.0.
        return float(int32_t(uint32_t(in[0]) << 8 | uint32_t(in[1]) << 16 | uint32_t(in[2]) << 24) >> 8) / 8388608.0f;
    case kFormatPCM32:
    {
        int32_t v;
        std::memcpy(&v, in, 4);
        return float(double(v) / 2147483648.0);
    }
    case kFormatPCMFloat:
    {
        float v;
        std::memcpy(&v, in, 4);
        // NaN and infinities become silence.
        return std::isfinite(v) ? v : 0.0f;
    }
    default:
        return 0.0f;
    }
}

class SndfileFrames : public FrameSource
{
public:
    SndfileFrames(std::unique_ptr<ByteSource> bytes, SNDFILE* file)
        : m_Bytes(std::move(bytes))
        , m_File(file)
    {
    }
    // sf_close runs in the destructor body, before m_Bytes is destroyed, so the virtual I/O source
    // is still alive while libsndfile closes.
    ~SndfileFrames() override { sf_close(m_File); }
    long Read(float* frames, long count) override { return long(sf_readf_float(m_File, frames, count)); }
    bool Seek(uint64_t frame) override { return sf_seek(m_File, sf_count_t(frame), SEEK_SET) >= 0; }

private:
    std::unique_ptr<ByteSource> m_Bytes;
    SNDFILE* m_File;
};

// A user sound's PCM callback, asked for at most one decode buffer at a time.
class UserFrames : public FrameSource
{
public:
    UserFrames(Sound* sound, const CreateSoundExInfo& info, unsigned int chunkFrames)
        : m_Sound(sound)
        , m_Info(info)
        , m_Chunk(chunkFrames)
    {
        // Room for one chunk: chunkFrames × channels × bytes per sample.
        m_Bytes.resize(size_t(chunkFrames) * size_t(info.numchannels) * size_t(BytesOf(info.format)));
    }
    long Read(float* frames, long count) override
    {
        const int channels = m_Info.numchannels;
        const int bytes = BytesOf(m_Info.format);
        long done = 0;
        while (done < count)
        {
            // No more than m_Chunk frames per callback call.
            const long n = std::min<long>(count - done, long(m_Chunk));
            const unsigned int size = unsigned(n) * unsigned(channels * bytes);
            // Zeroed first, so bytes the callback leaves unwritten decode as silence.
            std::fill(m_Bytes.begin(), m_Bytes.begin() + size, uint8_t(0));
            m_Info.pcmreadcallback(m_Sound, m_Bytes.data(), size);
            for (long i = 0; i < n * channels; ++i)
                frames[done * channels + i] = LoadSample(m_Info.format, m_Bytes.data() + size_t(i) * size_t(bytes));
            done += n;
        }
        // Always reports the full count: the callback has no way to signal an end.
        return done;
    }
    bool Seek(uint64_t frame) override
    {
        // Reports success in every case; without pcmsetposcallback, the callback's position does
        // not change.
        if (m_Info.pcmsetposcallback != nullptr)
            m_Info.pcmsetposcallback(m_Sound, 0, unsigned(frame), kTimeUnitPCM);
        return true;
    }

private:
    Sound* m_Sound;
    CreateSoundExInfo m_Info;
    unsigned int m_Chunk;
    std::vector<uint8_t> m_Bytes;
};

bool ValidPCM(const CreateSoundExInfo& info)
{
    // 1 to kMaxSoundChannels channels, a rate in 1..768000, and a format BytesOf knows.
    return info.numchannels >= 1 && info.numchannels <= kMaxSoundChannels && info.defaultfrequency > 0 &&
           info.defaultfrequency <= 768000 && BytesOf(info.format) > 0;
}

void SetPCMFormat(Sound::Data& sound, const CreateSoundExInfo& info)
{
    sound.format = info.format;
    sound.channels = info.numchannels;
    sound.bits = BytesOf(info.format) * 8;
    sound.frequency = float(info.defaultfrequency);
}

Result CreateUserSound(Sound* handle, Sound::Data& sound, const CreateSoundExInfo& info)
{
    if (info.pcmreadcallback == nullptr || !ValidPCM(info))
        return kErrInvalidParam;
    SetPCMFormat(sound, info);
    sound.type = kTypeUser;
    const unsigned int frameBytes = unsigned(sound.channels * sound.bits / 8);
    // Whole frames only: stereo PCM16 has 4-byte frames, so a length of 1002 gives 250 frames and
    // the 2 extra bytes are dropped.
    sound.lengthFrames = info.length / frameBytes;
    if (sound.lengthFrames == 0)
        return kErrInvalidParam;
    if (sound.stream)
    {
        // Streamed: UserFrames pulls PCM when StreamFrames needs it.
        sound.source = std::make_unique<UserFrames>(handle, info, sound.decodeFrames);
        return kOK;
    }
    if (size_t(sound.lengthFrames) * frameBytes > kMaxDecodedBytes)
        return kErrMemory;
    sound.samples.assign(size_t(sound.lengthFrames) * frameBytes, 0);
    // Non-streamed: the callback writes straight into samples, decodeFrames at a time; 250 frames
    // with a 1024-frame buffer take one call of 1000 bytes.
    for (uint64_t frame = 0; frame < sound.lengthFrames; frame += sound.decodeFrames)
    {
        const uint64_t n = std::min<uint64_t>(sound.decodeFrames, sound.lengthFrames - frame);
        info.pcmreadcallback(handle, sound.samples.data() + frame * frameBytes, unsigned(n * frameBytes));
    }
    return kOK;
}

Result CreateRawSound(Sound::Data& sound, ByteSource& bytes, const CreateSoundExInfo& info)
{
    if (!ValidPCM(info))
        return kErrInvalidParam;
    SetPCMFormat(sound, info);
    sound.type = kTypeRaw;
    const unsigned int frameBytes = unsigned(sound.channels * sound.bits / 8);
    const sf_count_t length = bytes.Length();
    if (length <= 0 || size_t(length) > kMaxDecodedBytes)
        return length <= 0 ? kErrFileEOF : kErrMemory;
    sound.lengthFrames = uint64_t(length) / frameBytes;
    sound.samples.assign(size_t(sound.lengthFrames) * frameBytes, 0);
    // A short read leaves the rest at the zeros assign wrote.
    bytes.Read(sound.samples.data(), sf_count_t(sound.samples.size()));
    // Raw PCM plays whole even when asked to stream.
    sound.stream = false;
    return sound.lengthFrames > 0 ? kOK : kErrFileEOF;
}

// Reads 4096 frames per pass in a call that matches sound.format, so samples ends up in that
// format: PCM16 as shorts, float as floats, and the other sizes cut down from int reads.
Result DecodeWhole(Sound::Data& sound, SNDFILE* file)
{
    const size_t frameBytes = size_t(sound.channels) * size_t(sound.bits / 8);
    std::vector<float> chunk(size_t(4096) * size_t(sound.channels));
    std::vector<short> shorts(size_t(4096) * size_t(sound.channels));
    std::vector<int> ints(size_t(4096) * size_t(sound.channels));
    sound.samples.clear();
    for (;;)
    {
        sf_count_t got;
        const size_t start = sound.samples.size();
        if (sound.format == kFormatPCM16)
        {
            got = sf_readf_short(file, shorts.data(), 4096);
            if (got <= 0)
                break;
            sound.samples.resize(start + size_t(got) * frameBytes);
            std::memcpy(sound.samples.data() + start, shorts.data(), size_t(got) * frameBytes);
        }
        else if (sound.format == kFormatPCMFloat)
        {
            got = sf_readf_float(file, chunk.data(), 4096);
            if (got <= 0)
                break;
            for (sf_count_t i = 0; i < got * sound.channels; ++i)
                if (!std::isfinite(chunk[size_t(i)]))
                    chunk[size_t(i)] = 0.0f;
            sound.samples.resize(start + size_t(got) * frameBytes);
            std::memcpy(sound.samples.data() + start, chunk.data(), size_t(got) * frameBytes);
        }
        else
        {
            // libsndfile scales int reads to the full 32-bit range, so 8-bit keeps the top byte
            // and 24-bit keeps the top three bytes, low byte first.
            got = sf_readf_int(file, ints.data(), 4096);
            if (got <= 0)
                break;
            sound.samples.resize(start + size_t(got) * frameBytes);
            uint8_t* out = sound.samples.data() + start;
            for (sf_count_t i = 0; i < got * sound.channels; ++i)
            {
                const int32_t value = ints[size_t(i)];
                if (sound.format == kFormatPCM8)
                    *out++ = uint8_t(value >> 24);
                else if (sound.format == kFormatPCM24)
                {
                    *out++ = uint8_t(value >> 8);
                    *out++ = uint8_t(value >> 16);
                    *out++ = uint8_t(value >> 24);
                }
                else
                {
                    std::memcpy(out, &value, 4);
                    out += 4;
                }
            }
        }
        if (got <= 0)
            break;
        // Checked after each pass, so at most one chunk lands past the ceiling before the decode
        // fails.
        if (sound.samples.size() > kMaxDecodedBytes)
            return kErrMemory;
    }
    sound.lengthFrames = sound.samples.size() / frameBytes;
    return sound.lengthFrames > 0 ? kOK : kErrFileEOF;
}

Result CreateDecodedSound(Sound::Data& sound, std::unique_ptr<ByteSource> bytes)
{
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&s_VirtualIO, SFM_READ, &info, bytes.get());
    if (file == nullptr)
        return kErrFormat;
    if (info.channels < 1 || info.channels > kMaxSoundChannels || info.samplerate <= 0 || info.samplerate > 768000 ||
        TypeOf(info.format) == kTypeUnknown)
    {
        sf_close(file);
        return kErrFormat;
    }
    // With clipping on, out-of-range values are clamped instead of wrapping when converted to
    // integers.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sound.type = TypeOf(info.format);
    sound.format = FormatOf(info.format);
    sound.channels = info.channels;
    sound.bits = BytesOf(sound.format) * 8;
    sound.frequency = float(info.samplerate);
    if (!sound.stream)
    {
        const Result result = DecodeWhole(sound, file);
        sf_close(file);
        return result;
    }
    // Streams need a known length, from 1 frame up to 2^40, because StreamFrames loops and stops
    // against lengthFrames.
    if (info.frames <= 0 || info.frames >= (sf_count_t(1) << 40))
    {
        sf_close(file);
        return kErrFormat;
    }
    sound.lengthFrames = uint64_t(info.frames);
    // The byte source and the SNDFILE now belong to the stream source, whose destructor closes the
    // file.
    sound.source = std::make_unique<SndfileFrames>(std::move(bytes), file);
    return kOK;
}
} // namespace

Result CreateSoundData(System::Data& /*system*/, const char* name, Mode mode, const CreateSoundExInfo* exinfo,
                       Sound* handle)
{
    Sound::Data& sound = Internal::Of(handle);
    CreateSoundExInfo info{};
    info.cbsize = int(sizeof(info));
    if (exinfo != nullptr)
        info = *exinfo;
    // These suggested types are refused before any source is opened.
    switch (info.suggestedsoundtype)
    {
    case kTypeGCADPCM:
    case kTypeIT:
    case kTypeMOD:
    case kTypeS3M:
    case kTypeXM:
    case kTypeXMA:
        return kErrFormat;
    default:
        break;
    }
    sound.mode = mode;
    // When neither flag of a pair is given, loop off and 2D are added.
    if (!(mode & (kLoopOff | kLoopNormal)))
        sound.mode |= kLoopOff;
    if (!(mode & (k2D | k3D)))
        sound.mode |= k2D;
    sound.stream = (mode & kCreateStream) != 0;
    sound.userData = info.userdata;
    // Decode buffer in frames: the caller's size capped at 65536, or 1024 when unset.
    sound.decodeFrames = info.decodebuffersize > 0 ? std::min(info.decodebuffersize, 65536u) : 1024u;

    // User PCM sounds take no name and no byte source.
    if (mode & kOpenUser)
        return CreateUserSound(handle, sound, info);

    std::unique_ptr<ByteSource> bytes;
    // Precedence: the caller's file callbacks, then memory, then a file path.
    if (info.useropen != nullptr)
    {
        if (name == nullptr)
            return kErrInvalidParam;
        auto callbacks = std::make_unique<CallbackBytes>();
        const Result result = callbacks->Open(name, info);
        if (result != kOK)
            return result;
        bytes = std::move(callbacks);
    }
    else if (mode & kOpenMemory)
    {
        if (name == nullptr || info.length == 0)
            return kErrInvalidParam;
        // In memory mode, name is the data pointer; it is copied only for streams, which read from
        // it after creation.
        bytes = std::make_unique<MemoryBytes>(reinterpret_cast<const uint8_t*>(name), info.length, sound.stream);
    }
    else
    {
        if (name == nullptr)
            return kErrInvalidParam;
        auto file = std::make_unique<FileRangeBytes>();
        const Result result = file->Open(name, info.fileoffset, info.length);
        if (result != kOK)
            return result;
        bytes = std::move(file);
    }
    // The encoded size is capped at 32 bits; getLength reports it as raw bytes.
    sound.encodedBytes = unsigned(std::min<sf_count_t>(bytes->Length(), 0xFFFFFFFFll));
    if ((mode & kOpenRaw) || info.suggestedsoundtype == kTypeRaw)
        return CreateRawSound(sound, *bytes, info);
    return CreateDecodedSound(sound, std::move(bytes));
}

void ResetStream(Sound::Data& sound, uint64_t frame)
{
    sound.window.clear();
    sound.windowStart = frame;
    sound.windowFrames = 0;
    // Loops fold the position into the source: with 1000 frames, frame 2500 puts the window at
    // 2500 and the source at 500.
    sound.sourceFrame = sound.lengthFrames > 0 ? frame % sound.lengthFrames : 0;
    if (sound.source)
        sound.source->Seek(sound.sourceFrame);
}

const float* StreamFrames(Sound::Data& sound, int64_t first, int count)
{
    const size_t channels = size_t(sound.channels);
    // Restarts when first lies before the window or more than 65536 frames past its end; smaller
    // jumps forward are decoded through.
    if (first < int64_t(sound.windowStart) || first > int64_t(sound.windowStart + sound.windowFrames) + 65536)
        ResetStream(sound, uint64_t(first));
    // Keep a few frames of history for the resampler, drop what lies before them.
    const uint64_t keepFrom = uint64_t(std::max<int64_t>(int64_t(sound.windowStart), first - 8));
    // Trims only once the window holds more than four decode buffers, so the erase does not run on
    // every call; 8 frames before first are kept.
    if (keepFrom > sound.windowStart && sound.windowFrames > 4 * uint64_t(sound.decodeFrames))
    {
        const uint64_t drop = keepFrom - sound.windowStart;
        sound.window.erase(sound.window.begin(), sound.window.begin() + long(drop * channels));
        sound.windowStart += drop;
        sound.windowFrames -= drop;
    }
    // Appends one decode buffer per pass until first + count is covered.
    while (uint64_t(first + count) > sound.windowStart + sound.windowFrames)
    {
        const size_t at = sound.window.size();
        const uint64_t want = sound.decodeFrames;
        sound.window.resize(at + size_t(want) * channels, 0.0f);
        uint64_t filled = 0;
        while (filled < want)
        {
            const uint64_t left = sound.lengthFrames - std::min(sound.sourceFrame, sound.lengthFrames);
            long got = 0;
            if (left > 0 && sound.source)
                got = sound.source->Read(sound.window.data() + at + filled * channels,
                                         long(std::min<uint64_t>(want - filled, left)));
            if (got > 0)
            {
                filled += uint64_t(got);
                sound.sourceFrame += uint64_t(got);
                continue;
            }
            // A decoder returning nothing counts the remaining frames as silence (already zero
            // from resize) and wraps. At 990 of 1000 with no data, 10 frames are padded,
            // sourceFrame reaches 1000, and the source seeks to 0.
            if (sound.sourceLoops && sound.lengthFrames > 0 && sound.source)
            {
                // The end, or a decoder that ran short of its length: pad the length, then start over.
                const uint64_t pad = std::min<uint64_t>(want - filled, left);
                filled += pad;
                sound.sourceFrame += pad;
                if (sound.sourceFrame >= sound.lengthFrames)
                {
                    sound.sourceFrame = 0;
                    sound.source->Seek(0);
                }
                continue;
            }
            // Without looping or a source, the rest of the buffer stays at the zeros from resize.
            filled = want; // silence past the end
        }
        sound.windowFrames += want;
    }
    // The pointer holds until the next call that resizes or trims the window.
    return sound.window.data() + size_t(uint64_t(first) - sound.windowStart) * channels;
}

// Sound -----------------------------------------------------------------------------------------------------

Sound::~Sound()
{
    delete m_Data;
}

Result Sound::release()
{
    // Under the system lock, every active slot playing this sound is freed and the sound leaves
    // the system's list before the object deletes itself; the pointer is dead after this returns.
    System::Data& system = Internal::Of(m_Data->system);
    {
        DSPLock guard(system.lock);
        for (int i = 0; i < system.maxChannels; ++i)
            if (system.slots[i].active && system.slots[i].sound == this)
                FreeSlot(system, i);
        system.sounds.erase(std::remove(system.sounds.begin(), system.sounds.end(), this), system.sounds.end());
    }
    delete this;
    return kOK;
}

Result Sound::getLength(unsigned int* length, TimeUnit unit) const
{
    if (length == nullptr)
        return kErrInvalidParam;
    const uint64_t frames = m_Data->lengthFrames;
    uint64_t value;
    // kTimeUnitMS: 44100 frames at 44100 Hz give 1000; a value too big for 32 bits is clamped to
    // 0xFFFFFFFF.
    if (unit == kTimeUnitPCM)
        value = frames;
    else if (unit == kTimeUnitMS)
        value = m_Data->frequency > 0 ? uint64_t(double(frames) * 1000.0 / double(m_Data->frequency)) : 0;
    else if (unit == kTimeUnitPCMBytes)
        value = frames * uint64_t(m_Data->channels) * uint64_t(m_Data->bits / 8);
    else if (unit == kTimeUnitRawBytes)
        value = m_Data->encodedBytes;
    else
        return kErrInvalidParam;
    *length = unsigned(std::min<uint64_t>(value, 0xFFFFFFFFu));
    return kOK;
}

Result Sound::getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits) const
{
    if (type != nullptr)
        *type = m_Data->type;
    if (format != nullptr)
        *format = m_Data->format;
    if (channels != nullptr)
        *channels = m_Data->channels;
    if (bits != nullptr)
        *bits = m_Data->bits;
    return kOK;
}

Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority) const
{
    if (frequency != nullptr)
        *frequency = m_Data->frequency;
    if (volume != nullptr)
        *volume = m_Data->volume;
    if (pan != nullptr)
        *pan = m_Data->pan;
    if (priority != nullptr)
        *priority = m_Data->priority;
    return kOK;
}

Result Sound::setDefaults(float frequency, float volume, float pan, int priority)
{
    // Non-finite values are refused first; volume and pan are then clamped rather than refused,
    // and priority must be 0..256.
    if (!std::isfinite(frequency) || !std::isfinite(volume) || !std::isfinite(pan))
        return kErrInvalidFloat;
    if (frequency <= 0 || priority < 0 || priority > 256)
        return kErrInvalidParam;
    m_Data->frequency = frequency;
    m_Data->volume = std::clamp(volume, 0.0f, 1.0f);
    m_Data->pan = std::clamp(pan, -1.0f, 1.0f);
    m_Data->priority = priority;
    return kOK;
}

Result Sound::getMode(Mode* mode) const
{
    if (mode == nullptr)
        return kErrInvalidParam;
    *mode = m_Data->mode;
    return kOK;
}

Result Sound::setMode(Mode mode)
{
    // A group changes only when one of its flags is given; if both flags are given, kLoopNormal
    // wins, and likewise k3D.
    if (mode & (kLoopOff | kLoopNormal))
        m_Data->mode = (m_Data->mode & ~(kLoopOff | kLoopNormal)) | (mode & kLoopNormal ? kLoopNormal : kLoopOff);
    if (mode & (k2D | k3D))
        m_Data->mode = (m_Data->mode & ~(k2D | k3D)) | (mode & k3D ? k3D : k2D);
    return kOK;
}

Result Sound::setUserData(void* userData)
{
    m_Data->userData = userData;
    return kOK;
}

Result Sound::getUserData(void** userData) const
{
    if (userData == nullptr)
        return kErrInvalidParam;
    *userData = m_Data->userData;
    return kOK;
}

Result Sound::getMemoryUsed(unsigned int* bytes) const
{
    if (bytes == nullptr)
        return kErrInvalidParam;
    // An estimate: the stored PCM plus the stream window's capacity plus the data struct.
    const size_t used = m_Data->samples.size() + m_Data->window.capacity() * sizeof(float) + sizeof(Sound::Data);
    *bytes = unsigned(std::min<size_t>(used, 0xFFFFFFFFu));
    return kOK;
}

Result Sound::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                   unsigned int* len2)
{
    if (ptr1 == nullptr || ptr2 == nullptr || len1 == nullptr || len2 == nullptr)
        return kErrInvalidParam;
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    if (m_Data->stream || (m_Data->mode & kCreateStream))
        return kErrBadCommand;
    const size_t size = m_Data->samples.size();
    // Offset and length are bytes into samples; a length may not exceed the whole buffer.
    if (size == 0 || offset >= size || length > size || length == 0)
        return kErrInvalidParam;
    uint8_t* base = m_Data->samples.data();
    *ptr1 = base + offset;
    // A range past the end wraps to the start. With 1000 bytes, offset 900 and length 300 give 100
    // bytes at 900 and 200 at 0.
    if (size_t(offset) + length <= size)
        *len1 = length;
    else
    {
        *len1 = unsigned(size - offset);
        *ptr2 = base;
        *len2 = length - *len1;
    }
    m_Data->locked = true;
    return kOK;
}

Result Sound::unlock(void* ptr1, void* /*ptr2*/, unsigned int /*len1*/, unsigned int /*len2*/)
{
    // Only clears the flag; the other pointers and lengths are not checked.
    if (!m_Data->locked || ptr1 == nullptr)
        return kErrInvalidParam;
    m_Data->locked = false;
    return kOK;
}

Result Sound::getSystemObject(System** system) const
{
    if (system == nullptr)
        return kErrInvalidParam;
    *system = m_Data->system;
    return kOK;
}
} // namespace Audio
