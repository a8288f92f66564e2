// Full-screen movie playback. A context pauses the player (state 2) while its movie plays and resumes it when the
// movie finishes: at its end, when the viewer leaves full screen (newer variant), when the file cannot be read
// (older variant), or by a cancelling touch. The older variant starts a movie no sooner than 0.75 s after the last
// one ended (plus 0.1 s); the newer one presents a movie view at once.
#pragma once

#include <memory>
#include <string>

#include "PlatformDependent/dAvodaVovoru/MoviePlayerController.h"
#include "Runtime/Math/Color.h"

class MoviePlayerContext;

// Over the whole view while a cancellable movie plays: a touch that ends 0.5 s or more after it was put up stops
// the movie.
class CancelMovieView
{
public:
    CancelMovieView(MoviePlayerContext* context, float movieStartTime)
        : m_Context(context)
        , m_MovieStartTime(movieStartTime)
    {
    }
    // The touch ended at realtime-clock seconds `now`; true when it stopped the movie.
    bool TouchesEnded(double now);
    bool IsInView() const { return m_InView; }
    float GetMovieStartTime() const { return m_MovieStartTime; }

private:
    MoviePlayerContext* m_Context;
    float m_MovieStartTime;
    bool m_InView = true;
};

class MoviePlayerContext : public MoviePlayerObserver
{
public:
    MoviePlayerContext();
    // Finishes a movie still playing.
    ~MoviePlayerContext() override;
    MoviePlayerContext(const MoviePlayerContext&) = delete;
    MoviePlayerContext& operator=(const MoviePlayerContext&) = delete;

    void InitAndPlay(const std::string& url, const ColorRGBAf& backgroundColor, int movieControlMode, int scalingMode,
                     bool cancelOnTouch);
    virtual void Stop();
    virtual void Finish();

    void MoviePreloadDidFinish(const std::string* error) override;
    void MoviePlayBackDidFinish() override { Finish(); }
    void MovieDidExitFullscreen() override {}

    MoviePlayerController* GetMoviePlayer() const { return m_MoviePlayer; }
    CancelMovieView* GetCancelView() const { return m_CancelView.get(); }
    // Realtime-clock seconds the delayed start is due at; below 0 when none is pending.
    double GetPendingStartTime() const { return m_StartAt; }

    static bool IsPlaying();
    static double GetLastMovieEnd();
    // The realtime clock the contexts read (tests put a fake one); null for the real one.
    static void SetClock(double (*clock)());
    // Main thread, every repaint: the delayed starts that are due, then the movies.
    static void UpdateAll();
    // A touch that began while a movie is up belongs to it; one that ends reaches a cancel view.
    static bool IsAnyMovieUp();
    static void TouchEndedAll();
    // Back to no movie played yet (tests).
    static void ResetPlaybackRecord();

protected:
    static double Now();
    virtual bool IsNewerVariant() const { return false; }
    virtual void ActuallyStartTheMovie(const std::string& url);
    void EndPlayback();
    void PutUpCancelView();

    MoviePlayerController* m_MoviePlayer = nullptr; // owned by the older variant, borrowed by the newer
    int m_MovieControlMode = 0;
    ColorRGBAf m_BackgroundColor{0, 0, 0, 1};
    int m_ScalingMode = 0;
    bool m_CancelOnTouch = false;
    std::unique_ptr<CancelMovieView> m_CancelView;

private:
    std::unique_ptr<MoviePlayerController> m_OwnedPlayer;
    double m_StartAt = -1;
    std::string m_PendingURL;
};

class MoviePlayerContextOS32 : public MoviePlayerContext
{
public:
    ~MoviePlayerContextOS32() override;
    void Stop() override { Finish(); }
    void Finish() override;
    void MoviePreloadDidFinish(const std::string* error) override;
    void MovieDidExitFullscreen() override { Finish(); }

    const MoviePlayerController* GetMovieController() const { return m_MovieController.get(); }

protected:
    bool IsNewerVariant() const override { return true; }
    void ActuallyStartTheMovie(const std::string& url) override;

private:
    std::unique_ptr<MoviePlayerController> m_MovieController; // the presented movie view's player
};

// The movie view's autorotation: orientation o (engine numbering) is allowed when the screen manager's requested
// orientation is autorotation and o's mask bit is set, or when o is the requested orientation.
bool MovieViewShouldAutorotate(int orientation);
