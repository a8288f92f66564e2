/*
 * Banner views register themselves in a process-wide list for their whole lifetime, and the static
 * *All functions act on every live view through it. The constructor starts the ad download when
 * the settings name a source. Update polls that download once a frame, decodes the PNG into m_Ad
 * and reports the outcome to the delegate exactly once. Tap starts an action that either ends on a
 * timer checked by Update or waits for FinishAction. DrawAll saves the GL state it touches, draws
 * each loaded, shown banner in point coordinates with a top-left origin, and restores that state;
 * each banner's texture is made on its first draw and deleted with the view.
 */
#include "PlatformDependent/dAvodaVovoru/AdBannerView.h"

#include <GLES/gl.h>
#include <algorithm>

#include "Platform/Services/DeviceServiceSettings.h"
#include "Platform/Services/ServiceDownload.h"
#include "PlatformDependent/dAvodaVovoru/AdBanners.h"
#include "PlatformDependent/dAvodaVovoru/OverlayDrawing.h"
#include "Runtime/Graphics/PNGCoding.h"

namespace
{
// An ad larger than this is refused.
constexpr size_t kMaxAdBytes = 4 * 1024 * 1024;

// A function-local static, built on first use. The constructor adds each view and the destructor
// removes it, so the list holds exactly the live views.
std::vector<AdBannerView*>& BannerViews()
{
    static std::vector<AdBannerView*> s_Views;
    return s_Views;
}
} // namespace

AdBannerView::AdBannerView()
{
    BannerViews().push_back(this);
    // The portrait size gives the frame its starting width and height.
    SetCurrentContentSizeIdentifier(GetBannerContentSizeIdentifier(kBannerContentSizePortrait));
    const AdSettings& settings = GetDeviceServiceSettings().ads;
    // Without a source no download starts, and the first Update reports kAdErrorNoSource.
    if (!settings.sourceURL.empty())
        m_Download = std::make_unique<ServiceDownload>(settings.sourceURL, settings.timeoutSeconds, kMaxAdBytes);
}

AdBannerView::~AdBannerView()
{
    std::vector<AdBannerView*>& views = BannerViews();
    // Erase-remove takes this view out of the list.
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    // A texture exists only if Draw has run.
    if (m_Texture != 0)
    {
        GLuint texture = m_Texture;
        glDeleteTextures(1, &texture);
    }
}

void AdBannerView::SetCurrentContentSizeIdentifier(const char* identifier)
{
    // Only the pointer is kept, so the identifier text must outlive the view.
    m_Identifier = identifier;
    // Only width and height change; the frame's position is kept.
    const Vector2f size = GetBannerSize(GetBannerContentSizeType(identifier));
    m_Frame.width = size.x;
    m_Frame.height = size.y;
}

void AdBannerView::Fail(int code, const std::string& description, const std::string& reason)
{
    AdServiceError error;
    error.code = code;
    error.localizedDescription = description;
    error.localizedFailureReason = reason;
    // With no delegate set, the failure goes unreported.
    if (m_Delegate != nullptr)
        m_Delegate->BannerViewDidFailToReceiveAd(*this, error);
}

void AdBannerView::Update(double now)
{
    // m_Reported makes the outcome reach the delegate only once, whichever branch is taken.
    if (!m_Reported)
    {
        if (!m_Download)
        {
            m_Reported = true;
            Fail(kAdErrorNoSource, "No ad source is set.", "");
        }
        else if (m_Download->IsDone())
        {
            m_Reported = true;
            const ServiceDownload::Result& result = m_Download->GetResult();
            // LoadPNGMemoryToImage fills this with its reason when decoding fails.
            std::string error;
            if (!result.succeeded)
                Fail(kAdErrorServerFailure, "The ad could not be loaded.", result.error);
            else if (!LoadPNGMemoryToImage(result.bytes.data(), result.bytes.size(), m_Ad, error))
                Fail(kAdErrorBadAd, "The ad is not a PNG image.", error);
            else
            {
                m_Loaded = true;
                if (m_Delegate != nullptr)
                    m_Delegate->BannerViewDidLoadAd(*this);
            }
            // Frees the download and its bytes once the result has been used, on every outcome.
            m_Download.reset();
        }
    }
    // A negative end time means the action has no timer and runs until FinishAction is called.
    if (m_ActionRunning && m_ActionEnds >= 0 && now >= m_ActionEnds)
        FinishAction();
}

bool AdBannerView::Tap(float x, float y, double now)
{
    // While an action runs, or when the point misses, the tap is not taken, so TapAll goes on to
    // the views below.
    if (m_ActionRunning || !Covers(x, y))
        return false;
    // A refusing delegate still takes the tap, so no view below gets it.
    if (m_Delegate != nullptr && !m_Delegate->BannerViewActionShouldBegin(*this, false))
        return true;
    m_ActionRunning = true;
    const double seconds = GetDeviceServiceSettings().ads.actionSeconds;
    // For example, now 10.0 with 2.5 seconds gives an end time of 12.5, and the first Update at
    // 12.5 or later finishes the action; a negative setting gives no timer.
    m_ActionEnds = seconds >= 0 ? now + seconds : -1;
    return true;
}

void AdBannerView::FinishAction()
{
    // The guard makes the delegate hear "did finish" once per action.
    if (!m_ActionRunning)
        return;
    m_ActionRunning = false;
    if (m_Delegate != nullptr)
        m_Delegate->BannerViewActionDidFinish(*this);
}

const std::vector<AdBannerView*>& AdBannerView::GetBannerViews()
{
    return BannerViews();
}

void AdBannerView::UpdateAll(double now)
{
    // Iterates over a copy, so a change to the list made during a delegate callback does not
    // disturb the loop.
    const std::vector<AdBannerView*> views = BannerViews();
    for (AdBannerView* view : views)
        view->Update(now);
}

bool AdBannerView::TapAll(float x, float y, double now)
{
    const std::vector<AdBannerView*> views = BannerViews();
    // Goes last to first, the reverse of the order DrawAll draws in, so the view drawn on top gets
    // the tap first.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if ((*it)->Tap(x, y, now))
            return true;
    return false;
}

bool AdBannerView::HitAll(float x, float y)
{
    for (const AdBannerView* view : BannerViews())
        if (view->Covers(x, y))
            return true;
    return false;
}

void AdBannerView::Draw()
{
    const int width = m_Ad.GetWidth();
    const int height = m_Ad.GetHeight();
    // Nothing is drawn until a PNG has been decoded.
    if (width <= 0 || height <= 0)
        return;
    if (m_Texture == 0)
    {
        // The ad in the lower-left corner of a power-of-two texture, rows as decoded (the file's last row first).
        m_Texture = CreateOverlayTexture(width, height, m_TextureWidth, m_TextureHeight);
        UploadOverlayRows(width, height, m_Ad.GetImageData(), size_t(m_Ad.GetRowBytes()));
    }
    // The part of the texture the ad fills: for example, a 320×50 ad in a 512×64 texture gives u
    // 0.625 and v 0.78125.
    const float u = float(width) / float(m_TextureWidth);
    const float v = float(height) / float(m_TextureHeight);
    const float left = m_Frame.x, right = m_Frame.x + m_Frame.width;
    const float top = m_Frame.y, bottom = m_Frame.y + m_Frame.height;
    // Triangle-strip order: bottom-left, bottom-right, top-left, top-right. t 0 goes to the
    // frame's bottom edge, where the file's last row is uploaded, so the ad shows upright.
    const GLfloat positions[] = {left, bottom, right, bottom, left, top, right, top};
    const GLfloat uvs[] = {0, 0, u, 0, 0, v, u, v};
    glBindTexture(GL_TEXTURE_2D, GLuint(m_Texture));
    glVertexPointer(2, GL_FLOAT, 0, positions);
    glTexCoordPointer(2, GL_FLOAT, 0, uvs);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void AdBannerView::DrawAll(int pixelWidth, int pixelHeight, float viewWidth, float viewHeight)
{
    bool any = false;
    // Skips all GL state work when no banner would be drawn.
    for (const AdBannerView* view : BannerViews())
        any = any || (view->m_Loaded && view->m_InView && !view->m_Hidden);
    if (!any || pixelWidth <= 0 || pixelHeight <= 0 || viewWidth <= 0 || viewHeight <= 0)
        return;
    GLint viewport[4];
    GLint matrixMode = 0, boundTexture = 0, arrayBuffer = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    // Each of these capabilities is saved and then disabled, so the overlay is drawn without
    // depth, culling, blending, lighting, alpha test, fog or scissor, whatever state the frame
    // left behind.
    const GLenum capabilities[] = {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND,       GL_LIGHTING,
                                   GL_ALPHA_TEST, GL_FOG,       GL_SCISSOR_TEST};
    GLboolean enabled[sizeof(capabilities) / sizeof(capabilities[0])];
    for (size_t i = 0; i < sizeof(capabilities) / sizeof(capabilities[0]); ++i)
    {
        enabled[i] = glIsEnabled(capabilities[i]);
        glDisable(capabilities[i]);
    }
    // Saved on its own because it is switched on here, not off.
    const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // With no array buffer bound, the vertex and texture-coordinate pointers are read from client
    // memory instead of as buffer offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The viewport covers the surface in pixels while the projection below works in points: for
    // example, 320×480 points on 640×960 pixels gives two pixels per point.
    glViewport(0, 0, pixelWidth, pixelHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // top is 0 and bottom is viewHeight, which matches the frame's top-left origin.
    glOrthof(0.0f, viewWidth, viewHeight, 0.0f, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Turned off so that client arrays left enabled by other drawing are not read.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);

    for (AdBannerView* view : BannerViews())
        if (view->m_Loaded && view->m_InView && !view->m_Hidden)
            view->Draw();

    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // The mode in use before is restored only after both pushed matrices have been popped.
    glMatrixMode(GLenum(matrixMode));
    glBindTexture(GL_TEXTURE_2D, GLuint(boundTexture));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    if (!texturing)
        glDisable(GL_TEXTURE_2D);
    // Everything was disabled above, so only the capabilities that were on are enabled again.
    for (size_t i = 0; i < sizeof(capabilities) / sizeof(capabilities[0]); ++i)
        if (enabled[i])
            glEnable(capabilities[i]);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
