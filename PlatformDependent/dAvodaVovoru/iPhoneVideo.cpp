/*
 * Full-screen movie playback through MoviePlayerContext objects, each of which adds itself to a
 * shared list so that the static UpdateAll and TouchEndedAll can reach every live one. InitAndPlay
 * pauses the player, then either starts the movie at once or, for the older variant within the
 * start gap, records a due time that UpdateAll acts on. The older variant prepares the movie first
 * and plays it when MoviePreloadDidFinish reports no error; the newer variant plays at once. Both
 * variants' Finish ends in EndPlayback, which resumes the player and stamps the end time that the
 * next start gap is measured from.
 */
#include "PlatformDependent/dAvodaVovoru/iPhoneVideo.h"

#include <algorithm>
#include <vector>

#include "PlatformDependent/dAvodaVovoru/PlayerEntryPoints.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Utilities/Clock.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The file and line attached to a logged preload error; the tests look for this location text in
// the log.
const char* const kVideoSourceFile = "PlatformDependent/dAvodaVovoru/iPhoneVideo";
constexpr int kPreloadErrorLine = 220;
// Worked example: last end at 100, InitAndPlay at 100.25 gives a gap of 0.25, so the start is due
// at 100.25 + 0.5 + 0.1 = 100.85.
constexpr float kStartGap = 0.75f;
constexpr double kStartSlack = 0.1;
constexpr double kCancelGrace = 0.5;

// Shared by all contexts; s_Clock stays null for the real startup clock.
bool s_IsPlaying = false;
double s_LastMovieEnd = 0;
double (*s_Clock)() = nullptr;

// A function-local static, so the list is built on first use.
std::vector<MoviePlayerContext*>& Contexts()
{
    static std::vector<MoviePlayerContext*> s_Contexts;
    return s_Contexts;
}

// Used while looping over a copy of the list, to skip any context that was removed during the
// loop.
bool Alive(MoviePlayerContext* context)
{
    const std::vector<MoviePlayerContext*>& contexts = Contexts();
    return std::find(contexts.begin(), contexts.end(), context) != contexts.end();
}
} // namespace

// Example: view put up at 100, touch ends at 100.4, so it is ignored; at 100.5 it stops the movie.
// m_InView is cleared before Stop because Stop leads to Finish, which destroys this view, and
// nothing after the call touches members.
bool CancelMovieView::TouchesEnded(double now)
{
    if (!m_InView || now - double(m_MovieStartTime) < kCancelGrace)
        return false;
    m_InView = false;
    m_Context->Stop();
    return true;
}

MoviePlayerContext::MoviePlayerContext()
{
    Contexts().push_back(this);
}

MoviePlayerContext::~MoviePlayerContext()
{
    // A start still waiting finishes too: the player must not stay paused for a movie that never comes.
    if (m_OwnedPlayer || m_StartAt >= 0)
        Finish();
    // Once removed, UpdateAll and TouchEndedAll no longer reach this context.
    std::vector<MoviePlayerContext*>& contexts = Contexts();
    contexts.erase(std::remove(contexts.begin(), contexts.end(), this), contexts.end());
}

double MoviePlayerContext::Now()
{
    return s_Clock != nullptr ? s_Clock() : GetTimeSinceStartup();
}

void MoviePlayerContext::SetClock(double (*clock)())
{
    s_Clock = clock;
}

bool MoviePlayerContext::IsPlaying()
{
    return s_IsPlaying;
}

double MoviePlayerContext::GetLastMovieEnd()
{
    return s_LastMovieEnd;
}

void MoviePlayerContext::ResetPlaybackRecord()
{
    s_IsPlaying = false;
    s_LastMovieEnd = 0;
}

void MoviePlayerContext::InitAndPlay(const std::string& url, const ColorRGBAf& backgroundColor, int movieControlMode,
                                     int scalingMode, bool cancelOnTouch)
{
    // The pause happens before the gap check, so a delayed start also keeps the player paused
    // until it finishes.
    s_IsPlaying = true;
    PlayerPause(true);
    m_MoviePlayer = nullptr;
    m_CancelView.reset();
    m_BackgroundColor = backgroundColor;
    m_MovieControlMode = movieControlMode;
    m_ScalingMode = scalingMode;
    m_CancelOnTouch = cancelOnTouch;
    // At the first play s_LastMovieEnd is 0, so with the clock far from 0 the gap is large and the
    // movie starts at once.
    const float sinceLastEnd = float(Now()) - float(s_LastMovieEnd);
    if (!IsNewerVariant() && sinceLastEnd < kStartGap)
    {
        m_PendingURL = url;
        m_StartAt = Now() + double(kStartGap - sinceLastEnd) + kStartSlack;
        return;
    }
    ActuallyStartTheMovie(url);
}

void MoviePlayerContext::ActuallyStartTheMovie(const std::string& url)
{
    m_OwnedPlayer = std::make_unique<MoviePlayerController>(url);
    m_MoviePlayer = m_OwnedPlayer.get();
    m_MoviePlayer->SetBackgroundColor(m_BackgroundColor);
    m_MoviePlayer->SetControlMode(m_MovieControlMode);
    m_MoviePlayer->SetScalingMode(m_ScalingMode);
    m_MoviePlayer->SetObserver(this);
    // Play waits for MoviePreloadDidFinish, so the cancel view also appears only once the movie is
    // ready.
    m_MoviePlayer->Prepare(); // the preload's end comes at the next update
}

void MoviePlayerContext::PutUpCancelView()
{
    if (m_CancelOnTouch)
        m_CancelView = std::make_unique<CancelMovieView>(this, float(Now()));
}

void MoviePlayerContext::MoviePreloadDidFinish(const std::string* error)
{
    if (error != nullptr)
    {
        // On an unreadable file the error is logged and the context finishes at once, resuming the
        // player.
        LogMessageWithLocation(error->c_str(), 0, kVideoSourceFile, kPreloadErrorLine, LogMode::kError, 0, 0);
        Finish();
        return;
    }
    m_MoviePlayer->Play(Now());
    PutUpCancelView();
}

void MoviePlayerContext::Stop()
{
    if (m_MoviePlayer != nullptr)
        m_MoviePlayer->Stop();
    // Goes through Finish, which is virtual, so each variant's own teardown runs.
    MoviePlayBackDidFinish(); // the player's stop ends playback
}

void MoviePlayerContext::EndPlayback()
{
    PlayerPause(false);
    s_LastMovieEnd = Now();
    s_IsPlaying = false;
}

void MoviePlayerContext::Finish()
{
    // Clearing the due time keeps UpdateAll from starting a pending movie after this. EndPlayback
    // runs even when no player exists, e.g. for a context destroyed while its start still waits.
    m_StartAt = -1;
    if (m_MoviePlayer != nullptr)
    {
        // The observer is detached first, so no later notification from this player reaches the
        // context.
        m_MoviePlayer->SetObserver(nullptr);
        m_MoviePlayer->Stop();
    }
    m_CancelView.reset();
    m_MoviePlayer = nullptr;
    m_OwnedPlayer.reset();
    EndPlayback();
}

void MoviePlayerContext::UpdateAll()
{
    const double now = Now();
    // A copy, because starting movies and the controllers' update can add or remove contexts
    // during the loop.
    const std::vector<MoviePlayerContext*> contexts = Contexts();
    for (MoviePlayerContext* context : contexts)
        if (Alive(context) && context->m_StartAt >= 0 && now >= context->m_StartAt)
        {
            context->m_StartAt = -1;
            context->ActuallyStartTheMovie(context->m_PendingURL);
        }
    // Delivers preload ends and playback ends for the controllers, which can finish contexts.
    MoviePlayerController::UpdateAll(now);
}

bool MoviePlayerContext::IsAnyMovieUp()
{
    return MoviePlayerController::IsAnyShown();
}

void MoviePlayerContext::TouchEndedAll()
{
    const double now = Now();
    const std::vector<MoviePlayerContext*> contexts = Contexts();
    // Stops at the first cancel view that accepts the touch, so one touch cancels at most one
    // movie.
    for (MoviePlayerContext* context : contexts)
        if (Alive(context) && context->m_CancelView && context->m_CancelView->TouchesEnded(now))
            return;
}

MoviePlayerContextOS32::~MoviePlayerContextOS32()
{
    // The base destructor only looks at m_OwnedPlayer and the pending start, neither of which this
    // variant sets, so this variant finishes its own controller here.
    if (m_MovieController)
        Finish();
}

void MoviePlayerContextOS32::ActuallyStartTheMovie(const std::string& url)
{
    m_MovieController = std::make_unique<MoviePlayerController>(url);
    m_MoviePlayer = m_MovieController.get();
    m_MoviePlayer->SetBackgroundColor(m_BackgroundColor);
    m_MoviePlayer->SetControlMode(1);
    m_MoviePlayer->SetControlMode(m_MovieControlMode);
    m_MoviePlayer->SetScalingMode(m_ScalingMode);
    m_MoviePlayer->SetObserver(this);
    m_MoviePlayer->Play(Now());
    PutUpCancelView();
}

// On success nothing happens, because this variant already plays in ActuallyStartTheMovie.
void MoviePlayerContextOS32::MoviePreloadDidFinish(const std::string* error)
{
    // The movie view shows a file it cannot read as ended.
    if (error != nullptr)
        Finish();
}

void MoviePlayerContextOS32::Finish()
{
    m_CancelView.reset();
    if (m_MoviePlayer != nullptr)
    {
        m_MoviePlayer->SetObserver(nullptr);
        m_MoviePlayer->Stop();
        m_MoviePlayer = nullptr;
    }
    m_MovieController.reset();
    EndPlayback();
}

bool MovieViewShouldAutorotate(int orientation)
{
    // Out-of-range orientations count as 1. Example: orientation 4 gives mask bit 8; with
    // requested orientation 5 it is allowed only when that bit is in the autorotation mask.
    const int converted = orientation >= 1 && orientation <= 4 ? orientation : 1;
    const int bit = 1 << (converted - 1);
    ScreenManager& screen = ScreenManagerInstance();
    if (screen.GetRequestedOrientation() == 5)
        return (screen.GetAutorotationMask() & bit) != 0;
    return converted == screen.GetRequestedOrientation();
}
