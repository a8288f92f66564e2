// The device's advertising banner view: it loads its ad (a PNG from the ad source in the device-service settings)
// when made, tells its delegate how that went on the main thread, shows the ad at its frame over the finished frame
// while it is in the view and not hidden, and runs an action when a loaded banner is tapped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Math/Rect.h"

class ServiceDownload;
class AdBannerView;

// What the ad framework reports a failure with.
struct AdServiceError
{
    int code = 0;
    std::string localizedDescription;
    std::string localizedFailureReason;
};

enum AdServiceErrorCode
{
    kAdErrorUnknown = 0,
    kAdErrorServerFailure = 1,
    kAdErrorNoSource = 2,
    kAdErrorBadAd = 3,
};

class AdBannerViewDelegate
{
public:
    virtual ~AdBannerViewDelegate() = default;
    virtual void BannerViewDidLoadAd(AdBannerView& banner) = 0;
    virtual void BannerViewDidFailToReceiveAd(AdBannerView& banner, const AdServiceError& error) = 0;
    // False keeps the action from starting.
    virtual bool BannerViewActionShouldBegin(AdBannerView& banner, bool willLeaveApplication) = 0;
    virtual void BannerViewActionDidFinish(AdBannerView& banner) = 0;
};

class AdBannerView
{
public:
    AdBannerView();
    ~AdBannerView();
    AdBannerView(const AdBannerView&) = delete;
    AdBannerView& operator=(const AdBannerView&) = delete;

    void SetDelegate(AdBannerViewDelegate* delegate) { m_Delegate = delegate; }
    // The identifier's size becomes the frame's (position kept).
    void SetCurrentContentSizeIdentifier(const char* identifier);
    const char* GetCurrentContentSizeIdentifier() const { return m_Identifier; }
    // Points, origin top-left.
    const Rectf& GetFrame() const { return m_Frame; }
    void SetFrame(const Rectf& frame) { m_Frame = frame; }
    bool IsHidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    bool HasSuperview() const { return m_InView; }
    void AddToView() { m_InView = true; }
    void RemoveFromSuperview() { m_InView = false; }
    bool IsBannerLoaded() const { return m_Loaded; }
    bool IsActionInProgress() const { return m_ActionRunning; }
    const Image& GetAd() const { return m_Ad; }

    // Main thread, once a frame: a finished load reaches the delegate; a running action ends when due.
    void Update(double now);
    // A tap at a point: on a loaded banner shown in the view, the action starts if the delegate lets it.
    bool Tap(float x, float y, double now);
    void FinishAction();
    bool Covers(float x, float y) const { return m_Loaded && m_InView && !m_Hidden && m_Frame.Contains(x, y); }

    static const std::vector<AdBannerView*>& GetBannerViews();
    static void UpdateAll(double now);
    static bool TapAll(float x, float y, double now);
    // A loaded banner shown in the view covers the point.
    static bool HitAll(float x, float y);
    // The loaded banners shown in the view over the current frame; the view is viewWidth by viewHeight points on a
    // surface of pixelWidth by pixelHeight.
    static void DrawAll(int pixelWidth, int pixelHeight, float viewWidth, float viewHeight);

private:
    void Fail(int code, const std::string& description, const std::string& reason);
    void Draw();

    AdBannerViewDelegate* m_Delegate = nullptr;
    const char* m_Identifier = nullptr;
    Rectf m_Frame;
    bool m_Hidden = false;
    bool m_InView = false;
    bool m_Loaded = false;
    bool m_Reported = false;
    bool m_ActionRunning = false;
    double m_ActionEnds = -1;
    std::unique_ptr<ServiceDownload> m_Download;
    Image m_Ad;
    unsigned m_Texture = 0;
    int m_TextureWidth = 0;
    int m_TextureHeight = 0;
};
