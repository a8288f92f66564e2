// Playback of sources against the sound system: channels, one-shots, scheduling, 3D updates, listeners, filters
// and reverb.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbPresets.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Testing/AudioTestSetup.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

// A mono 16-bit WAV of a full-amplitude sine.
std::vector<UInt8> EncodeSine(double frequency, int frames)
{
    // The WAV goes through a temporary file named by the process id, is read back as bytes and is
    // then removed.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vezud-sine-" + std::to_string(::getpid()))).string();
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] = float(0.999 * std::sin(2.0 * kPi * frequency * i / 44100.0));
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    std::ifstream in(path, std::ios::binary);
    std::vector<UInt8> bytes((std::istreambuf_iterator<char>(in)), {});
    std::remove(path.c_str());
    return bytes;
}

class AudioPlaybackTest : public AudioEngineTest
{
protected:
    void RegisterTestClasses() override
    {
        // Not among the player's classes: only tests make them.
        RegisterClassLifecycleCallbacks(AudioReverbFilter::GetClassIDStatic(), &AudioReverbFilter::RegisterClass,
                                        nullptr, nullptr);
        RegisterClassLifecycleCallbacks(AudioReverbZone::GetClassIDStatic(), &AudioReverbZone::RegisterClass, nullptr,
                                        nullptr);
    }
    void TearDown() override
    {
        if (m_Time != nullptr)
        {
            // The time manager is taken out of the context before it is destroyed, so the base
            // teardown cannot find a destroyed manager there.
            ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, nullptr);
            Object::DestroyLocked(m_Time);
        }
        AudioEngineTest::TearDown();
    }

    AudioClip* Tone(bool threeD = false, int frames = 44100)
    {
        // The clip is a tone of 44100 frames unless told otherwise; threeD makes it a 3D clip.
        return MakeClip(EncodeTone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, frames), Audio::kTypeWAV, 0, threeD);
    }

    AudioSource* MakeSource(AudioClip* clip, const Vector3f& at = Vector3f(0, 0, 0), bool playOnAwake = false)
    {
        // Each source gets its own game object at the given position, and play on awake is off by
        // default so activation starts nothing.
        Vezud::GameObject* gameObject = MakeGameObject("source", false);
        TransformOf(gameObject).SetPosition(at);
        AudioSource* source = ProduceObject<AudioSource>();
        source->ResetToDefaults();
        source->SetPlayOnAwake(playOnAwake);
        source->SetAudioClip(clip);
        gameObject->AddComponentInternal(source);
        gameObject->Activate();
        return source;
    }

    AudioListener* MakeListener(const Vector3f& at = Vector3f(0, 0, 0))
    {
        Vezud::GameObject* gameObject = MakeGameObject("listener", false);
        TransformOf(gameObject).SetPosition(at);
        AudioListener* listener = ProduceObject<AudioListener>();
        gameObject->AddComponentInternal(listener);
        gameObject->Activate();
        return listener;
    }

    // A time manager whose frames last 0.02 s.
    TimeManager& SteppedTime()
    {
        m_Time = ProduceObject<TimeManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, m_Time);
        m_Time->SetFrameStep(0.02);
        // Applying the step at once makes the inverse delta time 50 from the first frame.
        m_Time->UpdateFrameTime();
        return *m_Time;
    }

    static Audio::Vector VelocityOf(const Audio::Channel& channel)
    {
        // Only the velocity is returned; the position is read and dropped.
        Audio::Vector position{}, velocity{};
        channel.get3DAttributes(&position, &velocity);
        return velocity;
    }

    TimeManager* m_Time = nullptr;
};

TEST_F(AudioPlaybackTest, RolloffFollowsTheModeAndTheManagersScale)
{
    AudioManager& manager = StartManager();
    // No clip is needed, because only the rolloff is computed.
    AudioSource* source = MakeSource(nullptr);
    source->SetMinDistance(1.0f);
    struct Case
    {
        const char* name;
        AudioRolloffMode mode;
        float minDistance, maxDistance, scale, distance, gain;
    };
    // The logarithmic cases expect 1 inside the min distance and min/(min + scale·(d − min))
    // beyond it: 1/(1+3) = 0.25 at 4, and 1/(1+6) = 1/7 with scale 2. The linear cases expect (max
    // − d)/(max − min), so (11 − 6)/10 = 0.5, then 0 past the max and 1 when min equals max. The
    // custom cases read the default curve at 5 of 10 for 0.5 and give 1 when max is 0.
    const Case cases[] = {
        {"logarithmic inside the min distance", kRolloffLogarithmic, 1, 500, 1, 0.5f, 1.0f},
        {"logarithmic at 4", kRolloffLogarithmic, 1, 500, 1, 4, 0.25f},
        {"logarithmic at 4, scale 2", kRolloffLogarithmic, 1, 500, 2, 4, 1.0f / 7.0f},
        {"linear halfway", kRolloffLinear, 1, 11, 1, 6, 0.5f},
        {"linear past the max", kRolloffLinear, 1, 11, 1, 20, 0.0f},
        {"linear without a range", kRolloffLinear, 1, 1, 1, 20, 1.0f},
        {"custom halfway down the default curve", kRolloffCustom, 1, 10, 1, 5, 0.5f},
        {"custom with max 0", kRolloffCustom, 0, 0, 1, 5, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        source->SetRolloffMode(c.mode);
        source->SetMinDistance(c.minDistance);
        source->SetMaxDistance(c.maxDistance);
        manager.m_RolloffScale = c.scale;
        EXPECT_NEAR(CalculateRolloff(*source, c.distance), c.gain, 1e-6f);
        // The callback the sound system calls gives the same gain, and 0 for a null source.
        EXPECT_NEAR(AudioSourceRolloffCallback(source, c.distance), c.gain, 1e-6f);
    }
    EXPECT_EQ(AudioSourceRolloffCallback(nullptr, 1.0f), 0.0f);
}

TEST_F(AudioPlaybackTest, ARenderedThreeDToneIsShiftedAttenuatedAndPanned)
{
    const std::filesystem::path wav =
        std::filesystem::temp_directory_path() / ("vezud-3d-" + std::to_string(::getpid()) + ".wav");
    UseOutput(Audio::kOutputWavWriterNRT, wav.string());
    AudioManager& manager = StartManager();
    // The clip is a 1000 Hz sine made 3D, with the listener at the origin and the source 4 units
    // away along z.
    AudioClip* clip = MakeClip(EncodeSine(1000.0, 44100), Audio::kTypeWAV, 0, true);
    MakeListener();
    AudioSource* source = MakeSource(clip, Vector3f(0, 0, 4));
    source->SetVolume(0.5f);
    source->SetPitch(1.5f);
    source->SetLoop(true);
    source->SetMinDistance(1.0f);
    source->Play(0);
    manager.Update();
    // Advancing the non-real-time writer by 1.2 seconds renders more than the one second that is
    // measured, and the system is closed before the file is read.
    ASSERT_EQ(manager.GetSoundSystem()->advance(1.2), Audio::kOK);
    manager.CloseSoundSystem();

    SF_INFO info{};
    SNDFILE* file = sf_open(wav.string().c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> frames(size_t(info.frames) * 2);
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    std::filesystem::remove(wav);
    ASSERT_GE(info.frames, 44100);
    for (int channel = 0; channel < 2; ++channel)
    {
        double sum = 0;
        int crossings = 0;
        // The first 1024 frames are skipped, then one second (44100 frames) is measured on each
        // channel.
        for (size_t i = 1024; i < 1024 + 44100; ++i)
        {
            sum += double(frames[i * 2 + size_t(channel)]) * frames[i * 2 + size_t(channel)];
            // Each sign change counts as a crossing, and a cycle has two.
            crossings += (frames[(i - 1) * 2 + size_t(channel)] < 0) != (frames[i * 2 + size_t(channel)] < 0);
        }
        // The expected RMS is 0.999 amplitude × 0.5 volume × 0.25 rolloff at distance 4 × √0.5 for
        // a sine, divided by √2 for the share of each of the two channels.
        const double expected = 0.999 * 0.5 * 0.25 * std::sqrt(0.5) / std::sqrt(2.0);
        EXPECT_NEAR(std::sqrt(sum / 44100.0), expected, expected * 0.02);
        // Pitch 1.5 raises 1000 Hz to 1500 cycles a second, so half the crossings in one second
        // should come to about 1500, within 2%.
        EXPECT_NEAR(crossings / 2.0, 1500.0, 1500.0 * 0.02);
    }
}

TEST_F(AudioPlaybackTest, PlayStopsOrResumesAndIsPlayingBeforeTheUpdate)
{
    AudioManager& manager = StartManager();
    AudioSource* source = MakeSource(Tone());
    source->Play(0);
    EXPECT_TRUE(source->IsPlaying()); // scheduled: the channel waits paused for the update
    manager.Update();
    const Audio::Channel first = source->GetChannel();
    manager.GetSoundSystem()->advance(0.1);
    source->Play(0); // playing: a new channel from the start, scheduled again
    EXPECT_NE(source->GetChannel(), first);
    bool playing = true;
    // The old channel's handle has been released, so queries on it fail as invalid.
    EXPECT_EQ(first.isPlaying(&playing), Audio::kErrInvalidHandle);
    unsigned position = 1;
    source->GetChannel().getPosition(&position, Audio::kTimeUnitPCM);
    EXPECT_EQ(position, 0u);
    EXPECT_FALSE(manager.GetScheduledSources().IsEmpty());
    manager.Update();

    manager.SetPause(true); // paused by the manager: the same channel resumes in place
    const Audio::Channel paused = source->GetChannel();
    EXPECT_FALSE(source->IsPlaying());
    source->Play(0);
    // After the manager's pause, Play resumes the paused channel instead of making a new one.
    EXPECT_EQ(source->GetChannel(), paused);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioPlaybackTest, OneShotsStartAtOnceAndStopWithTheSource)
{
    AudioManager& manager = StartManager();
    AudioClip* shortClip = Tone(false, 512);
    AudioClip* longClip = Tone();
    AudioSource* source = MakeSource(longClip);
    source->Play(0);
    // One-shots start at once while the main Play waits for the update, and they are kept in the
    // order they were called.
    source->PlayOneShot(*longClip, 1.0f);
    source->PlayOneShot(*shortClip, 0.4f);
    source->PlayOneShot(*longClip, 1.0f);
    ASSERT_EQ(source->GetOneShots().size(), 3u);
    EXPECT_EQ(source->GetOneShots()[1]->volumeScale, 0.4f);
    EXPECT_EQ(AudioSource::GetFromChannel(source->GetOneShots()[1]->channel), source);
    bool paused = true;
    source->GetOneShots()[0]->channel.getPaused(&paused);
    EXPECT_FALSE(paused);
    Audio::ChannelGroup* group = nullptr;
    source->GetOneShots()[0]->channel.getChannelGroup(&group);
    // One-shots play on the source's wet group.
    EXPECT_EQ(group, source->GetWetGroup());
    // A one-shot's volume is the source volume times its own scale and follows later changes: 0.5
    // × 0.4 = 0.2.
    source->SetVolume(0.5f);
    float volume = 0;
    source->GetOneShots()[1]->channel.getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.2f);

    // The short one ends; the next update drops it and keeps the others' order.
    const Audio::Channel third = source->GetOneShots()[2]->channel;
    // 0.1 s is 4410 frames at 44100 Hz, more than the 512-frame clip, so only the short one-shot
    // ends.
    manager.GetSoundSystem()->advance(0.1);
    manager.Update();
    ASSERT_EQ(source->GetOneShots().size(), 2u);
    EXPECT_EQ(source->GetOneShots()[1]->channel, third);

    const Audio::Channel kept = source->GetOneShots()[0]->channel;
    // Stop releases the main channel and every one-shot, so the handles kept earlier become
    // invalid.
    source->Stop();
    EXPECT_TRUE(source->GetOneShots().empty());
    EXPECT_TRUE(source->GetChannel().isNull());
    bool playing = true;
    EXPECT_EQ(kept.isPlaying(&playing), Audio::kErrInvalidHandle);
    EXPECT_EQ(third.isPlaying(&playing), Audio::kErrInvalidHandle);
}

TEST_F(AudioPlaybackTest, ClipChangesEnablingAndDeactivation)
{
    AudioManager& manager = StartManager();
    AudioClip* clip = Tone();
    AudioSource* source = MakeSource(clip);
    source->Play(0);
    manager.Update();
    source->SetAudioClip(clip); // the same clip: it goes on
    EXPECT_TRUE(source->IsPlaying());
    source->SetAudioClip(Tone()); // another: it stops and nothing starts
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->GetChannel().isNull());

    source->SetPlayOnAwake(true);
    source->Play(0);
    source->PlayOneShot(*clip, 1.0f);
    // Disabling releases the main channel and all one-shots.
    source->SetEnabled(false);
    EXPECT_TRUE(source->GetChannel().isNull());
    EXPECT_TRUE(source->GetOneShots().empty());
    {
        LogCapture log;
        source->Play(0);
        EXPECT_TRUE(log.Contains("Can not play a disabled audio source"));
    }
    source->SetEnabled(true); // play on awake starts it from the start
    EXPECT_TRUE(source->IsPlaying());

    // A level load's deactivation leaves it playing; any other stops it and lets go of its groups.
    source->Deactivate(1);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NE(source->GetDryGroup(), nullptr);
    source->GetGameObjectPtr()->Deactivate(0);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->GetDryGroup(), nullptr);
    EXPECT_EQ(source->GetWetGroup(), nullptr);
}

TEST_F(AudioPlaybackTest, DelaysAreReleasedTogetherAndScriptDelaysScaleToTheOutput)
{
    AudioManager& manager = StartManager();
    AudioSource* now = MakeSource(Tone());
    AudioSource* later = MakeSource(Tone());
    now->Play(0);
    // Play's argument is a delay: the later source should start at the clock plus 44100, while the
    // immediate one gets no start clock.
    later->Play(44100);
    manager.Update();
    EXPECT_TRUE(manager.GetScheduledSources().IsEmpty());
    unsigned highNow = 0, lowNow = 0, highLater = 0, lowLater = 0;
    now->GetChannel().getDelay(Audio::kDelayDSPClockStart, &highNow, &lowNow);
    later->GetChannel().getDelay(Audio::kDelayDSPClockStart, &highLater, &lowLater);
    unsigned high = 0, low = 0;
    manager.GetSoundSystem()->getDSPClock(&high, &low);
    EXPECT_EQ(lowNow, 0u);
    // Both starts come from the same clock reading, taken in one update.
    EXPECT_EQ(lowLater, low + 44100u);

    // Script delays are counted at 44100 a second and scaled to the output rate: 44100 becomes
    // 22050 at 22050 Hz and 48000 at 48000 Hz.
    EXPECT_EQ(AudioSource::ScriptDelayToOutputSamples(0, 22050), 0u);
    EXPECT_EQ(AudioSource::ScriptDelayToOutputSamples(44100, 22050), 22050u);
    EXPECT_EQ(AudioSource::ScriptDelayToOutputSamples(44100, 48000), 48000u);
}

TEST_F(AudioPlaybackTest, EveryChannelOfAStepGetsOneVelocityAndTheCurves)
{
    AudioManager& manager = StartManager();
    TimeManager& time = SteppedTime();
    ASSERT_FLOAT_EQ(time.GetInvDeltaTime(), 50.0f);
    AudioClip* clip = Tone();
    AudioSource* source = MakeSource(clip);
    source->SetLoop(true);
    source->Play(0);
    manager.Update();
    // The one-shots are added after the first update so that all three channels exist before the
    // step that is checked.
    source->PlayOneShot(*clip, 1.0f);
    source->PlayOneShot(*clip, 1.0f);

    // No listener: positions and velocities, no pan level or spread.
    source->GetPanLevelCurve() = AnimationCurve();
    source->GetPanLevelCurve().AddKey(AnimationCurve::Keyframe(0.0f, 0.3f));
    source->GetSpreadCurve() = AnimationCurve();
    source->GetSpreadCurve().AddKey(AnimationCurve::Keyframe(0.0f, 0.5f));
    Transform& transform = TransformOf(source->GetGameObjectPtr());
    transform.SetPosition(Vector3f(0.2f, 0, 0)); // 10 units per second
    manager.Update();
    std::vector<Audio::Channel> channels = {source->GetChannel(), source->GetOneShots()[0]->channel,
                                            source->GetOneShots()[1]->channel};
    float level = -1;
    for (const Audio::Channel& channel : channels)
    {
        // All three channels get the same velocity, 0.2 × 50 = 10. Without a listener the pan
        // level stays 1, whatever the curve says.
        EXPECT_FLOAT_EQ(VelocityOf(channel).x, 10.0f);
        channel.get3DPanLevel(&level);
        EXPECT_EQ(level, 1.0f);
    }
    // The last position is kept as the base for the next step's velocity.
    EXPECT_FLOAT_EQ(source->GetLastPosition().x, 0.2f);

    MakeListener(Vector3f(0, 0, 1000));            // far beyond the max distance: one-key curves still give their value
    transform.SetPosition(Vector3f(100.2f, 0, 0)); // a jump of 100 in one frame
    manager.Update();
    for (const Audio::Channel& channel : channels)
    {
        // The jump gives 100 × 50 = 5000, and the expected value is not limited.
        EXPECT_NEAR(VelocityOf(channel).x, 5000.0f, 0.01f);
        float spread = 0;
        channel.get3DPanLevel(&level);
        channel.get3DSpread(&spread);
        // With a listener present, the one-key curves apply: a pan level of 0.3, and a spread key
        // of 0.5 that comes out as 180.
        EXPECT_FLOAT_EQ(level, 0.3f);
        EXPECT_FLOAT_EQ(spread, 180.0f);
    }
}

TEST_F(AudioPlaybackTest, TheListenerPlacesTheHearerAndStartsAtRest)
{
    AudioManager& manager = StartManager();
    SteppedTime();
    AudioListener* listener = MakeListener(Vector3f(50, 0, 0));
    EXPECT_EQ(manager.GetAudioListener(), listener);
    manager.Update();
    Audio::Vector position{}, velocity{}, forward{}, up{};
    manager.GetSoundSystem()->get3DListenerAttributes(0, &position, &velocity, &forward, &up);
    EXPECT_EQ(position.x, 50.0f);
    EXPECT_EQ(velocity.x, 0.0f); // enabled far from the origin, yet at rest
    EXPECT_EQ(forward.z, 1.0f);
    EXPECT_EQ(up.y, 1.0f);
    TransformOf(listener->GetGameObjectPtr()).SetPosition(Vector3f(51, 0, 0));
    manager.Update();
    manager.GetSoundSystem()->get3DListenerAttributes(0, &position, &velocity, &forward, &up);
    // Moving 1 unit in a 0.02 s frame gives a velocity of 50.
    EXPECT_FLOAT_EQ(velocity.x, 50.0f);
    // The listener's automatic mode resolves to dynamic.
    EXPECT_EQ(listener->GetVelocityUpdateMode(), kVelocityUpdateModeDynamic);

    // Its game object's filters go into the master group, at once when added later.
    AudioReverbFilter* reverb = ProduceObject<AudioReverbFilter>();
    reverb->ResetToDefaults();
    listener->GetGameObjectPtr()->AddComponentInternal(reverb);
    // Loading the filter after it is added to the listener's game object puts its unit into the
    // master group at once.
    reverb->OnAfterLoad(0x4);
    int count = 0;
    manager.GetMasterGroup()->getNumDSPs(&count);
    ASSERT_EQ(count, 1);
    Audio::DSP* dsp = nullptr;
    manager.GetMasterGroup()->getDSP(0, &dsp);
    EXPECT_EQ(dsp, reverb->GetDSP());
    listener->SetEnabled(false);
    // Once disabled, the listener is no longer returned.
    EXPECT_EQ(manager.GetAudioListener(), nullptr);
}

TEST_F(AudioPlaybackTest, ReverbFilterPresetsAndTheRoomRolloffClamp)
{
    AudioManager& manager = StartManager();
    AudioSource* source = MakeSource(Tone());
    AudioReverbFilter* filter = ProduceObject<AudioReverbFilter>();
    filter->ResetToDefaults();
    filter->m_DryLevel = -500;
    // Preset 0 sets room and room HF to -10000 but keeps the filter's own dry level of -500.
    filter->m_ReverbPreset = 0;
    source->GetGameObjectPtr()->AddComponentInternal(filter);
    filter->OnAfterLoad(0x4);
    ASSERT_NE(filter->GetDSP(), nullptr);
    float value = 0;
    filter->GetDSP()->getParameter(Audio::kSfxReverbRoom, &value);
    EXPECT_EQ(value, -10000.0f);
    filter->GetDSP()->getParameter(Audio::kSfxReverbRoomHF, &value);
    EXPECT_EQ(value, -10000.0f);
    filter->GetDSP()->getParameter(Audio::kSfxReverbDryLevel, &value);
    EXPECT_EQ(value, -500.0f); // its own dry level

    filter->m_ReverbPreset = kReverbPresetUser; // the members as they are; the room rolloff reaches nothing
    filter->m_Room = -1234;
    filter->m_RoomRolloff = 77;
    filter->Update();
    filter->GetDSP()->getParameter(Audio::kSfxReverbRoom, &value);
    EXPECT_EQ(value, -1234.0f);
    // None of the parameters takes the room rolloff's value of 77.
    for (int i = 0; i < Audio::kSfxReverbParameterCount; ++i)
    {
        filter->GetDSP()->getParameter(i, &value);
        EXPECT_NE(value, 77.0f);
    }
    filter->m_RoomRolloff = 10;
    // CheckConsistency clamps a room rolloff of 10 to 0.
    filter->CheckConsistency();
    EXPECT_EQ(filter->m_RoomRolloff, 0.0f);

    // The chain on play: filters of the game object in component order on the wet group.
    AudioReverbFilter* second = ProduceObject<AudioReverbFilter>();
    second->ResetToDefaults();
    source->GetGameObjectPtr()->AddComponentInternal(second);
    second->OnAfterLoad(0x4);
    // Play builds the chain on the wet group, with the unit of the first filter added placed
    // first.
    source->Play(0);
    int count = 0;
    source->GetWetGroup()->getNumDSPs(&count);
    ASSERT_EQ(count, 2);
    Audio::DSP* dsp = nullptr;
    source->GetWetGroup()->getDSP(0, &dsp);
    EXPECT_EQ(dsp, filter->GetDSP());
    filter->SetEnabled(false);
    bool bypass = false;
    // A disabled filter's unit is set to bypass.
    filter->GetDSP()->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    manager.CloseSoundSystem(); // the units go with the system
    EXPECT_EQ(filter->GetDSP(), nullptr);
}

TEST_F(AudioPlaybackTest, ReverbZonesTakeAPresetOrTheirOwnValuesOverRowZero)
{
    AudioManager& manager = StartManager();
    Vezud::GameObject* gameObject = MakeGameObject("zone", false);
    TransformOf(gameObject).SetPosition(Vector3f(1, 2, 3));
    AudioReverbZone* zone = ProduceObject<AudioReverbZone>();
    gameObject->AddComponentInternal(zone);
    // The user preset takes room and decay time from the zone's members, with environment -1.
    zone->m_ReverbPreset = kReverbPresetUser;
    zone->m_Room = -321;
    zone->m_DecayTime = 3.5f;
    gameObject->Activate();
    ASSERT_NE(zone->GetReverb(), nullptr);
    Audio::ReverbProperties properties{};
    zone->GetReverb()->getProperties(&properties);
    EXPECT_EQ(properties.environment, -1);
    EXPECT_EQ(properties.flags, 0x33fu);
    EXPECT_EQ(properties.room, -321);
    EXPECT_EQ(properties.decayTime, 3.5f);
    Audio::Vector position{};
    float minDistance = 0, maxDistance = 0;
    zone->GetReverb()->get3DAttributes(&position, &minDistance, &maxDistance);
    // The reverb sits at the game object's position.
    EXPECT_EQ(position.z, 3.0f);
    // GetReverbProperties gives the properties of preset 26 for this zone.
    EXPECT_EQ(GetReverbProperties(*zone, 26).decayTime, 7.56f);
    EXPECT_EQ(GetReverbProperties(*zone, 26).flags, 0x1fu);

    TransformOf(gameObject).SetPosition(Vector3f(5, 5, 5));
    // Update moves the reverb to the game object's new position.
    manager.Update();
    zone->GetReverb()->get3DAttributes(&position, &minDistance, &maxDistance);
    EXPECT_EQ(position.x, 5.0f);
    // Closing the system releases the zone's reverb.
    manager.CloseSoundSystem();
    EXPECT_EQ(zone->GetReverb(), nullptr);
}
} // namespace
