/*
 * Plays a movie file as a full-screen overlay. Every live controller is kept in one process-wide
 * list, which is what the static UpdateAll, IsAnyShown and DrawAll calls walk. Prepare opens the
 * reader and reads the first frame at once, but the observer only hears the result on the next
 * Update. From then on, Update reads frames to match the time since Play and reports the end. Draw
 * uploads the newest frame to a texture it creates lazily, then draws it over the background
 * colour inside the rectangle chosen by the scaling mode.
 */
#include "PlatformDependent/dAvodaVovoru/MoviePlayerController.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>

#include "Platform/Services/TheoraMovieReader.h"
#include "PlatformDependent/dAvodaVovoru/OverlayDrawing.h"

namespace
{
// A function-local static, so the list exists before any controller registers.
std::vector<MoviePlayerController*>& Players()
{
    static std::vector<MoviePlayerController*> s_Players;
    return s_Players;
}

std::string PathOfURL(const std::string& url)
{
    const std::string scheme = "file://";
    return url.compare(0, scheme.size(), scheme) == 0 ? url.substr(scheme.size()) : url;
}
} // namespace

MoviePlayerController::MoviePlayerController(const std::string& url)
    : m_Path(PathOfURL(url))
{
    Players().push_back(this);
}

MoviePlayerController::~MoviePlayerController()
{
    std::vector<MoviePlayerController*>& players = Players();
    // The controller is unregistered before it goes away, so the static walks never reach a
    // destroyed player.
    players.erase(std::remove(players.begin(), players.end(), this), players.end());
    if (m_Texture != 0)
    {
        GLuint texture = m_Texture;
        glDeleteTextures(1, &texture);
    }
}

int MoviePlayerController::GetWidth() const
{
    return m_Reader ? m_Reader->GetWidth() : 0;
}

int MoviePlayerController::GetHeight() const
{
    return m_Reader ? m_Reader->GetHeight() : 0;
}

void MoviePlayerController::Prepare()
{
    // Runs once: after a success m_Reader is set, and while a report is pending m_PreloadPending
    // is set.
    if (m_Reader || m_PreloadPending)
        return;
    m_Reader = std::make_unique<TheoraMovieReader>();
    m_PreloadPending = true;
    // When the open fails, the reader fills m_PreloadError and is dropped, so a null reader means
    // the preload failed.
    if (!m_Reader->OpenFile(m_Path, m_PreloadError))
        m_Reader.reset();
    else if (!m_Reader->ReadFrame(m_Frame))
    {
        m_PreloadError = "The movie has no frames";
        m_Reader.reset();
    }
    else
    {
        // The first frame counts as shown.
        m_FramesShown = 1;
        m_TextureStale = true;
    }
}

void MoviePlayerController::Play(double now)
{
    Prepare();
    if (!m_Reader || m_Ended)
        return;
    if (!m_Playing)
        m_Start = now - double(m_FramesShown - 1) / m_Reader->GetFrameRate();
    m_Playing = true;
    m_Shown = true;
}

void MoviePlayerController::Stop()
{
    m_Playing = false;
    m_Shown = false;
}

void MoviePlayerController::ExitFullscreen()
{
    if (!m_Shown)
        return;
    Stop();
    if (m_Observer != nullptr)
        m_Observer->MovieDidExitFullscreen();
}

void MoviePlayerController::Update(double now)
{
    if (m_PreloadPending)
    {
        m_PreloadPending = false;
        if (m_Observer != nullptr)
            m_Observer->MoviePreloadDidFinish(m_Reader ? nullptr : &m_PreloadError);
        // After the preload report, this call touches nothing else.
        return; // the observer may have finished the movie, and this player with it
    }
    if (!m_Playing || !m_Reader)
        return;
    // The frame due now, counted from the first, which shows at the start.
    const double elapsed = std::max(0.0, now - m_Start);
    // Frame 1 is due at elapsed 0. At 30 fps and 0.5 s elapsed, due = floor(15) + 1 = 16. The loop
    // reads every missing frame in one call, so after a stall it catches up, and only the last
    // frame read reaches the screen.
    const double due = std::floor(elapsed * m_Reader->GetFrameRate()) + 1;
    while (m_FramesShown < due)
    {
        if (!m_Reader->ReadFrame(m_Frame))
        {
            // m_Ended stops Play from starting the movie again.
            m_Ended = true;
            Stop();
            if (m_Observer != nullptr)
                m_Observer->MoviePlayBackDidFinish();
            return;
        }
        ++m_FramesShown;
        m_TextureStale = true;
    }
}

Rectf MoviePlayerController::GetMovieRect(float viewWidth, float viewHeight) const
{
    const float width = float(GetWidth()), height = float(GetHeight());
    if (width <= 0 || height <= 0)
        return Rectf(0, 0, 0, 0);
    float w = width, h = height;
    switch (m_ScalingMode)
    {
    case kMovieScalingAspectFit:
    case kMovieScalingAspectFill:
    {
        // fit is the width ratio and fill the height ratio. For a 640 by 360 movie on a 320 by 480
        // view, fit = 0.5 and fill ≈ 1.33. AspectFit takes 0.5, giving 320 by 180 at (0, 150).
        // AspectFill takes 1.33, giving about 853 by 480 at x ≈ -267.
        const float fit = viewWidth / width, fill = viewHeight / height;
        const float scale = m_ScalingMode == kMovieScalingAspectFit ? std::min(fit, fill) : std::max(fit, fill);
        w = width * scale;
        h = height * scale;
        break;
    }
    case kMovieScalingFill:
        w = viewWidth;
        h = viewHeight;
        break;
    default:
        break;
    }
    // Every mode is centred. The None mode keeps the native size.
    return Rectf((viewWidth - w) / 2.0f, (viewHeight - h) / 2.0f, w, h);
}

bool MoviePlayerController::IsAnyShown()
{
    for (const MoviePlayerController* player : Players())
        if (player->m_Shown)
            return true;
    return false;
}

void MoviePlayerController::UpdateAll(double now)
{
    // A copy: an observer may end a movie, and its player, from inside.
    const std::vector<MoviePlayerController*> players = Players();
    for (MoviePlayerController* player : players)
        if (std::find(Players().begin(), Players().end(), player) != Players().end())
            player->Update(now);
}

void MoviePlayerController::Draw(float viewWidth, float viewHeight)
{
    OverlayBatch batch;
    // The background fills the whole view first, so the letterbox bars take its colour.
    batch.Rect(0, 0, viewWidth, viewHeight);
    batch.Draw(OverlayColor{m_Background.r, m_Background.g, m_Background.b, 1.0f});
    const int width = GetWidth(), height = GetHeight();
    // No frame is drawn until the buffer holds exactly width × height RGBA pixels.
    if (m_Frame.size() != size_t(width) * size_t(height) * 4 || width <= 0)
        return;
    if (m_Texture == 0)
    {
        // The texture size comes back through m_TextureWidth and m_TextureHeight and may be larger
        // than the movie.
        m_Texture = CreateOverlayTexture(width, height, m_TextureWidth, m_TextureHeight);
        m_TextureStale = true;
    }
    if (m_TextureStale)
    {
        glBindTexture(GL_TEXTURE_2D, GLuint(m_Texture));
        // Rows of 4-byte pixels are always 4-byte aligned.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, m_Frame.data());
        m_TextureStale = false;
    }
    // Rows top first: texture row 0 is the movie's top.
    DrawOverlayTexture(m_Texture, GetMovieRect(viewWidth, viewHeight), 0, 0, float(width) / float(m_TextureWidth),
                       float(height) / float(m_TextureHeight));
}

void MoviePlayerController::DrawAll(int pixelWidth, int pixelHeight, float viewWidth, float viewHeight)
{
    // When nothing is shown, the overlay scope is never set up.
    if (!IsAnyShown())
        return;
    OverlayScope scope(pixelWidth, pixelHeight, viewWidth, viewHeight);
    if (!scope.IsValid())
        return;
    // Players are drawn in list order, so a later-made player covers an earlier one.
    for (MoviePlayerController* player : Players())
        if (player->m_Shown)
            player->Draw(viewWidth, viewHeight);
}
