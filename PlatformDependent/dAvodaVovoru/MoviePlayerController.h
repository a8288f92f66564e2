// The device's full-screen media player: it plays an Ogg Theora movie file, drawn over the whole view at the movie's
// rate by the chosen scaling mode over the background colour, and tells its observer when the file is read (or why
// it cannot be), when playback ends and when the viewer leaves full screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class TheoraMovieReader;

enum MovieScalingMode
{
    kMovieScalingNone = 0,
    kMovieScalingAspectFit = 1,
    kMovieScalingAspectFill = 2,
    kMovieScalingFill = 3,
};

class MoviePlayerObserver
{
public:
    virtual ~MoviePlayerObserver() = default;
    // error: null when the movie is ready, else why it cannot play.
    virtual void MoviePreloadDidFinish(const std::string* error) = 0;
    virtual void MoviePlayBackDidFinish() = 0;
    virtual void MovieDidExitFullscreen() = 0;
};

class MoviePlayerController
{
public:
    // url: a path, or a "file://" URL.
    explicit MoviePlayerController(const std::string& url);
    ~MoviePlayerController();
    MoviePlayerController(const MoviePlayerController&) = delete;
    MoviePlayerController& operator=(const MoviePlayerController&) = delete;

    void SetObserver(MoviePlayerObserver* observer) { m_Observer = observer; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_Background = color; }
    const ColorRGBAf& GetBackgroundColor() const { return m_Background; }
    void SetControlMode(int mode) { m_ControlMode = mode; }
    int GetControlMode() const { return m_ControlMode; }
    void SetScalingMode(int mode) { m_ScalingMode = mode; }
    int GetScalingMode() const { return m_ScalingMode; }

    // Reads the file's headers and its first frame; the preload's end reaches the observer at the next update.
    void Prepare();
    // Frames are timed from now (realtime-clock seconds).
    void Play(double now);
    void Pause() { m_Playing = false; }
    // Ends playback without telling the observer.
    void Stop();
    // The viewer's Done: the observer hears that full screen ended.
    void ExitFullscreen();
    bool IsPlaying() const { return m_Playing; }
    bool IsShown() const { return m_Shown; }
    int GetWidth() const;
    int GetHeight() const;
    // The frame on the screen, RGBA rows top first; empty before the first.
    const std::vector<uint8_t>& GetFrame() const { return m_Frame; }
    int GetFramesShown() const { return m_FramesShown; }

    // Main thread, every repaint: reports the preload, advances the frames to the time, reports the end.
    void Update(double now);
    // Where the movie goes on a view of viewWidth by viewHeight points, by the scaling mode (may exceed the view).
    Rectf GetMovieRect(float viewWidth, float viewHeight) const;

    static bool IsAnyShown();
    static void UpdateAll(double now);
    // The shown players over the current frame.
    static void DrawAll(int pixelWidth, int pixelHeight, float viewWidth, float viewHeight);

private:
    void Draw(float viewWidth, float viewHeight);

    std::string m_Path;
    MoviePlayerObserver* m_Observer = nullptr;
    ColorRGBAf m_Background{0, 0, 0, 1};
    int m_ControlMode = 0;
    int m_ScalingMode = kMovieScalingAspectFit;
    std::unique_ptr<TheoraMovieReader> m_Reader;
    bool m_PreloadPending = false;
    std::string m_PreloadError;
    bool m_Playing = false;
    bool m_Shown = false;
    bool m_Ended = false;
    double m_Start = -1;
    int m_FramesShown = 0;
    std::vector<uint8_t> m_Frame;
    unsigned m_Texture = 0;
    int m_TextureWidth = 0;
    int m_TextureHeight = 0;
    bool m_TextureStale = false;
};
