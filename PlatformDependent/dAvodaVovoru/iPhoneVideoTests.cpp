/*
 * Tests both movie contexts against a small Theora clip written fresh for each test, a fake clock
 * read from s_Now, and engine hooks that record each pause state. SetUp puts the clock at 100 and
 * clears the shared playback record, so the start-gap arithmetic begins from the same point in
 * every test. TearDown restores the real clock and hooks. The cases cover the start gap, playing
 * to the end, unreadable files, touch cancelling, autorotation and the drawn frame.
 */
#include "PlatformDependent/dAvodaVovoru/iPhoneVideo.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Platform/Services/TheoraMovieWriter.h"
#include "PlatformDependent/dAvodaVovoru/DeviceViews.h"
#include "PlatformDependent/dAvodaVovoru/PlayerEntryPoints.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"
#include "Testing/TemporaryFolder.h"

namespace
{
double s_Now = 100;
// Pause states in call order: 2 when a movie pauses the player, 0 when it resumes.
std::vector<int> s_PauseCalls;

double FakeClock()
{
    return s_Now;
}

class Movies : public ::testing::Test
{
protected:
    TemporaryFolder folder{"vezud-movies"};
    std::string movie;

    void SetUp() override
    {
        // Static, so the hooks whose address is handed to SetPlayerEngineHooks outlive each test;
        // they are built once.
        static PlayerEngineHooks hooks = []
        {
            PlayerEngineHooks fake = DefaultPlayerEngineHooks();
            fake.setPause = [](int state) { s_PauseCalls.push_back(state); };
            fake.getPause = [] { return 0; };
            fake.syncPreferences = [] {};
            return fake;
        }();
        SetPlayerEngineHooks(&hooks);
        s_PauseCalls.clear();
        s_Now = 100;
        MoviePlayerContext::SetClock(&FakeClock);
        // Without this reset, one test's last movie end could delay the next test's start.
        MoviePlayerContext::ResetPlaybackRecord();
        movie = folder.File("clip.ogv");
        // 32x16 pixels and 3 frames at 10 a second, so the clip lasts 0.3 s.
        WriteMovie(movie, 32, 16, 3);
    }
    void TearDown() override
    {
        MoviePlayerContext::SetClock(nullptr);
        MoviePlayerContext::ResetPlaybackRecord();
        SetPlayerEngineHooks(nullptr);
    }

    // Frames of one colour, 10 a second.
    static void WriteMovie(const std::string& path, int width, int height, int frames)
    {
        TheoraMovieWriter writer(width, height, 10);
        std::string error;
        for (int frame = 0; frame < frames; ++frame)
        {
            // One solid colour, so any drawn pixel of the movie can be checked against it.
            std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
            for (size_t i = 0; i < rgba.size(); i += 4)
            {
                rgba[i] = 200;
                rgba[i + 1] = 60;
                rgba[i + 2] = 90;
                rgba[i + 3] = 255;
            }
            // ASSERT inside a void helper returns only from the helper, not from the test.
            ASSERT_TRUE(writer.AddFrame(rgba, error)) << error;
        }
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Finish(bytes, error)) << error;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    static void Play(MoviePlayerContext& context, const std::string& url, bool cancelOnTouch = false)
    {
        // A red background, which the drawing test reads outside the movie's band.
        context.InitAndPlay(url, ColorRGBAf(1, 0, 0, 1), 0, kMovieScalingAspectFit, cancelOnTouch);
    }
};
} // namespace

// The older variant keeps 0.75 s (plus 0.1 s) after the last movie's end; the newer starts at once.
TEST_F(Movies, TheStartGapAfterTheLastMovie)
{
    {
        MoviePlayerContext first;
        Play(first, movie); // no movie ended yet, but the clock is far from 0
        EXPECT_NE(first.GetMoviePlayer(), nullptr);
        EXPECT_TRUE(MoviePlayerContext::IsPlaying());
        first.Finish();
    }
    // The first movie finished at clock 100, so later gaps are measured from 100.
    EXPECT_EQ(MoviePlayerContext::GetLastMovieEnd(), 100);
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());

    // 0.25 s after that end: due at 100.25 + (0.75 - 0.25) + 0.1 = 100.85.
    s_Now = 100.25;
    MoviePlayerContext soon;
    Play(soon, movie);
    EXPECT_EQ(soon.GetMoviePlayer(), nullptr);
    EXPECT_NEAR(soon.GetPendingStartTime(), 100.85, 1e-5);
    s_Now = 100.84;
    MoviePlayerContext::UpdateAll();
    EXPECT_EQ(soon.GetMoviePlayer(), nullptr);
    s_Now = 100.86;
    MoviePlayerContext::UpdateAll();
    EXPECT_NE(soon.GetMoviePlayer(), nullptr);
    soon.Finish();

    // 101.86 - 100.86 = 1.0 s, above the 0.75 s gap, so this one starts at once.
    s_Now = 101.86; // one second after that end
    MoviePlayerContext later;
    Play(later, movie);
    EXPECT_NE(later.GetMoviePlayer(), nullptr);
    later.Finish();

    // Only 0.04 s after the last end, yet the newer variant ignores the gap.
    s_Now = 101.9;
    MoviePlayerContextOS32 newer;
    Play(newer, movie);
    EXPECT_NE(newer.GetMoviePlayer(), nullptr);
    EXPECT_TRUE(newer.GetMoviePlayer()->IsShown());
    newer.Finish();
    // Four movies, each one pause followed by one resume.
    EXPECT_EQ(s_PauseCalls, (std::vector<int>{2, 0, 2, 0, 2, 0, 2, 0}));
}

// A movie plays to its end at its own rate and finishes, resuming the player; the frames are drawn meanwhile.
TEST_F(Movies, AMoviePlaysToItsEndAndResumesThePlayer)
{
    for (const bool newer : {false, true})
    {
        // Ten seconds on, so the start gap never delays either variant.
        s_Now += 10;
        s_PauseCalls.clear();
        std::unique_ptr<MoviePlayerContext> context =
            newer ? std::make_unique<MoviePlayerContextOS32>() : std::make_unique<MoviePlayerContext>();
        Play(*context, "file://" + movie);
        EXPECT_EQ(s_PauseCalls, std::vector<int>{2});
        // For the older variant the preload's end arrives at this update; the newer one is already
        // playing.
        MoviePlayerContext::UpdateAll(); // the preload ends: playing from here
        MoviePlayerController* player = context->GetMoviePlayer();
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(player->IsPlaying());
        EXPECT_TRUE(DeviceViewsHit(5, 5)); // the movie covers the view
        // At 10 frames a second, 0.15 s in the frames at 0 and 0.1 have been shown.
        s_Now += 0.15;
        MoviePlayerContext::UpdateAll();
        EXPECT_EQ(player->GetFramesShown(), 2);
        EXPECT_TRUE(MoviePlayerContext::IsPlaying());
        // 0.65 s in, past the 0.3 s clip, so the movie has ended and the player resumes.
        s_Now += 0.5;
        MoviePlayerContext::UpdateAll();
        EXPECT_EQ(context->GetMoviePlayer(), nullptr);
        EXPECT_FALSE(MoviePlayerContext::IsPlaying());
        EXPECT_EQ(s_PauseCalls, (std::vector<int>{2, 0})) << newer;
        EXPECT_FALSE(DeviceViewsHit(5, 5));
    }
}

TEST_F(Movies, AFileThatIsNotAMovieFinishesAtOnce)
{
    const std::string text = folder.File("text.ogv");
    std::ofstream(text) << "not a movie";
    LogCapture log;
    MoviePlayerContext context;
    Play(context, text);
    MoviePlayerContext::UpdateAll();
    EXPECT_TRUE(log.Contains("Not an Ogg Theora movie"));
    // The location text comes from kPreloadErrorLine in the playback code.
    EXPECT_TRUE(log.Contains("PlatformDependent/dAvodaVovoru/iPhoneVideo Line: 220"));
    EXPECT_EQ(context.GetMoviePlayer(), nullptr);
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(s_PauseCalls, (std::vector<int>{2, 0}));

    // The newer variant's movie view ends such a file too.
    MoviePlayerContextOS32 newer;
    Play(newer, folder.File("missing.ogv"));
    MoviePlayerContext::UpdateAll();
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(s_PauseCalls, (std::vector<int>{2, 0, 2, 0}));
}

TEST_F(Movies, ATouchCancelsOnlyAfterHalfASecond)
{
    MoviePlayerContext context;
    Play(context, movie, true);
    EXPECT_EQ(context.GetCancelView(), nullptr); // put up once the movie is ready
    MoviePlayerContext::UpdateAll();
    ASSERT_NE(context.GetCancelView(), nullptr);
    // 0.4 s is below the 0.5 s grace, so this tap is ignored; the next tap, 0.5 s in, cancels.
    s_Now += 0.4;
    DeviceViewsTap(10, 10);
    EXPECT_TRUE(MoviePlayerContext::IsPlaying());
    s_Now += 0.1;
    DeviceViewsTap(10, 10);
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(context.GetCancelView(), nullptr);
    EXPECT_EQ(s_PauseCalls, (std::vector<int>{2, 0}));

    // A context that goes while its start still waits does not leave the player paused.
    {
        // Started right after the cancel, so it falls within the start gap and waits; its
        // destructor finishes it and resumes the player.
        MoviePlayerContext waiting;
        Play(waiting, movie);
        EXPECT_GE(waiting.GetPendingStartTime(), 0);
    }
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(s_PauseCalls.back(), 0);
}

TEST_F(Movies, TheMovieViewTurnsAsTheScreenManagerAsks)
{
    ScreenManager::Create();
    ScreenManagerInstance().SetRequestedOrientation(3);
    EXPECT_TRUE(MovieViewShouldAutorotate(3));
    EXPECT_FALSE(MovieViewShouldAutorotate(1));
    ScreenManagerInstance().SetRequestedOrientation(5);
    ScreenManagerInstance().SetAutorotationFlag(ScreenManager::kAutorotateToLandscapeRight, true);
    EXPECT_TRUE(MovieViewShouldAutorotate(4));
    EXPECT_FALSE(MovieViewShouldAutorotate(2));
    // Orientations outside 1 to 4 become 1, whose bit is not set here.
    EXPECT_FALSE(MovieViewShouldAutorotate(9)); // counts as portrait
    ScreenManager::Destroy();
}

// The frame fitted into a 320x480 view over the red background: 32x16 becomes 320x160 across the middle.
TEST_F(Movies, TheFrameIsDrawnByItsScalingModeOverTheBackground)
{
    HeadlessGL context(320, 480);
    VEZUD_REQUIRE_GL(context);
    MoviePlayerContextOS32 movieContext;
    Play(movieContext, movie);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawDeviceViews(320, 480, 320, 480);
    unsigned char middle[4], top[4];
    context.ReadPixel(160, 240, middle);
    context.ReadPixel(160, 470, top);
    // A tolerance, because Theora is lossy and colour conversion shifts the values slightly.
    EXPECT_NEAR(middle[0], 200, 6);
    EXPECT_NEAR(middle[1], 60, 6);
    EXPECT_NEAR(middle[2], 90, 6);
    // Row 470 lies above the movie's band, so the red background shows there.
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(top[2], 0);
    // Aspect fit scales 32x16 by 10 into 320x160, centred: (480 - 160) / 2 = 160.
    EXPECT_EQ(movieContext.GetMoviePlayer()->GetMovieRect(320, 480).y, 160.0f);
    movieContext.GetMoviePlayer()->SetScalingMode(kMovieScalingNone);
    // With no scaling the frame keeps its 32 pixel width.
    EXPECT_EQ(movieContext.GetMoviePlayer()->GetMovieRect(320, 480).width, 32.0f);
    movieContext.GetMoviePlayer()->SetScalingMode(kMovieScalingAspectFill);
    // Aspect fill scales by 30 to cover the height: 16 x 30 = 480.
    EXPECT_EQ(movieContext.GetMoviePlayer()->GetMovieRect(320, 480).height, 480.0f);
}
