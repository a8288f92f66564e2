/*
 * Exercises AudioSource on a fixture built on AudioEngineTest: serialization round trips, the
 * clamping applied on load and by the consistency pass, resetting to defaults, and setters
 * reaching a playing channel. The first test finds the serialized fields by scanning the written
 * bytes for their default values, then patches and rereads them, so it depends on the fields'
 * order and spacing in the stream. The live-channel test starts the manager and plays a generated
 * tone through a source made by PlayingSource.
 */
#include "Runtime/Audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Testing/AudioTestSetup.h"

namespace
{
class AudioSourceTest : public AudioEngineTest
{
protected:
    AudioSource* PlayingSource(AudioClip* clip)
    {
        // Play on awake is turned off before activation, so the explicit Play(0) below is what
        // starts the main channel that tests read back.
        Vezud::GameObject* gameObject = MakeGameObject("source", false);
        AudioSource* source = ProduceObject<AudioSource>();
        source->ResetToDefaults();
        source->SetPlayOnAwake(false);
        source->SetAudioClip(clip);
        gameObject->AddComponentInternal(source);
        gameObject->Activate();
        source->Play(0);
        return source;
    }
};

TEST_F(AudioSourceTest, LoadingClampsThroughTheSettersAndResetGivesTheDefaults)
{
    AudioSource source(kMemBaseObject, kCreateObjectDefault);
    source.ResetToDefaults();
    SerializeBuffer buffer;
    WriteObjectToBuffer(source, buffer);
    // The same bytes with out-of-range values written in: volume 2.5, priority 300, pitch -7, Doppler 9,
    // min distance 10 over max distance 5.
    AudioSource wild(kMemBaseObject, kCreateObjectDefault);
    // Reset here and then overwritten by the patched bytes, so CheckConsistency sees the same
    // out-of-range values that OnAfterLoad saw on the other object.
    wild.ResetToDefaults();
    AudioSource read(kMemBaseObject, kCreateObjectDefault);
    ASSERT_TRUE(ReadObjectFromBuffer(read, buffer.data(), buffer.size()));

    struct Values
    {
        float volume;
        int priority;
        float pitch;
        float doppler;
        float minDistance;
        float maxDistance;
    };
    // Copies the raw bytes of value; its type sets the width, so the float and int literals below
    // each write 4 bytes.
    auto patch = [&](size_t offset, auto value) { std::memcpy(buffer.data() + offset, &value, sizeof(value)); };
    // Locate the fields by the defaults written: volume 1, pitch 1, priority 128, Doppler 1, min 1, max 500.
    size_t volumeAt = 0;
    // Tries each offset that leaves room for the window. Within it, volume is at +0, pitch at +4,
    // priority at +12, Doppler at +16, min distance at +20 and max distance at +24; +8 is not
    // checked.
    for (size_t at = 0; at + 40 <= buffer.size(); ++at)
    {
        float volume, pitch, doppler, minDistance, maxDistance;
        int priority;
        std::memcpy(&volume, buffer.data() + at, 4);
        std::memcpy(&pitch, buffer.data() + at + 4, 4);
        std::memcpy(&priority, buffer.data() + at + 12, 4);
        std::memcpy(&doppler, buffer.data() + at + 16, 4);
        std::memcpy(&minDistance, buffer.data() + at + 20, 4);
        std::memcpy(&maxDistance, buffer.data() + at + 24, 4);
        if (volume == 1.0f && pitch == 1.0f && priority == 128 && doppler == 1.0f && minDistance == 1.0f &&
            maxDistance == 500.0f)
        {
            volumeAt = at;
            break;
        }
    }
    // Offset 0 doubles as "not found"; any hit also needs 4 bytes before it for the play-on-awake
    // check.
    ASSERT_NE(volumeAt, 0u);
    // Play on awake sits aligned to 4 right before the volume, the clip reference before it.
    EXPECT_EQ(volumeAt % 4, 0u);
    // Play on awake was left true by ResetToDefaults, so its byte reads 1.
    EXPECT_EQ(buffer[volumeAt - 4], 1);
    patch(volumeAt, 2.5f);
    patch(volumeAt + 4, -7.0f);
    patch(volumeAt + 12, 300);
    patch(volumeAt + 16, 9.0f);
    patch(volumeAt + 20, 10.0f);
    patch(volumeAt + 24, 5.0f);
    ASSERT_TRUE(ReadObjectFromBuffer(read, buffer.data(), buffer.size()));
    read.OnAfterLoad(0);
    // Loading clamps volume 2.5 to 1, priority 300 to 255 and Doppler 9 to 5. Pitch -7 is kept,
    // and max distance 5 is raised to the min of 10.
    const Values loaded = {read.GetVolume(),       read.GetPriority(),    read.GetPitch(),
                           read.GetDopplerLevel(), read.GetMinDistance(), read.GetMaxDistance()};
    EXPECT_EQ(loaded.volume, 1.0f);
    EXPECT_EQ(loaded.priority, 255);
    EXPECT_EQ(loaded.pitch, -7.0f);
    EXPECT_EQ(loaded.doppler, 5.0f);
    EXPECT_EQ(loaded.minDistance, 10.0f);
    EXPECT_EQ(loaded.maxDistance, 10.0f);
    // The same values through the consistency pass: max just above min, pitch within [-3, 3].
    ASSERT_TRUE(ReadObjectFromBuffer(wild, buffer.data(), buffer.size()));
    // The consistency pass is stricter: pitch -7 becomes -3, and max distance becomes min plus
    // 0.000001.
    wild.CheckConsistency();
    EXPECT_EQ(wild.GetPitch(), -3.0f);
    EXPECT_EQ(wild.GetMaxDistance(), 10.0f + 0.000001f);
    // Setting max below min (5 against 10) is raised to min. Min is floored at 0, and raising it
    // to 20 leaves max at 10.
    read.SetMaxDistance(5.0f);
    EXPECT_EQ(read.GetMaxDistance(), 10.0f);
    read.SetMinDistance(-1.0f);
    EXPECT_EQ(read.GetMinDistance(), 0.0f);
    read.SetMinDistance(20.0f);
    EXPECT_EQ(read.GetMinDistance(), 20.0f);
    EXPECT_EQ(read.GetMaxDistance(), 10.0f);

    read.ResetToDefaults();
    EXPECT_EQ(read.GetVolume(), 1.0f);
    EXPECT_EQ(read.GetPriority(), 128);
    EXPECT_EQ(read.GetPitch(), 1.0f);
    EXPECT_EQ(read.GetDopplerLevel(), 1.0f);
    EXPECT_EQ(read.GetMaxDistance(), 500.0f);
    // Defaults give the custom rolloff curve two keys, from value 1 to value 0 at time 1.
    ASSERT_EQ(read.GetCustomRolloffCurve().GetKeyCount(), 2);
    EXPECT_EQ(read.GetCustomRolloffCurve().GetKey(0).value, 1.0f);
    EXPECT_EQ(read.GetCustomRolloffCurve().GetKey(1).time, 1.0f);
    EXPECT_EQ(read.GetCustomRolloffCurve().GetKey(1).value, 0.0f);
}

TEST_F(AudioSourceTest, TheSixteenFieldsRoundTripAndCurvesAreChecked)
{
    AudioSource source(kMemBaseObject, kCreateObjectDefault);
    source.ResetToDefaults();
    source.SetVolume(0.25f);
    source.SetPitch(1.5f);
    source.SetLoop(true);
    source.SetMute(true);
    source.SetPriority(7);
    source.SetDopplerLevel(2.0f);
    source.SetMinDistance(3.0f);
    source.SetMaxDistance(40.0f);
    source.SetPan(-0.5f);
    source.SetRolloffMode(kRolloffCustom);
    source.SetBypassEffects(true);
    source.SetPlayOnAwake(false);
    // Key 0 of the pan level curve is pushed to 1.7 so the consistency pass below has something to
    // clamp; it comes back as 1.
    source.GetPanLevelCurve().GetKey(0).value = 1.7f;
    SerializeBuffer buffer;
    WriteObjectToBuffer(source, buffer);
    AudioSource read(kMemBaseObject, kCreateObjectDefault);
    ASSERT_TRUE(ReadObjectFromBuffer(read, buffer.data(), buffer.size()));
    EXPECT_EQ(read.GetVolume(), 0.25f);
    EXPECT_EQ(read.GetPitch(), 1.5f);
    EXPECT_TRUE(read.GetLoop());
    EXPECT_TRUE(read.GetMute());
    EXPECT_EQ(read.GetPriority(), 7);
    EXPECT_EQ(read.GetDopplerLevel(), 2.0f);
    EXPECT_EQ(read.GetMinDistance(), 3.0f);
    EXPECT_EQ(read.GetMaxDistance(), 40.0f);
    EXPECT_EQ(read.GetPan(), -0.5f);
    EXPECT_EQ(read.GetRolloffMode(), kRolloffCustom);
    EXPECT_TRUE(read.GetBypassEffects());
    EXPECT_FALSE(read.GetPlayOnAwake());
    EXPECT_EQ(read.GetCustomRolloffCurve().GetKeyCount(), 2);
    read.CheckConsistency();
    EXPECT_EQ(read.GetPanLevelCurve().GetKey(0).value, 1.0f);

    // An empty rolloff curve read from a file stays empty until a consistency pass.
    AudioSource empty(kMemBaseObject, kCreateObjectDefault);
    SerializeBuffer emptyBuffer;
    WriteObjectToBuffer(empty, emptyBuffer);
    AudioSource emptyRead(kMemBaseObject, kCreateObjectDefault);
    ASSERT_TRUE(ReadObjectFromBuffer(emptyRead, emptyBuffer.data(), emptyBuffer.size()));
    EXPECT_EQ(emptyRead.GetCustomRolloffCurve().GetKeyCount(), 0);
}

TEST_F(AudioSourceTest, SettersReachTheLiveChannel)
{
    StartManager();
    AudioClip* clip = MakeClip(EncodeTone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4410, 22050), Audio::kTypeWAV, 0);
    AudioSource* source = PlayingSource(clip);
    Audio::Channel channel = source->GetChannel();
    ASSERT_FALSE(channel.isNull());
    source->SetVolume(0.5f);
    // The channel frequency is the clip rate times the pitch: 22050 × 2 = 44100.
    source->SetPitch(2.0f);
    source->SetLoop(true);
    // Pan 3 is clamped to 1 on the channel.
    source->SetPan(3.0f);
    float volume = 0, frequency = 0, pan = 0;
    channel.getVolume(&volume);
    channel.getFrequency(&frequency);
    channel.getPan(&pan);
    EXPECT_EQ(volume, 0.5f);
    EXPECT_EQ(frequency, 44100.0f);
    EXPECT_EQ(pan, 1.0f);
    Audio::Mode mode = 0;
    channel.getMode(&mode);
    EXPECT_TRUE(mode & Audio::kLoopNormal);

    // Without a clip the pitch is kept and no frequency is set.
    source->SetAudioClip(nullptr);
    source->SetPitch(0.5f);
    channel.getFrequency(&frequency);
    EXPECT_EQ(frequency, 44100.0f);
    EXPECT_EQ(source->GetPitch(), 0.5f);
}
} // namespace
