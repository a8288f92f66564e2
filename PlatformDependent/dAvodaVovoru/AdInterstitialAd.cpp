/*
 * Keeps every live interstitial in a registry, so the static functions can update, tap and draw
 * them all. Construction starts a download from the configured source. Update, on the main thread,
 * waits for the download to finish, decodes the PNG and reports the load or failure to the
 * delegate once, then ends timed actions. Present works only after a load. Tap either closes the
 * ad or starts an action whose length comes from the settings. Close clears the loaded and
 * presented flags and tells the delegate of the unload. Draw fills the view with a backdrop,
 * uploads the ad to a texture on first use, fits it centred and adds the Close button.
 */
#include "PlatformDependent/dAvodaVovoru/AdInterstitialAd.h"

#include <GLES/gl.h>

#include <algorithm>
#include <vector>

#include "Platform/Services/DeviceServiceSettings.h"
#include "Platform/Services/ServiceDownload.h"
#include "PlatformDependent/dAvodaVovoru/OverlayDrawing.h"
#include "Runtime/Graphics/PNGCoding.h"

namespace
{
// The largest ad body requested from the source: 4 MiB.
constexpr size_t kMaxAdBytes = 4 * 1024 * 1024;
const OverlayColor kBackdrop = {0.0f, 0.0f, 0.0f, 1.0f};
const OverlayColor kButton = {0.2f, 0.2f, 0.2f, 1.0f};
const OverlayColor kButtonTitle = {1.0f, 1.0f, 1.0f, 1.0f};

// Filled by the constructor and emptied by the destructor. It holds raw pointers, which is why
// copying an ad is deleted.
std::vector<AdInterstitialAd*>& Interstitials()
{
    static std::vector<AdInterstitialAd*> s_Ads;
    return s_Ads;
}
} // namespace

AdInterstitialAd::AdInterstitialAd()
{
    Interstitials().push_back(this);
    const AdSettings& settings = GetDeviceServiceSettings().ads;
    // With an empty source no download is made, and the first Update reports kAdErrorNoSource.
    if (!settings.sourceURL.empty())
        m_Download = std::make_unique<ServiceDownload>(settings.sourceURL, settings.timeoutSeconds, kMaxAdBytes);
}

AdInterstitialAd::~AdInterstitialAd()
{
    std::vector<AdInterstitialAd*>& ads = Interstitials();
    ads.erase(std::remove(ads.begin(), ads.end(), this), ads.end());
    // A texture exists only after a first Draw, and deleting it takes the GL context it was made
    // in.
    if (m_Texture != 0)
    {
        GLuint texture = m_Texture;
        glDeleteTextures(1, &texture);
    }
}

bool AdInterstitialAd::Present()
{
    if (!m_Loaded)
        return false;
    m_Presented = true;
    return true;
}

void AdInterstitialAd::Close()
{
    // Closing an ad that is not presented does nothing, so the delegate hears of an unload only
    // for an ad that was shown.
    if (!m_Presented)
        return;
    m_Presented = false;
    // Afterwards Present fails and, since the load was already reported, nothing loads again.
    m_Loaded = false;
    m_ActionRunning = false;
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialAdDidUnload();
}

void AdInterstitialAd::Update(double now)
{
    // Runs once: when there is no download, or as soon as the download is done.
    if (!m_Reported && (!m_Download || m_Download->IsDone()))
    {
        m_Reported = true;
        AdServiceError error;
        if (!m_Download)
        {
            error.code = kAdErrorNoSource;
            error.localizedDescription = "No ad source is set.";
        }
        else
        {
            const ServiceDownload::Result& result = m_Download->GetResult();
            std::string reason;
            if (!result.succeeded)
            {
                error.code = kAdErrorServerFailure;
                error.localizedDescription = "The ad could not be loaded.";
                error.localizedFailureReason = result.error;
            }
            else if (!LoadPNGMemoryToImage(result.bytes.data(), result.bytes.size(), m_Ad, reason))
            {
                error.code = kAdErrorBadAd;
                error.localizedDescription = "The ad is not a PNG image.";
                error.localizedFailureReason = reason;
            }
            else
                m_Loaded = true;
            // Drops the download once it is read; only the decoded image is kept.
            m_Download.reset();
        }
        if (m_Delegate != nullptr)
        {
            if (m_Loaded)
                m_Delegate->InterstitialAdDidLoad();
            else
                m_Delegate->InterstitialAdDidFail(error);
        }
    }
    // A negative end time, from negative actionSeconds, lets the action run until Close. For
    // example, a tap at 10 with 0.5 s ends at the first Update at or after 10.5.
    if (m_ActionRunning && m_ActionEnds >= 0 && now >= m_ActionEnds)
    {
        m_ActionRunning = false;
        if (m_Delegate != nullptr)
            m_Delegate->InterstitialAdActionDidFinish();
    }
}

void AdInterstitialAd::Tap(float x, float y, double now)
{
    if (!m_Presented)
        return;
    if (GetCloseButtonFrame().Contains(x, y))
    {
        Close();
        return;
    }
    // A tap during an action is ignored, and the delegate can veto a new one; an interstitial's
    // action is always reported as staying in the application.
    if (m_ActionRunning || (m_Delegate != nullptr && !m_Delegate->InterstitialAdActionShouldBegin(false)))
        return;
    m_ActionRunning = true;
    const double seconds = GetDeviceServiceSettings().ads.actionSeconds;
    m_ActionEnds = seconds >= 0 ? now + seconds : -1;
}

bool AdInterstitialAd::IsAnyPresented()
{
    for (const AdInterstitialAd* ad : Interstitials())
        if (ad->m_Presented)
            return true;
    return false;
}

void AdInterstitialAd::UpdateAll(double now)
{
    // Loops over a copy and skips any ad no longer registered, so a delegate callback that
    // destroys an ad leaves no dangling pointer in the loop.
    const std::vector<AdInterstitialAd*> ads = Interstitials();
    for (AdInterstitialAd* ad : ads)
        if (std::find(Interstitials().begin(), Interstitials().end(), ad) != Interstitials().end())
            ad->Update(now);
}

void AdInterstitialAd::TapAll(float x, float y, double now)
{
    const std::vector<AdInterstitialAd*> ads = Interstitials();
    // Only the most recently made presented ad gets the tap, so stacked interstitials do not all
    // react.
    for (auto it = ads.rbegin(); it != ads.rend(); ++it)
        if ((*it)->m_Presented)
        {
            (*it)->Tap(x, y, now);
            return;
        }
}

void AdInterstitialAd::Draw(float viewWidth, float viewHeight)
{
    OverlayBatch batch;
    batch.Rect(0, 0, viewWidth, viewHeight);
    batch.Draw(kBackdrop);
    const int width = m_Ad.GetWidth(), height = m_Ad.GetHeight();
    if (width > 0 && height > 0)
    {
        if (m_Texture == 0)
        {
            // Rows as decoded: the file's last row first, so the texture's row 0 is the ad's bottom.
            m_Texture = CreateOverlayTexture(width, height, m_TextureWidth, m_TextureHeight);
            UploadOverlayRows(width, height, m_Ad.GetImageData(), size_t(m_Ad.GetRowBytes()));
        }
        // The ad fitted into the view, centred.
        const float scale = std::min(viewWidth / float(width), viewHeight / float(height));
        const Rectf rect((viewWidth - width * scale) / 2, (viewHeight - height * scale) / 2, width * scale,
                         height * scale);
        // The texture can be larger than the ad, so sampling is limited to the width/textureWidth
        // by height/textureHeight part the ad fills.
        DrawOverlayTexture(m_Texture, rect, 0, float(height) / float(m_TextureHeight),
                           float(width) / float(m_TextureWidth), 0);
    }
    // Drawn after the ad, so the Close button stays on top of it.
    batch.Rect(GetCloseButtonFrame());
    batch.Draw(kButton);
    batch.Label("X", GetCloseButtonFrame());
    batch.Draw(kButtonTitle);
}

void AdInterstitialAd::DrawAll(int pixelWidth, int pixelHeight, float viewWidth, float viewHeight)
{
    // Skips setting up the overlay when no ad is presented.
    if (!IsAnyPresented())
        return;
    OverlayScope scope(pixelWidth, pixelHeight, viewWidth, viewHeight);
    // A scope that is not valid draws nothing.
    if (!scope.IsValid())
        return;
    for (AdInterstitialAd* ad : Interstitials())
        if (ad->m_Presented)
            ad->Draw(viewWidth, viewHeight);
}
