/*
 * Exercises AudioClip against a running audio engine fixture. It checks how a clip's kind and
 * stream setting choose its sound mode and create info, and that each encoded format loads with
 * the expected length and rate and either keeps or drops its bytes. It also checks how samples
 * convert to floats and saturate back, that streams refuse sample access, and that a software
 * stream gets one instance per concurrent play. The last tests cover serialization of the fields
 * and keeping script reads within the reader array. Every test but the serialization one calls
 * StartManager first, so there is a sound system to create sounds in.
 */
#include "Runtime/Audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Audio/AudioSource.h"
#include "Testing/AudioTestSetup.h"
#include "Testing/LogCapture.h"

namespace
{
class AudioClipTest : public AudioEngineTest
{
};

TEST_F(AudioClipTest, ModesFollowTheClipsKindAndStreamSetting)
{
    StartManager();
    struct Case
    {
        int type;
        int stream;
        bool threeD;
        Audio::Mode mode;
    };
    // Each mode is the exact value CalculateSoundMode must return. The streamed rows differ from
    // the non-streamed ones only by the bits ORed in, and the type 14 row with stream mode 2
    // expects the same mode as the first row.
    const Case cases[] = {
        {Audio::kTypeWAV, 0, true, 0x4008852},
        {Audio::kTypeWAV, 0, false, 0x400884A},
        {Audio::kTypeWAV, 1, false, 0x400804A | 0x800 | 0x200},
        {Audio::kTypeMPEG, 1, false, 0x400804A | 0x800 | 0x200},
        {Audio::kTypeOggVorbis, 1, false, 0x400804A | 0x800 | 0x80},
        {14, 2, true, 0x4008852},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.type << "/" << test.stream);
        AudioClip* clip = ProduceObject<AudioClip>();
        clip->SetAudioData({}, test.type, 0, test.threeD, test.stream);
        EXPECT_EQ(clip->CalculateSoundMode(), test.mode);
    }
    // A clip with a resource gets the resource row's mode. Its create info carries the resource's
    // offset (16) and size (300), and its user data points back at the clip.
    AudioClip* resource = ProduceObject<AudioClip>();
    resource->SetAudioData({}, Audio::kTypeOggVorbis, 0, false, 2);
    resource->SetResource("sharedassets0.resS", 16, 300);
    EXPECT_EQ(resource->CalculateSoundMode(), 0x400804Au | 0x80u);
    const Audio::CreateSoundExInfo info = resource->FillCreateInfo();
    EXPECT_EQ(info.fileoffset, 16u);
    EXPECT_EQ(info.length, 300u);
    EXPECT_EQ(info.userdata, resource);
}

TEST_F(AudioClipTest, EachFormatLoadsAndADecodedClipLetsGoOfItsBytes)
{
    StartManager();
    struct Case
    {
        int format;
        int type;
        int stream;
        bool keepsBytes;
    };
    // keepsBytes says whether the encoded bytes stay in the clip after loading. Per these rows
    // only the streamed Ogg Vorbis clip and the streamed clip with no type keep them; every other
    // row drops them once the sound exists.
    const Case cases[] = {
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, Audio::kTypeWAV, 0, false},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, Audio::kTypeWAV, 1, false},
        {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 0, 0, false},
        {SF_FORMAT_OGG | SF_FORMAT_VORBIS, Audio::kTypeOggVorbis, 1, true},
        {SF_FORMAT_OGG | SF_FORMAT_VORBIS, Audio::kTypeOggVorbis, 0, false},
        {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, Audio::kTypeMPEG, 1, false},
        // A tracker type answers "unsupported format" first; the retry as MPEG reads the stream.
        {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, Audio::kTypeIT, 1, false},
        // A type left out streams from memory and is detected.
        {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0, 1, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << test.format << " stream " << test.stream);
        // 22050 frames at the 44100 Hz checked below gives the 0.5 second length. The tolerances
        // allow for formats whose decoded length differs slightly.
        const std::vector<UInt8> bytes = EncodeTone(test.format, 22050);
        ASSERT_FALSE(bytes.empty());
        AudioClip* clip = MakeClip(bytes, test.type, test.stream);
        ASSERT_NE(clip->GetSound(), nullptr);
        EXPECT_EQ(clip->GetAudioData().empty(), !test.keepsBytes);
        EXPECT_NEAR(clip->GetLengthSec(), 0.5f, 0.06f);
        EXPECT_NEAR(double(clip->GetSampleCount()), 22050.0, 2400.0);
        EXPECT_EQ(clip->GetFrequency(), 44100u);
        EXPECT_EQ(clip->GetChannelCount(), 1u);
        EXPECT_NE(clip->GetType(), 0);
    }
}

TEST_F(AudioClipTest, SamplesConvertToFloatsAndSaturateBack)
{
    StartManager();
    // A 16-bit clip of four samples: full negative, zero, half, full positive.
    std::vector<UInt8> bytes = EncodeTone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4);
    const SInt16 samples[4] = {-32768, 0, 16384, 32767};
    // The four 16-bit samples are the encoded file's last 8 bytes, so overwriting them sets exact
    // sample values.
    std::memcpy(bytes.data() + bytes.size() - 8, samples, 8);
    AudioClip* clip = MakeClip(bytes, Audio::kTypeWAV, 0);
    float read[4] = {9, 9, 9, 9};
    clip->GetData(read, 4, 0);
    // Reads divide by 32768: -32768 gives -1, 16384 gives 0.5 and 32767 gives 32767/32768, so full
    // positive never reaches 1.
    EXPECT_EQ(read[0], -1.0f);
    EXPECT_EQ(read[1], 0.0f);
    EXPECT_EQ(read[2], 0.5f);
    EXPECT_FLOAT_EQ(read[3], 32767.0f / 32768.0f);

    const float written[4] = {1.0f, -1.0f, 2.0f, -0.5f};
    clip->SetData(written, 4, 0);
    clip->GetData(read, 4, 0);
    // Writing 1.0 or 2.0 saturates at 32767. Wrapping to -32768 would read back as -1 instead.
    // Writing -1.0 maps exactly to -32768.
    EXPECT_FLOAT_EQ(read[0], 32767.0f / 32768.0f); // saturated, not flipped to -1
    EXPECT_EQ(read[1], -1.0f);
    EXPECT_FLOAT_EQ(read[2], 32767.0f / 32768.0f);
    EXPECT_EQ(read[3], -0.5f);

    // A range past the end wraps into two regions.
    float wrapped[2] = {0, 0};
    // On a 4-frame clip, 2 frames from offset 3 read frame 3 and then wrap to frame 0. That gives
    // -0.5 and then the saturated value written at frame 0.
    clip->GetData(wrapped, 2, 3);
    EXPECT_EQ(wrapped[0], -0.5f);
    EXPECT_FLOAT_EQ(wrapped[1], 32767.0f / 32768.0f);

    // An 8-bit unsigned clip scales by 128, so a saturated 1.0 reads back as 127/128 while -1.0
    // stays exactly -1.
    AudioClip* eight = MakeClip(EncodeTone(SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 4), Audio::kTypeWAV, 0);
    eight->SetData(written, 4, 0);
    eight->GetData(read, 4, 0);
    EXPECT_FLOAT_EQ(read[0], 127.0f / 128.0f);
    EXPECT_EQ(read[1], -1.0f);
}

TEST_F(AudioClipTest, StreamsRefuseSampleAccess)
{
    StartManager();
    AudioClip* clip = MakeClip(EncodeTone(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 4410), Audio::kTypeOggVorbis, 1);
    LogCapture log;
    float data[4] = {3, 3, 3, 3};
    clip->GetData(data, 4, 0);
    EXPECT_TRUE(log.Contains("Cannot get data from streamed sample"));
    // The buffer still holds its 3.0 fill, showing that GetData wrote nothing after logging the
    // error.
    EXPECT_EQ(data[0], 3.0f);
    clip->SetData(data, 4, 0);
    EXPECT_TRUE(log.Contains("Cannot set data on streamed sample"));
}

TEST_F(AudioClipTest, EveryPlayOfASoftwareStreamGetsAnInstance)
{
    StartManager();
    AudioClip* clip = MakeClip(EncodeTone(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050), Audio::kTypeOggVorbis, 1);
    // Loading a software stream makes one instance. The first channel uses it, and each further
    // channel made while the earlier ones play adds another.
    EXPECT_EQ(clip->GetStreamInstanceCount(), 1u);
    Audio::Channel first = clip->CreateChannel();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(clip->GetStreamInstanceCount(), 1u);
    Audio::Channel second = clip->CreateChannel();
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(clip->GetStreamInstanceCount(), 2u);
    EXPECT_FALSE(clip->CreateChannel().isNull());
    EXPECT_EQ(clip->GetStreamInstanceCount(), 3u);
    bool playing = false;
    EXPECT_EQ(first.isPlaying(&playing), Audio::kOK);
    EXPECT_EQ(second.isPlaying(&playing), Audio::kOK);
    // An instance whose channel stopped serves the next play.
    second.stop();
    // The stopped second channel's instance is reused, so the count stays at three.
    Audio::Channel again = clip->CreateChannel();
    EXPECT_FALSE(again.isNull());
    EXPECT_EQ(clip->GetStreamInstanceCount(), 3u);
    // ReleaseSounds drops every instance, and the channels they were playing become invalid
    // handles.
    clip->ReleaseSounds();
    EXPECT_EQ(clip->GetStreamInstanceCount(), 0u);
    EXPECT_EQ(first.isPlaying(&playing), Audio::kErrInvalidHandle);
}

TEST_F(AudioClipTest, TheClipRoundTripsItsFields)
{
    AudioClip clip(kMemBaseObject, kCreateObjectDefault);
    const std::vector<UInt8> bytes = {1, 2, 3, 4, 5};
    clip.SetAudioData(bytes, Audio::kTypeOggVorbis, Audio::kFormatPCM16, false, 1);
    clip.SetUseHardware(true);
    clip.SetName("Chime");
    SerializeBuffer buffer;
    // Writes the clip to a buffer and reads it back into a fresh clip. The name, type, format, 3D
    // flag, stream mode and bytes must all come through.
    WriteObjectToBuffer(clip, buffer);
    AudioClip read(kMemBaseObject, kCreateObjectDefault);
    ASSERT_TRUE(ReadObjectFromBuffer(read, buffer.data(), buffer.size()));
    EXPECT_EQ(read.GetName(), "Chime");
    EXPECT_EQ(read.GetType(), Audio::kTypeOggVorbis);
    EXPECT_EQ(read.GetFormat(), Audio::kFormatPCM16);
    EXPECT_FALSE(read.Is3D());
    EXPECT_EQ(read.GetStreamMode(), 1);
    EXPECT_EQ(read.GetAudioData(), bytes);
}

// The count of floats asked for on each call to the read hook, in call order.
std::vector<int> s_ReadSizes;

// A read hook that records each request size and fills every requested float with 0.25.
bool RecordRead(AudioClip&, float* data, int count)
{
    s_ReadSizes.push_back(count);
    for (int i = 0; i < count; ++i)
        data[i] = 0.25f;
    return true;
}

// A reader capacity far below the clip's 2000 floats, so reads must be split.
int SmallCapacity()
{
    return 300;
}

TEST_F(AudioClipTest, ScriptReadsStayWithinTheReaderArray)
{
    StartManager();
    const AudioClipScriptHooks hooks = {nullptr, RecordRead, nullptr, SmallCapacity};
    SetAudioClipScriptHooks(&hooks);
    s_ReadSizes.clear();
    AudioClip* clip = ProduceObject<AudioClip>();
    clip->InitScriptClip("scripted", 1000, 2, 22050, false, false);
    ASSERT_NE(clip->GetSound(), nullptr);
    // The length is in bytes: 1000 frames × 2 channels × 4 bytes per float = 8000.
    EXPECT_EQ(clip->FillCreateInfo().length, 8000u);
    // Initializing a non-streamed script clip has already read all 2000 floats, in pieces of at
    // most 300.
    int total = 0;
    for (int size : s_ReadSizes)
    {
        EXPECT_LE(size, 300);
        total += size;
    }
    EXPECT_EQ(total, 2000);
    float data[4] = {};
    // Two frames of a 2-channel clip fill four floats. data[3] being 0.25 shows that GetData
    // counts frames, not floats.
    clip->GetData(data, 2, 0);
    EXPECT_EQ(data[3], 0.25f);

    // The callback splits a larger request itself.
    s_ReadSizes.clear();
    std::vector<float> big(1000);
    // 4000 bytes is 1000 floats, which the callback splits into 300, 300, 300 and 100 to stay
    // within the capacity.
    ScriptPCMReadCallback(clip->GetSound(), big.data(), 4000);
    EXPECT_EQ(s_ReadSizes, (std::vector<int>{300, 300, 300, 100}));
    // The hooks struct is a local, so its address is cleared before it goes out of scope.
    SetAudioClipScriptHooks(nullptr);
}
} // namespace
