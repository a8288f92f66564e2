/*
 * Keeps every live WebViewController in a registry so the static UpdateAll, TapAll, HitAll and
 * DrawAll can act on all of them each frame. Load resets a controller, shows it and either starts
 * a ServiceDownload or, for an address CheckURLForLaunch refuses, shows the error page at once;
 * Update polls the download and turns its result into the page or the error page. Closing by the
 * Close button or Action drops the download, hides the status bar and resumes the player. The
 * status bar flag is shared by all controllers.
 */
#include "PlatformDependent/dAvodaVovoru/WebViewController.h"

#include <algorithm>

#include "Platform/Services/ServiceDownload.h"
#include "Platform/Services/URLLauncher.h"
#include "PlatformDependent/dAvodaVovoru/AdBanners.h"
#include "PlatformDependent/dAvodaVovoru/OverlayDrawing.h"
#include "PlatformDependent/dAvodaVovoru/PlayerEntryPoints.h"

namespace
{
// 8 MiB (8388608 bytes) and 30 s, both passed to each ServiceDownload.
constexpr size_t kMaxPageBytes = 8 * 1024 * 1024;
constexpr double kPageTimeoutSeconds = 30;
bool s_StatusBarShown = false;
const OverlayColor kPageColor = {1.0f, 1.0f, 1.0f, 1.0f};
const OverlayColor kAddressColor = {0.25f, 0.25f, 0.3f, 1.0f};
const OverlayColor kErrorColor = {1.0f, 0.0f, 0.0f, 1.0f};
const OverlayColor kButtonColor = {0.85f, 0.85f, 0.88f, 1.0f};
const OverlayColor kButtonTitleColor = {0.1f, 0.3f, 0.8f, 1.0f};

std::vector<WebViewController*>& Controllers()
{
    static std::vector<WebViewController*> s_Controllers;
    return s_Controllers;
}

void SetStatusBarShown(bool shown)
{
    s_StatusBarShown = shown;
    // Tells the banners the status bar's thickness: 20 points while shown, 0 when hidden.
    SetBannerStatusBarThickness(shown ? 20.0f : 0.0f);
}
} // namespace

WebViewController::WebViewController()
{
    // Registered here and removed in the destructor, so the registry holds only live controllers.
    Controllers().push_back(this);
}

WebViewController::~WebViewController()
{
    RemoveViews();
    std::vector<WebViewController*>& controllers = Controllers();
    controllers.erase(std::remove(controllers.begin(), controllers.end(), this), controllers.end());
}

std::string WebViewController::ErrorPage(const std::string& localizedDescription)
{
    std::string escaped;
    // Only the five HTML-special characters are escaped; every other byte, UTF-8 sequences
    // included, is copied as it is. Example: a<b becomes a&lt;b.
    for (char c : localizedDescription)
    {
        switch (c)
        {
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '&':
            escaped += "&amp;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return "<html><center><font size=+5 color='red'>An error occurred:<br>" + escaped + "</font></center></html>";
}

bool WebViewController::IsStatusBarShown()
{
    return s_StatusBarShown;
}

void WebViewController::Load(const std::string& url)
{
    // Each load starts clean: the old page, error and download are dropped before the new address
    // is checked.
    m_Shown = true;
    SetStatusBarShown(true);
    m_URL = url;
    m_Page.clear();
    m_Failed = false;
    m_ErrorDescription.clear();
    m_Download.reset();
    // A non-null refusal is the reason the address cannot be loaded; no download starts, so
    // IsLoading stays false.
    if (const char* refusal = CheckURLForLaunch(url))
    {
        DidFailLoadWithError(std::string("The address cannot be loaded: ") + refusal);
        return;
    }
    m_Download = std::make_unique<ServiceDownload>(url, kPageTimeoutSeconds, kMaxPageBytes);
}

void WebViewController::RemoveViews()
{
    m_Shown = false;
    m_Download.reset();
}

void WebViewController::Action()
{
    RemoveViews();
    SetStatusBarShown(false);
    PlayerPause(false);
}

void WebViewController::DidFailLoadWithError(const std::string& localizedDescription)
{
    // The plain description is kept for drawing, the escaped page for GetPage.
    m_Failed = true;
    m_ErrorDescription = localizedDescription;
    m_Page = ErrorPage(localizedDescription);
}

void WebViewController::Update()
{
    // Returns until the download reports done; with no download at all it always returns.
    if (!m_Download || !m_Download->IsDone())
        return;
    const ServiceDownload::Result result = m_Download->GetResult();
    // The download is dropped before the page is set, so IsLoading is false once a result is in.
    m_Download.reset();
    if (result.succeeded)
        m_Page = result.bytes;
    else
        DidFailLoadWithError(result.error);
}

bool WebViewController::Tap(float x, float y)
{
    if (!m_Shown)
        return false;
    // Close is tested before the web view; a tap on the web view is taken but does nothing.
    if (m_CloseButtonFrame.Contains(x, y))
    {
        Action();
        return true;
    }
    return m_WebViewFrame.Contains(x, y);
}

void WebViewController::UpdateAll()
{
    // Walks a copy of the registry taken at the start of the pass.
    const std::vector<WebViewController*> controllers = Controllers();
    for (WebViewController* controller : controllers)
        controller->Update();
}

bool WebViewController::TapAll(float x, float y)
{
    const std::vector<WebViewController*> controllers = Controllers();
    // Newest controller first; the first to take the tap ends the search.
    for (auto it = controllers.rbegin(); it != controllers.rend(); ++it)
        if ((*it)->Tap(x, y))
            return true;
    return false;
}

bool WebViewController::HitAll(float x, float y)
{
    for (const WebViewController* controller : Controllers())
        if (controller->Covers(x, y))
            return true;
    return false;
}

void WebViewController::DrawAll(int pixelWidth, int pixelHeight, float viewWidth, float viewHeight)
{
    // With nothing shown the overlay scope is never set up.
    bool any = false;
    for (const WebViewController* controller : Controllers())
        any = any || controller->m_Shown;
    if (!any)
        return;
    OverlayScope scope(pixelWidth, pixelHeight, viewWidth, viewHeight);
    if (!scope.IsValid())
        return;
    for (const WebViewController* controller : Controllers())
        if (controller->m_Shown)
            controller->Draw();
}

void WebViewController::Draw() const
{
    const float margin = 6.0f;
    const float left = m_WebViewFrame.x + margin;
    // Fixed-width columns that fit inside the margins, at least one, so the wrapping loop below
    // always advances.
    const size_t columns = size_t(std::max(1.0f, (m_WebViewFrame.width - 2 * margin) / OverlayBatch::kAdvance));
    OverlayBatch batch;
    batch.Rect(m_WebViewFrame);
    batch.Draw(kPageColor);
    // The address on the first line; the page's state under it.
    float y = m_WebViewFrame.y + margin;
    batch.Text(m_URL.substr(0, columns), left, y);
    batch.Draw(kAddressColor);
    y += 2 * OverlayBatch::kLineHeight;
    if (m_Failed)
    {
        batch.Text("An error occurred:", left, y);
        y += OverlayBatch::kLineHeight;
        // The description is wrapped every columns characters and cut off once the next line would
        // reach the bottom margin.
        for (size_t start = 0; start < m_ErrorDescription.size() && y < m_WebViewFrame.GetYMax() - margin;
             start += columns, y += OverlayBatch::kLineHeight)
            batch.Text(m_ErrorDescription.substr(start, columns), left, y);
        batch.Draw(kErrorColor);
    }
    else
    {
        // While a download exists the line reads Loading, otherwise the size of the page.
        batch.Text(m_Download ? "Loading" : "Loaded " + std::to_string(m_Page.size()) + " bytes", left, y);
        batch.Draw(kAddressColor);
    }
    batch.Rect(m_CloseButtonFrame);
    batch.Draw(kButtonColor);
    batch.Label("Close", m_CloseButtonFrame);
    batch.Draw(kButtonTitleColor);
}
