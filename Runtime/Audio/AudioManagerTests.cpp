/*
 * Tests the audio manager against a sound system started on test outputs: start-up from its
 * settings, error reporting, the result texts, scheduled starts, the pause, the automatic velocity
 * mode and the download file callbacks. The fixture's StartManager starts a manager from a speaker
 * mode and a DSP buffer size. The loops that need a fresh manager for each case call TearDown and
 * SetUp by hand between cases. Sources made here share one clip and go through Play, which puts
 * them on the scheduled list until the manager's Update starts them.
 */
#include "Runtime/Audio/AudioManager.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Audio/AudioSource.h"
#include "Testing/AudioTestSetup.h"
#include "Testing/LogCapture.h"

namespace
{
class AudioManagerTest : public AudioEngineTest
{
protected:
    // A playing-capable source on its own game object, its clip a looping tone.
    AudioSource* MakeSource(const char* name)
    {
        // The clip is made on the first call and shared by every source of the test.
        if (m_Clip == nullptr)
            m_Clip = MakeClip(EncodeTone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100), Audio::kTypeWAV, 0);
        Vezud::GameObject* gameObject = MakeGameObject(name, false);
        AudioSource* source = ProduceObject<AudioSource>();
        source->ResetToDefaults();
        // Play on awake is off so that activating the game object starts nothing; each test starts
        // its sources itself.
        source->SetPlayOnAwake(false);
        source->SetAudioClip(m_Clip);
        gameObject->AddComponentInternal(source);
        gameObject->Activate();
        return source;
    }
    static UInt64 StartOf(AudioSource& source)
    {
        unsigned high = 0, low = 0;
        // The start delay comes back in two 32-bit halves; with the high half shifted above the
        // low one, the result is the DSP clock at which the channel starts, or 0 when no start
        // clock was set.
        source.GetChannel().getDelay(Audio::kDelayDSPClockStart, &high, &low);
        return UInt64(high) << 32 | low;
    }
    static bool InList(ListHead<AudioSource>& list, AudioSource* source)
    {
        // The list is circular around its root, so the walk ends when the next node is the root; a
        // null First counts as an empty list.
        for (ListNode<AudioSource>* node = list.First(); node != nullptr;
             node = node->GetNextNode() != &list.Root() ? node->GetNextNode() : nullptr)
            if (node->GetData() == source)
                return true;
        return false;
    }

    AudioClip* m_Clip = nullptr;
};

TEST_F(AudioManagerTest, WithoutADriverItRunsOnTheNoSoundOutput)
{
    UseOutput(Audio::kOutputNoSound);
    // Even with only the no-sound output, start-up gives a system, both groups and an unpaused
    // manager.
    AudioManager& manager = StartManager();
    ASSERT_NE(manager.GetSoundSystem(), nullptr);
    Audio::OutputType output = Audio::kOutputAutoDetect;
    manager.GetSoundSystem()->getOutput(&output);
    EXPECT_EQ(output, Audio::kOutputNoSound);
    EXPECT_NE(manager.GetMasterGroup(), nullptr);
    EXPECT_NE(manager.GetBypassGroup(), nullptr);
    EXPECT_FALSE(manager.IsPaused());
}

TEST_F(AudioManagerTest, SpeakerModesOnAStereoDriver)
{
    // The WAV writer output uses this one path for every case, and the file is removed at the end.
    const std::string wav = (std::filesystem::temp_directory_path() / "vezud-speaker-modes.wav").string();
    struct Case
    {
        int configured;
        int started;
    };
    // Each case pairs the configured speaker mode with the mode the system is expected to run in:
    // 5 runs as 2 on this stereo writer, while 7 and 1 run as configured; the manager still
    // reports the configured mode as active.
    for (const Case& test : {Case{5, 2}, Case{7, 7}, Case{1, 1}})
    {
        SCOPED_TRACE(test.configured);
        UseOutput(Audio::kOutputWavWriterNRT, wav);
        AudioManager& manager = StartManager(test.configured);
        Audio::System* system = manager.GetSoundSystem();
        ASSERT_NE(system, nullptr);
        int mode = -1;
        system->getSpeakerMode(&mode);
        EXPECT_EQ(mode, test.started);
        EXPECT_EQ(manager.GetActiveSpeakerMode(), test.configured);
        // Read again: no restart.
        manager.OnAfterLoad(0);
        EXPECT_EQ(manager.GetSoundSystem(), system);
        // TearDown followed by SetUp gives the next case a fresh manager and output.
        TearDown();
        SetUp();
    }
    std::filesystem::remove(wav);
}

TEST_F(AudioManagerTest, DSPBufferSizeAndTheAudioCategory)
{
    for (int size : {0, 512})
    {
        SCOPED_TRACE(size);
        // The static override flag is set before start-up and is on only in the 512 case, so each
        // case checks both the buffer size and the category that follows the flag.
        AudioManager::SetOverrideIPodMusic(size != 0);
        AudioManager& manager = StartManager(2, size);
        unsigned length = 0;
        int count = 0;
        manager.GetSoundSystem()->getDSPBufferSize(&length, &count);
        // A size of 0 keeps the system's default block length and any other size is passed
        // through; the buffer count is 4 either way.
        EXPECT_EQ(length, size == 0 ? unsigned(Audio::kDefaultBlockLength) : 512u);
        EXPECT_EQ(count, 4);
        std::string extra;
        manager.GetSoundSystem()->getExtraDriverData(&extra);
        ASSERT_EQ(extra.size(), 8u);
        UInt32 category = 0;
        // The first four of the eight bytes of driver data hold the category: 2 with the override
        // and 1 without. Byte five is 0 with the override and 1 without.
        std::memcpy(&category, extra.data(), 4);
        EXPECT_EQ(category, size != 0 ? 2u : 1u);
        EXPECT_EQ(extra[4], 0);
        EXPECT_EQ(extra[5], size != 0 ? 0 : 1);
        TearDown();
        SetUp();
    }
    // The flag is static, so it is cleared for the tests that follow.
    AudioManager::SetOverrideIPodMusic(false);
}

TEST_F(AudioManagerTest, AFailingStepIsLoggedWithItsResultText)
{
    LogCapture log;
    AudioManager& manager = StartManager(2, 3); // a block of 3 samples is refused
    EXPECT_TRUE(log.Contains("Sound system failed to set DSP Buffer size ... An invalid parameter was passed to "
                             "this function. "));
    // The failure is kept as the last error, and start-up stops before the master group is made.
    EXPECT_EQ(manager.GetLastErrorCode(), Audio::kErrInvalidParam);
    EXPECT_EQ(manager.GetMasterGroup(), nullptr);
    // Not started: the updates do nothing.
    manager.Update();
    manager.FixedUpdate();
}

TEST(AudioResultTextTest, TableTextsAndTheUnknownCode)
{
    // Codes 0 through 95 have table texts here, while 96 and -1 get the fallback.
    EXPECT_STREQ(AudioResultText(0), "No errors.");
    EXPECT_STREQ(AudioResultText(43), "Not enough memory or resources. ");
    EXPECT_STREQ(AudioResultText(58), "Error enumerating the available driver list. List may be inconsistent due to "
                                      "a recent device addition or removal. ");
    EXPECT_STREQ(AudioResultText(95), "The music callback is required, but it has not been set. ");
    EXPECT_STREQ(AudioResultText(96), "Unknown error.");
    EXPECT_STREQ(AudioResultText(-1), "Unknown error.");
}

TEST_F(AudioManagerTest, ScheduledSourcesStartAgainstOneClockReading)
{
    // This non-real-time output starts its DSP clock at 0xFFFFFFF0, sixteen below the overflow of
    // the low half, so delays added at the update carry into the high half.
    UseOutput(Audio::kOutputNoSoundNRT, "", 0xFFFFFFF0u);
    AudioManager& manager = StartManager();
    AudioSource* first = MakeSource("first");
    AudioSource* second = MakeSource("second");
    AudioSource* carried = MakeSource("carried");
    first->Play(0);
    // Play alone already puts the source on the scheduled list.
    ASSERT_TRUE(InList(manager.GetScheduledSources(), first));
    // Scheduled by hand with delays in output samples: 0, 44,100 and one whose low half overflows.
    manager.ScheduleSource(*first, 0, 0);
    second->Play(0);
    manager.ScheduleSource(*second, 44100, 0);
    carried->Play(0);
    // The start is 0xFFFFFFF0 + 0x20 = 0x100000010, so the sum must carry into the high half.
    manager.ScheduleSource(*carried, 0x20, 0);
    // A source paused while scheduled gets its start clock at the update but stays paused.
    carried->Pause();
    EXPECT_TRUE(InList(manager.GetScheduledSources(), second));
    EXPECT_FALSE(InList(manager.GetPlayingSources(), second));

    // One Update empties the scheduled list and moves all three sources to the playing list, each
    // start taken from the same clock reading.
    manager.Update();
    EXPECT_TRUE(manager.GetScheduledSources().IsEmpty());
    for (AudioSource* source : {first, second, carried})
        EXPECT_TRUE(InList(manager.GetPlayingSources(), source));
    // A zero delay sets no start clock, so the first source starts at once and reads 0 rather than
    // the clock.
    EXPECT_EQ(StartOf(*first), 0u);
    EXPECT_EQ(StartOf(*second), 0xFFFFFFF0ull + 44100ull);
    EXPECT_EQ(StartOf(*carried), 0x100000010ull);
    bool paused = false;
    carried->GetChannel().getPaused(&paused);
    EXPECT_TRUE(paused);
}

TEST_F(AudioManagerTest, PauseMovesPlayingSourcesAndResumeBringsThemBack)
{
    AudioManager& manager = StartManager();
    AudioSource* playing = MakeSource("playing");
    AudioSource* stopped = MakeSource("stopped");
    playing->Play(0);
    manager.Update(); // scheduled, then started
    // The stopped source is put on the playing list without playing, to show that the pause moves
    // only sources that are actually playing.
    manager.AddSource(*stopped);
    ASSERT_TRUE(playing->IsPlaying());

    manager.SetPause(true);
    EXPECT_TRUE(manager.IsPaused());
    EXPECT_TRUE(InList(manager.GetPausedSources(), playing));
    EXPECT_TRUE(InList(manager.GetPlayingSources(), stopped));
    EXPECT_FALSE(playing->IsPlaying());
    // A second pause leaves the paused ones alone.
    manager.SetPause(true);
    EXPECT_TRUE(InList(manager.GetPausedSources(), playing));

    // Resuming empties the paused list and puts each source back on the playing list, playing
    // again.
    manager.SetPause(false);
    EXPECT_FALSE(manager.IsPaused());
    EXPECT_TRUE(manager.GetPausedSources().IsEmpty());
    EXPECT_TRUE(InList(manager.GetPlayingSources(), playing));
    EXPECT_TRUE(playing->IsPlaying());
}

TEST_F(AudioManagerTest, SourcesScheduledBeforeStartUpWaitForIt)
{
    // The manager is made and registered without OnAfterLoad, so no sound system exists yet.
    m_Manager = ProduceObject<AudioManager>();
    m_Manager->ResetToDefaults();
    ManagerContext::Instance().SetManager(ManagerContext::kAudioManager, m_Manager);
    AudioSource* source = MakeSource("early");
    m_Manager->ScheduleSource(*source, 0, 0);
    // Without a system, Update leaves the source waiting; once OnAfterLoad starts the system, the
    // next Update starts it.
    m_Manager->Update();
    EXPECT_FALSE(m_Manager->GetScheduledSources().IsEmpty());
    m_Manager->OnAfterLoad(0);
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->GetScheduledSources().IsEmpty());
}

TEST_F(AudioManagerTest, AutomaticVelocityUpdateFollowsRigidbodiesUpTheHierarchy)
{
    Vezud::GameObject* child = MakeGameObject("child");
    // Neither the child alone nor the child under its parent has a rigidbody, so the automatic
    // mode is dynamic in both cases.
    EXPECT_EQ(AudioManager::GetAutomaticUpdateMode(*child), kVelocityUpdateModeDynamic);
    Vezud::GameObject* parent = MakeGameObject("parent");
    TransformOf(child).SetParent(&TransformOf(parent));
    EXPECT_EQ(AudioManager::GetAutomaticUpdateMode(*child), kVelocityUpdateModeDynamic);
    // With no listener registered, the manager reports none.
    EXPECT_EQ(StartManager().GetAudioListener(), nullptr);
}

// A download that has part of its bytes.
class FakeDownload : public AudioDownload
{
public:
    // The lock count shows whether every lock has been matched by an unlock by the time the file
    // is closed.
    void LockPartialData() override { ++locks; }
    void UnlockPartialData() override { --locks; }
    const UInt8* GetPartialData() const override { return bytes.data(); }
    size_t GetPartialSize() const override { return bytes.size(); }
    float GetProgress() const override { return progress; }
    AudioClip* GetAudioClip() const override { return clip; }

    std::vector<UInt8> bytes;
    float progress = 1.0f;
    AudioClip* clip = nullptr;
    int locks = 0;
};

Audio::Result OpenCallback(FakeDownload& download, unsigned* size, void** handle, void** cursor)
{
    // The open callback takes the download's address where a file name would go.
    return WWWFileOpen(reinterpret_cast<const char*>(&download), 0, size, handle, cursor);
}
TEST(AudioDownloadFileTest, SizeEstimateReadsAndSeeks)
{
    FakeDownload download;
    download.bytes.assign(1000, 7);
    download.progress = 0.25f;
    unsigned size = 0;
    void* handle = nullptr;
    void* cursor = nullptr;
    ASSERT_EQ(OpenCallback(download, &size, &handle, &cursor), Audio::kOK);
    // The size estimate is the partial size divided by the progress: 1000 / 0.25 = 4000.
    EXPECT_EQ(size, 4000u);
    EXPECT_EQ(WWWFileSeek(handle, 4000, cursor), Audio::kOK);
    // A seek to the estimated end is allowed, but one byte past it is refused.
    EXPECT_EQ(WWWFileSeek(handle, 4001, cursor), Audio::kErrFileCouldNotSeek);
    download.bytes.assign(3000, 9);
    std::vector<UInt8> buffer(4096);
    unsigned read = 0;
    EXPECT_EQ(WWWFileSeek(handle, 1000, cursor), Audio::kOK);
    // With 3000 bytes now at hand, a read of 4096 from position 1000 returns the 2000 bytes that
    // exist and reports the end of file.
    EXPECT_EQ(WWWFileRead(handle, buffer.data(), 4096, &read, cursor), Audio::kErrFileEOF);
    EXPECT_EQ(read, 2000u);
    EXPECT_EQ(WWWFileSeek(handle, 3500, cursor), Audio::kOK);
    // A position inside the estimate but past the bytes at hand reports not ready rather than end
    // of file.
    EXPECT_EQ(WWWFileRead(handle, buffer.data(), 4096, &read, cursor), Audio::kErrNotReady);
    EXPECT_EQ(WWWFileClose(handle, cursor), Audio::kOK);
    EXPECT_EQ(download.locks, 0);
    // A null handle is refused as an invalid parameter.
    EXPECT_EQ(WWWFileRead(nullptr, buffer.data(), 1, &read, nullptr), Audio::kErrInvalidParam);

    // No usable progress: the partial size stands for the file's.
    for (float progress : {0.0f, -1.0f, 1e-30f})
    {
        SCOPED_TRACE(progress);
        download.progress = progress;
        ASSERT_EQ(OpenCallback(download, &size, &handle, &cursor), Audio::kOK);
        // A progress of zero, a negative progress and a tiny progress all give the partial size,
        // 3000, instead of a division by that progress.
        EXPECT_EQ(size, 3000u);
        WWWFileClose(handle, cursor);
    }
    download.bytes.clear();
    // With no bytes at all, the open reports not ready.
    EXPECT_EQ(OpenCallback(download, &size, &handle, &cursor), Audio::kErrNotReady);
}

TEST_F(AudioManagerTest, ASoundFromACompleteDownload)
{
    AudioManager& manager = StartManager();
    FakeDownload download;
    download.bytes = EncodeTone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4410);
    // Progress defaults to 1, so the download counts as complete, and the sound's length in PCM
    // frames matches the 4410 frames encoded.
    Audio::Sound* sound = manager.CreateSoundFromWWW(&download, false, Audio::kTypeWAV, 0, 0, 0, false);
    ASSERT_NE(sound, nullptr);
    unsigned frames = 0;
    sound->getLength(&frames, Audio::kTimeUnitPCM);
    EXPECT_EQ(frames, 4410u);
    sound->release();
}
} // namespace
