/*
 * Tests an audio mixer end to end by having it render into a WAV file instead of a device and
 * measuring what comes out. The fixture's Start sets a non-real-time WAV-writer output as the
 * default config, then creates and initialises a system with 100 channels. Each test drives time
 * with advance, then calls Finish, which releases the system and reads the file back through
 * libsndfile as interleaved left/right floats. RMS, FirstSound and Crossings measure level, onset
 * and pitch on that buffer, while free helpers build raw 16-bit PCM or encoded files to feed in.
 * Start must come before Raw16, and Finish ends the system, so a test that runs twice must call
 * Start again.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Platform/Audio/Audio.h"

namespace
{
// Used both as the rate of every source sound and as the sample rate the written WAV is expected
// to have, so one second of output is kRate frames.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Builds mono 16-bit PCM bytes, two per frame, with memcpy so each sample lands in host byte
// order. The amplitude must stay within [-1, 1] for the scaled value to fit int16. At 440 Hz one
// period is about 100.2 frames, and a full-scale peak is 32767.
std::vector<uint8_t> Sine16(double frequency, int frames, double amplitude)
{
    std::vector<uint8_t> bytes(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
    {
        const int16_t value = int16_t(std::lrint(amplitude * 32767.0 * std::sin(2.0 * kPi * frequency * i / kRate)));
        std::memcpy(&bytes[size_t(i) * 2], &value, 2);
    }
    return bytes;
}

std::vector<uint8_t> Constant16(int16_t value, int frames)
{
    std::vector<uint8_t> bytes(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        std::memcpy(&bytes[size_t(i) * 2], &value, 2);
    return bytes;
}

// Reads a whole file as raw bytes. A file that can't be opened yields an empty vector because the
// iterator starts at end of stream.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A mixer writing into a WAV file, stepped by the test; the file read back as stereo frames.
class AudioMixerTest : public ::testing::Test
{
protected:
    // The folder name carries the process id and the test name, so parallel test processes and
    // tests in the same run never share an output file.
    void SetUp() override
    {
        m_Folder =
            std::filesystem::temp_directory_path() / ("vezud-audio-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Folder);
        m_Wav = (m_Folder / "out.wav").string();
    }
    // Releases the system only if a test stopped before Finish, for example on a failed ASSERT. It
    // then resets the default output config so later tests, including the plain AudioSystemTest,
    // start from defaults.
    void TearDown() override
    {
        if (m_System != nullptr)
            m_System->release();
        Audio::SetDefaultOutputConfig({});
        std::filesystem::remove_all(m_Folder);
    }

    // Sets the default config before System_Create so the new system writes to this fixture's WAV.
    // clockStart is the DSP clock's starting value, and frame 0 of the file corresponds to it.
    void Start(uint64_t clockStart = 0)
    {
        Audio::OutputConfig config;
        config.output = Audio::kOutputWavWriterNRT;
        config.wavPath = m_Wav;
        config.clockStart = clockStart;
        Audio::SetDefaultOutputConfig(config);
        ASSERT_EQ(Audio::System_Create(&m_System), Audio::kOK);
        // The limit of 100 channels is what the voice-stealing test fills, and AudioSystemTest
        // shows 101 is refused.
        ASSERT_EQ(m_System->init(100, 0, nullptr), Audio::kOK);
    }

    // Wraps raw bytes as a mono PCM16 sample at kRate, with the length given in bytes. EXPECT is
    // used rather than ASSERT because gtest's ASSERT can't return a value from a non-void
    // function; on failure the returned pointer is whatever createSound left.
    Audio::Sound* Raw16(const std::vector<uint8_t>& bytes, Audio::Mode loop = Audio::kLoopOff)
    {
        Audio::CreateSoundExInfo info{};
        info.cbsize = sizeof(info);
        info.length = unsigned(bytes.size());
        info.numchannels = 1;
        info.defaultfrequency = kRate;
        info.format = Audio::kFormatPCM16;
        Audio::Sound* sound = nullptr;
        EXPECT_EQ(m_System->createSound(reinterpret_cast<const char*>(bytes.data()),
                                        Audio::kOpenMemory | Audio::kOpenRaw | Audio::kCreateSample | loop, &info,
                                        &sound),
                  Audio::kOK);
        return sound;
    }

    // Closes the system and reads its output: interleaved left, right.
    std::vector<float> Finish()
    {
        // Releasing first lets the writer finish the file before it is read. Nulling the pointer
        // keeps TearDown from releasing it a second time.
        m_System->release();
        m_System = nullptr;
        SF_INFO info{};
        SNDFILE* file = sf_open(m_Wav.c_str(), SFM_READ, &info);
        EXPECT_NE(file, nullptr);
        if (file == nullptr)
            return {};
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.samplerate, kRate);
        // The buffer holds two floats per frame because the output is stereo, so channel c of
        // frame i sits at index i*2+c.
        std::vector<float> frames(size_t(info.frames) * 2);
        sf_readf_float(file, frames.data(), info.frames);
        sf_close(file);
        return frames;
    }

    // Root mean square of one channel over frames [from, to). A sine of amplitude A gives
    // A/sqrt(2), and a constant gives its own magnitude. When from equals to the division is by
    // zero.
    static double RMS(const std::vector<float>& frames, int channel, size_t from, size_t to)
    {
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += double(frames[i * 2 + size_t(channel)]) * frames[i * 2 + size_t(channel)];
        return std::sqrt(sum / double(to - from));
    }

    // Returns the first frame whose sample on the channel is non-zero, or -1 if the channel is
    // silent throughout.
    static long FirstSound(const std::vector<float>& frames, int channel)
    {
        for (size_t i = 0; i < frames.size() / 2; ++i)
            if (frames[i * 2 + size_t(channel)] != 0.0f)
                return long(i);
        return -1;
    }

    std::filesystem::path m_Folder;
    std::string m_Wav;
    Audio::System* m_System = nullptr;
};

// A one-second 440 Hz sine is looped and played at twice its rate and half volume. It should come
// out at 880 Hz, and each side should show the RMS of a 0.5-amplitude sine (0.5/sqrt(2) ≈ 0.354),
// which means the default pan leaves both sides at full level.
TEST_F(AudioMixerTest, PitchTwoAtHalfVolumeDoublesTheFrequencyAtHalfAmplitude)
{
    Start();
    const std::vector<uint8_t> sine = Sine16(440.0, kRate, 1.0);
    Audio::Sound* sound = Raw16(sine, Audio::kLoopNormal);
    Audio::Channel channel;
    // Starting paused lets frequency and volume be set before the first block is mixed, so the
    // whole measured second is already at the new settings.
    ASSERT_EQ(m_System->playSound(Audio::kChannelFree, sound, true, &channel), Audio::kOK);
    EXPECT_EQ(channel.setFrequency(2.0f * kRate), Audio::kOK);
    EXPECT_EQ(channel.setVolume(0.5f), Audio::kOK);
    EXPECT_EQ(channel.setPaused(false), Audio::kOK);
    // Advancing 1.2 s ensures the file holds at least kRate frames for the one-second windows
    // below.
    ASSERT_EQ(m_System->advance(1.2), Audio::kOK);
    const std::vector<float> frames = Finish();
    ASSERT_GE(frames.size() / 2, size_t(kRate));

    const double expected = 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(RMS(frames, 0, 0, kRate), expected, expected * 0.01);
    EXPECT_NEAR(RMS(frames, 1, 0, kRate), expected, expected * 0.01);
    int crossings = 0;
    // Counts sign changes on the left channel. A sine crosses twice per cycle, so 880 Hz gives
    // about 1760 crossings in one second, which is halved to compare with 880.
    for (size_t i = 1; i < size_t(kRate); ++i)
        crossings += (frames[(i - 1) * 2] < 0) != (frames[i * 2] < 0) ? 1 : 0;
    EXPECT_NEAR(crossings / 2.0, 880.0, 1.0);
}

// Two channels play the same 0.5-level constant, one hard left and one hard right, so each onset
// can be read on its own side of the file.
TEST_F(AudioMixerTest, DelayedStartsLandOnTheirClockSample)
{
    Start();
    const std::vector<uint8_t> level = Constant16(16384, 2 * kRate);
    Audio::Sound* sound = Raw16(level);
    Audio::Channel left, right;
    ASSERT_EQ(m_System->playSound(Audio::kChannelFree, sound, true, &left), Audio::kOK);
    ASSERT_EQ(m_System->playSound(Audio::kChannelFree, sound, true, &right), Audio::kOK);
    left.setPan(-1.0f);
    right.setPan(1.0f);
    ASSERT_EQ(m_System->advance(0.1), Audio::kOK); // the clock moved on from 0

    // The two delays and unpauses are set between lockDSP and unlockDSP, so they are applied
    // together against one clock value rather than across a block boundary.
    m_System->lockDSP();
    unsigned high = 0, low = 0;
    ASSERT_EQ(m_System->getDSPClock(&high, &low), Audio::kOK);
    // Joins the two 32-bit halves into one 64-bit clock. Because the clock starts at 0 here, the
    // clock value equals the output frame index.
    const uint64_t clock = uint64_t(high) << 32 | low;
    EXPECT_GT(clock, 0u);
    // The left start is 100 frames past the current clock and the right start a further 44100
    // frames (one second) later. Only the low word is offset, with high passed unchanged.
    left.setDelay(Audio::kDelayDSPClockStart, high, low + 100);
    right.setDelay(Audio::kDelayDSPClockStart, high, low + 100 + 44100);
    left.setPaused(false);
    right.setPaused(false);
    m_System->unlockDSP();
    ASSERT_EQ(m_System->advance(1.5), Audio::kOK);
    const std::vector<float> frames = Finish();

    EXPECT_EQ(FirstSound(frames, 0), long(clock) + 100);
    EXPECT_EQ(FirstSound(frames, 1), long(clock) + 100 + 44100);
    // Left sample of the onset frame: a hard-left pan carries the 0.5 constant at full level to
    // that side.
    EXPECT_FLOAT_EQ(frames[size_t(clock + 100) * 2], 0.5f);
}

// Starts the clock 0x100 frames below the point where the low word wraps, to check that the wrap
// carries into the high word.
TEST_F(AudioMixerTest, TheClockCarriesIntoItsHighHalf)
{
    Start(0xFFFFFF00u);
    // Seeded with 9 so the assertions show getDSPClock writes both halves.
    unsigned high = 9, low = 9;
    ASSERT_EQ(m_System->getDSPClock(&high, &low), Audio::kOK);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 0xFFFFFF00u);

    Audio::Sound* sound = Raw16(Constant16(8192, 4096));
    Audio::Channel channel;
    ASSERT_EQ(m_System->playSound(Audio::kChannelFree, sound, true, &channel), Audio::kOK);
    // High 1, low 0x100 is 0x100 frames past the wrap, and the wrap is 0x100 frames after
    // 0xFFFFFF00, so the start is 0x200 = 512 frames into the file.
    channel.setDelay(Audio::kDelayDSPClockStart, 1, 0x100); // 0x200 frames after the start
    channel.setPaused(false);
    // 2048 frames from 0xFFFFFF00 is 0x1_0000_0700, so the clock reads high 1 and low 0x700
    // afterwards.
    ASSERT_EQ(m_System->advance(2048.0 / kRate), Audio::kOK);
    ASSERT_EQ(m_System->getDSPClock(&high, &low), Audio::kOK);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(low, 0x700u);
    const std::vector<float> frames = Finish();
    EXPECT_EQ(FirstSound(frames, 0), 0x200);
}

// One channel stays paused throughout. The other plays inside a group that is paused, and neither
// may advance its position while paused. After the group resumes, its volume of 0.5 and the
// master's 0.5 scale the 0.5 sine down to 0.125 amplitude.
TEST_F(AudioMixerTest, PausedChannelsAndGroupsAreSilentAndKeepTheirPlace)
{
    Start();
    Audio::Sound* sound = Raw16(Sine16(440.0, kRate, 0.5), Audio::kLoopNormal);
    Audio::ChannelGroup* group = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("effects", &group), Audio::kOK);
    Audio::Channel paused, grouped;
    ASSERT_EQ(m_System->playSound(Audio::kChannelFree, sound, true, &paused), Audio::kOK);
    ASSERT_EQ(m_System->playSound(Audio::kChannelFree, sound, false, &grouped), Audio::kOK);
    ASSERT_EQ(grouped.setChannelGroup(group), Audio::kOK);
    group->setPaused(true);
    ASSERT_EQ(m_System->advance(0.5), Audio::kOK);
    // Seeded with 1 so a position of 0 shows getPosition really wrote it.
    unsigned position = 1;
    EXPECT_EQ(paused.getPosition(&position, Audio::kTimeUnitPCM), Audio::kOK);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(grouped.getPosition(&position, Audio::kTimeUnitPCM), Audio::kOK);
    EXPECT_EQ(position, 0u);

    group->setPaused(false);
    group->setVolume(0.5f);
    Audio::ChannelGroup* master = nullptr;
    ASSERT_EQ(m_System->getMasterChannelGroup(&master), Audio::kOK);
    master->setVolume(0.5f);
    ASSERT_EQ(m_System->advance(0.5), Audio::kOK);
    const std::vector<float> frames = Finish();
    const size_t half = size_t(kRate) / 2;
    // The 1024-frame margins on either side of the half-second mark leave room for block
    // granularity around the moment the group resumes.
    EXPECT_EQ(RMS(frames, 0, 0, half - 1024), 0.0);
    // 0.5 amplitude under two groups at 0.5 each.
    const double expected = 0.125 / std::sqrt(2.0);
    EXPECT_NEAR(RMS(frames, 0, half + 1024, frames.size() / 2), expected, expected * 0.02);
}

// The sound is 500 frames (about 11 ms), so 0.1 s is long enough for the unpaused channel to end
// by itself. After that its handle, the stopped one and a default-constructed one all answer
// kErrInvalidHandle.
TEST_F(AudioMixerTest, EndedAndStoppedChannelsAnswerInvalidHandle)
{
    Start();
    Audio::Sound* sound = Raw16(Constant16(1000, 500));
    Audio::Channel ended, stopped;
    ASSERT_EQ(m_System->playSound(Audio::kChannelFree, sound, false, &ended), Audio::kOK);
    ASSERT_EQ(m_System->playSound(Audio::kChannelFree, sound, true, &stopped), Audio::kOK);
    bool playing = false;
    EXPECT_EQ(ended.isPlaying(&playing), Audio::kOK);
    EXPECT_TRUE(playing);
    ASSERT_EQ(m_System->advance(0.1), Audio::kOK);
    EXPECT_EQ(ended.isPlaying(&playing), Audio::kErrInvalidHandle);
    EXPECT_FALSE(playing);
    EXPECT_EQ(ended.setVolume(0.5f), Audio::kErrInvalidHandle);
    EXPECT_EQ(stopped.stop(), Audio::kOK);
    EXPECT_EQ(stopped.setPaused(false), Audio::kErrInvalidHandle);
    EXPECT_EQ(Audio::Channel().setVolume(1.0f), Audio::kErrInvalidHandle);
    int count = -1;
    EXPECT_EQ(m_System->getChannelsPlaying(&count), Audio::kOK);
    EXPECT_EQ(count, 0);
    const std::vector<float> frames = Finish();
    // The unpaused channel wrote at most its 500 frames, and the other never played, so everything
    // after frame 500 must be silent.
    EXPECT_EQ(RMS(frames, 0, 500, frames.size() / 2), 0.0);
}

// All 100 voices are taken, so the next play must steal one. The comment on channels[12] reads
// larger priority numbers as less important.
TEST_F(AudioMixerTest, TheHundredAndFirstVoiceStealsTheLeastImportant)
{
    Start();
    Audio::Sound* sound = Raw16(Constant16(100, 1000));
    std::vector<Audio::Channel> channels(100);
    for (Audio::Channel& channel : channels)
        ASSERT_EQ(m_System->playSound(Audio::kChannelFree, sound, true, &channel), Audio::kOK);
    channels[37].setPriority(200);
    channels[12].setPriority(200); // the older of the two least important goes
    // Channel 12 was played before 37, so its voice is the older of the two at priority 200 and is
    // the one stolen. After the swap, channels[37] holds that voice, which is why it turns invalid
    // while channels[12] stays valid and the new channel reuses index 12.
    std::swap(channels[12], channels[37]);
    Audio::Channel extra;
    ASSERT_EQ(m_System->playSound(Audio::kChannelFree, sound, true, &extra), Audio::kOK);
    bool playing = true;
    EXPECT_EQ(channels[37].isPlaying(&playing), Audio::kErrInvalidHandle);
    EXPECT_EQ(channels[12].isPlaying(&playing), Audio::kOK);
    int index = -1;
    EXPECT_EQ(extra.getIndex(&index), Audio::kOK);
    EXPECT_EQ(index, 12);

    // With every voice, including the new one, set to priority 0, the next request is refused with
    // kErrChannelAlloc and leaves its handle null.
    for (Audio::Channel& channel : channels)
        channel.setPriority(0);
    extra.setPriority(0);
    Audio::Channel refused;
    EXPECT_EQ(m_System->playSound(Audio::kChannelFree, sound, true, &refused), Audio::kErrChannelAlloc);
    EXPECT_TRUE(refused.isNull());
}

// One encoded-file case. format holds the libsndfile container and encoding flags used to write
// the file, while type and decoded are what the mixer must report after loading it.
struct EncodedCase
{
    const char* name;
    int format;
    Audio::SoundType type;
    Audio::SoundFormat decoded;
    int lengthSlack; // frames an encoder may add or drop
    // Absolute RMS tolerance in units of full scale. The test halves it when comparing.
    double rmsTolerance;
};

// Writes half a second, or any number of frames, of a 0.5-amplitude 440 Hz mono sine. It returns
// an empty string on success and libsndfile's error text otherwise, so the ASSERT_EQ against ""
// prints the reason.
std::string WriteSine(const std::filesystem::path& path, int format, int frames)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return sf_strerror(nullptr);
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] = float(0.5 * std::sin(2.0 * kPi * 440.0 * i / kRate));
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return "";
}

// Locks the whole decoded sample and computes its RMS from the raw bytes according to the reported
// format. It returns -1 if the lock fails. Only the first region is read, which covers everything
// when the lock starts at 0 for the full length. With no bytes, count is 0 and the result is NaN.
double DecodedRMS(Audio::Sound* sound)
{
    Audio::SoundFormat format;
    int channels = 0, bits = 0;
    sound->getFormat(nullptr, &format, &channels, &bits);
    unsigned bytes = 0;
    sound->getLength(&bytes, Audio::kTimeUnitPCMBytes);
    void *first = nullptr, *second = nullptr;
    unsigned firstLength = 0, secondLength = 0;
    if (sound->lock(0, bytes, &first, &second, &firstLength, &secondLength) != Audio::kOK)
        return -1;
    const uint8_t* data = static_cast<const uint8_t*>(first);
    const size_t count = firstLength / size_t(bits / 8);
    double sum = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* p = data + i * size_t(bits / 8);
        // PCM16 and PCM24 are assembled as little-endian. For 24-bit data the three bytes fill the
        // top of a 32-bit word and an arithmetic shift right by 8 sign-extends them, so bytes FF
        // FF FF give 0xFFFFFF00, which shifts to -1. PCM32 and any other format (read as float)
        // are copied in host order.
        double value = 0;
        if (format == Audio::kFormatPCM8)
            value = int8_t(p[0]) / 128.0;
        else if (format == Audio::kFormatPCM16)
            value = int16_t(uint16_t(p[0] | p[1] << 8)) / 32768.0;
        else if (format == Audio::kFormatPCM24)
            value = (int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8) / 8388608.0;
        else if (format == Audio::kFormatPCM32)
        {
            int32_t v;
            std::memcpy(&v, p, 4);
            value = v / 2147483648.0;
        }
        else
        {
            float v;
            std::memcpy(&v, p, 4);
            value = v;
        }
        sum += value * value;
    }
    sound->unlock(first, second, firstLength, secondLength);
    return std::sqrt(sum / double(count));
}

// For each format, a file is written with libsndfile and then loaded from memory as a sample. Its
// type, format, channel count, length and RMS are checked, and the same bytes are then opened as a
// stream from inside a larger file. Unsigned 8-bit WAV is expected to decode as PCM8, and only MP3
// is allowed 2304 frames of length slack.
TEST_F(AudioMixerTest, EachFormatDecodesToItsLengthAndLevel)
{
    const EncodedCase cases[] = {
        {"pcm8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, Audio::kTypeWAV, Audio::kFormatPCM8, 0, 0.02},
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, Audio::kTypeWAV, Audio::kFormatPCM16, 0, 0.005},
        {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, Audio::kTypeWAV, Audio::kFormatPCM24, 0, 0.005},
        {"pcm32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, Audio::kTypeWAV, Audio::kFormatPCM32, 0, 0.005},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, Audio::kTypeWAV, Audio::kFormatPCMFloat, 0, 0.005},
        {"extensible.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, Audio::kTypeWAV, Audio::kFormatPCM16, 0, 0.005},
        {"pcm16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, Audio::kTypeAIFF, Audio::kFormatPCM16, 0, 0.005},
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, Audio::kTypeOggVorbis, Audio::kFormatPCM16, 0, 0.03},
        {"layer3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, Audio::kTypeMPEG, Audio::kFormatPCM16, 2304, 0.03},
    };
    Start();
    constexpr int kFrames = kRate / 2;
    for (const EncodedCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::filesystem::path path = m_Folder / test.name;
        ASSERT_EQ(WriteSine(path, test.format, kFrames), "");
        const std::vector<uint8_t> bytes = ReadFile(path.string());
        Audio::CreateSoundExInfo info{};
        info.cbsize = sizeof(info);
        info.length = unsigned(bytes.size());
        Audio::Sound* sample = nullptr;
        ASSERT_EQ(m_System->createSound(reinterpret_cast<const char*>(bytes.data()),
                                        Audio::kOpenMemory | Audio::kCreateSample, &info, &sample),
                  Audio::kOK);
        Audio::SoundType type;
        Audio::SoundFormat format;
        int channels = 0, bits = 0;
        sample->getFormat(&type, &format, &channels, &bits);
        EXPECT_EQ(type, test.type);
        EXPECT_EQ(format, test.decoded);
        EXPECT_EQ(channels, 1);
        unsigned frames = 0;
        sample->getLength(&frames, Audio::kTimeUnitPCM);
        EXPECT_NEAR(double(frames), double(kFrames), double(test.lengthSlack));
        // The expected level is 0.5/sqrt(2) ≈ 0.354. Halving the tolerance gives, for example,
        // ±0.01 for 8-bit and ±0.015 for the lossy codecs.
        EXPECT_NEAR(DecodedRMS(sample), 0.5 / std::sqrt(2.0), test.rmsTolerance * 0.5);
        sample->release();

        // The same bytes from a range of a file, as a stream.
        const std::filesystem::path packed = m_Folder / "packed.bin";
        {
            // The encoded file is embedded between 100 bytes of 'x' and 50 bytes of 'y', so a
            // stream opened at the wrong offset or length would read junk.
            std::ofstream out(packed, std::ios::binary);
            out << std::string(100, 'x');
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            out << std::string(50, 'y');
        }
        // info.length still holds the encoded size, so together with the offset the stream covers
        // exactly the embedded bytes.
        info.fileoffset = 100;
        Audio::Sound* stream = nullptr;
        ASSERT_EQ(m_System->createSound(packed.c_str(), Audio::kCreateStream, &info, &stream), Audio::kOK);
        stream->getLength(&frames, Audio::kTimeUnitPCM);
        EXPECT_NEAR(double(frames), double(kFrames), double(test.lengthSlack));
        void *first, *second;
        unsigned firstLength, secondLength;
        // A stream has no whole decoded buffer, so lock is expected to refuse it with
        // kErrBadCommand.
        EXPECT_EQ(stream->lock(0, 2, &first, &second, &firstLength, &secondLength), Audio::kErrBadCommand);
        stream->release();
    }
}

// A one-second Vorbis tone is streamed from memory with looping on. After 1.5 s it must still be
// playing, which it can only do by wrapping.
TEST_F(AudioMixerTest, StreamsPlayThroughTheirDecoder)
{
    Start();
    const std::filesystem::path path = m_Folder / "tone.ogg";
    ASSERT_EQ(WriteSine(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, kRate), "");
    const std::vector<uint8_t> bytes = ReadFile(path.string());
    Audio::CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    info.length = unsigned(bytes.size());
    Audio::Sound* stream = nullptr;
    ASSERT_EQ(m_System->createSound(reinterpret_cast<const char*>(bytes.data()),
                                    Audio::kOpenMemory | Audio::kCreateStream | Audio::kLoopNormal, &info, &stream),
              Audio::kOK);
    Audio::Channel channel;
    ASSERT_EQ(m_System->playSound(Audio::kChannelFree, stream, false, &channel), Audio::kOK);
    ASSERT_EQ(m_System->advance(1.5), Audio::kOK);
    bool playing = false;
    EXPECT_EQ(channel.isPlaying(&playing), Audio::kOK); // it loops
    // A second play of the same stream takes it over.
    Audio::Channel again;
    // Playing the same stream a second time invalidates the first channel. The RMS over the whole
    // file, checked within 3%, shows the level holds through the loop point and the takeover.
    ASSERT_EQ(m_System->playSound(Audio::kChannelFree, stream, false, &again), Audio::kOK);
    EXPECT_EQ(channel.isPlaying(&playing), Audio::kErrInvalidHandle);
    const std::vector<float> frames = Finish();
    const double expected = 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(RMS(frames, 0, 0, frames.size() / 2), expected, expected * 0.03);
}

// 400 bytes of 'j' match no format. Suggesting a type through suggestedsoundtype doesn't change
// that for any of the listed types, a path that doesn't exist gives kErrFileNotFound, and a cbsize
// smaller than the struct gives kErrInvalidParam. sound stays nullptr through every refusal.
TEST_F(AudioMixerTest, RefusedSoundsAnswerTheirReason)
{
    Start();
    const std::string junk(400, 'j');
    Audio::CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    info.length = unsigned(junk.size());
    Audio::Sound* sound = nullptr;
    EXPECT_EQ(m_System->createSound(junk.data(), Audio::kOpenMemory, &info, &sound), Audio::kErrFormat);
    for (Audio::SoundType type :
         {Audio::kTypeIT, Audio::kTypeMOD, Audio::kTypeS3M, Audio::kTypeXM, Audio::kTypeGCADPCM, Audio::kTypeXMA})
    {
        info.suggestedsoundtype = type;
        EXPECT_EQ(m_System->createSound(junk.data(), Audio::kOpenMemory, &info, &sound), Audio::kErrFormat);
    }
    info.suggestedsoundtype = Audio::kTypeUnknown;
    EXPECT_EQ(m_System->createSound((m_Folder / "missing.wav").c_str(), 0, &info, &sound), Audio::kErrFileNotFound);
    info.cbsize = 12;
    EXPECT_EQ(m_System->createSound(junk.data(), Audio::kOpenMemory, &info, &sound), Audio::kErrInvalidParam);
    EXPECT_EQ(sound, nullptr);
}

// The sound is 100 frames of 2 bytes, so 200 bytes. lock(20, 100) fits in one region. lock(150,
// 100) runs past the end, so it wraps into 50 bytes at offset 150 and 50 bytes from the start.
// That is why first minus second is 150: second is the start of the data.
TEST_F(AudioMixerTest, LockGivesOneOrTwoRegionsInsideTheSound)
{
    Start();
    Audio::Sound* sound = Raw16(Constant16(7, 100)); // 200 bytes
    void *first, *second;
    unsigned firstLength, secondLength;
    ASSERT_EQ(sound->lock(20, 100, &first, &second, &firstLength, &secondLength), Audio::kOK);
    EXPECT_EQ(firstLength, 100u);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(sound->unlock(first, second, firstLength, secondLength), Audio::kOK);
    ASSERT_EQ(sound->lock(150, 100, &first, &second, &firstLength, &secondLength), Audio::kOK);
    EXPECT_EQ(firstLength, 50u);
    EXPECT_EQ(secondLength, 50u);
    EXPECT_EQ(static_cast<uint8_t*>(first) - static_cast<uint8_t*>(second), 150);
    sound->unlock(first, second, firstLength, secondLength);
    // An offset equal to the length (200) and a span longer than the sound (202 bytes) are both
    // rejected.
    EXPECT_EQ(sound->lock(200, 2, &first, &second, &firstLength, &secondLength), Audio::kErrInvalidParam);
    EXPECT_EQ(sound->lock(0, 202, &first, &second, &firstLength, &secondLength), Audio::kErrInvalidParam);
}

// State shared between the user callbacks and the test, reset before each part. position starts at
// 99 so that a seek to 0 is visible.
struct UserReads
{
    unsigned largest = 0;
    int calls = 0;
    unsigned position = 99;
};
UserReads s_Reads;

// Fills each requested block with 0.25 floats, 4 bytes each, and records the largest request in
// bytes and the number of calls.
Audio::Result CountingRead(Audio::Sound*, void* data, unsigned int bytes)
{
    s_Reads.largest = std::max(s_Reads.largest, bytes);
    ++s_Reads.calls;
    float* out = static_cast<float*>(data);
    for (unsigned i = 0; i < bytes / 4; ++i)
        out[i] = 0.25f;
    return Audio::kOK;
}

Audio::Result RecordPosition(Audio::Sound*, int, unsigned int position, Audio::TimeUnit)
{
    s_Reads.position = position;
    return Audio::kOK;
}

// A two-channel float user sound uses 8 bytes per frame, so 80000 bytes is 10000 frames and a
// 2048-frame decode buffer is 16384 bytes. Loaded as a sample, it is read in 2048-frame chunks:
// 10000/2048 needs 4 full reads and one of 1808 frames, 5 calls in all.
TEST_F(AudioMixerTest, UserSoundsReadByDecodeBufferChunks)
{
    Start();
    Audio::CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    info.numchannels = 2;
    info.defaultfrequency = kRate;
    info.format = Audio::kFormatPCMFloat;
    info.length = 10000 * 8;
    info.decodebuffersize = 2048;
    info.pcmreadcallback = CountingRead;
    info.pcmsetposcallback = RecordPosition;
    s_Reads = {};
    Audio::Sound* whole = nullptr;
    ASSERT_EQ(m_System->createSound(nullptr, Audio::kOpenUser, &info, &whole), Audio::kOK);
    EXPECT_EQ(s_Reads.largest, 2048u * 8);
    EXPECT_EQ(s_Reads.calls, 5);
    EXPECT_NEAR(DecodedRMS(whole), 0.25, 1e-6);

    s_Reads = {};
    Audio::Sound* stream = nullptr;
    // As a stream nothing is read at creation. Playing seeks to 0 through the position callback,
    // and reads happen only as the mixer advances, still at most one decode buffer at a time.
    ASSERT_EQ(m_System->createSound(nullptr, Audio::kOpenUser | Audio::kCreateStream, &info, &stream), Audio::kOK);
    EXPECT_EQ(s_Reads.calls, 0);
    Audio::Channel channel;
    ASSERT_EQ(m_System->playSound(Audio::kChannelFree, stream, false, &channel), Audio::kOK);
    EXPECT_EQ(s_Reads.position, 0u);
    ASSERT_EQ(m_System->advance(0.5), Audio::kOK);
    EXPECT_GT(s_Reads.calls, 0);
    EXPECT_EQ(s_Reads.largest, 2048u * 8);
    const std::vector<float> frames = Finish();
    // Index 200 is the left sample of frame 100, where the 0.25 fill comes through at full level.
    EXPECT_FLOAT_EQ(frames[200], 0.25f);
    // The stream doesn't loop, so after its 10000 frames the output is silent. Index (10000+10)*2
    // is the left sample of frame 10010.
    EXPECT_EQ(frames[size_t(10000 + 10) * 2], 0.0f); // the stream ended at its length
}

// Runs the same setup twice, each with a fresh Start after the previous Finish, and requires
// byte-identical output, showing the stepped writer doesn't depend on wall-clock timing.
TEST_F(AudioMixerTest, TheSteppedOutputIsTheSameEveryRun)
{
    std::vector<float> runs[2];
    for (std::vector<float>& run : runs)
    {
        Start();
        Audio::Sound* sound = Raw16(Sine16(330.0, kRate / 3, 0.8), Audio::kLoopNormal);
        Audio::Channel channel;
        ASSERT_EQ(m_System->playSound(Audio::kChannelFree, sound, false, &channel), Audio::kOK);
        channel.setFrequency(kRate * 1.37f);
        for (int frame = 0; frame < 60; ++frame)
            ASSERT_EQ(m_System->advance(0.0166667), Audio::kOK);
        run = Finish();
    }
    // 60 steps of 0.0166667 s total about 1.000002 s, or 44100.09 frames. Output comes in whole
    // 1024-frame blocks, and 43*1024 = 44032 fits while 44*1024 = 45056 does not.
    EXPECT_EQ(runs[0].size(), size_t(43 * 1024 * 2)); // whole blocks up to 60 steps of the time step
    EXPECT_EQ(runs[0], runs[1]);
}

// Rolloff callback: it answers 0.25 only for the user data the test sets (1) at a distance of
// exactly 4, and 2 otherwise, which the mixer clamps to unit gain.
float QuarterGain(void* userData, float distance)
{
    return userData == reinterpret_cast<void*>(1) && distance == 4.0f ? 0.25f : 2.0f; // 2 is clamped to 1
}

// Counts sign changes on one channel over frames [from, to). Halved, this gives the frequency in
// Hz over a one-second window.
int Crossings(const std::vector<float>& frames, int channel, size_t from, size_t to)
{
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        crossings += (frames[(i - 1) * 2 + size_t(channel)] < 0) != (frames[i * 2 + size_t(channel)] < 0) ? 1 : 0;
    return crossings;
}

TEST_F(AudioMixerTest, ThreeDChannelsAreAttenuatedPannedAndShiftedAgainstTheListener)
{
    // centre is the RMS at unit 3D gain, and each case's left and right values are multiples of
    // it.
    const double centre = 0.5 / std::sqrt(2.0); // RMS of a half-amplitude sine
    struct Case
    {
        const char* name;
        Audio::Vector position, velocity;
        float panLevel, spread, pan2D;
        double left, right; // RMS over the full-level 2D sine's
        double frequency;
    };
    // side = sqrt(0.5) ≈ 0.707 is each side's share of a centred source. In the spread case the
    // expected shares are cos and sin of 0.75·π/2, about 0.383 left and 0.924 right. In the moving
    // case, receding at 34 units/s gives 1000·340/374 ≈ 909 Hz.
    const double side = std::sqrt(0.5);
    const Case cases[] = {
        {"ahead at the callback's distance", {0, 0, 4}, {0, 0, 0}, 1, 0, 0, 0.25 * side, 0.25 * side, 1000},
        {"to the right, nearer (clamped to 1)", {2, 0, 0}, {0, 0, 0}, 1, 0, 0, 0.0, 1.0, 1000},
        {"to the right with 180 degrees of spread",
         {2, 0, 0},
         {0, 0, 0},
         1,
         180,
         0,
         std::cos(0.75 * 3.14159265 / 2),
         std::sin(0.75 * 3.14159265 / 2),
         1000},
        {"pan level 0 is the 2D pan", {2, 0, 0}, {0, 0, 0}, 0, 0, -1, 1.0, 0.0, 1000},
        {"moving away at 34 units/s", {0, 0, 4}, {0, 0, 34}, 1, 0, 0, 0.25 * side, 0.25 * side, 1000.0 * 340.0 / 374.0},
    };
    // Each case gets a fresh system: a listener at the origin facing +z with +y up, and a looping
    // 1 kHz sine at volume 0.5 in 3D mode.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start();
        m_System->set3DRolloffCallback(QuarterGain);
        const Audio::Vector origin{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
        ASSERT_EQ(m_System->set3DListenerAttributes(0, &origin, &origin, &forward, &up), Audio::kOK);
        Audio::Sound* sound = Raw16(Sine16(1000.0, kRate, 1.0), Audio::kLoopNormal);
        Audio::Channel channel;
        ASSERT_EQ(m_System->playSound(Audio::kChannelFree, sound, true, &channel), Audio::kOK);
        channel.setMode(Audio::k3D);
        channel.setUserData(reinterpret_cast<void*>(1));
        channel.setVolume(0.5f);
        channel.setPan(c.pan2D);
        ASSERT_EQ(channel.set3DAttributes(&c.position, &c.velocity), Audio::kOK);
        ASSERT_EQ(channel.set3DPanLevel(c.panLevel), Audio::kOK);
        ASSERT_EQ(channel.set3DSpread(c.spread), Audio::kOK);
        // update runs while the channel is still paused, so the 3D attributes are applied before
        // the first block is mixed.
        ASSERT_EQ(m_System->update(), Audio::kOK);
        channel.setPaused(false);
        ASSERT_EQ(m_System->advance(1.1), Audio::kOK);
        const std::vector<float> frames = Finish();
        ASSERT_GE(frames.size() / 2, size_t(kRate));
        // The +1e-6 keeps an expected level of 0 from needing exact equality.
        EXPECT_NEAR(RMS(frames, 0, 0, kRate), centre * c.left, centre * 0.01 + 1e-6);
        EXPECT_NEAR(RMS(frames, 1, 0, kRate), centre * c.right, centre * 0.01 + 1e-6);
        // Pitch is measured on the louder side, or on the left when both are equal, so a silent
        // side never feeds the crossing count.
        const int channelHeard = c.right > c.left ? 1 : 0;
        EXPECT_NEAR(Crossings(frames, channelHeard, 0, kRate) / 2.0, c.frequency, 2.0);
    }
}

// Units: an inverter, a halver with an offset (its order against the inverter shows), a constant generator.
Audio::Result Invert(Audio::DSPState*, float* in, float* out, unsigned length, int channels, int)
{
    // Writes the negated input into the output.
    for (unsigned i = 0; i < length * unsigned(channels); ++i)
        out[i] = -in[i];
    return Audio::kOK;
}

// Reads only the output buffer, which holds this unit's input on entry, so the result is 0.5·x +
// 0.1 of whatever the previous unit produced.
Audio::Result HalveAndLift(Audio::DSPState*, float*, float* out, unsigned length, int channels, int)
{
    for (unsigned i = 0; i < length * unsigned(channels); ++i)
        out[i] = out[i] * 0.5f + 0.1f; // the output starts as the input
    return Audio::kOK;
}

// Leaves the output as it arrived, so the signal passes through unchanged.
Audio::Result WriteNothing(Audio::DSPState*, float*, float*, unsigned, int, int)
{
    return Audio::kOK;
}

// Records what the generator was asked for: the largest block length in frames and the channel
// count.
struct Generated
{
    unsigned largest = 0;
    int channels = 0;
};

// The DSP's userdata reaches the callback as state->plugindata and points at the test's Generated
// record. The callback fills every sample with 0.2.
Audio::Result Generate(Audio::DSPState* state, float*, float* out, unsigned length, int channels, int)
{
    Generated& seen = *static_cast<Generated*>(state->plugindata);
    seen.largest = std::max(seen.largest, length);
    seen.channels = channels;
    for (unsigned i = 0; i < length * unsigned(channels); ++i)
        out[i] = 0.2f;
    return Audio::kOK;
}

// Adding a unit that is already in the chain moves it to the end, so the chain becomes invert,
// passOn, halve: three units with invert first. A 0.5 constant through it gives -0.5, then -0.25 +
// 0.1 = -0.15.
TEST_F(AudioMixerTest, GroupChainsRunInOrderAndGeneratorsPlayTheirUnit)
{
    Start();
    Audio::DSPDescription description{};
    description.read = Invert;
    Audio::DSP* invert = nullptr;
    ASSERT_EQ(m_System->createDSP(&description, &invert), Audio::kOK);
    description.read = HalveAndLift;
    Audio::DSP* halve = nullptr;
    ASSERT_EQ(m_System->createDSP(&description, &halve), Audio::kOK);
    description.read = WriteNothing;
    Audio::DSP* passOn = nullptr;
    ASSERT_EQ(m_System->createDSP(&description, &passOn), Audio::kOK);
    Audio::ChannelGroup* group = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("wet", &group), Audio::kOK);
    ASSERT_EQ(group->addDSP(halve), Audio::kOK);
    ASSERT_EQ(group->addDSP(invert), Audio::kOK);
    ASSERT_EQ(group->addDSP(passOn), Audio::kOK);
    ASSERT_EQ(group->addDSP(halve), Audio::kOK); // moves to the end
    int count = 0;
    group->getNumDSPs(&count);
    ASSERT_EQ(count, 3);
    Audio::DSP* first = nullptr;
    group->getDSP(0, &first);
    EXPECT_EQ(first, invert);

    // Each advance below mixes exactly one 1024-frame block, so block k starts at index k*2048 of
    // the interleaved output.
    Audio::Sound* sound = Raw16(Constant16(16384, kRate), Audio::kLoopNormal);
    Audio::Channel channel;
    ASSERT_EQ(m_System->playSound(Audio::kChannelFree, sound, true, &channel), Audio::kOK);
    channel.setChannelGroup(group);
    channel.setPaused(false);
    ASSERT_EQ(m_System->advance(1024.0 / kRate), Audio::kOK); // -(0.5) then halved and lifted: -0.15
    halve->setBypass(true);
    ASSERT_EQ(m_System->advance(1024.0 / kRate), Audio::kOK); // inverted only
    halve->setBypass(false);
    // Removing invert leaves passOn then halve, so the 0.5 input becomes 0.25 + 0.1 = 0.35.
    ASSERT_EQ(invert->remove(), Audio::kOK);
    ASSERT_EQ(m_System->advance(1024.0 / kRate), Audio::kOK); // 0.5 halved and lifted: 0.35
    channel.stop();

    Generated seen;
    description.read = Generate;
    description.userdata = &seen;
    Audio::DSP* generator = nullptr;
    ASSERT_EQ(m_System->createDSP(&description, &generator), Audio::kOK);
    void* user = nullptr;
    generator->getUserData(&user);
    EXPECT_EQ(user, &seen);
    Audio::Channel played;
    // A generator DSP is played as a channel like a sound, and its 0.2 output at volume 0.5 gives
    // 0.1.
    ASSERT_EQ(m_System->playDSP(Audio::kChannelFree, generator, false, &played), Audio::kOK);
    played.setVolume(0.5f);
    ASSERT_EQ(halve->remove(), Audio::kOK);                   // a chain runs on silence too: its lift would be heard
    ASSERT_EQ(m_System->advance(1024.0 / kRate), Audio::kOK); // 0.2 at half volume
    // Removing the generator ends the channel that plays it, so its handle becomes invalid. The
    // fifth block is then silent.
    ASSERT_EQ(generator->remove(), Audio::kOK);
    bool playing = true;
    EXPECT_EQ(played.isPlaying(&playing), Audio::kErrInvalidHandle);
    ASSERT_EQ(generator->release(), Audio::kOK);
    ASSERT_EQ(invert->release(), Audio::kOK);
    ASSERT_EQ(m_System->advance(1024.0 / kRate), Audio::kOK);
    EXPECT_EQ(seen.largest, 1024u);
    EXPECT_EQ(seen.channels, 2);

    const std::vector<float> frames = Finish();
    // Five blocks of 1024 stereo frames. Index 6144+101 is the right sample of a frame in block 4,
    // and 8192+100 falls in the silent fifth block.
    ASSERT_EQ(frames.size(), size_t(5 * 1024 * 2));
    EXPECT_FLOAT_EQ(frames[100], -0.15f);
    EXPECT_FLOAT_EQ(frames[2048 + 100], -0.5f);
    EXPECT_FLOAT_EQ(frames[4096 + 100], 0.35f);
    EXPECT_FLOAT_EQ(frames[6144 + 101], 0.1f);
    EXPECT_EQ(frames[8192 + 100], 0.0f);
}

// A short 0.5-level burst of 512 frames is played either through an SFX reverb on the master group
// or through a 3D reverb object. A tail must remain between frames 4096 and 8192, long after the
// burst, unless the room level is -10000 millibels.
TEST_F(AudioMixerTest, TheReverbUnitAndTheReverbSendLeaveATail)
{
    struct Case
    {
        const char* name;
        bool filter; // a SFX reverb on the master group, else a 3D reverb object around the listener
        float room;  // millibels
        bool tailExpected;
    };
    const Case cases[] = {
        {"filter at full room", true, 0, true},
        {"filter with the room off", true, -10000, false},
        {"reverb object at full room", false, 0, true},
        {"reverb object with the room off", false, -10000, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start();
        Audio::Sound* sound = Raw16(Constant16(16384, 512));
        Audio::Channel channel;
        ASSERT_EQ(m_System->playSound(Audio::kChannelFree, sound, true, &channel), Audio::kOK);
        if (c.filter)
        {
            Audio::DSP* reverb = nullptr;
            ASSERT_EQ(m_System->createDSPByType(Audio::kDSPTypeSfxReverb, &reverb), Audio::kOK);
            ASSERT_EQ(reverb->setParameter(Audio::kSfxReverbRoom, c.room), Audio::kOK);
            // 14 is passed as a parameter index the reverb doesn't accept, and it must be refused
            // with kErrInvalidParam.
            EXPECT_EQ(reverb->setParameter(14, 0.0f), Audio::kErrInvalidParam);
            Audio::ChannelGroup* master = nullptr;
            m_System->getMasterChannelGroup(&master);
            ASSERT_EQ(master->addDSP(reverb), Audio::kOK);
        }
        else
        {
            Audio::Reverb* reverb = nullptr;
            ASSERT_EQ(m_System->createReverb(&reverb), Audio::kOK);
            const Audio::Vector at{0, 0, 1};
            reverb->set3DAttributes(&at, 5, 10);
            Audio::ReverbProperties properties{};
            properties.room = int(c.room);
            properties.decayTime = 1.5f;
            properties.decayHFRatio = 0.8f;
            properties.diffusion = properties.density = 100;
            reverb->setProperties(&properties);
            reverb->setActive(true);
            channel.setMode(Audio::k3D);
        }
        channel.setPaused(false);
        ASSERT_EQ(m_System->advance(0.5), Audio::kOK);
        const std::vector<float> frames = Finish();
        // The dry sound passes (a 3D channel at the listener is panned to the centre).
        const float dry = c.filter ? 0.5f : 0.5f * std::sqrt(0.5f);
        EXPECT_NEAR(frames[200], dry, c.tailExpected ? 0.5f : 1e-6f);
        const double tail = RMS(frames, 0, 4096, 8192);
        if (c.tailExpected)
            EXPECT_GT(tail, 0.001);
        else
            EXPECT_EQ(tail, 0.0);
    }
}

// Uses the no-sound output and manages its own system, as there is no fixture. Settings given
// before init are kept, and init with 101 channels is refused. After init, buffer-size changes
// answer kErrInitialized. A requested format of 6 outputs is reported as 2 while the rate of 48000
// is kept, and the extra driver data comes back as the "abc" string passed with length 3.
TEST(AudioSystemTest, StartsOnEveryOutputAndReportsItsFormat)
{
    Audio::OutputConfig config;
    config.output = Audio::kOutputNoSound;
    Audio::SetDefaultOutputConfig(config);
    Audio::System* system = nullptr;
    ASSERT_EQ(Audio::System_Create(&system), Audio::kOK);
    int drivers = -1;
    EXPECT_EQ(system->getNumDrivers(&drivers), Audio::kOK);
    EXPECT_EQ(drivers, 0);
    EXPECT_EQ(system->setDSPBufferSize(512, 4), Audio::kOK);
    EXPECT_EQ(system->setSoftwareFormat(48000, 6), Audio::kOK);
    EXPECT_EQ(system->init(101, 0, nullptr), Audio::kErrInvalidParam);
    ASSERT_EQ(system->init(100, 0, "abc", 3), Audio::kOK);
    EXPECT_EQ(system->setDSPBufferSize(1024, 4), Audio::kErrInitialized);
    int rate = 0, outputs = 0;
    EXPECT_EQ(system->getSoftwareFormat(&rate, &outputs, nullptr), Audio::kOK);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(outputs, 2);
    unsigned length = 0;
    int count = 0;
    system->getDSPBufferSize(&length, &count);
    EXPECT_EQ(length, 512u);
    EXPECT_EQ(count, 4);
    std::string extra;
    system->getExtraDriverData(&extra);
    EXPECT_EQ(extra, "abc");
    EXPECT_EQ(system->advance(1.0), Audio::kOK); // real-time outputs ignore the steps
    EXPECT_EQ(system->update(), Audio::kOK);
    EXPECT_EQ(system->release(), Audio::kOK);
    // Resets the default config by hand because a plain TEST has no TearDown.
    Audio::SetDefaultOutputConfig({});
}
} // namespace
