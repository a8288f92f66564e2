// A web page shown inside the application: a full-width web view with a "Close" button under it, drawn over the
// frame. The page is fetched over http or https; a page that cannot be loaded shows an error page in the same
// view. Closing takes both views away, hides the status bar and resumes the player.
#pragma once

#include <memory>
#include <string>

#include "Runtime/Math/Rect.h"

class ServiceDownload;

class WebViewController
{
public:
    WebViewController();
    ~WebViewController();
    WebViewController(const WebViewController&) = delete;
    WebViewController& operator=(const WebViewController&) = delete;

    // Puts the views up, shows the status bar and starts loading the page.
    void Load(const std::string& url);
    // The Close button's action.
    void Action();
    // Main thread, once a frame: a finished load shows the page or the error page.
    void Update();
    // A tap on the Close button closes; true when the tap was on one of the views.
    bool Tap(float x, float y);
    void DidFailLoadWithError(const std::string& localizedDescription);
    bool Covers(float x, float y) const
    {
        return m_Shown && (m_WebViewFrame.Contains(x, y) || m_CloseButtonFrame.Contains(x, y));
    }

    bool IsShown() const { return m_Shown; }
    bool IsLoading() const { return m_Download != nullptr; }
    const std::string& GetURL() const { return m_URL; }
    // The page shown: the fetched text or the error page.
    const std::string& GetPage() const { return m_Page; }
    const Rectf& GetWebViewFrame() const { return m_WebViewFrame; }
    const Rectf& GetCloseButtonFrame() const { return m_CloseButtonFrame; }

    // The red error text with the description HTML-escaped.
    static std::string ErrorPage(const std::string& localizedDescription);
    static bool IsStatusBarShown();

    static void UpdateAll();
    static bool TapAll(float x, float y);
    // A shown web view or its button covers the point.
    static bool HitAll(float x, float y);
    // The shown views over the current frame: the page white with its address, the error text in red, the button
    // under it; the view is viewWidth by viewHeight points on a surface of pixelWidth by pixelHeight.
    static void DrawAll(int pixelWidth, int pixelHeight, float viewWidth, float viewHeight);

private:
    void RemoveViews();
    void Draw() const;

    Rectf m_WebViewFrame{0, 16, 320, 432};
    Rectf m_CloseButtonFrame{0, 448, 320, 32};
    bool m_Shown = false;
    std::string m_URL;
    std::string m_Page;
    bool m_Failed = false;
    std::string m_ErrorDescription;
    std::unique_ptr<ServiceDownload> m_Download;
};
